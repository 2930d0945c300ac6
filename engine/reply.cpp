/*
 * Turns the device's bytes into text for people. One function renders a received batch as
 * characters, hex and a count; the other maps a three-byte reply to a message, or to nullopt when
 * it fits no known reply.
 */
#include "engine/reply.h"

#include "platform/core/cp1251.h"

namespace {
QString hex2(uint8_t b) { return QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper(); }
}  // namespace

QString trafficLine(const uint8_t* batch, int count) {
    QString text;
    QString hex;
    text.reserve(count * 2);
    // Each byte takes five characters here: a blank, "0x" and two digits.
    hex.reserve(count * 5);
    for (int i = 0; i < count; ++i) {
        const uint8_t b = batch[i];
        if (b >= 30)
            text.append(cp1251ToChar(b));
        else
            text.append(QLatin1Char('"') + QString::number(b) + QLatin1Char('"'));
        hex.append(QStringLiteral(" 0x")).append(hex2(b));
    }
    return text + QStringLiteral("   ") + hex + QStringLiteral("   count ") + QString::number(count);
}

std::optional<QString> decodeReply(uint8_t first, uint8_t second, uint8_t third) {
    if (first == 'E')
        return QStringLiteral("Error crc");
    // The second byte must be 'e' as well; the third is not looked at.
    if (first == 'D')
        return second == 'e' ? std::optional<QString>(QStringLiteral("reset mega")) : std::nullopt;
    if (first != 'O')
        return std::nullopt;
    switch (second) {
    case 'T': return QStringLiteral("Test OK");
    case 'R':
        // The character goes in last, so a '%' byte is not taken for a place marker by a later
        // arg().
        return QStringLiteral("Read byte %1   [0x%2]   [%3]")
            .arg(third)
            .arg(hex2(third))
            .arg(cp1251ToChar(third));
    case 'B': return QStringLiteral("Receive Break ") + QChar(char16_t(second));
    case 'O': return QStringLiteral("OK");
    default: return std::nullopt;
    }
}
