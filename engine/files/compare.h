// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Two chip images side by side: where they differ, as ranges an operator can read, and what
// the pattern of the differences points to. Pure logic: no I/O, no widgets, no session.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include <QCoreApplication>
#include <QString>
#include <QStringList>

// Differences closer together than this (a row of a hex view) belong to one range.
inline constexpr uint32_t kRangeJoin = 16;

struct DiffRange {
    uint32_t start = 0;  // the first differing address
    uint32_t end = 0;    // the last differing address (inclusive)
    uint32_t count = 0;  // differing bytes from start to end
    bool operator==(const DiffRange&) const = default;
};

// What the differences point to. More than one finding may hold (a write that stopped early
// over a chip that was not erased); a chip that repeats itself explains all the rest.
enum class Finding {
    OtherImage,   // most bytes differ, some with bits set, some with bits clear: another image
    NotErased,    // every differing byte lacks only bits that the file has set
    BitsSet,      // bytes with bits set that the file has clear
    BlankTail,    // from some address on the chip is 0xFF where the file has data
    Repeats,      // the chip repeats itself at a power of two
};

class Comparison {
    Q_DECLARE_TR_FUNCTIONS(Compare)
public:
    Comparison() = default;
    // chip: what the chip gave (or what stands in for it); file: what it should hold. They are
    // compared over the shorter of the two. A chip that repeats itself counts only at a period
    // of minPeriod bytes or more (the smallest chip): a blank or patterned chip repeats at any.
    Comparison(std::span<const uint8_t> chip, std::span<const uint8_t> file, uint32_t minPeriod = 4096);

    uint32_t length() const { return length_; }
    bool equal() const { return count_ == 0; }
    uint32_t count() const { return count_; }
    std::optional<uint32_t> firstDifference() const;
    const std::vector<DiffRange>& ranges() const { return ranges_; }
    bool differs(uint32_t address) const;
    // The nearest differing address after (before) the one given, for a view's next and
    // previous keys; none when there is none that way.
    std::optional<uint32_t> differenceAfter(uint32_t address) const;
    std::optional<uint32_t> differenceBefore(uint32_t address) const;
    // The index of the range that holds the address, or of the first one after it
    // (ranges().size() when none is).
    std::size_t rangeIndexAt(uint32_t address) const;

    // --- the verdict ---
    std::vector<Finding> findings() const;
    uint32_t repeatPeriod() const { return repeatPeriod_; }       // 0: the chip does not repeat
    std::optional<uint32_t> blankFrom() const { return blankFrom_; }  // the first difference there
    uint32_t clearedOnly() const { return clearedOnly_; }  // outside the blank tail
    uint32_t bitsSet() const { return bitsSet_; }          // outside the blank tail
    std::optional<uint32_t> firstBitsSet() const { return firstBitsSet_; }

    // The report's lines after its first: the ranges (the first `few`, then how many more),
    // then one line for each finding, the likeliest cause first. chosenSize: the chip size the
    // operator chose.
    QString rangesLine(int few = 4) const;
    QStringList verdictLines(uint32_t chosenSize) const;
    QStringList details(uint32_t chosenSize, int few = 4) const;
    // The same of two files, a as the first image and b as the second, in words of files: no
    // chip was read, so none is blamed.
    QStringList fileVerdictLines(const QString& a, const QString& b) const;
    QStringList fileDetails(const QString& a, const QString& b, int few = 4) const;

private:
    uint32_t length_ = 0;
    uint32_t count_ = 0;
    std::vector<DiffRange> ranges_;
    std::vector<uint64_t> bits_;  // a bit a byte: it differs
    QString share() const;        // "90% of the bytes differ (471691 of 524288)"
    uint32_t repeatPeriod_ = 0;
    std::optional<uint32_t> blankFrom_;
    uint32_t clearedOnly_ = 0;
    uint32_t bitsSet_ = 0;
    uint8_t bitsDiffering_ = 0;  // every bit that differs somewhere, outside the blank tail
    std::optional<uint32_t> firstBitsSet_;
    uint8_t firstBitsSetChip_ = 0, firstBitsSetFile_ = 0;
};

// The smallest power of two at which the image repeats itself, when that is minPeriod or more
// (the smallest chip) and less than the image: a chip smaller than the size read answers the
// higher addresses from the lower ones. 0 otherwise; a blank or patterned image, which repeats
// at any period, is 0 too.
uint32_t repeatPeriod(std::span<const uint8_t> image, uint32_t minPeriod = 4096);

// "0x001234", "0x5A": addresses and bytes as the checks' lines show them.
QString hexAddress(uint32_t address);
QString hexByte(uint8_t value);
// "1 byte", "2 bytes".
QString byteCount(uint64_t n);
