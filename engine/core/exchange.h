// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The exchange with the programmer, below every operation: the line, the frame going out, the
// bytes coming in put together into replies, and the one wait (for a reply, for getting in
// step, for a stream's end), each with its one deadline. What the line delivers goes where the
// receive mode sends it: one value, changed by the session as an operation goes from one stage
// to the next. No texts here: the session says what happened, in its words.
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include "engine/core/blockanswer.h"
#include "engine/core/frame.h"
#include "engine/core/replies.h"
#include "platform/core/errors.h"

class Line;
class TComPort;

class Exchange : public QObject {
    Q_OBJECT
public:
    // What the bytes that come are.
    enum class Mode {
        Replies,  // replies, three bytes each, every one reported to the session
        InStep,   // getting in step: every byte is looked at for the reset's answer, none is a reply
        Block,    // a transfer of blocks or addresses (InTransfer): replies, and all of a block's answer
        Opening,  // the stream's acknowledgement has come: what follows is chip data, until the wait ends
        Stream,   // the chip's stream (InReadFile)
        Drain,    // a stream ran on past the chip's size: what comes is counted, never taken
    };

    // What the session does with what the exchange receives.
    class Receiver {
    public:
        // Every batch, as it came, before anything else is done with it.
        virtual void received(const uint8_t* bytes, int count) = 0;
        // A reply, whole or cut short, in Replies and Block.
        virtual void replied(const Replies::Reply& reply) = 0;
        // Chip data: in Opening and Stream, and what a Drain counts.
        virtual void streamed(const uint8_t* bytes, int count) = 0;
        // Something that handling a batch threw; receiving goes on.
        virtual void receiveFailed(const QString& message, const QString& detail) = 0;
        // The operator asked that what runs stop.
        virtual bool cancelled() const = 0;

    protected:
        ~Receiver() = default;
    };

    Exchange(std::unique_ptr<Line> line, Receiver& receiver, QObject* parent = nullptr);
    ~Exchange() override;

    // The port, under the name the code has always given it.
    TComPort* const ComPort1;

    // --- the frame going out ---
    Frame Tx{};
    void clsTx() { clearFrame(Tx); }
    void new_crc_tx() { sealFrame(Tx); }
    void AdrInTx(int32_t address, uint8_t command, uint8_t data) { addressFrame(Tx, address, command, data); }
    // Tx onto the line; what was written. Every frame is owed an answer from now.
    int sendTx();
    // Reset frames sent, by anyone: a block must never follow one the write did not send.
    uint64_t resetsSent() const { return resetsSent_; }

    // --- what came ---
    // The latest reply's first byte ('_' while a wait has had none), and in a transfer its third.
    uint8_t RxCh = '_';
    uint8_t RxData = 0;
    // The bytes-received events handled.
    uint32_t CountRx = 0;
    uint8_t rxSub() const { return sub_; }
    uint8_t rxThird() const { return third_; }
    // The latest reply had all three bytes.
    bool rxWhole() const { return whole_; }
    // The latest reply's bytes as they came (a reply cut short has fewer than three).
    QByteArray replyBytes() const;
    Replies& replies() { return replies_; }
    const Replies& replies() const { return replies_; }
    // What came for the block sent last, however many replies it was cut into.
    BlockAnswer& blockAnswer() { return blockAnswer_; }

    Mode mode() const { return mode_; }
    // A reply begun under another mode belongs to nothing in the new one.
    void setMode(Mode m);
    // The mode for as long as it lives, then the one before.
    class Within {
    public:
        Within(Exchange& ex, Mode m) : ex_(ex), was_(ex.mode()) { ex_.setMode(m); }
        ~Within() { ex_.setMode(was_); }
        Within(const Within&) = delete;
        Within& operator=(const Within&) = delete;

    private:
        Exchange& ex_;
        Mode was_;
    };

    // The time the pauses of replies and streams are measured in.
    qint64 now() const { return clock_.elapsed(); }

