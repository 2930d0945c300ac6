// SPDX-License-Identifier: GPL-3.0-or-later
// A chip size as typed on either front end's command line.
#include <optional>

#include <gtest/gtest.h>

#include "engine/chipsize.h"

namespace {

TEST(ChipSizeOption, TakesTheListsNamesAndByteCounts) {
    struct Case {
        const char* text;
        std::optional<uint32_t> bytes;
    } cases[] = {
        {"32K", 4096},     {"32k", 4096},        {"64K", 8192},   {"128k", 16384},  {"256K", 32768},
        {"512K", 65536},   {"1M", 131072},       {"2m", 262144},  {"4M", 524288},   {"4096", 4096},
        {"65536", 65536},  {"524288", 524288},   {"3000", {}},    {"2048", {}},     {"1048576", {}},
        {"16K", {}},       {"8M", {}},           {"0", {}},       {"", {}},         {"4MB", {}},
        {"0x1000", {}},    {"-4096", {}},        {"1.5M", {}},    {"K", {}},
        // The size list's own entries, and the unit written out.
        {"4 Mbit", 524288}, {"2 Mbit", 262144},  {"1 Mbit", 131072}, {"512 Kbit", 65536},
        {"256 Kbit", 32768}, {"128 Kbit", 16384}, {"64   Kbit", 8192}, {"32   Kbit", 4096},
        {"512Kbit", 65536}, {"512KBIT", 65536},  {" 1mbit ", 131072}, {"4Mbit", 524288},
        {"4 M bit", {}},    {"4 Mbits", {}},     {"4 bit", {}},      {"Mbit", {}},
        // Numbers that only wrap into the list.
        {"32772M", {}},     {"4294967296", {}},  {"99999999999999999999K", {}}, {"4194305K", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseChipSize(QString::fromLatin1(c.text)), c.bytes) << c.text;
}

TEST(ChipSizeOption, EachSizeHasItsEntryInTheList) {
    for (int i = 0; i < kChipSizeCount; ++i)
        EXPECT_EQ(chipSizeIndex(kLargestChip >> i), i);
    for (const uint32_t bytes : {0u, 2048u, 4095u, 65537u, 1048576u})
        EXPECT_EQ(chipSizeIndex(bytes), std::nullopt) << bytes;
}

}  // namespace
