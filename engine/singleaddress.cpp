// SPDX-License-Identifier: GPL-3.0-or-later
// Read, Write, EraseSector and EraseChip: one frame each, no wait; the reply is reported by
// the receive handler whenever it comes.
#include "engine/session.h"

void Session::readByteCommand(int32_t address, uint8_t data) {
    AdrInTx(address, 4, data);
    ensureOpen();
    sendTx();
}

void Session::writeByteCommand(int32_t address, uint8_t data) {
    AdrInTx(address, 3, data);
    ensureOpen();
    sendTxLogged();
}

void Session::eraseSectorCommand(int32_t address) {
    AdrInTx(address, 9, 0);
    ensureOpen();
    sendTx();
}

void Session::eraseChipCommand() {
    AdrInTx(0, 8, 0);
    ensureOpen();
    sendTx();
}