    // --- the one wait ---
    // How a wait ended: what it waited for came, the operator cancelled, its deadline passed,
    // the port closed (the device went away) under it.
    enum class Ended { Met, Cancelled, Deadline, PortGone };
    // The one wait of the engine: until met() holds, the operator cancels, the deadline passes
    // or the port closes. What the line brings meanwhile goes where the mode sends it, and
    // met() is asked again after that. After each pass the wait looks at the cancel first,
    // then the deadline, then the port, then met(): what a pass brought counts only when it
    // left nothing else to end the wait. Every wait of the engine is this one: the reply's,
    // getting in step's, the stream's end.
    Ended waitUntil(const std::function<bool()>& met, const QDeadlineTimer& deadline);

    enum class Waited { Reply, Silence, Cancelled };
    // The wait for a reply: until one comes (RxCh), the operator cancels, the port closes or
    // boundMs has passed; only what arrives after it began counts. Waiting again for the answer
    // to the same frame keeps the deadline of the first wait.
    Waited waitForReply(int boundMs);
    // Where nothing but the session runs (the command line), the wait reads the port itself:
    // it sleeps on the port and on wakeFd alone (a descriptor the event loop watches: the
    // signals' pipe). Off: the wait sleeps in the event loop.
    void setWaitReadsPort(bool on, int wakeFd);
    // How long a wait that reads the port itself goes at most without an event pass while
    // replies keep coming: the rate's tick and what was posted wait no longer.
    static constexpr int kPassEveryMs = 20;
    // Bytes that came while nobody waited for them: shown, watched for a reset's answer, dropped.
    void discardInput();
    // A reply begun belongs to nothing now.
    void dropPartialReply();

    // The bytes-received event: every byte waiting is read and goes where the mode says.
    void ComPort1RxChar(int count);

private:
    // Runs what handles the bytes that came. Nothing it throws may escape into the event loop or
    // the wait: the session reports it, and receiving goes on.
    template <typename F>
    void receiveGuarded(F&& handling) {
        try {
            handling();
        } catch (const EChipflash& e) {
            receiver_.receiveFailed(e.message(), e.detail());
        } catch (const std::exception& e) {
            receiver_.receiveFailed(QString::fromLocal8Bit(e.what()), QString());
        }
    }
    // One batch as it came, where the mode sends it.
    void handle(const uint8_t* batch, int count);
    // The wait that reads the port itself (directwait.cpp), once waitUntil has found that it
    // must sleep.
    Ended readUntil(const std::function<bool()>& met, const QDeadlineTimer& deadline);
    // How many bytes a wait's sleep on the line waits for (Line::setWakeCount).
    int wakeCount() const;
    void checkHeld();
    void took(const Replies::Reply& reply);
    void replyGapElapsed();

    Receiver& receiver_;
    Mode mode_ = Mode::Replies;
    Replies replies_;
    BlockAnswer blockAnswer_;
    uint64_t resetsSent_ = 0;
    QElapsedTimer clock_;
    uint8_t sub_ = 0;
    uint8_t third_ = 0;
    uint8_t length_ = 0;
    bool whole_ = true;
    QTimer waitWake_;   // wakes a wait at its deadline
    QTimer replyGap_;   // a reply cut short is taken as it is when this runs out
    QTimer heldCheck_;  // while the line holds bytes back for the event path's waits
    uint64_t waits_ = 0;      // event path waits begun
    uint64_t waitsSeen_ = 0;  // ... when the held check last looked
    bool waiting_ = false;    // an event path wait runs
    // The deadline of the wait for the answer to the frame sent last (none: no wait since).
    std::optional<QDeadlineTimer> answerDue_;
    bool readsPort_ = false;
    int wakeFd_ = -1;
    bool readingPort_ = false;  // readUntil runs: it keeps the reply's pause on the clock itself
    qint64 passDue_ = 0;        // when readUntil turns the event loop next, on clock_
};
