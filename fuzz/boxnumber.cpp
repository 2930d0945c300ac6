// SPDX-License-Identifier: GPL-3.0-or-later
// Any text typed into an edit box: the box number takes exactly the texts that a plain reading
// of the rule takes, with the same value, and a refused text is the operator's "not a valid
// integer value" error.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/input/boxnumber.h"
#include "fuzz/check.h"
#include "platform/core/errors.h"

namespace {

// Blanks, a sign, then decimal digits, or hex digits after "$", "x", "X", "0x" or "0X"; the
// whole text; within the signed 32-bit range. Read with the standard library's own numbers.
std::optional<int32_t> reference(const std::u16string& t) {
    size_t i = t.find_first_not_of(u' ');
    if (i == std::u16string::npos)
        return std::nullopt;
    std::u16string rest = t.substr(i);
    bool negative = false;
    if (rest[0] == u'+' || rest[0] == u'-') {
        negative = rest[0] == u'-';
        rest.erase(0, 1);
    }
    int base = 10;
    for (const std::u16string prefix : {u"0x", u"0X", u"$", u"x", u"X"}) {
        if (rest.starts_with(prefix)) {
            base = 16;
            rest.erase(0, prefix.size());
            break;
        }
    }
    if (rest.empty())
        return std::nullopt;
    std::string digits;
    for (const char16_t c : rest) {
        const bool dec = c >= u'0' && c <= u'9';
        const bool hex = (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (!dec && !(base == 16 && hex))
            return std::nullopt;
        digits += char(c);
    }
    // Leading zeros say nothing; past them, more digits than any int32 has is out of range.
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
    if (digits.size() > 10)
        return std::nullopt;
    const long long magnitude = std::stoll(digits, nullptr, base);
    const long long value = negative ? -magnitude : magnitude;
    if (value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return int32_t(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Every UTF-16 code unit may be in a box; odd inputs read as UTF-8, so the dictionary's
    // words reach the parser as typed.
    QString text;
    if (size % 2 == 0 && size > 0 && data[0] == 0xFE) {
        for (size_t i = 1; i + 1 < size; i += 2)
            text.append(QChar(char16_t(data[i] | data[i + 1] << 8)));
    } else {
        text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    }
    const auto got = tryBoxNumber(text);
    const auto want = reference(text.toStdU16String());
    const auto shown = [&] {
        return fuzz::show(text) + " -> " + (got ? std::to_string(*got) : "refused") +
               ", expected " + (want ? std::to_string(*want) : "refused");
    };
    FUZZ_CHECK(got == want, shown());

    try {
        const int32_t v = boxNumber(text);
        FUZZ_CHECK(got && v == *got, shown());
    } catch (const EConvertError& e) {
        FUZZ_CHECK(!got, shown());
        FUZZ_CHECK(e.message() == QStringLiteral("'%1' is not a valid integer value").arg(text),
                   shown() + " says " + fuzz::show(e.message()));
    }
    return 0;
}
