// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a fuzz target says when a property fails: the property, the values it saw, then abort(),
// which libFuzzer turns into a finding with the input saved, and the replay into a failed test.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <QByteArray>
#include <QString>

namespace fuzz {

inline std::string show(const QString& s) {
    // Escaped, so blanks, control bytes and line ends in a value can be told apart.
    std::string out = "\"";
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        if (u >= 0x20 && u < 0x7F && u != '"' && u != '\\') {
            out += char(u);
        } else {
            char buf[12];
            std::snprintf(buf, sizeof buf, "\\u%04X", unsigned(u));
            out += buf;
        }
    }
    return out + "\"";
}

inline std::string show(const QByteArray& b) {
    std::string out = "\"";
    for (const char ch : b) {
        const auto u = static_cast<unsigned char>(ch);
        if (u >= 0x20 && u < 0x7F && u != '"' && u != '\\') {
            out += char(u);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", unsigned(u));
            out += buf;
        }
    }
    return out + "\"";
}

inline std::string show(long long v) { return std::to_string(v); }

[[noreturn]] inline void fail(const char* what, const char* file, int line,
                              const std::string& detail) {
    std::fprintf(stderr, "%s:%d: property failed: %s\n%s\n", file, line, what, detail.c_str());
    std::fflush(stderr);
    std::abort();
}

}  // namespace fuzz

// FUZZ_CHECK(cond) or FUZZ_CHECK(cond, detail-string)
#define FUZZ_CHECK(cond, ...)                                                   \
    do {                                                                        \
        if (!(cond))                                                            \
            ::fuzz::fail(#cond, __FILE__, __LINE__, std::string{__VA_ARGS__}); \
    } while (0)
