// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the chip one address at a time, up to ten sends an address, then saving the file.
#include "engine/session.h"
#include "platform/core/savefile.h"
#include "platform/core/tcomport.h"

bool Session::readBytes(const QString& name) {
    // Refused before the first frame: a read of the whole chip is not wasted on a file that
    // cannot be saved. A pass of a read that must agree with the next saves nothing; its
    // target was asked before the first pass.
    if (!streamUnsaved_)
        checkSaveTarget(name);
    SaveDialog1FileName = name;
    setBreakRequest(false);
    ensureOpen();
    if (!ComPort1->connected())
        return false;
    BusyScope scope(*this);
    noteSizeUnsent();
    if (!inStep())
        return false;
    beginChipRead(tr("Читать по байтно"));
    CountByte = 0;
    TransferScope transfer(*this);
    do {
        processMessages();
        AdrInTx(int32_t(CountByte), 4, 0);
        for (int failed = 0;;) {
            sendTx();
            if (!Wait_Reply())
                return false;
            // The byte is taken only from a whole read reply; anything else, a read reply cut
            // short before its byte included, is a failed send (sending the frame again is
            // harmless: it names its address).
            if (RxCh == 'O' && RxSub_ == 'R' && RxWhole_) {
                ReadBuf[CountByte] = RxData;
                break;
            }
            ++failed;
            log(tr("ErrCrc NewSend Attempt %1").arg(failed));
            if (failed >= 10) {
                log(tr("Break подрят 10 ErrCrc%1 byte").arg(CountByte));
                return fail(Failure::BadAnswer);
            }
        }
        ++CountByte;
        emit countChanged(CountByte);
    } while (CountByte < ChipSize);
    setInTransfer(false);
    setBreakRequest(false);
    if (!streamUnsaved_)
        saveReadBuf(SaveDialog1FileName, CountByte);
    return true;
}
