// SPDX-License-Identifier: GPL-3.0-or-later
// What an operation makes of the exchange: the lines a wait ends with, whether a reply is the
// one owed, and a block frame sent again when the device rejects it.

#include "engine/files/compare.h"
#include "engine/core/reply.h"
#include "engine/core/session.h"
#include "platform/core/tcomport.h"

bool Session::Wait_Reply(int fullMs) {
    if (fullMs < 0)
        fullMs = opt_.waitBoundMs;
    const int boundMs = replyBoundMs(fullMs);
    return waitForReply(boundMs, WaitLines::Logged, boundMs < fullMs);
}

bool Session::waitForReply(int boundMs, WaitLines lines, bool nameSilence) {
    Running scope(*this, true);
    switch (ex_.waitForReply(boundMs)) {
    case Exchange::Waited::Reply:
        return true;
    case Exchange::Waited::Cancelled:
        if (lines == WaitLines::Logged)
            log(tr("Break %1 byte").arg(CountByte));
        setBreakRequest(false);
        return fail(Outcome::Kind::Break);
    case Exchange::Waited::Silence:
        break;
    }
    if (lines == WaitLines::Logged) {
        log(tr("Нет связи %1 byte").arg(CountByte));
        if (nameSilence && ex_.ComPort1->connected())
            log(noAnswerText());
    }
    return fail(Outcome::Kind::NoAnswer);
}

bool Session::answeredWith(uint8_t first, uint8_t second) {
    if (ex_.RxCh == first && (second == 0 || ex_.rxSub() == second))
        return true;
    // Not logged: the operation's own line names the step it failed at.
    outcome_.reply = ex_.replyBytes();
    outcome_.verdict = tr("the programmer answered %1").arg(bytesShown(outcome_.reply));
    return fail(Outcome::Kind::Rejected);
}

bool Session::WriteByte() {
    // What came for the block before, after its answer was taken, may have changed its meaning.
    if (ex_.blockAnswer().open() && !blockAnswerClear())
        return false;
    int attempts = 0;
    for (;;) {
        // A reset has gone out (or is owed) since the write began: Break, the window closing,
        // a signal. The programmer would place this block at address 0.
        if (ex_.resetsSent() != transferResets_ || breakDown_) {
            log(tr("Break %1 byte").arg(CountByte));
            setBreakRequest(false);
            return fail(Outcome::Kind::Break);
        }
        // Where the programmer places it: after the bytes it acknowledged.
        ex_.blockAnswer().begin(CountByte);
        sendTx();
        if (!Wait_Reply())
            return false;
        if (!blockAnswerClear())
            return false;
        // Only a clean rejection of the check byte sends the block again. A block frame carries
        // no address: one that the device may already have placed and that went out again
        // would land 8 bytes further on and shift the rest of the image. A stray byte in front
        // of an acceptance, a reply cut short or garbage therefore accepts the block; the
        // verify after the write judges the chip.
        if (ex_.RxCh == 'E') {
            ++attempts;
            log(tr("ErrCrc NewSend Attempt %1").arg(attempts));
            if (attempts < 10)
                continue;
            log(tr("Break подрят 10 ErrCrc%1 byte").arg(CountByte));
            setBreakRequest(false);
            setInTransfer(false);
            return fail(Outcome::Kind::Rejected);
        }
        if (ex_.RxCh == '0' && ex_.RxData == 'L') {
            log(tr("Сообщение: Превышено число байт >524288. Stop write. %1 byte").arg(CountByte));
            setBreakRequest(false);
            setInTransfer(false);
            return fail(Outcome::Kind::Rejected);
        }
        return true;
    }
}

bool Session::blockAnswerClear() {
    const BlockAnswer& a = ex_.blockAnswer();
    if (a.restarted()) {
        // The device restarted and lost its write pointer: the blocks after this one would
        // land at its start. The write ends here, at what was acknowledged.
        log(tr("reset mega"));
        log(tr("Break %1 byte").arg(CountByte));
    } else if (a.reset()) {
        // So was the reset's answer: the programmer's write pointer is back at 0.
        log(tr("Receive Break ") + QLatin1Char('B'));
        log(tr("Break %1 byte").arg(CountByte));
    } else if (a.rejectedAndAccepted() || a.bytesBeforeRejection()) {
        // Sent again, a block that was placed would land 8 bytes on; taken, one that was not
        // would leave a gap: either shifts the rest of the image.
        QString shown;
        for (int i = 0; i < a.shownCount(); ++i)
            shown += (i ? QStringLiteral(" ") : QString()) + QStringLiteral("%1").arg(a.shown()[i], 2, 16, QLatin1Char('0')).toUpper();
        if (a.count() > uint64_t(a.shownCount()))
            shown += QStringLiteral(" …");
        const QString what = a.rejectedAndAccepted() ? tr("both rejects and accepts it")
                                                     : tr("has bytes in front of a rejection");
        log(tr("The answer to the block at %1 (%2) %3: the chip may or may not hold it. Stop write: erase the chip "
               "and write again")
                .arg(hexAddress(a.at()), shown, what));
    } else {
        return true;
    }
    setBreakRequest(false);
    setInTransfer(false);
    return fail(a.restarted() || a.reset() ? Outcome::Kind::Rejected : Outcome::Kind::Unclear);
}
