/*
 * Holds the state that the session's operations share: the port, the frame in Tx, and the flags
 * and depths that make it busy. A command fills Tx, makes sure the port is open, then sends;
 * received bytes come back through the port's callback. Changes to the busy state pass through
 * updateBusy, which signals only real transitions.
 */
#include "engine/session.h"

#include <algorithm>

#include <QCoreApplication>

#include "platform/core/errors.h"
#include "platform/core/line.h"
#include "platform/core/tcomport.h"

// Depths, not flags, so scopes can nest: an inner one that ends leaves the session busy for the
// outer one. Waiting scopes are counted apart because portLost keeps quiet while one is open.
BusyScope::BusyScope(Session& s, bool wait) : s_(s), wait_(wait) {
    ++s_.busyDepth_;
    if (wait_)
        ++s_.waitDepth_;
    s_.updateBusy();
}

BusyScope::~BusyScope() {
    if (wait_)
        --s_.waitDepth_;
    --s_.busyDepth_;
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
    waitWake_.setSingleShot(true);
    waitWake_.setTimerType(Qt::PreciseTimer);
    replyGap_.setSingleShot(true);
    connect(&replyGap_, &QTimer::timeout, this, &Session::replyGapElapsed);
    streamQuiet_.setSingleShot(true);
    connect(&streamQuiet_, &QTimer::timeout, this, &Session::streamLost);
}

// The device went away (unplugged, hung up) and the port has closed. A wait ends on its own
// and says so; a stream or an idle port is reported here.
void Session::portLost() {
    if (InReadFile) {
        streamLost();
        return;
    }
    if (waitDepth_ == 0 && !InTransfer)
        log(QStringLiteral("Нет связи ") + QString::number(CountByte) + QStringLiteral(" byte"));
}

Session::~Session() = default;

void Session::log(const QString& line) { emit logLine(line); }

void Session::ensureOpen() {
    if (!ComPort1->connected())
        ComPort1->open();
}

int Session::sendTx() {
    return ComPort1->write(Tx.data(), int(Tx.size()));
}

void Session::processMessages() { QCoreApplication::processEvents(); }

bool Session::busy() const { return busyDepth_ > 0 || InTransfer || InReadFile; }

void Session::setInTransfer(bool on) {
    // Only a real change discards a half-received reply; setting the same value again leaves it
    // alone. The flag is stored before the signals go out, so their receivers already see the new
    // state.
    const bool changed = InTransfer != on;
    if (changed)
        replyLen_ = 0;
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

void Session::setBreakRequest(bool down) {
    // A request stays set until something clears it, as awaitReply does when it gives up because
    // of one.
    if (breakDown_ == down)
        return;
    breakDown_ = down;
    emit breakChanged(down);
}

void Session::abortAll() {
    // The request comes first, so a wait still running further up the stack ends on its next pass.
    // The reset frame overwrites Tx, and a failure to send it is swallowed because the abort has
    // already taken effect here.
    setBreakRequest(true);
    setInTransfer(false);
    setInReadFile(false);
    if (ComPort1->connected()) {
        try {
            AdrInTx(0, 255, 0);
            sendTx();
        } catch (...) {
        }
    }
}

// Both reads start from an empty buffer and a bar sized to the chip.
void Session::beginChipRead(const QString& line) {
    // Zeroed without resizing, so a read that ends early leaves zeros behind its data and not
    // bytes of an earlier chip.
    std::fill(ReadBuf.begin(), ReadBuf.end(), 0);
    emit progressChanged(0);
    emit progressMaxChanged(ChipSize);
    log(line);
}

void Session::clsTx() { clearFrame(Tx); }
void Session::new_crc_tx() { sealFrame(Tx); }
void Session::AdrInTx(int32_t address, uint8_t command, uint8_t data) { addressFrame(Tx, address, command, data); }

// Lists Tx[1] to Tx[10] in decimal and leaves out Tx[0]; the count is what the port reported as
// written.
QString Session::frameLine(int written) const {
    QString s = QStringLiteral("write ") + QString::number(Tx[1]);
    for (int i = 2; i <= 10; ++i)
        s += QLatin1Char(' ') + QString::number(Tx[i]);
    return s + QStringLiteral("crc ; ") + QString::number(written) + QStringLiteral(" Byte");
}

void Session::sendTxLogged() {
    const int written = sendTx();
    log(frameLine(written));
}
