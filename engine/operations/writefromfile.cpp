// SPDX-License-Identifier: GPL-3.0-or-later
// Writing a chip image: reset, then 8 bytes a frame, each acknowledged before the next.
#include <algorithm>

#include "engine/core/reply.h"
#include "engine/core/session.h"
#include "platform/core/tcomport.h"

Outcome Session::writeFromFile(const QString& name) {
    // The image is read whole and checked against the chip before the first frame goes out:
    // a file that does not fit, or holds nothing, costs the chip nothing.
    Image image;
    try {
        image = loadImageFile(name);
    } catch (...) {
        // As when a file failed to open after the reset: the label and the dialog's folder
        // name the file that was refused.
        emit writingFrom(name);
        throw;
    }
    return writeImage(image.bytes, name);
}

Image Session::loadImageFile(const QString& path) {
    Image image = loadImage(path, ChipSize, opt_.imageFormat);
    if (const QString note = rawImageNote(path, image); !note.isEmpty())
        log(note);
    return image;
}

Outcome Session::writeImage(const QByteArray& bytes, const QString& name, bool noteShort) {
    ensureOpen();
    if (!ex_.ComPort1->connected())
        return ended(false);
    // The write and the verify after it are one operation: one note of the size, one start
    // for finding out whether the programmer is there, the reset of a Break after both.
    Running scope(*this);
    noteSizeUnsent();
    const Outcome written = writeBlocks(bytes, name, noteShort);
    if (!written || !opt_.verifyAfterWrite)
        return written;
    // Against what was written, not the file read again: an image from the hex view has no
    // file, and a file changed since is not what the chip was given.
    return verifyImage(bytes, name);
}

Outcome Session::writeBlocks(const QByteArray& bytes, const QString& name, bool noteShort) {
    ensureOpen();
    if (!ex_.ComPort1->connected())
        return ended(false);
    Running scope(*this);
    noteSizeUnsent();
    if (!inStep())
        return ended(false);

    ex_.AdrInTx(0, 255, 0);
    sendTx();
    if (!Wait_Reply())
        return ended(false);
    if (ex_.RxCh != 'O') {
        // The receive handler reports only the replies it knows: this says why in every case.
        log(tr("The programmer answered \"%1\" to the reset, not \"O\": nothing was written").arg(replyShown(ex_.RxCh, ex_.rxSub())));
        return ended(fail(Outcome::Kind::Rejected));
    }
    // From here no block follows a reset that the write did not send itself.
    transferResets_ = ex_.resetsSent();
    ex_.blockAnswer().clear();

    emit writingFrom(name);

    const qint64 n = bytes.size();
    emit progressMaxChanged(uint32_t(std::min<qint64>(n, INT32_MAX)));
    emit progressChanged(0);
    log(tr("Size %1").arg(n));
    emit writeBegun(n);
    if (noteShort && n < qint64(ChipSize))
        log(tr("The image is %1 bytes, the chip %2: the rest of the chip is left as it is").arg(n).arg(ChipSize));

    CountByte = 0;
    Transfer transfer(*this);
    for (qint64 at = 0;;) {
        processMessages();
        const qint64 k = std::min<qint64>(8, n - at);
        if (k <= 0)
            break;
        const char* block = bytes.constData() + at;
        at += k;
        ex_.Tx[1] = 2;
        for (int i = 0; i < 8; ++i)
            ex_.Tx[2 + i] = i < k ? uint8_t(block[i]) : 0xFF;
        ex_.new_crc_tx();
        if (!WriteByte())
            return ended(false);
        CountByte += uint32_t(k);
        emit countChanged(CountByte);
        if (k < 8)
            break;
    }
    setInTransfer(false);
    log(tr("Ok %1 Byte  %2 bit").arg(CountByte).arg(uint64_t(CountByte) * 8));
    logChecksum(reinterpret_cast<const uint8_t*>(bytes.constData()), std::min<qint64>(CountByte, n));
    emit progressChanged(0);
    // A click on Break that came too late to end the write is used up with it.
    setBreakRequest(false);
    return ended(true);
}
