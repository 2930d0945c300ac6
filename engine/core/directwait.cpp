// SPDX-License-Identifier: GPL-3.0-or-later
// The one wait where nothing but the session runs: it sleeps on the port itself and hands what
// it reads to the receive handler, so a frame's exchange is one sleep and a read or two, as in
// a bare stop-and-wait loop; getting in step and a chip's stream are read the same way. The
// event loop turns only for what needs it: the signals' pipe, the line's own news (a hang-up),
// and whatever else has come due meanwhile.
#include <algorithm>
#include <climits>

#include <QCoreApplication>

#include "engine/core/exchange.h"
#include "platform/core/raised.h"
#include "platform/core/tcomport.h"

namespace {
constexpr int kMost = 1025;  // the most the receive handler is given at once, as on the event path
}

void Exchange::setWaitReadsPort(bool on, int wakeFd) {
    readsPort_ = on;
    wakeFd_ = wakeFd;
    if (!on)
        ComPort1->line().setWakeCount(1);
}

Exchange::Ended Exchange::readUntil(const std::function<bool()>& met, const QDeadlineTimer& bound) {
    const Raised reading(readingPort_);
    const auto leave = [this](Ended how) {
        // A reply still short goes back to the event path's pause, as if it had come there,
        // and the event loop's notifier must see its rest.
        if (replies_.pending()) {
            ComPort1->line().setWakeCount(1);
            if (!replyGap_.isActive())
                replyGap_.start(int(std::clamp<qint64>(replies_.msUntilCut(now()), 1, INT_MAX)));
        }
        return how;
    };
    const auto pass = [this](QEventLoop::ProcessEventsFlags flags) {
        QCoreApplication::processEvents(flags);
        passDue_ = now() + kPassEveryMs;
    };
    // What was read goes to the receive handler, guarded as on the event path.
    const auto take = [this](const uint8_t* batch, int n) {
        ++CountRx;
        receiveGuarded([&] { handle(batch, n); });
    };
    // One step: the pause of a reply cut short runs out (on the same clock as the batches'
    // times), or the port is slept on until bytes, news or the nearest deadline; then the event
    // loop's turn, when news came or it is due.
    const auto step = [&](uint8_t* batch) {
        const qint64 at = now();
        if (replies_.pending()) {
            replies_.setBitsPerSecond(ComPort1->settings().bitsPerSecond());
            if (const auto reply = replies_.cutIfDue(at)) {
                took(*reply);
                return;
            }
        }
        QDeadlineTimer until = std::min(bound, QDeadlineTimer(std::max<qint64>(0, passDue_ - at), Qt::PreciseTimer));
        if (replies_.pending())
            until = std::min(until, QDeadlineTimer(std::max<qint64>(0, replies_.msUntilCut(at)), Qt::PreciseTimer));
        bool events = false;
        ComPort1->line().setWakeCount(wakeCount());
        int n = ComPort1->waitRead(batch, kMost, until, wakeFd_, &events);
        // All that had come by then is handled before the reply is looked at, as the event path
        // hands over everything one notification brought: a full batch may have more behind it.
        while (n > 0) {
            take(batch, n);
            if (n < kMost && ComPort1->inputCount() == 0)
                break;
            bool more = false;
            n = ComPort1->waitRead(batch, kMost, QDeadlineTimer(0), -1, &more);
            events = events || more;
        }
        if (events) {
            // A line that cannot wait by itself sleeps in the loop, woken at the nearest deadline.
            const qint64 ms = std::clamp<qint64>(until.remainingTime(), 1, INT_MAX);
            if (!waitWake_.isActive() || waitWake_.remainingTime() > ms)
                waitWake_.start(int(ms));
            pass(QEventLoop::WaitForMoreEvents);
        } else if (now() >= passDue_) {
            pass(QEventLoop::AllEvents);
        }
    };
    uint8_t batch[kMost];
    // The checks in the event path's order: what a step brought counts only when it left no
    // Break, deadline or lost port to end the wait. waitUntil has looked at met(), the port and
    // the cancel before.
    for (;;) {
        step(batch);
        if (receiver_.cancelled())
            return leave(Ended::Cancelled);
        if (bound.hasExpired())
            return leave(Ended::Deadline);
        if (!ComPort1->connected())
            return leave(Ended::PortGone);
        if (met())
            return leave(Ended::Met);
    }
}
