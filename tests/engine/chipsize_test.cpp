// SPDX-License-Identifier: GPL-3.0-or-later
// A chip size as typed on either front end's command line.
#include <optional>

#include <gtest/gtest.h>

#include "engine/input/chipsize.h"

namespace {

// Feeds size texts to parseChipSize and readChipSize and looks sizes up with chipSizeIndex. A text
// counts only if its unit is clear and the result is a listed size; otherwise the optional is
// empty, and readChipSize adds an explanation when a bare unit has two readings.
TEST(ChipSizeOption, TakesUnitsThatCannotBeMisreadAndByteCounts) {
    struct Case {
        const char* text;
        // In bytes, so 32Kbit is 32 * 1024 / 8 = 4096. Empty means the text is refused.
        std::optional<uint32_t> bytes;
    } cases[] = {
        {"32Kbit", 4096},   {"64kbit", 8192},     {"4Mbit", 524288},  {"2mbit", 262144},  {"4096", 4096},
        {"65536", 65536},   {"524288", 524288},   {"4KB", 4096},      {"4kB", 4096},      {"4KiB", 4096},
        {"512KB", 524288},  {"512 KiB", 524288},  {"64KB", 65536},
        {"3000", {}},       {"2048", {}},         {"1048576", {}},    {"16Kbit", {}},     {"8Mbit", {}},
        {"0", {}},          {"", {}},             {"4MB", {}},        {"1MiB", {}},       {"0x1000", {}},
        {"-4096", {}},      {"1.5Mbit", {}},      {"Kbit", {}},       {"2KB", {}},        {"1024KB", {}},
        {"4KIB", {}},
        // The size list's own entries.
        {"4 Mbit", 524288}, {"2 Mbit", 262144},  {"1 Mbit", 131072}, {"512 Kbit", 65536},
        {"256 Kbit", 32768}, {"128 Kbit", 16384}, {"64   Kbit", 8192}, {"32   Kbit", 4096},
        {"512KBIT", 65536}, {" 1mbit ", 131072},
        {"4 M bit", {}},    {"4 Mbits", {}},     {"4 bit", {}},      {"Mbit", {}},
        // A bare K or M is bits to one reader and bytes to the next: neither is taken.
        {"32K", {}},        {"512k", {}},        {"4M", {}},         {"64Kb", {}},       {"1Mb", {}},
        // Numbers that only wrap into the list.
        {"32772Mbit", {}},  {"4294967296", {}},  {"99999999999999999999Kbit", {}}, {"4194305Kbit", {}},
    };
    // The wrapping rows guard the arithmetic: 32772Mbit is 4295491584 bytes, which cut to 32 bits
    // would be 524288, a listed size.
    for (const Case& c : cases)
        EXPECT_EQ(parseChipSize(QString::fromLatin1(c.text)), c.bytes) << c.text;
}

// The advice offers only readings that are listed sizes: 4M suggests 4Mbit alone, since 4 MB is
// too large, and 2Kb suggests nothing.
TEST(ChipSizeOption, ABareUnitIsRefusedWithBothReadings) {
    struct Case {
        const char* text;
        const char* ambiguity;
    } cases[] = {
        {"32K", "32K could be 32 Kbit (4096 bytes) or 32 KB (32768 bytes): write 32Kbit or 32KB"},
        {" 64k", "64k could be 64 Kbit (8192 bytes) or 64 KB (65536 bytes): write 64Kbit or 64KB"},
        {"4M", "4M could be 4 Mbit (524288 bytes) or 4 MB (4194304 bytes): write 4Mbit"},
        {"1024K", "1024K could be 1024 Kbit (131072 bytes) or 1024 KB (1048576 bytes): write 1024Kbit"},
        {"2Kb", "2Kb could be 2 Kbit (256 bytes) or 2 KB (2048 bytes): neither is a chip size"},
        {"4Kbit", ""},
        {"4x", ""},
    };
    for (const Case& c : cases) {
        const ChipSizeReading r = readChipSize(QString::fromLatin1(c.text));
        // Must be empty in every row; the last two are refused without being ambiguous, so their
        // explanation is empty as well.
        EXPECT_EQ(r.bytes, std::nullopt) << c.text;
        EXPECT_EQ(r.ambiguity, QString::fromLatin1(c.ambiguity)) << c.text;
    }
}

TEST(ChipSizeOption, EachSizeHasItsEntryInTheList) {
    // Index 0 is the largest chip and each further entry is half the one before.
    for (int i = 0; i < kChipSizeCount; ++i)
        EXPECT_EQ(chipSizeIndex(kLargestChip >> i), i);
    // Includes near misses, 4095 and 65537, which must not be rounded to a neighbour.
    for (const uint32_t bytes : {0u, 2048u, 4095u, 65537u, 1048576u})
        EXPECT_EQ(chipSizeIndex(bytes), std::nullopt) << bytes;
}

}  // namespace
