// The chip size, the frame that tells the device, and Break.
#include "engine/session.h"
#include "platform/core/tcomport.h"

bool Session::selectChipSize(int index) {
    // The running transfer counts to the size it began with; a stream cut to a smaller size
    // would be saved as the chip, and the device would be left streaming.
    if (busy())
        return false;
    ChipSize = kReadBufSize >> index;
    log(tr("New size %1 Byte  %2 bit").arg(ChipSize).arg(uint64_t(ChipSize) * 8));
    return true;
}

void Session::sendChipSize() {
    ensureOpen();
    if (!ComPort1->connected())
        return;
    setInTransfer(false);
    setInReadFile(false);
    AdrInTx(int32_t(ChipSize), 7, 0);
    sendTx();
}

void Session::breakClick() {
    // The request stays down only for a wait to see: one that runs now, or the next one of a
    // block transfer. Anything else it ends at once (a stream), or there is nothing to end.
    if (waitDepth_ == 0 && !InTransfer)
        setBreakRequest(false);
    setInTransfer(false);
    setInReadFile(false);
    ensureOpen();
    if (!ComPort1->connected())
        return;
    clsTx();
    Tx[1] = 255;
    new_crc_tx();
    sendTx();
}
