// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/files/compare.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include <QCoreApplication>

namespace {

// Copied with memcpy because p need not be aligned for a 64-bit read. The host's byte order does
// not matter, as words are only tested for equality.
uint64_t word(const uint8_t* p) {
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// Compares the image with itself shifted by period: when the overlap is equal, each byte equals
// the one a period later. The period must not exceed the size, or the subtraction wraps.
bool repeatsAt(std::span<const uint8_t> a, uint32_t period) {
    return std::memcmp(a.data(), a.data() + period, a.size() - period) == 0;
}

// The smallest power of two at which the image repeats itself, 0 when none below half of it.
uint32_t smallestPeriod(std::span<const uint8_t> a) {
    // Periods are tried from 1 up to and including half the size, so the first hit is the
    // smallest: 1 2 3 4 1 2 3 4 fails at 1 and 2 and gives 4. An empty image gives 0.
    for (uint64_t p = 1; p * 2 <= a.size(); p *= 2)
        if (repeatsAt(a, uint32_t(p)))
            return uint32_t(p);
    return 0;
}

}  // namespace

uint32_t repeatPeriod(std::span<const uint8_t> image, uint32_t minPeriod) {
    // Only the smallest period is judged: an image of nothing but 0xFF has period 1, so it gives 0
    // although it repeats at 4096 as well.
    const uint32_t period = smallestPeriod(image);
    return period >= std::max<uint32_t>(minPeriod, 1) ? period : 0;
}

QString hexAddress(uint32_t address) {
    return QStringLiteral("0x") + QStringLiteral("%1").arg(address, 6, 16, QLatin1Char('0')).toUpper();
}

QString hexByte(uint8_t value) {
    return QStringLiteral("0x") + QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
}

QString byteCount(uint64_t n) {
    return n == 1 ? Comparison::tr("1 byte") : Comparison::tr("%1 bytes").arg(n);
}

Comparison::Comparison(std::span<const uint8_t> chip, std::span<const uint8_t> file, uint32_t minPeriod) {
    // Capped so that the length and every address below it fit 32 bits.
    length_ = uint32_t(std::min<size_t>({chip.size(), file.size(), UINT32_MAX}));
    chip = chip.first(length_);
    file = file.first(length_);
    // Rounded up to whole words: 65 bytes take two, none take none.
    bits_.assign((size_t(length_) + 63) / 64, 0);

    // The chip's blank tail, from its last byte back: where a write that stopped left it.
    uint32_t tail = length_;
    // Ends one past the chip's last byte that is not 0xFF. On a wholly blank chip it reaches 0,
    // and every difference then counts as in the tail.
    while (tail > 0 && chip[tail - 1] == 0xFF)
        --tail;
    uint32_t inTail = 0;
    std::optional<uint32_t> firstInTail;

    const uint8_t* c = chip.data();
    const uint8_t* f = file.data();
    DiffRange* open = nullptr;
    // The index moves by eight over equal aligned words and by one otherwise, so a word that holds
    // a difference is gone through byte by byte. The length test keeps the word read inside both
    // images.
    for (uint32_t i = 0; i < length_;) {
        // Equal stretches go by eight bytes at a time.
        if (i % 8 == 0 && length_ - i >= 8 && word(c + i) == word(f + i)) {
            i += 8;
            continue;
        }
        if (c[i] != f[i]) {
            ++count_;
            bits_[i / 64] |= uint64_t(1) << (i % 64);
            // The distance is taken from the last differing byte, not from the range's start:
            // after 0x10 a difference at 0x20 joins the range, one at 0x21 opens a new one.
            if (open && i - open->end <= kRangeJoin) {
                open->end = i;
                ++open->count;
            } else {
                ranges_.push_back({i, i, 1});
                // Taken anew after each push_back, which may move the elements and leave the
                // earlier pointer dangling.
                open = &ranges_.back();
            }
            // The tail is left out: 0xFF against arbitrary file data would soon mark all eight
            // bits and hide a pattern of one or two lines.
            if (i < tail)
                bitsDiffering_ |= uint8_t(c[i] ^ f[i]);
            // Differences in the tail are counted apart, since what they mean depends on how many
            // there turn out to be; that is settled after the loop.
            if (i >= tail) {
                ++inTail;
                if (!firstInTail)
                    firstInTail = i;
            } else if ((c[i] & ~f[i]) == 0) {
                // The chip has no set bit that the file lacks: chip 0x50 against file 0x5A gives
                // 0x50 & 0xA5 = 0.
                ++clearedOnly_;
            } else {
                // One extra set bit is enough to land here, even when the byte lacks others: chip
                // 0xA5 against file 0x5A.
                ++bitsSet_;
                if (!firstBitsSet_) {
                    firstBitsSet_ = i;
                    firstBitsSetChip_ = c[i];
                    firstBitsSetFile_ = f[i];
                }
            }
        }
        ++i;
    }
    // Equal images stop here, so repeatPeriod_ stays 0 for them even when they repeat.
    if (count_ == 0)
        return;

    // A chip smaller than the size chosen answers the higher addresses from the lower ones. An
    // image that repeats itself anyway (the file does, or the chip is blank or a short
    // pattern) proves nothing.
    const uint32_t period = smallestPeriod(chip);
    // The return leaves blankFrom_ unset and the tail's differences out of clearedOnly_ and
    // bitsSet_; findings then gives Repeats alone.
    if (period >= std::max<uint32_t>(minPeriod, 1) && !repeatsAt(file, period)) {
        repeatPeriod_ = period;
        return;
    }
    // One blank byte at the very end is a cell, not a write that stopped.
    if (inTail >= 2) {
        // This is the first difference in the tail, not the tail's start: if the chip is blank
        // from 0x1000 and the file is 0xFF up to 0x11FF too, it is 0x1200.
        blankFrom_ = firstInTail;
    } else if (inTail == 1) {
        // The single byte joins the bytes with extra bits, because a chip byte of 0xFF that
        // differs must have a bit the file has clear.
        ++bitsSet_;
        if (!firstBitsSet_ || *firstInTail < *firstBitsSet_) {
            firstBitsSet_ = firstInTail;
            firstBitsSetChip_ = c[*firstInTail];
            firstBitsSetFile_ = f[*firstInTail];
        }
    }
}

std::optional<uint32_t> Comparison::firstDifference() const {
    // Ranges are added in ascending order, so the front one starts at the lowest difference.
    if (ranges_.empty())
        return std::nullopt;
    return ranges_.front().start;
}

bool Comparison::differs(uint32_t address) const {
    // The length test comes first, as bits_ has no word for addresses far past the end.
    return address < length_ && (bits_[address / 64] >> (address % 64) & 1) != 0;
}

std::optional<uint32_t> Comparison::differenceAfter(uint32_t address) const {
    if (address >= length_ || uint64_t(address) + 1 >= length_)
        return std::nullopt;
    uint32_t from = address + 1;
    size_t w = from / 64;
    // Clears the bits below the starting address: for address 69 the search starts at 70, which is
    // word 1 with its lowest six bits masked off.
    uint64_t bits = bits_[w] & (~uint64_t(0) << (from % 64));
    for (;;) {
        if (bits != 0) {
            const uint32_t a = uint32_t(w * 64 + size_t(std::countr_zero(bits)));
            return a < length_ ? std::optional(a) : std::nullopt;
        }
        if (++w >= bits_.size())
            return std::nullopt;
        bits = bits_[w];
    }
}

std::optional<uint32_t> Comparison::differenceBefore(uint32_t address) const {
    if (length_ == 0 || address == 0)
        return std::nullopt;
    // An address past the end is brought back to the length, so the search then includes the last
    // byte compared.
    const uint32_t to = std::min(address, length_) - 1;  // the highest address to look at
    size_t w = to / 64;
    const int top = int(to % 64);
    // A shift by 64 is undefined, so bit 63 gets its full mask separately. For address 70 the top
    // is bit 5 of word 1 and the mask is 0x3F.
    uint64_t bits = bits_[w] & (top == 63 ? ~uint64_t(0) : (uint64_t(1) << (top + 1)) - 1);
    for (;;) {
        // The highest set bit is the nearest address below: bit 5 of word 1 has 58 leading zeros,
        // and 64 + 63 - 58 = 69.
        if (bits != 0)
            return uint32_t(w * 64 + 63 - size_t(std::countl_zero(bits)));
        if (w == 0)
            return std::nullopt;
        bits = bits_[--w];
    }
}

std::size_t Comparison::rangeIndexAt(uint32_t address) const {
    // Ranges are sorted and do not overlap, so their ends ascend and can be searched by halves.
    // With 0x10-0x20 and 0x80-0x90, address 0x20 gives 0, 0x21 gives 1 and 0x91 gives 2.
    const auto it = std::lower_bound(ranges_.begin(), ranges_.end(), address,
                                     [](const DiffRange& r, uint32_t a) { return r.end < a; });
    return std::size_t(it - ranges_.begin());
}

// The order of the findings is the order of the report's lines, as both line builders walk this
// list as it comes.
std::vector<Finding> Comparison::findings() const {
    std::vector<Finding> out;
    if (count_ == 0)
        return out;
    if (repeatPeriod_ != 0)
        return {Finding::Repeats};
    // A chip loses bits where it was not erased and gains them at a bad cell, in a few places,
    // or in a pattern: a data line stuck or two crossed touch one or two bits. Most of the image
    // differing both ways, in any bit, is another image: no cell is to blame, and the lines
    // about cells come after.
    if (uint64_t(clearedOnly_ + bitsSet_) * 2 > length_ && clearedOnly_ > 0 && bitsSet_ > 0 &&
        std::popcount(bitsDiffering_) > 2)
        out.push_back(Finding::OtherImage);
    if (blankFrom_)
        out.push_back(Finding::BlankTail);
    if (bitsSet_ > 0)
        out.push_back(Finding::BitsSet);
    // When both kinds are present, BitsSet stands alone for them and its text adds a line for the
    // cleared bytes.
    if (clearedOnly_ > 0 && bitsSet_ == 0)
        out.push_back(Finding::NotErased);
    return out;
}

QString Comparison::rangesLine(int few) const {
    if (ranges_.empty())
        return {};
    QStringList shown;
    for (size_t i = 0; i < ranges_.size() && int(i) < few; ++i) {
        const DiffRange& r = ranges_[i];
        const QString where = r.start == r.end ? hexAddress(r.start)
                                               : hexAddress(r.start) + QLatin1Char('-') + hexAddress(r.end);
        shown << tr("%1 (%2)").arg(where, byteCount(r.count));
    }
    QString line = tr("Differing ranges: %1").arg(shown.join(QStringLiteral(", ")));
    // With six ranges and few at 4, four are shown and the line ends in ", and 2 more".
    if (ranges_.size() > size_t(few))
        line += tr(", and %1 more").arg(ranges_.size() - size_t(few));
    return line;
}

QString Comparison::share() const {
    // Widened before the multiplication, which would overflow 32 bits on large counts. The share
    // rounds down, so 2 of 3 shows 66% and less than one in a hundred shows 0%. The length must
    // not be 0, which holds because only a finding leads here.
    return tr("%1% of the bytes differ (%2 of %3)").arg(uint64_t(count_) * 100 / length_).arg(count_).arg(length_);
}

QStringList Comparison::verdictLines(uint32_t chosenSize) const {
    QStringList out;
    for (const Finding f : findings()) {
        switch (f) {
        case Finding::OtherImage:
            out << tr("The file is not this chip's image, it seems: %1, all over and with no pattern.").arg(share());
            break;
        case Finding::Repeats:
            out << tr("The chip repeats itself every %1: it is smaller than the chosen size (%2).")
                       .arg(byteCount(repeatPeriod_), byteCount(chosenSize));
            break;
        case Finding::BlankTail:
            // The optional can be read without a test: findings gives BlankTail only when
            // blankFrom_ is set.
            out << tr("From %1 on the chip is blank (0xFF) where the file has data: the write stopped early, "
                      "or the chip is smaller than the chosen size (%2).")
                       .arg(hexAddress(*blankFrom_), byteCount(chosenSize));
            break;
        case Finding::BitsSet:
            // bitsSet_ above 0 implies that firstBitsSet_ and its two byte values were filled in
            // with it.
            out << tr("%1 with bits set that the file has clear (first at %2: chip %3, file %4): a bad cell, "
                      "a bad contact or a wrong chip size.")
                       .arg(byteCount(bitsSet_), hexAddress(*firstBitsSet_), hexByte(firstBitsSetChip_),
                            hexByte(firstBitsSetFile_));
            if (clearedOnly_ > 0)
                out << tr("%1 lacking only bits that the file has set, as on a chip that was not erased.")
                           .arg(byteCount(clearedOnly_));
            break;
        case Finding::NotErased:
            // With a blank tail the claim is limited to the bytes before it, since those in the
            // tail have extra bits set.
            out << (blankFrom_ ? tr("Before %1 every differing byte lacks only bits that the file has set: the "
                                    "chip was not erased before the write? Program it (erase, then write), or "
                                    "erase it and write again.")
                                     .arg(hexAddress(*blankFrom_))
                               : tr("Every differing byte lacks only bits that the file has set: the chip was not "
                                    "erased before the write? Program it (erase, then write), or erase it and "
                                    "write again."));
            break;
        }
    }
    return out;
}

QStringList Comparison::details(uint32_t chosenSize, int few) const {
    if (count_ == 0)
        return {};
    return QStringList{rangesLine(few)} + verdictLines(chosenSize);
}

QStringList Comparison::fileVerdictLines(const QString& a, const QString& b) const {
    QStringList out;
    for (const Finding f : findings()) {
        switch (f) {
        case Finding::OtherImage:
            // The names go in through one arg call: in chained calls a name holding something like
            // %2 would itself be taken for a marker.
            out << tr("%1 and %2 are different images, it seems: %3, all over and with no pattern.").arg(a, b, share());
            break;
        case Finding::Repeats:
            out << tr("%1 repeats itself every %2; %3 does not.").arg(a, byteCount(repeatPeriod_), b);
            break;
        case Finding::BlankTail:
            out << tr("From %1 on %2 is blank (0xFF) where %3 has data.").arg(hexAddress(*blankFrom_), a, b);
            break;
        case Finding::BitsSet:
            out << tr("%1 with bits set in %2 that %3 has clear (first at %4: %2 %5, %3 %6).")
                       .arg(byteCount(bitsSet_), a, b, hexAddress(*firstBitsSet_), hexByte(firstBitsSetChip_),
                            hexByte(firstBitsSetFile_));
            if (clearedOnly_ > 0)
                out << tr("%1 lacking only bits that %2 has set.").arg(byteCount(clearedOnly_), b);
            break;
        case Finding::NotErased:
            // The marker numbers differ between the two texts: %1 is the address in the first and
            // the first image's name in the second.
            out << (blankFrom_ ? tr("Before %1 every differing byte of %2 lacks only bits that %3 has set.")
                                     .arg(hexAddress(*blankFrom_), a, b)
                               : tr("Every differing byte of %1 lacks only bits that %2 has set.").arg(a, b));
            break;
        }
    }
    return out;
}

QStringList Comparison::fileDetails(const QString& a, const QString& b, int few) const {
    if (count_ == 0)
        return {};
    return QStringList{rangesLine(few)} + fileVerdictLines(a, b);
}
