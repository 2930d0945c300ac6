// Starting an operation in step with the programmer: nothing stale in the input, and no answer
// to an earlier frame left to be taken for the answer to the next one.
#include <algorithm>
#include <climits>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

#include "engine/reply.h"
#include "engine/session.h"
#include "platform/core/tcomport.h"

namespace {
constexpr int kBatchMax = 1025;
}

void Session::answerMayBeOwed() { repliesOwed_ = std::max(repliesOwed_, 1); }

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
        scanForResetAnswer(batch, n);
    }
    replyLen_ = 0;
    replyGap_.stop();
}

// The reset's answer is looked for byte by byte, not as three-byte replies: what comes before
// it (a stream broken off, a reply cut short, junk) need not come in threes.
void Session::scanForResetAnswer(const uint8_t* bytes, int count) {
    for (int i = 0; i < count; ++i) {
        if (syncPrev_ == 'O' && bytes[i] == 'B') {
            resetAnswered_ = true;
            sinceResetAnswer_ = 0;
            if (resetsOwed_ > 0)
                --resetsOwed_;
        } else if (sinceResetAnswer_ < INT_MAX) {
            ++sinceResetAnswer_;
        }
        syncPrev_ = bytes[i];
    }
    if (count > 0)
        syncLastByte_.start();
}

bool Session::inStep(int boundMs) {
    discardInput();
    if (!answerOwed())
        return true;
    if (boundMs < 0)
        boundMs = waitBoundMs;
    BusyScope scope(*this, true);
    struct Syncing {
        bool& flag;
        explicit Syncing(bool& f) : flag(f) { flag = true; }
        ~Syncing() { flag = false; }
    } syncing(syncing_);
    resetAnswered_ = false;
    sinceResetAnswer_ = INT_MAX;
    AdrInTx(0, 255, 0);
    sendTx();

    // The device answers in order: once every reset sent has been answered, the last "O","B"
    // is the last thing owed. A quiet moment after it makes sure that it was the last: an
    // answer to a reset sent before this program took the port may come first.
    const QDeadlineTimer bound(boundMs, Qt::PreciseTimer);
    QElapsedTimer since;
    since.start();
    bool noticed = false;
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    for (;;) {
        const bool answered = resetAnswered_ && resetsOwed_ == 0 && sinceResetAnswer_ <= 1;
        if (answered && syncLastByte_.elapsed() >= syncQuietMs) {
            repliesOwed_ = 0;
            replyLen_ = 0;
            replyGap_.stop();
            return true;
        }
        if (breakDown_) {
            log(tr("Break %1 byte").arg(CountByte));
            setBreakRequest(false);
            return false;
        }
        if (bound.hasExpired() || !ComPort1->connected()) {
            log(tr("Нет связи %1 byte").arg(CountByte));
            // A reset's answer that never came is not waited for again: the next operation
            // sends a reset of its own and waits for that.
            resetsOwed_ = 0;
            answerMayBeOwed();
            return false;
        }
        if (!noticed && since.elapsed() >= syncNoticeMs) {
            log(tr("Waiting for the programmer"));
            noticed = true;
        }
        qint64 next = bound.remainingTime();
        if (answered)
            next = std::min<qint64>(next, syncQuietMs - syncLastByte_.elapsed());
        if (!noticed)
            next = std::min<qint64>(next, syncNoticeMs - since.elapsed());
        wake.start(int(std::clamp<qint64>(next, 1, INT_MAX)));
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}
