// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The 12-byte command frame: ':' code addr0 addr1 addr2 data 0 0 0 0 check CR.
#include <array>
#include <cstdint>

using Frame = std::array<uint8_t, 12>;

constexpr uint8_t kFrameStart = 0x3A;
constexpr uint8_t kFrameEnd = 0x0D;

// All 12 bytes to 0.
void clearFrame(Frame& tx);
// Marks at both ends, then byte 10 = XOR of bytes 0..9. Bytes 1..9 stay as they are.
void sealFrame(Frame& tx);
// A whole frame for one command: the address's low 24 bits, least significant first.
void addressFrame(Frame& tx, int32_t address, uint8_t command, uint8_t data);
