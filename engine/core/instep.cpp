// SPDX-License-Identifier: GPL-3.0-or-later
// Starting an operation in step with the programmer: nothing stale in the input, and no answer
// to an earlier frame left to be taken for the answer to the next one.
#include <algorithm>
#include <climits>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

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
    QElapsedTimer since;
    since.start();
    bool noticed = false;
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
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
        if (!noticed && since.elapsed() >= opt_.syncNoticeMs) {
            log(tr("Waiting for the programmer"));
            noticed = true;
        }
        qint64 next = bound.remainingTime();
        if (answered || replies.resetRefused())
            next = std::min<qint64>(next, opt_.syncQuietMs - quiet);
        if (!noticed)
            next = std::min<qint64>(next, opt_.syncNoticeMs - since.elapsed());
        wake.start(int(std::clamp<qint64>(next, 1, INT_MAX)));
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}
