// SPDX-License-Identifier: GPL-3.0-or-later
// Code page 1251 both ways: the one table behind the log box, comport.ini and the replies.
#include <gtest/gtest.h>

#include "platform/core/cp1251.h"

namespace {

TEST(Cp1251, EveryByteIsACharacterThatComesBackAsThatByte) {
    // The counter is an int because a uchar would wrap from 255 to 0 and the loop would never end.
    for (int b = 0; b < 256; ++b) {
        const QChar c = cp1251ToChar(uchar(b));
        // The result is optional, and an empty one equals no byte, so a character missing from the
        // table fails here too.
        EXPECT_EQ(charToCp1251(c), uchar(b)) << b;
    }
    QByteArray all(256, 0);
    for (int b = 0; b < 256; ++b)
        all[b] = char(b);
    EXPECT_EQ(stringToCp1251(cp1251ToString(all)), all);
}

TEST(Cp1251, LettersSignsAndWhatThePageLacks) {
    // The first two letters look alike but are Latin and Cyrillic, with different bytes.
    const struct {
        char16_t ch;
        int byte;  // -1: not in the page
    } cases[] = {{u'A', 0x41}, {u'А', 0xC0}, {u'я', 0xFF}, {u'Ё', 0xA8}, {u'ё', 0xB8}, {u'€', 0x88},
                 {u'№', 0xB9}, {u'™', 0x99}, {0x0098, 0x98}, {0x00A0, 0xA0}, {u'中', -1},
                 {u'é', -1},   {0x2123, -1}, {0xFFFD, -1}};
    for (const auto& c : cases) {
        const auto got = charToCp1251(QChar(c.ch));
        if (c.byte < 0) {
            EXPECT_EQ(got, std::nullopt) << int(c.ch);
        } else {
            EXPECT_EQ(got, uchar(c.byte)) << int(c.ch);
            EXPECT_EQ(cp1251ToChar(uchar(c.byte)), QChar(c.ch)) << c.byte;
        }
    }
    // Each character outside the page becomes one question mark, so eight characters give eight
    // bytes.
    EXPECT_EQ(stringToCp1251(QStringLiteral("Прибор中é")), QByteArray("\xCF\xF0\xE8\xE1\xEE\xF0??"));
}

}  // namespace
