// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/core/exchange.h"

#include <algorithm>
#include <climits>

#include <QCoreApplication>

#include "platform/core/errors.h"
#include "platform/core/line.h"
#include "platform/core/raised.h"
#include "platform/core/tcomport.h"

namespace {
constexpr int kBatchMax = 1025;

bool isResetFrame(const Frame& f) {
    uint8_t x = 0;
    for (int i = 0; i < 10; ++i)
        x ^= f[i];
    return f[0] == kFrameStart && f[1] == 255 && f[10] == x && f[11] == kFrameEnd;
}
}  // namespace

Exchange::Exchange(std::unique_ptr<Line> line, Receiver& receiver, QObject* parent)
    : QObject(parent), ComPort1(new TComPort(std::move(line), this)), receiver_(receiver) {
    ComPort1->setObjectName(QStringLiteral("ComPort1"));
    ComPort1->onRxChar = [this](int count) { receiveGuarded([&] { ComPort1RxChar(count); }); };
    waitWake_.setSingleShot(true);
    waitWake_.setTimerType(Qt::PreciseTimer);
    replyGap_.setSingleShot(true);
    connect(&replyGap_, &QTimer::timeout, this, &Exchange::replyGapElapsed);
    heldCheck_.setInterval(kPassEveryMs);
    connect(&heldCheck_, &QTimer::timeout, this, &Exchange::checkHeld);
    clock_.start();
}

Exchange::~Exchange() = default;

int Exchange::sendTx() {
    const bool reset = isResetFrame(Tx);
    // Counted before the write: one that fails part way may still have reset the programmer.
    if (reset)
        ++resetsSent_;
    const int written = ComPort1->write(Tx.data(), int(Tx.size()));
    // Every frame is owed an answer until one comes; a reset's answer is the point from which
    // replies are in step again.
    replies_.frameSent(reset);
    answerDue_.reset();
    return written;
}

void Exchange::setMode(Mode m) {
    if (m != mode_)
        dropPartialReply();
    mode_ = m;
    // Only the wait for a reply may have the line hold bytes back (directwait.cpp).
    if (m != Mode::Replies && m != Mode::Block)
        ComPort1->line().setWakeCount(1);
}

Exchange::Waited Exchange::waitForReply(int boundMs) {
    RxCh = '_';
    dropPartialReply();  // a wait takes only what arrives after it began
    QDeadlineTimer bound(boundMs, Qt::PreciseTimer);
    // Waiting again for the answer to the same frame, after a reply that did not answer it:
    // the bound still counts from the first wait, or a device that keeps saying something
    // else would hold the wait for ever.
    if (answerDue_ && *answerDue_ < bound)
        bound = *answerDue_;
    answerDue_ = bound;
    switch (waitUntil([this] { return RxCh != '_'; }, bound)) {
    case Ended::Met:
        return Waited::Reply;
    case Ended::Cancelled:
        return Waited::Cancelled;
    case Ended::Deadline:
    case Ended::PortGone:
        break;
    }
    return Waited::Silence;
}

Exchange::Ended Exchange::waitUntil(const std::function<bool()>& met, const QDeadlineTimer& deadline) {
    if (met())
        return Ended::Met;
    // Nothing would wake a wait on a closed port but its deadline, nor one already broken off
    // but the next event.
    if (!ComPort1->connected())
        return Ended::PortGone;
    if (receiver_.cancelled())
        return Ended::Cancelled;
    // Where nothing but the session runs, the wait reads the port itself (directwait.cpp).
    if (readsPort_)
        return readUntil(met, deadline);
    // A reply that has not begun wakes the wait once it has all come; the held check finds
    // the first bytes of one cut short.
    const int wake = wakeCount();
    ComPort1->line().setWakeCount(wake);
    if (wake > 1 && !heldCheck_.isActive())
        heldCheck_.start();
    ++waits_;
    const Raised waiting(waiting_);
    // The wait sleeps in the event loop until something comes (a batch, a click, a timer);
    // waitWake_ is what wakes it at the deadline when nothing else does. It stays armed from
    // one wait to the next (a frame's wait is over in a millisecond, and arming a timer anew
    // for each is work on every frame): one due later than this deadline is armed again. A
    // wait without a deadline sleeps until something happens.
    const auto msLeft = [&deadline] { return int(std::clamp<qint64>(deadline.remainingTime(), 1, INT_MAX)); };
    if (!deadline.isForever() && (!waitWake_.isActive() || waitWake_.remainingTime() > msLeft()))
        waitWake_.start(msLeft());
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (receiver_.cancelled())
            return Ended::Cancelled;
        if (deadline.hasExpired())
            return Ended::Deadline;
        // A port that closed under the wait (the device went away) will bring nothing.
        if (!ComPort1->connected())
            return Ended::PortGone;
        if (met())
            return Ended::Met;
        // The timer may run out before this wait's deadline (armed by an earlier wait, or a
        // little early): never sleep without one.
        if (!deadline.isForever() && !waitWake_.isActive())
            waitWake_.start(msLeft());
    }
}

