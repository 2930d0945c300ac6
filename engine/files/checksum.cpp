// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/files/checksum.h"

#include <array>

#include <QCoreApplication>
#include <QCryptographicHash>

namespace {

// Each entry is the remainder of one byte value after eight shifts, lowest bit first, so crc32 can
// take in a whole byte with one lookup.
constexpr std::array<uint32_t, 256> makeTable() {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[i] = c;
    }
    return t;
}

constexpr std::array<uint32_t, 256> kTable = makeTable();

}  // namespace

uint32_t crc32(const uint8_t* data, size_t n, uint32_t crc) {
    // This inversion undoes the one on return, so passing the first part's result as crc gives the
    // same value as one call over both parts. With n = 0 crc comes back unchanged.
    crc = ~crc;
    for (size_t i = 0; i < n; ++i)
        crc = kTable[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

QString checksumLine(const uint8_t* data, size_t n) {
    const QByteArray sha = QCryptographicHash::hash(
        QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(n)), QCryptographicHash::Sha256);
    //: The window puts "SHA-256 %3" on a line of its own: keep it at the end, after two blanks.
    return QCoreApplication::translate("Session", "Checksum %1 byte  CRC-32 %2  SHA-256 %3")
        .arg(n)
        .arg(crc32(data, n), 8, 16, QLatin1Char('0'))
        .arg(QString::fromLatin1(sha.toHex()));
}
