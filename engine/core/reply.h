// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What one batch of received bytes means: its traffic-log line and, when idle, its report.
#include <cstdint>
#include <optional>

#include <QByteArrayView>
#include <QString>

// The batch's text part (bytes below 30 as "N" in quotes, the rest as code page 1251),
// three blanks, " 0xHH" for every byte, three blanks, "count " and the count.
QString trafficLine(const uint8_t* batch, int count);
// The same line in code page 1251, a byte a character, written at out: its length. out has
// room for trafficTextSize(count) bytes.
int trafficText(const uint8_t* batch, int count, char* out);
int trafficTextSize(int count);

// The main-log line for the first three bytes of a reply (missing ones read as 0), or none.
std::optional<QString> decodeReply(uint8_t first, uint8_t second, uint8_t third);

// Bytes from the device named in a line: as text, a control byte as its picture, then each
// byte in hex: "Er␍" (0x45 0x72 0x0D).
QString bytesShown(QByteArrayView bytes);
// The first two bytes of a reply as a person reads them: printable ones as they are, others as
// \xHH.
QString replyShown(uint8_t first, uint8_t second);
