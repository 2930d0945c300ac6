// SPDX-License-Identifier: GPL-3.0-or-later
// Two images compared: the ranges an operator reads, the next and previous difference a view
// jumps to, and the verdict each pattern of differences earns, on small fixtures.
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "engine/files/compare.h"

namespace {

// Lines as the operator reads them, one under the other when a test fails.
std::string text(const QStringList& lines) { return lines.join(QLatin1Char('\n')).toStdString(); }

using Bytes = std::vector<uint8_t>;

// A file with no period of its own: every byte differs from its neighbours.
Bytes image(size_t n) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = uint8_t(0x35 + i * 7 + (i >> 3) * 13);
    return b;
}

struct VerdictCase {
    const char* name;
    std::function<void(Bytes& chip, const Bytes& file)> make;  // the chip, from a copy of the file
    std::vector<Finding> findings;
    QStringList lines;  // after the first: ranges, then the verdict
    uint32_t count;
};

const uint32_t kChosen = 8192;

std::vector<VerdictCase> verdictCases() {
    return {
        {"Equal", [](Bytes&, const Bytes&) {}, {}, {}, 0},
        // Written over old data: programming only clears bits, so the chip holds old AND file.
        {"NotErased",
         [](Bytes& c, const Bytes&) {
             c[3] &= 0x0F;
             c[4] &= 0xF0;
             c[40] &= 0x00;
         },
         {Finding::NotErased},
         {QStringLiteral("Differing ranges: 0x000003-0x000004 (2 bytes), 0x000028 (1 byte)"),
          QStringLiteral("Every differing byte lacks only bits that the file has set: the chip was not erased before "
                         "the write? Program it (erase, then write), or erase it and write again.")},
         3},
        {"BitsSet",
         [](Bytes& c, const Bytes& f) {
             c[10] = f[10] | 0x01;
             c[11] = uint8_t(~f[11]);
         },
         {Finding::BitsSet},
         {QStringLiteral("Differing ranges: 0x00000A-0x00000B (2 bytes)"),
          QStringLiteral("2 bytes with bits set that the file has clear (first at 0x00000A: chip 0x89, file 0x88): a bad "
                         "cell, a bad contact or a wrong chip size.")},
         2},
        // The write stopped at 40: from there the chip is as erased.
        {"BlankTail",
         [](Bytes& c, const Bytes&) { std::fill(c.begin() + 40, c.end(), 0xFF); },
         {Finding::BlankTail},
         {QStringLiteral("Differing ranges: 0x000028-0x00003F (24 bytes)"),
          QStringLiteral("From 0x000028 on the chip is blank (0xFF) where the file has data: the write stopped early, or "
                         "the chip is smaller than the chosen size (8192 bytes).")},
         24},
        // A chip of 32 bytes on a size of 64: the second half of the write landed on the first,
        // and the read repeats it.
        {"Repeats",
         [](Bytes& c, const Bytes& f) {
             for (size_t i = 0; i < 32; ++i)
                 c[i] = c[i + 32] = f[i] & f[i + 32];
         },
         {Finding::Repeats},
         {QStringLiteral("Differing ranges: 0x000000-0x00003F (55 bytes)"),
          QStringLiteral("The chip repeats itself every 32 bytes: it is smaller than the chosen size (8192 bytes).")},
         55},
        // A write over old data that stopped: both, each where it holds.
        {"NotErasedAndStoppedEarly",
         [](Bytes& c, const Bytes&) {
             c[5] &= 0x01;
             std::fill(c.begin() + 48, c.end(), 0xFF);
         },
         {Finding::BlankTail, Finding::NotErased},
         {QStringLiteral("Differing ranges: 0x000005 (1 byte), 0x000030-0x00003F (16 bytes)"),
          QStringLiteral("From 0x000030 on the chip is blank (0xFF) where the file has data: the write stopped early, or "
                         "the chip is smaller than the chosen size (8192 bytes)."),
          QStringLiteral("Before 0x000030 every differing byte lacks only bits that the file has set: the chip was not "
                         "erased before the write? Program it (erase, then write), or erase it and write again.")},
         17},
        // Set bits are no sign of an unerased chip, whatever else differs.
        {"ClearedAndSetBits",
         [](Bytes& c, const Bytes& f) {
             c[2] &= 0x0F;
             c[30] = f[30] | 0x01;
         },
         {Finding::BitsSet},
         {QStringLiteral("Differing ranges: 0x000002 (1 byte), 0x00001E (1 byte)"),
          QStringLiteral("1 byte with bits set that the file has clear (first at 0x00001E: chip 0x2F, file 0x2E): a bad "
                         "cell, a bad contact or a wrong chip size."),
          QStringLiteral("1 byte lacking only bits that the file has set, as on a chip that was not erased.")},
         2},
        // A blank chip repeats at every period: it was not written at all.
        {"BlankChip",
         [](Bytes& c, const Bytes&) { std::fill(c.begin(), c.end(), 0xFF); },
         {Finding::BlankTail},
         {QStringLiteral("Differing ranges: 0x000000-0x00003F (64 bytes)"),
          QStringLiteral("From 0x000000 on the chip is blank (0xFF) where the file has data: the write stopped early, or "
                         "the chip is smaller than the chosen size (8192 bytes).")},
         64},
        // Another image altogether: that comes first, before any word of cells or erasing.
        {"OtherImage",
         [](Bytes& c, const Bytes&) {
             for (size_t i = 0; i < c.size(); ++i)
                 c[i] = uint8_t(0x91 + i * 11 + (i >> 2) * 5);
         },
         {Finding::OtherImage, Finding::BitsSet},
         {QStringLiteral("Differing ranges: 0x000000-0x00003F (64 bytes)"),
          QStringLiteral("The file is not this chip's image, it seems: 100% of the bytes differ (64 of 64), all over "
                         "and with no pattern."),
          QStringLiteral("61 bytes with bits set that the file has clear (first at 0x000000: chip 0x91, file 0x35): a "
                         "bad cell, a bad contact or a wrong chip size."),
          QStringLiteral("3 bytes lacking only bits that the file has set, as on a chip that was not erased.")},
         64},
        // A data line read inverted: every byte differs, both ways, but in one bit: a contact.
        {"OneBitEverywhere",
         [](Bytes& c, const Bytes&) {
             for (uint8_t& b : c)
                 b ^= 0x04;
         },
         {Finding::BitsSet},
         {QStringLiteral("Differing ranges: 0x000000-0x00003F (64 bytes)"),
          QStringLiteral("32 bytes with bits set that the file has clear (first at 0x000002: chip 0x47, file 0x43): a "
                         "bad cell, a bad contact or a wrong chip size."),
          QStringLiteral("32 bytes lacking only bits that the file has set, as on a chip that was not erased.")},
         64},
        // One 0xFF at the very end is a cell, not a write that stopped.
        {"LastByteBlank",
         [](Bytes& c, const Bytes&) { c[63] = 0xFF; },
         {Finding::BitsSet},
         {QStringLiteral("Differing ranges: 0x00003F (1 byte)"),
          QStringLiteral("1 byte with bits set that the file has clear (first at 0x00003F: chip 0xFF, file 0x49): a bad "
                         "cell, a bad contact or a wrong chip size.")},
         1},
    };
}

