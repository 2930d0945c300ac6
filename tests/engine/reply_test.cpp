// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "engine/core/reply.h"

namespace {

// Checks how received bytes become text: trafficLine renders them as characters, hex and a count,
// and decodeReply turns three reply bytes into a message or into nothing. The line() helper
// narrows a list of ints to bytes, so one table can mix character literals with numbers such as
// 0xC0. Each test walks its own table and shares no state with the other.
QString line(std::initializer_list<int> b) {
    std::vector<uint8_t> v(b.begin(), b.end());
    return trafficLine(v.data(), int(v.size()));
}

TEST(TrafficLine, ShowsTextHexAndCount) {
    struct Case {
        QString got;
        QString expected;
    } cases[] = {
        {line({79, 82, 13}), QStringLiteral("OR\"13\"    0x4F 0x52 0x0D   count 3")},
        {line({'E'}), QStringLiteral("E    0x45   count 1")},
        // 30 and 31 are shown as they are; the threshold is 30, not 32.
        {line({29, 30, 31}), QStringLiteral("\"29\"") + QChar(30) + QChar(31) + QStringLiteral("    0x1D 0x1E 0x1F   count 3")},
        {line({0}), QStringLiteral("\"0\"    0x00   count 1")},
        {line({0xC0, 0xFF, 0xA8, 0x98}), QStringLiteral("АяЁ") + QChar(0x98) + QStringLiteral("    0xC0 0xFF 0xA8 0x98   count 4")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.expected);
}

// An E decides by its first byte alone, so E,0,0 and E,r,13 give the same message. D and O need
// the second byte as well, and letter case counts.
TEST(DecodeReply, FirstMatchingRuleGivesTheLine) {
    struct Case {
        uint8_t a, b, c;
        const char* expected;  // nullptr: nothing logged
    } cases[] = {
        {'E', 0, 0, "Error crc"},
        {'E', 'r', 13, "Error crc"},
        {'D', 'e', 13, "reset mega"},
        {'D', 'x', 0, nullptr},
        {'d', 'e', 0, nullptr},
        {'O', 'T', 13, "Test OK"},
        {'O', 'R', 65, "Read byte 65   [0x41]   [A]"},
        {'O', 'B', 13, "Receive Break B"},
        {'O', 'O', 13, "OK"},
        {'O', 0, 0, nullptr},
        {'O', 'o', 13, nullptr},
        {'o', 'O', 13, nullptr},
        {'0', 'x', 'L', nullptr},
        {'_', 0, 0, nullptr},
    };
    for (const auto& c : cases) {
        const auto got = decodeReply(c.a, c.b, c.c);
        if (c.expected)
            EXPECT_EQ(got.value_or(QStringLiteral("<none>")), QString::fromUtf8(c.expected)) << c.a << c.b;
        else
            EXPECT_FALSE(got.has_value()) << c.a << c.b;
    }
    // The third byte is data here: 0xC1 is 193, and its letter Б comes from code page 1251.
    EXPECT_EQ(decodeReply('O', 'R', 0xC1).value(), QStringLiteral("Read byte 193   [0xC1]   [Б]"));
}

}  // namespace
