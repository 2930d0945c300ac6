// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/core/cp1251.h"

#include <array>
#include <cstdint>

namespace {
// Bytes 0x80..0xFF; 0x98 has no letter and stands for itself, as the Windows conversion does.
constexpr char16_t kHigh[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};
// The table the other way round, by code point up to the highest the page holds; 0 where the
// page has no byte (U+0000 is below 0x80 and never looked up here).
constexpr char16_t kHighest = 0x2122;
constexpr auto kToByte = [] {
    std::array<uint8_t, kHighest + 1> t{};
    for (int i = 0; i < 128; ++i)
        t[kHigh[i]] = uint8_t(0x80 + i);
    return t;
}();
}  // namespace

std::optional<unsigned char> charToCp1251(QChar c) {
    const char16_t u = c.unicode();
    if (u < 0x80)
        return static_cast<unsigned char>(u);
    if (u > kHighest || kToByte[u] == 0)
        return std::nullopt;
    return kToByte[u];
}

QChar cp1251ToChar(unsigned char b) {
    return b < 0x80 ? QChar(char16_t(b)) : QChar(kHigh[b - 0x80]);
}

QChar byteTextChar(unsigned char b, ByteText how) {
    if (b < 0x20 || b == 0x7F || (how == ByteText::Ascii && b > 0x7F))
        return QLatin1Char('.');
    const QChar c = cp1251ToChar(b);
    return c.isPrint() ? c : QLatin1Char('.');
}

QString cp1251ToString(const unsigned char* data, int n) {
    QString s(qsizetype(n), Qt::Uninitialized);
    QChar* out = s.data();
    for (int i = 0; i < n; ++i)
        out[i] = cp1251ToChar(data[i]);
    return s;
}

QString cp1251ToString(QByteArrayView bytes) {
    return cp1251ToString(reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()));
}

QByteArray stringToCp1251(const QString& s) {
    QByteArray out(s.size(), Qt::Uninitialized);
    char* p = out.data();
    for (const QChar c : s)
        *p++ = char(charToCp1251(c).value_or('?'));
    return out;
}