void PrintTo(const VerdictCase& c, std::ostream* os) { *os << c.name; }

class CompareVerdict : public ::testing::TestWithParam<VerdictCase> {};

TEST_P(CompareVerdict, NamesWhatThePatternPointsTo) {
    const VerdictCase& c = GetParam();
    const Bytes file = image(64);
    Bytes chip = file;
    c.make(chip, file);

    const Comparison cmp(chip, file, 16);

    EXPECT_EQ(cmp.count(), c.count);
    EXPECT_EQ(cmp.equal(), c.count == 0);
    EXPECT_EQ(cmp.findings(), c.findings);
    EXPECT_EQ(text(cmp.details(kChosen)), text(c.lines));
}

INSTANTIATE_TEST_SUITE_P(Table, CompareVerdict, ::testing::ValuesIn(verdictCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Two files compared: the same findings, told of the files by name, and no chip blamed.
TEST(Compare, TwoFilesAreSpokenOfAsFiles) {
    const Bytes a = image(64);
    Bytes notErased = a, other(64), stopped = a;
    notErased[3] &= 0x0F;
    for (size_t i = 0; i < other.size(); ++i)
        other[i] = uint8_t(0x91 + i * 11 + (i >> 2) * 5);
    std::fill(stopped.begin() + 40, stopped.end(), 0xFF);
    const QString A = QStringLiteral("old.bin"), B = QStringLiteral("new.hex");
    struct Case {
        const Bytes& first;
        QStringList lines;
    } cases[] = {
        {notErased, {QStringLiteral("Differing ranges: 0x000003 (1 byte)"),
                     QStringLiteral("Every differing byte of old.bin lacks only bits that new.hex has set.")}},
        {other, {QStringLiteral("Differing ranges: 0x000000-0x00003F (64 bytes)"),
                 QStringLiteral("old.bin and new.hex are different images, it seems: 100% of the bytes differ (64 of "
                                "64), all over and with no pattern."),
                 QStringLiteral("61 bytes with bits set in old.bin that new.hex has clear (first at 0x000000: old.bin "
                                "0x91, new.hex 0x35)."),
                 QStringLiteral("3 bytes lacking only bits that new.hex has set.")}},
        {stopped, {QStringLiteral("Differing ranges: 0x000028-0x00003F (24 bytes)"),
                   QStringLiteral("From 0x000028 on old.bin is blank (0xFF) where new.hex has data.")}},
    };
    for (const Case& c : cases) {
        const QStringList lines = Comparison(c.first, a, 16).fileDetails(A, B);
        EXPECT_EQ(text(lines), text(c.lines));
        for (const QString& l : lines)
            EXPECT_FALSE(l.contains(QLatin1String("chip"))) << l.toStdString();
    }
}

TEST(Compare, ARepeatingFileMakesARepeatingChipNoVerdict) {
    // The image itself repeats every 32 bytes: so may the chip, for any size.
    Bytes file = image(32);
    file.insert(file.end(), file.begin(), file.end());
    Bytes chip = file;
    chip[7] = file[7] | 0x01;
    chip[39] = file[39] | 0x01;
    const Comparison cmp(chip, file, 16);
    EXPECT_EQ(cmp.repeatPeriod(), 0u);
    EXPECT_EQ(cmp.findings(), std::vector<Finding>{Finding::BitsSet});
    // Below the smallest chip a period is a pattern, not a chip.
    Bytes small = image(64), smallChip(64);
    for (size_t i = 0; i < 64; ++i)
        smallChip[i] = small[i % 8] & small[i % 8 + 8];
    EXPECT_EQ(Comparison(smallChip, small, 16).repeatPeriod(), 0u);
    EXPECT_EQ(Comparison(smallChip, small, 8).repeatPeriod(), 8u);
}

TEST(Compare, RangesJoinWithinARowAndTheViewFindsNextAndPrevious) {
    const Bytes file(1000, 0x00);
    Bytes chip = file;
    // 100 and 116 are a row apart: one range; 133 is 17 on, a range of its own.
    for (uint32_t a : {100u, 101u, 116u, 133u, 500u, 998u, 999u})
        chip[a] = 0x01;
    const Comparison cmp(chip, file);

    EXPECT_EQ(cmp.ranges(), (std::vector<DiffRange>{{100, 116, 3}, {133, 133, 1}, {500, 500, 1}, {998, 999, 2}}));
    EXPECT_EQ(cmp.firstDifference(), 100u);
    EXPECT_TRUE(cmp.differs(116));
    EXPECT_FALSE(cmp.differs(115));
    EXPECT_FALSE(cmp.differs(5000));

    EXPECT_EQ(cmp.differenceAfter(0), 100u);
    EXPECT_EQ(cmp.differenceAfter(101), 116u);
    EXPECT_EQ(cmp.differenceAfter(134), 500u);  // across whole words of nothing
    EXPECT_EQ(cmp.differenceAfter(998), 999u);
    EXPECT_EQ(cmp.differenceAfter(999), std::nullopt);
    EXPECT_EQ(cmp.differenceBefore(999), 998u);
    EXPECT_EQ(cmp.differenceBefore(500), 133u);
    EXPECT_EQ(cmp.differenceBefore(100), std::nullopt);
    EXPECT_EQ(cmp.differenceBefore(100000), 999u);

    EXPECT_EQ(cmp.rangeIndexAt(0), 0u);
    EXPECT_EQ(cmp.rangeIndexAt(110), 0u);
    EXPECT_EQ(cmp.rangeIndexAt(117), 1u);
    EXPECT_EQ(cmp.rangeIndexAt(999), 3u);
    EXPECT_EQ(cmp.rangeIndexAt(1000), 4u);

    EXPECT_EQ(cmp.rangesLine(2).toStdString(), std::string("Differing ranges: 0x000064-0x000074 (3 bytes), 0x000085 (1 byte), and 2 more"));
}

TEST(Compare, ImagesOfDifferentLengthsAreComparedOverTheShorter) {
    const Bytes file = image(100);
    Bytes chip(file.begin(), file.begin() + 60);
    chip[59] ^= 0x10;
    const Comparison cmp(chip, file);
    EXPECT_EQ(cmp.length(), 60u);
    EXPECT_EQ(cmp.count(), 1u);
    EXPECT_TRUE(Comparison(Bytes{}, file).equal());
}

}  // namespace
