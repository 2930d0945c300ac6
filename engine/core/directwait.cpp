// SPDX-License-Identifier: GPL-3.0-or-later
// The wait for a reply where nothing but the session runs: it sleeps on the port itself and
// hands what it reads to the receive handler, so a frame's exchange is one sleep and a read or
// two, as in a bare stop-and-wait loop. The event loop turns only for what needs it: the
// signals' pipe, the line's own news (a hang-up), and whatever else has come due meanwhile.
#include <algorithm>
#include <climits>
#include <exception>

#include <QCoreApplication>

#include "engine/core/session.h"
#include "platform/core/errors.h"
#include "platform/core/tcomport.h"

bool Session::readReply(const QDeadlineTimer& bound) {
    struct Reading {
        bool& flag;
        explicit Reading(bool& f) : flag(f) { flag = true; }
        ~Reading() { flag = false; }
    } reading(readingPort_);
    const auto leave = [this](bool replied) {
        // A reply still short goes back to the event path's pause, as if it had come there.
        if (replies_.pending() && !replyGap_.isActive())
            replyGap_.start(int(std::clamp<qint64>(replies_.msUntilCut(clock_.elapsed()), 1, INT_MAX)));
        return replied;
    };
    const auto pass = [this](QEventLoop::ProcessEventsFlags flags) {
        QCoreApplication::processEvents(flags);
        passDue_ = clock_.elapsed() + kPassEveryMs;
    };
    // What was read goes to the receive handler; nothing may escape the wait that the event
    // path would not let escape its handler.
    const auto take = [this](const uint8_t* batch, int n) {
        ++CountRx;
        try {
            handleBatch(batch, n);
        } catch (const EChipflash& e) {
            emit receiveError(e.message(), e.detail());
        } catch (const std::exception& e) {
            emit receiveError(QString::fromLocal8Bit(e.what()), QString());
        }
    };
    // One step: the pause of a reply cut short runs out (on the same clock as the batches'
    // times), or the port is slept on until bytes, news or the nearest deadline; then the event
    // loop's turn, when news came or it is due.
    const auto step = [&](uint8_t* batch) {
        const qint64 now = clock_.elapsed();
        if (replies_.pending()) {
            replies_.setBitsPerSecond(ComPort1->settings().bitsPerSecond());
            if (const auto reply = replies_.cutIfDue(now)) {
                replyComplete(*reply);
                return;
            }
        }
        QDeadlineTimer until = std::min(bound, QDeadlineTimer(std::max<qint64>(0, passDue_ - now), Qt::PreciseTimer));
        if (replies_.pending())
            until = std::min(until, QDeadlineTimer(std::max<qint64>(0, replies_.msUntilCut(now)), Qt::PreciseTimer));
        bool events = false;
        int n = ComPort1->waitRead(batch, kBatchMax, until, opt_.waitWakeFd, &events);
        // All that had come by then is handled before the reply is looked at, as the event path
        // hands over everything one notification brought: a full batch may have more behind it.
        while (n > 0) {
            take(batch, n);
            if (n < kBatchMax && ComPort1->inputCount() == 0)
                break;
            bool more = false;
            n = ComPort1->waitRead(batch, kBatchMax, QDeadlineTimer(0), -1, &more);
            events = events || more;
        }
        if (events) {
            // A line that cannot wait by itself sleeps in the loop, woken at the nearest deadline.
            const qint64 ms = std::clamp<qint64>(until.remainingTime(), 1, INT_MAX);
            if (!waitWake_.isActive() || waitWake_.remainingTime() > ms)
                waitWake_.start(int(ms));
            pass(QEventLoop::WaitForMoreEvents);
        } else if (clock_.elapsed() >= passDue_) {
            pass(QEventLoop::AllEvents);
        }
    };
    uint8_t batch[kBatchMax];
    // The checks in the event path's order: a reply is taken only when the step that brought
    // it left no Break, bound or lost port to end the wait.
    for (;;) {
        if (RxCh != '_')
            return leave(true);
        step(batch);
        if (breakDown_ || bound.hasExpired() || !ComPort1->connected())
            return leave(false);
    }
}
