// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The checksums a chip image is known by: CRC-32 (zlib's, the IEEE polynomial, reflected) and
// SHA-256, so an image read here can be compared with one made by any other tool.
#include <cstddef>
#include <cstdint>

#include <QString>

// The CRC-32 of n bytes; crc carries on from an earlier part (0 to start).
uint32_t crc32(const uint8_t* data, size_t n, uint32_t crc = 0);

// "Checksum <n> byte  CRC-32 <8 hex>  SHA-256 <64 hex>", lower-case hex.
QString checksumLine(const uint8_t* data, size_t n);
