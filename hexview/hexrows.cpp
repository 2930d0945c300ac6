// SPDX-License-Identifier: GPL-3.0-or-later
#include "hexview/hexrows.h"

#include <QCoreApplication>

#include "engine/input/boxnumber.h"

namespace hexrows {

namespace {
// Builds the text of one row at a time from an image's bytes and keeps no state between calls. The
// two kinds of mark have separate sources: the Comparison is asked whether a byte differs, while
// changes are found by comparing the image with its opened copy in place.
constexpr char kHex[] = "0123456789ABCDEF";

// Fills from the last digit back, four bits a step, so higher digits that do not fit are dropped:
// 0x1234567 in 6 digits gives 234567.
void putHex(QChar* at, unsigned v, int digits) {
    for (int d = digits - 1; d >= 0; --d, v >>= 4)
        at[d] = QLatin1Char(kHex[v & 15]);
}
}  // namespace

// Rounds up: 17 bytes give 32 / 16 = 2 rows, and none give 0.
qint64 rowCount(qint64 size) { return (size + kBytesPerRow - 1) / kBytesPerRow; }

bool rowDiffers(const Comparison& diff, qint64 row) {
    const uint32_t first = uint32_t(row * kBytesPerRow);
    if (diff.differs(first))
        return true;
    const auto next = diff.differenceAfter(first);
    return next && *next < first + kBytesPerRow;
}

std::size_t rangeAt(const Comparison& diff, qint64 row) { return diff.rangeIndexAt(uint32_t(row * kBytesPerRow)); }

QChar markOf(bool differs, bool changed) {
    return QLatin1Char(differs ? (changed ? '#' : '*') : changed ? '+' : ' ');
}

QString rowText(const QByteArray& image, qint64 row, const Comparison* diff, ByteText how, const QByteArray* opened) {
    QString s(kRowLength, QLatin1Char(' '));
    QChar* out = s.data();
    const qint64 start = row * kBytesPerRow;
    putHex(out, unsigned(start), 6);
    const bool anyDiffers = diff && rowDiffers(*diff, row);
    bool anyChanged = false;
    for (int i = 0; i < kBytesPerRow && start + i < image.size(); ++i) {
        const auto b = uint8_t(image[start + i]);
        putHex(out + hexColumn(i), b, 2);
        const bool differs = anyDiffers && diff->differs(uint32_t(start + i));
        const bool changed = opened && start + i < opened->size() && (*opened)[start + i] != char(b);
        anyChanged |= changed;
        out[hexColumn(i) + 2] = markOf(differs, changed);
        out[textColumn(i)] = byteTextChar(b, how);
    }
    // Written last, since anyChanged is known only after the loop; column 7 lies between the
    // address (0 to 5) and the first hex digit (9).
    out[7] = markOf(anyDiffers, anyChanged);
    return s;
}

QString rowHex(const QByteArray& image, qint64 row) {
    QString s;
    const qint64 start = row * kBytesPerRow;
    for (int i = 0; i < kBytesPerRow && start + i < image.size(); ++i) {
        if (i)
            s += QLatin1Char(' ');
        QChar two[2];
        putHex(two, uint8_t(image[start + i]), 2);
        s.append(two, 2);
    }
    return s;
}

QString rangeText(const DiffRange& r) {
    return QCoreApplication::translate("HexView", "%1–%2  %3").arg(hexAddress(r.start), hexAddress(r.end), byteCount(r.count));
}

std::optional<uint32_t> parseAddress(const QString& text, qint64 size) {
    const auto v = tryBoxNumber(text);
    // The bounds are checked before narrowing to 32 bits; an empty image takes no address.
    if (!v || *v < 0 || *v >= size)
        return std::nullopt;
    return uint32_t(*v);
}

}  // namespace hexrows
