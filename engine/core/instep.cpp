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

namespace {
constexpr int kBatchMax = 1025;
}

void Session::answerMayBeOwed() { replies_.mayBeOwed(); }

// Bytes that came while nobody was waiting for them: shown in the traffic log, then dropped.
// A reset's answer among them still counts as come.
void Session::discardInput() {
    if (!ComPort1->connected())
        return;
    ComPort1->line().takeWaiting();
    for (int n; (n = std::min(ComPort1->inputCount(), kBatchMax)) > 0;) {
        uint8_t batch[kBatchMax];
        n = ComPort1->read(batch, n);
        if (n <= 0)
            break;
        emit trafficLine(::trafficLine(batch, n));
        replies_.watch(batch, n, clock_.elapsed());
    }
    dropPartialReply();
}

Outcome Session::inStep(int boundMs) {
    discardInput();
    if (!answerOwed())
        return ended(true);
    if (boundMs < 0)
        boundMs = opt_.waitBoundMs;
    BusyScope scope(*this, true);
    struct Syncing {
        bool& flag;
        explicit Syncing(bool& f) : flag(f) { flag = true; }
        ~Syncing() { flag = false; }
    } syncing(syncing_);
    replies_.awaitResetAnswer();
    AdrInTx(0, 255, 0);
    sendTx();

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
        const bool answered = replies_.resetAnswered() || replies_.resetAnsweredOtherwise();
        const qint64 quiet = replies_.quietMs(clock_.elapsed());
        if (answered && quiet >= opt_.syncQuietMs) {
            answered_ = true;
            replies_.forgetResets();
            replies_.inStep();
            dropPartialReply();
            return ended(true);
        }
        // The programmer said something else and then nothing: no answer is coming that an
        // operation could start on.
        if (replies_.resetRefused() && quiet >= opt_.syncQuietMs) {
            log(tr("The programmer answered the reset %1, not \"O\"").arg(bytesShown(replies_.lastBytes())));
            replies_.forgetResets();
            answerMayBeOwed();
            return ended(fail(Outcome::Kind::Rejected));
        }
        if (breakDown_) {
            log(tr("Break %1 byte").arg(CountByte));
            setBreakRequest(false);
            return ended(fail(Outcome::Kind::Break));
        }
        if (bound.hasExpired() || !ComPort1->connected()) {
            log(tr("Нет связи %1 byte").arg(CountByte));
            // A reset's answer that never came is not waited for again: the next operation
            // sends a reset of its own and waits for that.
            replies_.forgetResets();
            answerMayBeOwed();
            return ended(fail(Outcome::Kind::NoAnswer));
        }
        if (!noticed && since.elapsed() >= opt_.syncNoticeMs) {
            log(tr("Waiting for the programmer"));
            noticed = true;
        }
        qint64 next = bound.remainingTime();
        if (answered || replies_.resetRefused())
            next = std::min<qint64>(next, opt_.syncQuietMs - quiet);
        if (!noticed)
            next = std::min<qint64>(next, opt_.syncNoticeMs - since.elapsed());
        wake.start(int(std::clamp<qint64>(next, 1, INT_MAX)));
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}
