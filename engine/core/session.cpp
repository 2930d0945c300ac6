// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/core/session.h"

#include <algorithm>

#include <QCoreApplication>

#include "platform/core/errors.h"
#include "platform/core/printable.h"
#include "platform/core/line.h"
#include "platform/core/tcomport.h"

BusyScope::BusyScope(Session& s, bool wait) : s_(s), wait_(wait) {
    // Every operation finds out afresh whether the programmer is there.
    if (s_.busyDepth_ == 0) {
        s_.outcome_ = Outcome{};
        s_.answered_ = false;
        s_.owedAtStart_ = s_.answerOwed();
    }
    ++s_.busyDepth_;
    if (wait_)
        ++s_.waitDepth_;
    s_.updateBusy();
}

BusyScope::~BusyScope() {
    if (wait_)
        --s_.waitDepth_;
    --s_.busyDepth_;
    if (s_.busyDepth_ == 0 && s_.resetOwed_)
        s_.sendResetQuietly();
    s_.updateBusy();
}

Session::Session(std::unique_ptr<Line> line, QObject* parent)
    : QObject(parent), ReadBuf(kReadBufSize, 0) {
    ComPort1 = new TComPort(std::move(line), this);
    ComPort1->setObjectName(QStringLiteral("ComPort1"));
    ComPort1->onRxChar = [this](int count) {
        // Nothing may escape into the event loop; the front end shows it and receiving goes on.
        try {
            ComPort1RxChar(count);
        } catch (const EChipflash& e) {
            emit receiveError(e.message(), e.detail());
        } catch (const std::exception& e) {
            emit receiveError(QString::fromLocal8Bit(e.what()), QString());
        }
    };
    connect(ComPort1, &TComPort::lost, this, &Session::portLost);
    // Another programmer may be on the port when it opens again.
    connect(ComPort1, &TComPort::connectedChanged, this, [this](bool on) {
        if (!on)
            sizeSent_ = 0;
    });
    waitWake_.setSingleShot(true);
    waitWake_.setTimerType(Qt::PreciseTimer);
    clock_.start();
    replyGap_.setSingleShot(true);
    connect(&replyGap_, &QTimer::timeout, this, &Session::replyGapElapsed);
    streamQuiet_.setSingleShot(true);
    // A coarse timer may run out 5% early: a 2.85 s gap would end a 3 s stream.
    streamQuiet_.setTimerType(Qt::PreciseTimer);
    connect(&streamQuiet_, &QTimer::timeout, this, &Session::streamQuietElapsed);
    stream_.setQuietMs(opt_.streamQuietMs);
    drainQuiet_.setSingleShot(true);
    connect(&drainQuiet_, &QTimer::timeout, this, &Session::drainQuiet);
}

// The device went away (unplugged, hung up) and the port has closed. A wait ends on its own
// and says so; a stream or an idle port is reported here.
void Session::portLost() {
    if (InReadFile) {
        streamLost();
        noteStreamCannotGoOn();
        return;
    }
    if (waitDepth_ == 0 && !InTransfer)
        log(tr("Нет связи %1 byte").arg(CountByte));
}

Session::~Session() = default;

void Session::log(const QString& line) {
    lastLine_ = line;
    // The last line an operation says is the one that says how it ended.
    outcome_.verdict = line;
    outcome_.checksum.clear();
    emit logLine(line);
}

Outcome Session::ended(bool ok) {
    Outcome o = outcome_;
    o.count = CountByte;
    if (ok)
        o.kind = Outcome::Kind::Done;
    // Ended without a kind: a Break that ended a stream leaves its request down; the rest (a
    // file that could not be saved, a stream of the wrong length) their lines tell.
    else if (o.kind == Outcome::Kind::Done)
        o.kind = breakDown_ ? Outcome::Kind::Break : Outcome::Kind::Failed;
    return o;
}

// On the operator's word the port opens as it is: what waits in it is the receive handler's.
void Session::open() { ComPort1->open(); }
void Session::close() { ComPort1->close(); }
bool Session::isOpen() const { return ComPort1->connected(); }

void Session::ensureOpen() {
    if (ComPort1->connected())
        return;
    ComPort1->open();
    // What the device said before the port was ours answers nothing we will send.
    discardInput();
}

namespace {
bool isResetFrame(const Frame& f) {
    uint8_t x = 0;
    for (int i = 0; i < 10; ++i)
        x ^= f[i];
    return f[0] == kFrameStart && f[1] == 255 && f[10] == x && f[11] == kFrameEnd;
}
}  // namespace

