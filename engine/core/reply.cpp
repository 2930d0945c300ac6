// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/core/reply.h"

#include <algorithm>
#include <cstring>

#include <QCoreApplication>

#include "platform/core/cp1251.h"
#include "platform/core/language.h"

namespace {
QString hex2(uint8_t b) { return QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper(); }
}  // namespace

int trafficTextSize(int count) { return std::max(count, 0) * 9 + 3 + 9 + 11; }

int trafficText(const uint8_t* batch, int count, char* out) {
    // A line for every batch, tens of thousands a second in a byte-by-byte read: written
    // straight into the code page the log keeps. Per byte at most 4 characters of text ("29"
    // in quotes for a control byte) and 5 of hex.
    static constexpr char kDigits[] = "0123456789ABCDEF";
    static constexpr char kCount[] = "   count ";
    const int n = std::max(count, 0);
    char* p = out;
    for (int i = 0; i < n; ++i) {
        const uint8_t b = batch[i];
        if (b >= 30) {
            *p++ = char(b);
        } else {
            *p++ = '"';
            if (b >= 10)
                *p++ = char('0' + b / 10);
            *p++ = char('0' + b % 10);
            *p++ = '"';
        }
    }
    for (int i = 0; i < 3; ++i)
        *p++ = ' ';
    for (int i = 0; i < n; ++i) {
        const uint8_t b = batch[i];
        *p++ = ' ';
        *p++ = '0';
        *p++ = 'x';
        *p++ = kDigits[b >> 4];
        *p++ = kDigits[b & 15];
    }
    std::memcpy(p, kCount, sizeof kCount - 1);
    p += sizeof kCount - 1;
    char digits[12];
    int k = 0;
    for (unsigned v = unsigned(n);; v /= 10) {
        digits[k++] = char('0' + v % 10);
        if (v < 10)
            break;
    }
    while (k > 0)
        *p++ = digits[--k];
    return int(p - out);
}

QString trafficLine(const uint8_t* batch, int count) {
    QByteArray text(trafficTextSize(count), Qt::Uninitialized);
    const int n = trafficText(batch, count, text.data());
    return cp1251ToString(reinterpret_cast<const unsigned char*>(text.constData()), n);
}

std::optional<QString> decodeReply(uint8_t first, uint8_t second, uint8_t third) {
    if (first == 'E')
        return QCoreApplication::translate("Session", "Error crc");
    if (first == 'D')
        return second == 'e' ? std::optional<QString>(QCoreApplication::translate("Session", "reset mega")) : std::nullopt;
    if (first != 'O')
        return std::nullopt;
    switch (second) {
    case 'T': return QCoreApplication::translate("Session", "Test OK");
    case 'R':
        return QCoreApplication::translate("Session", "Read byte %1   [0x%2]   [%3]")
            .arg(third)
            .arg(hex2(third))
            .arg(byteTextOfLanguage() == ByteText::Cp1251 ? cp1251ToChar(third) : byteTextChar(third, ByteText::Ascii));
    case 'B': return QCoreApplication::translate("Session", "Receive Break ") + QChar(char16_t(second));
    case 'O': return QCoreApplication::translate("Session", "OK");
    default: return std::nullopt;
    }
}

QString bytesShown(QByteArrayView bytes) {
    QString text, hex;
    for (const char c : bytes) {
        const auto b = uint8_t(c);
        text += b < 0x20 ? QChar(char16_t(0x2400 + b)) : b == 0x7F ? QChar(char16_t(0x2421)) : cp1251ToChar(b);
        hex += (hex.isEmpty() ? QStringLiteral("0x") : QStringLiteral(" 0x")) + hex2(b);
    }
    return QLatin1Char('"') + text + QStringLiteral("\" (") + hex + QLatin1Char(')');
}

QString replyShown(uint8_t first, uint8_t second) {
    auto show = [](uint8_t b) {
        return b >= 0x20 && b < 0x7F ? QString(QChar(b)) : QStringLiteral("\\x%1").arg(b, 2, 16, QLatin1Char('0'));
    };
    return show(first) + show(second);
}
