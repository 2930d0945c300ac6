#pragma once
// A chip image as the hex view shows it: rows of 16 bytes (the address, the bytes in hex, the
// bytes as text) and, against another image, where the two differ. No widgets, so the rows a
// person sees and a screen reader hears are the same text and can be tested alone.
#include <cstdint>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>

namespace hexrows {

constexpr int kBytesPerRow = 16;
// Every row has the same length, so that a row's place in the whole text is a product.
constexpr int kRowLength = 6 + 3 + 3 * kBytesPerRow + 1 + kBytesPerRow;
// Where the hex of byte i and its text start in a row.
constexpr int hexColumn(int i) { return 9 + 3 * i; }
constexpr int textColumn(int i) { return 9 + 3 * kBytesPerRow + 1 + i; }

qint64 rowCount(qint64 size);

// A run of differing bytes, both ends included.
struct Range {
    uint32_t first;
    uint32_t last;
    uint32_t count() const { return last - first + 1; }
};

// Where two images differ, over the length both have.
class Differences {
public:
    Differences() = default;
    Differences(const QByteArray& shown, const QByteArray& other);

    bool empty() const { return ranges_.empty(); }
    const std::vector<Range>& ranges() const { return ranges_; }
    uint64_t byteCount() const { return bytes_; }
    bool differs(uint32_t address) const;
    bool rowDiffers(qint64 row) const;
    // The first range that starts after address, the last that starts before it.
    std::optional<size_t> next(uint32_t address) const;
    std::optional<size_t> previous(uint32_t address) const;

private:
    std::vector<Range> ranges_;
    uint64_t bytes_ = 0;
};

// One row: "000010 * 41 42*43 …  AB.C…"; a "*" after the address marks a row with a difference,
// one after a byte marks that byte, so the marks need no colour. Past the image's end the row is
// blank.
QString rowText(const QByteArray& image, qint64 row, const Differences* diff = nullptr);
// The 16 bytes of a row in hex, for the other image's line under the view.
QString rowHex(const QByteArray& image, qint64 row);
// "0x000010–0x00001F  16 bytes"
QString rangeText(const Range& r);
// An address as the edit boxes take it ("4096", "$1000", "0x1000"), within the image.
std::optional<uint32_t> parseAddress(const QString& text, qint64 size);

}  // namespace hexrows
