// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/core/session.h"

#include <algorithm>

#include <QCoreApplication>

#include "platform/core/errors.h"
#include "platform/core/printable.h"
#include "platform/core/line.h"
#include "platform/core/tcomport.h"

Session::Running::Running(Session& s, bool wait) : s_(s), wait_(wait) {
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

Session::Running::~Running() {
    if (wait_)
        --s_.waitDepth_;
    --s_.busyDepth_;
    if (s_.busyDepth_ == 0 && s_.resetOwed_)
        s_.sendResetQuietly();
    s_.updateBusy();
}

Session::Session(std::unique_ptr<Line> line, QObject* parent)
    : QObject(parent), ex_(std::move(line), *this), ReadBuf(kReadBufSize, 0) {
    connect(ex_.ComPort1, &TComPort::lost, this, &Session::portLost);
    // Another programmer may be on the port when it opens again.
    connect(ex_.ComPort1, &TComPort::connectedChanged, this, [this](bool on) {
        if (!on)
            sizeSent_ = 0;
    });
    streamQuiet_.setSingleShot(true);
    // A coarse timer may run out 5% early: a 2.85 s gap would end a 3 s stream.
    streamQuiet_.setTimerType(Qt::PreciseTimer);
    connect(&streamQuiet_, &QTimer::timeout, this, &Session::streamQuietElapsed);
    stream_.setQuietMs(opt_.streamQuietMs);
    drainQuiet_.setSingleShot(true);
    connect(&drainQuiet_, &QTimer::timeout, this, &Session::drainQuiet);
}

void Session::receiveFailed(const QString& message, const QString& detail) { emit receiveError(message, detail); }

// The device went away (unplugged, hung up) and the port has closed. A wait ends on its own
// and says so; a stream or an idle port is reported here.
void Session::portLost() {
    if (inReadFile()) {
        streamLost();
        noteStreamCannotGoOn();
        return;
    }
    if (waitDepth_ == 0 && !inTransfer())
        log(tr("Нет связи %1 byte").arg(CountByte));
}

Session::~Session() {
    // The port outlives the session's own members: what it says while it closes is for no one.
    QObject::disconnect(ex_.ComPort1, nullptr, this, nullptr);
}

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
void Session::open() { ex_.ComPort1->open(); }
void Session::close() { ex_.ComPort1->close(); }
bool Session::isOpen() const { return ex_.ComPort1->connected(); }

void Session::ensureOpen() {
    if (ex_.ComPort1->connected())
        return;
    ex_.ComPort1->open();
    // What the device said before the port was ours answers nothing we will send.
    ex_.discardInput();
}

int Session::sendTx() {
    if (draining() && surplus_ == 0)
        endDrain(false);
    return ex_.sendTx();
}

// Not a wait: nothing is awaited here, and what comes from the programmer is the waits' to take.
// It is the front end's turn between two frames, before the next goes out: the window's is an
// event pass, where a click on Break and the display act; the command line gives what must act
// there (its signals), and lets the exchange's wait turn the loop for everything else.
void Session::processMessages() {
    if (opt_.betweenFrames)
        opt_.betweenFrames();
    else
        QCoreApplication::processEvents();
}

// A stream that has ended where it should is watched a moment for more, without holding up
// what the operator starts next: that ends the watch.
bool Session::busy() const { return busyDepth_ > 0 || inTransfer() || inReadFile() || (draining() && surplus_ > 0); }

// An answer still owed (an erase running) may hold up the next one as long as it takes.
int Session::replyBoundMs(int fullMs) const {
    return answered_ || owedAtStart_ ? fullMs : std::min(fullMs, opt_.firstAnswerMs);
}

QString Session::noAnswerText() const {
    const ComSettings& s = ex_.ComPort1->settings();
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
    const bool changed = inTransfer() != on;
    if (on)
        ex_.setMode(Exchange::Mode::Block);
    else if (changed)
        ex_.setMode(Exchange::Mode::Replies);
    updateBusy();
    if (changed)
        emit transferChanged(on);
}

void Session::setInReadFile(bool on) {
    if (inReadFile() && !on) {
        streamQuiet_.stop();
        streamEnd_ = StreamEnd::Short;
        ex_.setMode(Exchange::Mode::Replies);
    } else if (on) {
        ex_.setMode(Exchange::Mode::Stream);
    }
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
    if (inReadFile())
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
    if (!ex_.ComPort1->connected())
        return;
    try {
        ex_.AdrInTx(0, 255, 0);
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

QString Session::frameLine(int written) const {
    QString s = tr("write ") + QString::number(ex_.Tx[1]);
    for (int i = 2; i <= 10; ++i)
        s += QLatin1Char(' ') + QString::number(ex_.Tx[i]);
    return s + tr("crc ; %1 Byte").arg(written);
}

void Session::sendTxLogged() {
    const int written = sendTx();
    log(frameLine(written));
}

void Session::sendFrame(const Frame& frame) {
    ensureOpen();
    ex_.Tx = frame;
    sendTxLogged();
}

void Session::setOptions(const Options& options) {
    opt_ = options;
    stream_.setQuietMs(opt_.streamQuietMs);
    ex_.setWaitReadsPort(opt_.waitReadsPort, opt_.waitWakeFd);
}

void Session::resetCounters(int which) {
    if (which & ByteCount)
        CountByte = 0;
    if (which & ReceiveCount)
        ex_.CountRx = 0;
}
