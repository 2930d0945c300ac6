// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "engine/input/boxnumber.h"
#include "platform/core/errors.h"

namespace {

// Drives tryBoxNumber and boxNumber over the same two tables, one of accepted texts and one of
// refused ones. The first reports a bad text as an empty optional, the second by throwing
// EConvertError, and the tests hold both to the same answer on each row.
struct Valid {
    const char* text;
    int32_t value;
};

TEST(BoxNumber, ValidTexts) {
    // The limit applies to the signed result: "-$80000000" is INT32_MIN, while "$80000000" is
    // among the refused texts.
    const Valid cases[] = {
        {"0", 0}, {"300", 300}, {"-1", -1}, {"+7", 7}, {"007", 7}, {"   42", 42},
        {"$10", 16}, {"x1f", 31}, {"X1F", 31}, {"0x10", 16}, {"0XfF", 255}, {"-$10", -16},
        {"+0x10", 16}, {"2147483647", 2147483647}, {"-2147483648", INT32_MIN},
        {"$7FFFFFFF", INT32_MAX}, {"-$80000000", INT32_MIN},
    };
    for (const Valid& c : cases) {
        const auto v = tryBoxNumber(QString::fromUtf8(c.text));
        ASSERT_TRUE(v.has_value()) << c.text;
        EXPECT_EQ(*v, c.value) << c.text;
        EXPECT_EQ(boxNumber(QString::fromUtf8(c.text)), c.value) << c.text;
    }
}

TEST(BoxNumber, InvalidTexts) {
    const char* cases[] = {
        "", " ", "1.5", "12 ", "1 2", "- 5", "+", "-", "$", "0x", "x", "abc", "1e3", "$G",
        "2147483648", "-2147483649", "$80000000", "$FFFFFFFF", "99999999999999999999", "٣",
        "\t5", "0x-5", "--1",
    };
    for (const char* c : cases) {
        EXPECT_FALSE(tryBoxNumber(QString::fromUtf8(c)).has_value()) << '"' << c << '"';
        EXPECT_THROW(boxNumber(QString::fromUtf8(c)), EConvertError) << '"' << c << '"';
    }
}

}  // namespace
