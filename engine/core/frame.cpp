// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/core/frame.h"

// Builds command frames in place, sealed last because a later change to bytes 0 to 9 leaves the
// check stale.
void clearFrame(Frame& tx) { tx.fill(0); }

void sealFrame(Frame& tx) {
    tx[0] = kFrameStart;
    tx[11] = kFrameEnd;
    uint8_t x = 0;
    for (int i = 0; i < 10; ++i)
        x ^= tx[i];
    // The start mark counts too: code 255 and zeros give 0x3A ^ 0xFF = 0xC5.
    tx[10] = x;
}

void addressFrame(Frame& tx, int32_t address, uint8_t command, uint8_t data) {
    const auto a = static_cast<uint32_t>(address);
    clearFrame(tx);
    tx[1] = command;
    // Address 0x012345 goes out as 45 23 01.
    tx[2] = uint8_t(a);
    tx[3] = uint8_t(a >> 8);
    tx[4] = uint8_t(a >> 16);
    tx[5] = data;
    sealFrame(tx);
}
