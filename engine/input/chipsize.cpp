// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/input/chipsize.h"

#include <QRegularExpression>

#include "platform/core/language.h"

namespace {

// The window reads its command line before it has an application object.
QString text(const char* source) { return translated("ChipSize", source); }

// The bytes that n of a unit of unitBits bits make, when that is a size in the list.
std::optional<uint32_t> inList(qint64 n, qint64 unitBits) {
    const qint64 bits = n * unitBits;
    if (bits % 8 != 0 || bits / 8 > kLargestChip || !chipSizeIndex(uint32_t(bits / 8)))
        return std::nullopt;
    return uint32_t(bits / 8);
}

}  // namespace

ChipSizeReading readChipSize(const QString& typed) {
    // The unit: Kbit/Mbit in any case; KB, kB, KiB, MB, MiB with a capital B (a small "b" is
    // a bit as often as a byte); a bare K or M, or Kb/Mb, is read both ways and refused.
    static const QRegularExpression form(
        QStringLiteral("^\\s*([0-9]+)\\s*(?:([kKmM])(?:([bB][iI][tT])|(i?B)|(b?)))?\\s*$"));
    const QRegularExpressionMatch m = form.match(typed);
    if (!m.hasMatch())
        return {};
    bool ok = false;
    const qint64 n = m.captured(1).toLongLong(&ok);
    // Past eight times the largest chip no unit brings a number back into the list.
    if (!ok || n <= 0 || n > qint64(kLargestChip) * 8)
        return {};
    if (m.captured(2).isEmpty())
        return {inList(n, 8), {}};
    const bool mega = m.captured(2).toLower() == QLatin1String("m");
    const qint64 unit = mega ? 1024 * 1024 : 1024;
    if (!m.captured(3).isEmpty())
        return {inList(n, unit), {}};
    if (!m.captured(4).isEmpty())
        return {inList(n, unit * 8), {}};

    // Both readings, and the unmistakable spelling of each that is a chip.
    const QString number = m.captured(1);
    const QString bitUnit = mega ? QStringLiteral("Mbit") : QStringLiteral("Kbit");
    const QString byteUnit = mega ? QStringLiteral("MB") : QStringLiteral("KB");
    const auto asBits = inList(n, unit), asBytes = inList(n, unit * 8);
    QString meant;
    if (asBits && asBytes)
        meant = text(QT_TRANSLATE_NOOP("ChipSize", "write %1 or %2")).arg(number + bitUnit, number + byteUnit);
    else if (asBits || asBytes)
        meant = text(QT_TRANSLATE_NOOP("ChipSize", "write %1")).arg(number + (asBits ? bitUnit : byteUnit));
    else
        meant = text(QT_TRANSLATE_NOOP("ChipSize", "neither is a chip size"));
    return {std::nullopt,
            text(QT_TRANSLATE_NOOP("ChipSize", "%1 could be %2 %3 (%4 bytes) or %2 %5 (%6 bytes): %7"))
                .arg(typed.trimmed(), number, bitUnit)
                .arg(n * unit / 8)
                .arg(byteUnit)
                .arg(n * unit)
                .arg(meant)};
}

std::optional<int> chipSizeIndex(uint32_t bytes) {
    for (int i = 0; i < kChipSizeCount; ++i)
        if (bytes == kLargestChip >> i)
            return i;
    return std::nullopt;
}
