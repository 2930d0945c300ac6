// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/chipsize.h"

#include <QRegularExpression>

std::optional<uint32_t> parseChipSize(const QString& text) {
    static const QRegularExpression form(QStringLiteral("^\\s*([0-9]+)\\s*(?:([km])(?:bit)?)?\\s*$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 n = m.captured(1).toLongLong(&ok);
    // Past eight times the largest chip no unit brings a number back into the list.
    if (!ok || n <= 0 || n > qint64(kLargestChip) * 8)
        return std::nullopt;
    const QString unit = m.captured(2).toLower();
    // A bare number counts bytes, a unit counts bits: "32K" gives 262144 bits, 4096 bytes. The
    // limit on n keeps the largest product at 2^42, well inside qint64.
    const qint64 bits = unit.isEmpty() ? n * 8 : n * (unit == QLatin1String("k") ? 1024 : 1024 * 1024);
    // The range test comes before the narrowing cast, which could otherwise wrap a huge size.
    if (bits % 8 != 0 || bits / 8 > kLargestChip || !chipSizeIndex(uint32_t(bits / 8)))
        return std::nullopt;
    return uint32_t(bits / 8);
}

// The index counts halvings of the largest chip: 524288 gives 0, 65536 gives 3, 4096 gives 7.
std::optional<int> chipSizeIndex(uint32_t bytes) {
    for (int i = 0; i < kChipSizeCount; ++i)
        if (bytes == kLargestChip >> i)
            return i;
    return std::nullopt;
}
