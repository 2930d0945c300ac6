// SPDX-License-Identifier: GPL-3.0-or-later
// The chip size, the frame that tells the device, and Break.
#include "engine/core/session.h"
#include "platform/core/tcomport.h"

bool Session::selectChipSize(uint32_t bytes) {
    // The running transfer counts to the size it began with; a stream cut to a smaller size
    // would be saved as the chip, and the device would be left streaming.
    if (busy())
        return false;
    // Only the sizes the device knows: a power of two from 32 Kbit to ReadBuf's whole.
    if (bytes < 4096 || bytes > kReadBufSize || (bytes & (bytes - 1)) != 0)
        return false;
    ChipSize = bytes;
    sizeChosen_ = true;
    log(tr("New size %1 Byte  %2 bit").arg(ChipSize).arg(uint64_t(ChipSize) * 8));
    return true;
}

void Session::sendChipSize() {
    ensureOpen();
    if (!ex_.ComPort1->connected())
        return;
    setInTransfer(false);
    setInReadFile(false);
    ex_.AdrInTx(int32_t(ChipSize), 7, 0);
    sendTx();
    sizeSent_ = ChipSize;
}

void Session::cancel() {
    // The request stays only for a wait to see: one that runs now, or the next one of a block
    // transfer. Anything else it ends at once (a stream), or there is nothing to end.
    setBreakRequest(true);
    if (waitDepth_ == 0 && !inTransfer())
        setBreakRequest(false);
    setInTransfer(false);
    if (inReadFile())
        noteStreamCannotGoOn();
    setInReadFile(false);
    endDrain(true);
    ensureOpen();
    if (!ex_.ComPort1->connected())
        return;
    ex_.clsTx();
    ex_.Tx[1] = 255;
    ex_.new_crc_tx();
    sendTx();
}