int Session::sendTx() {
    if (draining_ && surplus_ == 0)
        endDrain(false);
    const bool reset = isResetFrame(Tx);
    // Counted before the write: one that fails part way may still have reset the programmer.
    if (reset)
        ++resetsSent_;
    const int written = ComPort1->write(Tx.data(), int(Tx.size()));
    // Every frame is owed an answer until one comes; a reset's answer is the point from which
    // replies are in step again.
    replies_.frameSent(reset);
    answerDueSet_ = false;
    return written;
}

void Session::processMessages() {
    if (opt_.betweenFrames)
        opt_.betweenFrames();
    else
        QCoreApplication::processEvents();
}

// A stream that has ended where it should is watched a moment for more, without holding up
// what the operator starts next: that ends the watch.
bool Session::busy() const { return busyDepth_ > 0 || InTransfer || InReadFile || (draining_ && surplus_ > 0); }

// An answer still owed (an erase running) may hold up the next one as long as it takes.
int Session::replyBoundMs() const {
    return answered_ || owedAtStart_ ? opt_.waitBoundMs : std::min(opt_.waitBoundMs, opt_.firstAnswerMs);
}

QString Session::noAnswerText() const {
    const ComSettings& s = ComPort1->settings();
    return tr("No answer from the programmer on %1 at %2 baud: check the port, the baud rate, "
              "and that the programmer is connected and powered")
        .arg(printableName(s.Port))
        .arg(s.bitsPerSecond());
}

void Session::noteSizeUnsent() {
    // Untouched, the list stands on the size the programmer starts with.
    if (busyDepth_ > 1 || !sizeChosen_ || sizeSent_ == ChipSize)
        return;
    log(tr("The size %1 Byte has not been sent to the programmer since the port opened").arg(ChipSize));
}

void Session::setInTransfer(bool on) {
    const bool changed = InTransfer != on;
    if (changed)
        replies_.drop();
    InTransfer = on;
    updateBusy();
    if (changed)
        emit transferChanged(on);
}

void Session::setInReadFile(bool on) {
    if (InReadFile && !on) {
        streamQuiet_.stop();
        streamSaved_ = false;
    }
    InReadFile = on;
    updateBusy();
}

void Session::updateBusy() {
    const bool now = busy();
    if (now == shownBusy_)
        return;  // every wait passes here; most change nothing
    shownBusy_ = now;
    emit busyChanged(now);
}

void Session::setCancelAsked(bool asked) {
    if (breakDown_ == asked)
        return;
    breakDown_ = asked;
    emit cancelAskedChanged(asked);
}

void Session::abortAll() {
    setBreakRequest(true);
    setInTransfer(false);
    if (InReadFile)
        noteStreamCannotGoOn();
    setInReadFile(false);
    endDrain(true);
    // A block loop that is between two blocks still sends the next one before a wait sees the
    // request; after a reset the programmer would place that block at address 0. So while an
    // operation runs, the reset goes out as soon as it has unwound.
    if (busyDepth_ > 0)
        resetOwed_ = true;
    else
        sendResetQuietly();
}

void Session::sendResetQuietly() {
    resetOwed_ = false;
    if (!ComPort1->connected())
        return;
    try {
        AdrInTx(0, 255, 0);
        sendTx();
    } catch (...) {
    }
}

// Both reads start from an empty buffer and a bar sized to the chip.
void Session::beginChipRead(const QString& line) {
    std::fill(ReadBuf.begin(), ReadBuf.end(), 0);
    emit progressChanged(0);
    emit progressMaxChanged(ChipSize);
    log(line);
}

void Session::clsTx() { clearFrame(Tx); }
void Session::new_crc_tx() { sealFrame(Tx); }
void Session::AdrInTx(int32_t address, uint8_t command, uint8_t data) { addressFrame(Tx, address, command, data); }

QString Session::frameLine(int written) const {
    QString s = tr("write ") + QString::number(Tx[1]);
    for (int i = 2; i <= 10; ++i)
        s += QLatin1Char(' ') + QString::number(Tx[i]);
    return s + tr("crc ; %1 Byte").arg(written);
}

void Session::sendTxLogged() {
    const int written = sendTx();
    log(frameLine(written));
}

void Session::sendFrame(const Frame& frame) {
    ensureOpen();
    Tx = frame;
    sendTxLogged();
}

void Session::setOptions(const Options& options) {
    opt_ = options;
    stream_.setQuietMs(opt_.streamQuietMs);
}

void Session::resetCounters(int which) {
    if (which & ByteCount)
        CountByte = 0;
    if (which & ReceiveCount)
        CountRx = 0;
}

void Session::dropPartialReply() {
    replies_.drop();
    replyGap_.stop();
}
