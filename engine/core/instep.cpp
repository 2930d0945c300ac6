// SPDX-License-Identifier: GPL-3.0-or-later
// Starting an operation in step with the programmer: nothing stale in the input, and no answer
// to an earlier frame left to be taken for the answer to the next one.
#include <algorithm>

#include <QDeadlineTimer>

#include "engine/core/reply.h"
#include "engine/core/session.h"
#include "platform/core/tcomport.h"

void Session::answerMayBeOwed() { ex_.replies().mayBeOwed(); }

Outcome Session::inStep(int boundMs) {
    ex_.discardInput();
    if (!answerOwed())
        return ended(true);
    if (boundMs < 0)
        boundMs = opt_.waitBoundMs;
    Running scope(*this, true);
    // A watch after a stream that ended where it should is over with the reset.
    if (draining() && surplus_ == 0)
        endDrain(false);
    const Exchange::Within syncing(ex_, Exchange::Mode::InStep);
    Replies& replies = ex_.replies();
    replies.awaitResetAnswer();
    ex_.AdrInTx(0, 255, 0);
    ex_.sendTx();

    // The device answers in order: once every reset sent has been answered, the last "O","B"
    // is the last thing owed. A quiet moment after it makes sure that it was the last: an
    // answer to a reset sent before this program took the port may come first. A programmer
    // that answers the reset in other words ("O","K", "O" alone) cannot be counted: the last
    // reply before the quiet moment is its answer when it begins with "O".
    const QDeadlineTimer bound(boundMs, Qt::PreciseTimer);
    const QDeadlineTimer notice(opt_.syncNoticeMs, Qt::PreciseTimer);
    bool noticed = false;
    for (;;) {
        const bool answered = replies.resetAnswered() || replies.resetAnsweredOtherwise();
        const qint64 quiet = replies.quietMs(ex_.now());
        if (answered && quiet >= opt_.syncQuietMs) {
            answered_ = true;
            replies.forgetResets();
            replies.inStep();
            ex_.dropPartialReply();
            return ended(true);
        }
        // The programmer said something else and then nothing: no answer is coming that an
        // operation could start on.
        if (replies.resetRefused() && quiet >= opt_.syncQuietMs) {
            log(tr("The programmer answered the reset %1, not \"O\"").arg(bytesShown(replies.lastBytes())));
            replies.forgetResets();
            answerMayBeOwed();
            return ended(fail(Outcome::Kind::Rejected));
        }
        if (breakDown_) {
            log(tr("Break %1 byte").arg(CountByte));
            setBreakRequest(false);
            return ended(fail(Outcome::Kind::Break));
        }
        if (bound.hasExpired() || !ex_.ComPort1->connected()) {
            log(tr("Нет связи %1 byte").arg(CountByte));
            // A reset's answer that never came is not waited for again: the next operation
            // sends a reset of its own and waits for that.
            replies.forgetResets();
            answerMayBeOwed();
            return ended(fail(Outcome::Kind::NoAnswer));
        }
        if (!noticed && notice.hasExpired()) {
            log(tr("Waiting for the programmer"));
            noticed = true;
        }
        // The exchange's one wait, until something comes or the next of the deadlines: the
        // bound, the end of the quiet moment, the notice. Whatever ended it, the checks above
        // say what it means, in their order: an answer and its quiet moment count even where
        // the same pass brought Break or the bound.
        QDeadlineTimer until = bound;
        if (answered || replies.resetRefused())
            until = std::min(until, QDeadlineTimer(opt_.syncQuietMs - quiet, Qt::PreciseTimer));
        if (!noticed)
            until = std::min(until, notice);
        const int64_t heardAt = replies.lastByteAt();
        ex_.waitUntil([&replies, heardAt] { return replies.lastByteAt() != heardAt; }, until);
    }
}
