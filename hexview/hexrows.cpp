#include "hexview/hexrows.h"

#include <algorithm>

#include <QCoreApplication>

#include "engine/boxnumber.h"
#include "platform/core/cp1251.h"

namespace hexrows {

namespace {
constexpr char kHex[] = "0123456789ABCDEF";

void putHex(QChar* at, unsigned v, int digits) {
    for (int d = digits - 1; d >= 0; --d, v >>= 4)
        at[d] = QLatin1Char(kHex[v & 15]);
}

QChar shownChar(uint8_t b) {
    if (b < 0x20 || b == 0x7F)
        return QLatin1Char('.');
    const QChar c = cp1251ToChar(b);
    return c.isPrint() ? c : QLatin1Char('.');
}
}  // namespace

qint64 rowCount(qint64 size) { return (size + kBytesPerRow - 1) / kBytesPerRow; }

Differences::Differences(const QByteArray& shown, const QByteArray& other) {
    const qint64 n = std::min(shown.size(), other.size());
    const char* a = shown.constData();
    const char* b = other.constData();
    for (qint64 i = 0; i < n;) {
        if (a[i] == b[i]) {
            ++i;
            continue;
        }
        const qint64 first = i;
        while (i < n && a[i] != b[i])
            ++i;
        ranges_.push_back({uint32_t(first), uint32_t(i - 1)});
        bytes_ += uint64_t(i - first);
    }
}

bool Differences::differs(uint32_t address) const {
    auto it = std::upper_bound(ranges_.begin(), ranges_.end(), address,
                               [](uint32_t a, const Range& r) { return a < r.first; });
    return it != ranges_.begin() && std::prev(it)->last >= address;
}

bool Differences::rowDiffers(qint64 row) const {
    const uint32_t first = uint32_t(row * kBytesPerRow);
    const uint32_t last = first + kBytesPerRow - 1;
    auto it = std::lower_bound(ranges_.begin(), ranges_.end(), first,
                               [](const Range& r, uint32_t a) { return r.last < a; });
    return it != ranges_.end() && it->first <= last;
}

std::optional<size_t> Differences::next(uint32_t address) const {
    auto it = std::upper_bound(ranges_.begin(), ranges_.end(), address,
                               [](uint32_t a, const Range& r) { return a < r.first; });
    if (it == ranges_.end())
        return std::nullopt;
    return size_t(it - ranges_.begin());
}

std::optional<size_t> Differences::previous(uint32_t address) const {
    auto it = std::lower_bound(ranges_.begin(), ranges_.end(), address,
                               [](const Range& r, uint32_t a) { return r.first < a; });
    if (it == ranges_.begin())
        return std::nullopt;
    return size_t(it - ranges_.begin()) - 1;
}

QString rowText(const QByteArray& image, qint64 row, const Differences* diff) {
    QString s(kRowLength, QLatin1Char(' '));
    QChar* out = s.data();
    const qint64 start = row * kBytesPerRow;
    putHex(out, unsigned(start), 6);
    if (diff && diff->rowDiffers(row))
        out[7] = QLatin1Char('*');
    for (int i = 0; i < kBytesPerRow && start + i < image.size(); ++i) {
        const auto b = uint8_t(image[start + i]);
        putHex(out + hexColumn(i), b, 2);
        if (diff && diff->differs(uint32_t(start + i)))
            out[hexColumn(i) + 2] = QLatin1Char('*');
        out[textColumn(i)] = shownChar(b);
    }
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

QString rangeText(const Range& r) {
    QChar a[6], b[6];
    putHex(a, r.first, 6);
    putHex(b, r.last, 6);
    const char* form = r.count() == 1 ? QT_TRANSLATE_NOOP("HexView", "0x%1–0x%2  %3 byte")
                                       : QT_TRANSLATE_NOOP("HexView", "0x%1–0x%2  %3 bytes");
    return QCoreApplication::translate("HexView", form).arg(QString(a, 6), QString(b, 6)).arg(r.count());
}

std::optional<uint32_t> parseAddress(const QString& text, qint64 size) {
    const auto v = tryBoxNumber(text);
    if (!v || *v < 0 || *v >= size)
        return std::nullopt;
    return uint32_t(*v);
}

}  // namespace hexrows
