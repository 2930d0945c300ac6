// SPDX-License-Identifier: GPL-3.0-or-later
// Waiting for the device's reply, and sending a block frame again when the device rejects it.
#include <algorithm>
#include <climits>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

#include "engine/files/compare.h"
#include "engine/core/reply.h"
#include "engine/core/session.h"
#include "platform/core/tcomport.h"

bool Session::Wait_Reply() {
    const int boundMs = replyBoundMs();
    return waitForReply(boundMs, WaitLines::Logged, boundMs < opt_.waitBoundMs);
}


bool Session::waitForReply(int boundMs, WaitLines lines, bool nameSilence) {
    BusyScope scope(*this, true);
    RxCh = '_';
    dropPartialReply();  // a wait takes only what arrives after it began
    const auto gaveUp = [&](bool onBreak) {
        if (lines == WaitLines::Logged)
            log(onBreak ? tr("Break %1 byte").arg(CountByte) : tr("Нет связи %1 byte").arg(CountByte));
        if (onBreak) {
            setBreakRequest(false);
            return fail(Outcome::Kind::Break);
        }
        if (nameSilence && lines == WaitLines::Logged && ComPort1->connected())
            log(noAnswerText());
        return fail(Outcome::Kind::NoAnswer);
    };
    // Nothing would wake a wait on a closed port but its bound, nor one already broken off
    // but the next event.
    if (!ComPort1->connected())
        return gaveUp(false);
    if (breakDown_)
        return gaveUp(true);
    QDeadlineTimer bound(boundMs, Qt::PreciseTimer);
    // Waiting again for the answer to the same frame, after a reply that did not answer it:
    // the bound still counts from the first wait, or a device that keeps saying something
    // else would hold the wait for ever.
    if (answerDueSet_ && answerDue_ < bound)
        bound = answerDue_;
    answerDue_ = bound;
    answerDueSet_ = true;
    boundMs = int(std::clamp<qint64>(bound.remainingTime(), 0, INT_MAX));
    // Where nothing but the session runs, the wait reads the port itself (directwait.cpp).
    if (opt_.waitReadsPort)
        return readReply(bound) || gaveUp(breakDown_);
    // The wait sleeps in the event loop until something comes (a batch, a click, a timer);
    // waitWake_ is what wakes it at the bound when nothing else does. It stays armed from one
    // wait to the next (a frame's wait is over in a millisecond, and arming a timer anew for
    // each is work on every frame): one due later than this bound is armed again.
    if (!waitWake_.isActive() || waitWake_.remainingTime() > boundMs)
        waitWake_.start(std::max<qint64>(1, boundMs));
    for (;;) {
        if (RxCh != '_')
            return true;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (breakDown_)
            return gaveUp(true);
        // A port that closed under the wait (the device went away) will bring no reply.
        if (bound.hasExpired() || !ComPort1->connected())
            return gaveUp(false);
        // The timer may run out before this wait's deadline (armed by an earlier wait, or a
        // little early): never sleep without one.
        if (!waitWake_.isActive())
            waitWake_.start(std::max<qint64>(1, bound.remainingTime()));
    }
}

bool Session::answeredWith(uint8_t first, uint8_t second) {
    if (RxCh == first && (second == 0 || RxSub_ == second))
        return true;
    // Not logged: the operation's own line names the step it failed at.
    outcome_.reply = replyBytes();
    outcome_.verdict = tr("the programmer answered %1").arg(bytesShown(outcome_.reply));
    return fail(Outcome::Kind::Rejected);
}

bool Session::WriteByte() {
    // What came for the block before, after its answer was taken, may have changed its meaning.
    if (blockAnswer_.open() && !blockAnswerClear())
        return false;
    int attempts = 0;
    for (;;) {
        // A reset has gone out (or is owed) since the write began: Break, the window closing,
        // a signal. The programmer would place this block at address 0.
        if (resetsSent_ != transferResets_ || breakDown_) {
            log(tr("Break %1 byte").arg(CountByte));
            setBreakRequest(false);
            return fail(Outcome::Kind::Break);
        }
        // Where the programmer places it: after the bytes it acknowledged.
        blockAnswer_.begin(CountByte);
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
        if (RxCh == 'E') {
            ++attempts;
            log(tr("ErrCrc NewSend Attempt %1").arg(attempts));
            if (attempts < 10)
                continue;
            log(tr("Break подрят 10 ErrCrc%1 byte").arg(CountByte));
            setBreakRequest(false);
            setInTransfer(false);
            return fail(Outcome::Kind::Rejected);
        }
        if (RxCh == '0' && RxData == 'L') {
            log(tr("Сообщение: Превышено число байт >524288. Stop write. %1 byte").arg(CountByte));
            setBreakRequest(false);
            setInTransfer(false);
            return fail(Outcome::Kind::Rejected);
        }
        return true;
    }
}

bool Session::blockAnswerClear() {
    const BlockAnswer& a = blockAnswer_;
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