// A reply that has not begun wakes the wait once, when as many bytes have come as the last
// reply had (three, but from a programmer whose answers are shorter), instead of once for
// every byte: most of a paced frame's CPU is the sleep and wake-up of each byte. What has
// begun and anything that is no reply wake it for every byte, so a reply's rest is seen the
// moment it comes and its pause runs as before; the first bytes of one cut short are read
// when the wait that reads the port itself passes its deadline, or at the next held check on
// the event path, at most kPassEveryMs later.
int Exchange::wakeCount() const {
    if (replies_.pending() || (mode_ != Mode::Replies && mode_ != Mode::Block))
        return 1;
    return length_ > 0 ? length_ : 3;
}

// While the line holds bytes back for the event path's waits: bytes held (a reply cut short,
// something sent while nobody waits) are let through, and so is everything once the waits
// have stopped coming (the operation is over), so that the traffic log shows what comes at
// once. Between two frames of a run the count stays, and no frame pays for setting it.
void Exchange::checkHeld() {
    const bool waited = waiting_ || waits_ != waitsSeen_;
    waitsSeen_ = waits_;
    if (waited && ComPort1->line().heldBytes() == 0)
        return;
    ComPort1->line().setWakeCount(1);
    heldCheck_.stop();
}

void Exchange::discardInput() {
    if (!ComPort1->connected())
        return;
    ComPort1->line().takeWaiting();
    for (int n; (n = std::min(ComPort1->inputCount(), kBatchMax)) > 0;) {
        uint8_t batch[kBatchMax];
        n = ComPort1->read(batch, n);
        if (n <= 0)
            break;
        receiver_.received(batch, n);
        // A reset's answer among them still counts as come.
        replies_.watch(batch, n, now());
    }
    dropPartialReply();
}

void Exchange::dropPartialReply() {
    replies_.drop();
    replyGap_.stop();
}

void Exchange::ComPort1RxChar(int count) {
    ++CountRx;
    // More than a batch may be waiting (bytes pile up while the window is busy): all of it is
    // read now, batch by batch, so a stream stays whole and nothing waits without an event.
    while (count > 0) {
        const int n = std::min(count, kBatchMax);
        count -= n;
        // Only what was read is handled: a port closed under the read hands over nothing, and
        // the buffer is not cleared for it (a batch a frame).
        uint8_t batch[kBatchMax];
        const int got = ComPort1->read(batch, n);
        if (got <= 0)
            return;
        handle(batch, got);
    }
}

void Exchange::handle(const uint8_t* batch, int got) {
    receiver_.received(batch, got);
    switch (mode_) {
    case Mode::InStep:
        replies_.watch(batch, got, now());
        return;
    case Mode::Opening:
    case Mode::Stream:
    case Mode::Drain:
        receiver_.streamed(batch, got);
        return;
    case Mode::Block:
        // All a block's answer is looked at, whatever the replies it is cut into.
        blockAnswer_.take(batch, got);
        break;
    case Mode::Replies:
        break;
    }
    int used = 0;
    if (const auto reply = replies_.feed(batch, got, now(), &used)) {
        took(*reply);
        // The answer that starts the chip stream may share its batch with the first chip
        // bytes; anything else after a whole reply is shown in the traffic log only.
        if (mode_ == Mode::Opening)
            receiver_.streamed(batch + used, got - used);
        return;
    }
    // What has begun wakes the wait for every byte that follows.
    if (replies_.pending())
        ComPort1->line().setWakeCount(1);
    // A short reply is not left hanging: if the rest does not follow soon, it is taken as it
    // is, its missing bytes read as 0. The timer is armed once and, when it runs out, looks at
    // the time since the last batch: a paced reply comes in two or three batches a frame, and
    // a timer started and stopped for each is work on every frame. A wait that reads the port
    // itself keeps that pause on its own clock.
    if (replies_.pending() && !replyGap_.isActive() && !readingPort_) {
        replies_.setBitsPerSecond(ComPort1->settings().bitsPerSecond());
        replyGap_.start(replies_.gapMs());
    }
}

void Exchange::replyGapElapsed() {
    if (!replies_.pending())
        return;
    replies_.setBitsPerSecond(ComPort1->settings().bitsPerSecond());
    const qint64 at = now();
    if (const auto reply = replies_.cutIfDue(at))
        took(*reply);
    else
        replyGap_.start(int(replies_.msUntilCut(at)));
}

void Exchange::took(const Replies::Reply& reply) {
    RxCh = reply.first;
    sub_ = reply.second;
    third_ = reply.third;
    length_ = reply.length;
    whole_ = reply.whole;
    if (mode_ == Mode::Block)
        RxData = reply.third;
    receiver_.replied(reply);
}

QByteArray Exchange::replyBytes() const {
    const char bytes[3] = {char(RxCh), char(sub_), char(third_)};
    return QByteArray(bytes, length_);
}
