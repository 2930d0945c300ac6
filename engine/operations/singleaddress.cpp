// SPDX-License-Identifier: GPL-3.0-or-later
// Read, Write, EraseSector and EraseChip: one frame each, no wait; the reply is reported by
// the receive handler whenever it comes. And the same, each waiting for its answer and judging it.
#include <QCoreApplication>

#include "engine/files/compare.h"
#include "engine/core/session.h"

void Session::readByteCommand(int32_t address, uint8_t data) {
    ex_.AdrInTx(address, 4, data);
    ensureOpen();
    sendTx();
}

void Session::writeByteCommand(int32_t address, uint8_t data) {
    ex_.AdrInTx(address, 3, data);
    ensureOpen();
    sendTxLogged();
}

void Session::eraseSectorCommand(int32_t address) {
    ex_.AdrInTx(address, 9, 0);
    ensureOpen();
    sendTx();
}

void Session::eraseChipCommand() {
    ex_.AdrInTx(0, 8, 0);
    ensureOpen();
    sendTx();
}

// The same commands for a front end that must know how each went before it goes on. Each is
// one operation: a Break or a signal that ends it sends the reset after it, never between a
// frame and its answer.

Outcome Session::answerTo(int boundMs, uint8_t first, uint8_t second) {
    if (!waitForReply(boundMs, WaitLines::Silent))
        return ended(false);
    return ended(answeredWith(first, second));
}

// One reply of the programmer's own choice past its first byte "O", as the frames that change
// the chip or its size have.
namespace {
Outcome once(Outcome o) {
    o.count = o.ok() ? 1 : 0;
    return o;
}
}  // namespace

Outcome Session::readByte(int32_t address, int boundMs) {
    Running scope(*this);
    // A read reply cut short before its byte is a failed try, as in the byte-by-byte read: the
    // frame names its address, so sending it again is harmless.
    for (int sends = 1;; ++sends) {
        readByteCommand(address, 0);
        if (!waitForReply(boundMs, WaitLines::Silent))
            return ended(false);
        if (ex_.rxWhole() || ex_.RxCh != 'O' || ex_.rxSub() != 'R')
            break;
        if (sends == kReadSends) {
            outcome_.reply = ex_.replyBytes();
            return ended(fail(Outcome::Kind::Unclear));
        }
    }
    if (!answeredWith('O', 'R'))
        return ended(false);
    outcome_.byte = ex_.rxThird();
    outcome_.reply = ex_.replyBytes();
    return once(ended(true));
}

Outcome Session::writeByte(int32_t address, uint8_t value, bool readBack, int boundMs) {
    Running scope(*this);
    writeByteCommand(address, value);
    Outcome written = answerTo(boundMs, 'O');
    if (!written || !readBack)
        return once(written);
    // A flash byte can only lose bits, so what the chip holds is read, not assumed.
    Outcome read = readByte(address, boundMs);
    if (!read) {
        read.count = 1;  // the programmer took the byte
        return read;
    }
    const uint8_t held = *read.byte;
    const QString where = hexAddress(uint32_t(address));
    outcome_.ranges.emplace();
    if (held == value) {
        log(QCoreApplication::translate("Compare", "Verify OK %1 holds %2").arg(where, hexByte(held)));
        return once(ended(true));
    }
    outcome_.ranges->push_back({uint32_t(address), uint32_t(address), 1});
    QString line = QCoreApplication::translate("Compare", "Verify FAILED at %1: chip %2, written %3")
                       .arg(where, hexByte(held), hexByte(value));
    // Bits the byte had cleared stay cleared: the write landed on a byte that was not erased.
    if ((held & value) == held)
        line += QCoreApplication::translate("Compare", "; the byte was not erased: erase its sector first");
    log(line);
    Outcome o = ended(fail(Outcome::Kind::Mismatch));
    o.count = 1;
    o.byte = held;
    return o;
}

Outcome Session::eraseSector(int32_t address, int boundMs) {
    Running scope(*this);
    eraseSectorCommand(address);
    return once(answerTo(boundMs, 'O'));
}

Outcome Session::eraseChip(int boundMs) {
    Running scope(*this);
    eraseChipCommand();
    return once(answerTo(boundMs < 0 ? opt_.eraseBoundMs : boundMs, 'O'));
}

Outcome Session::tellChipSize(int boundMs) {
    Running scope(*this);
    sendChipSize();
    return once(answerTo(boundMs, 'O'));
}

Outcome Session::send(const Frame& frame, int boundMs) {
    Running scope(*this);
    sendFrame(frame);
    if (!waitForReply(boundMs, WaitLines::Silent))
        return ended(false);
    // Whatever came is the answer; only a rejection fails.
    outcome_.reply = ex_.replyBytes();
    return once(ended(ex_.RxCh == 'E' ? fail(Outcome::Kind::Rejected) : true));
}
