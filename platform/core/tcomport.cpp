// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/core/tcomport.h"

#include <algorithm>

#include <QCoreApplication>

#include "platform/core/errors.h"
#include "platform/core/raised.h"

TComPort::TComPort(std::unique_ptr<Line> line, QObject* parent)
    : QObject(parent), line_(std::move(line)) {
    line_->onReceived = [this](bool fromEventLoop) { lineReceived(fromEventLoop); };
    // A device that went away leaves the port closed, so the LED tells the truth. Not from
    // inside the line's own call: that may be in the middle of a write.
    line_->onLost = [this] {
        QMetaObject::invokeMethod(this, [this] {
            if (!connected())
                return;
            close();
            emit lost();
        }, Qt::QueuedConnection);
    };
}

TComPort::~TComPort() {
    line_->onReceived = nullptr;
    line_->onLost = nullptr;
    if (line_->isOpen())
        line_->close();
}

bool TComPort::connected() const { return line_->isOpen(); }

void TComPort::open() {
    if (connected())
        return;
    line_->open(settings_);
    dirty_ = false;
    emit connectedChanged(true);
}

void TComPort::close() {
    if (!connected())
        return;
    // What has arrived is handed over before the line goes, as a close always has.
    line_->takeWaiting();
    if (deliveryPending_ || inputCount() > 0)
        deliver();
    if (!connected())
        return;  // the handler itself closed it
    line_->close();
    deliveryPending_ = false;
    emit connectedChanged(false);
}

void TComPort::setConnected(bool on) {
    if (on)
        open();
    else
        close();
}

void TComPort::setPort(const QString& name) {
    if (name == settings_.Port)
        return;
    settings_.Port = name;
    if (connected()) {
        // Another device: the open line is let go at once, even inside a batch.
        close();
        open();
    }
}

void TComPort::setBaudRate(TBaudRate v) {
    if (v != settings_.BaudRate) { settings_.BaudRate = v; changed(); }
}
void TComPort::setCustomBaudRate(int32_t v) {
    if (v != settings_.CustomBaudRate) { settings_.CustomBaudRate = v; changed(); }
}
void TComPort::setDataBits(TDataBits v) {
    if (v != settings_.DataBits) { settings_.DataBits = v; changed(); }
}
void TComPort::setStopBits(TStopBits v) {
    if (v != settings_.StopBits) { settings_.StopBits = v; changed(); }
}
void TComPort::setParity(TParityBits v) {
    if (v != settings_.Parity) { settings_.Parity = v; changed(); }
}
void TComPort::setFlowControl(TFlowControl v) {
    TComFlowControl fc = settings_.FlowControl;
    fc.set(v);
    setFlowControlSettings(fc);
}
void TComPort::setFlowControlSettings(const TComFlowControl& fc) {
    if (!(fc == settings_.FlowControl)) { settings_.FlowControl = fc; changed(); }
}

void TComPort::beginUpdate() { ++updateDepth_; }

void TComPort::endUpdate() {
    if (updateDepth_ > 0 && --updateDepth_ == 0 && dirty_) {
        dirty_ = false;
        if (connected())
            line_->configure(settings_);
    }
}

void TComPort::changed() {
    if (!connected())
        return;
    if (updateDepth_ > 0) {
        dirty_ = true;
        return;
    }
    line_->configure(settings_);
}

int TComPort::write(const void* buf, int count) {
    if (!connected())
        throw EComPort(QCoreApplication::translate("Errors", "Com port is not open"));
    const int timeout = 100 * count + 1000;
    const Raised inWrite(writing_);
    return int(line_->write(static_cast<const char*>(buf), count, timeout));
}

int TComPort::read(void* buf, int count) {
    if (!connected() || count <= 0)
        return 0;
    const int n = int(line_->read(static_cast<char*>(buf), count));
    readTotal_ += quint64(std::max(n, 0));
    return n;
}

int TComPort::waitRead(void* buf, int count, const QDeadlineTimer& deadline, int wakeFd, bool* events) {
    if (!connected() || count <= 0) {
        *events = true;
        return 0;
    }
    const Line::Waited w = line_->waitRead(static_cast<char*>(buf), count, deadline, wakeFd);
    *events = w.events;
    const int n = int(std::max<qint64>(w.bytes, 0));
    readTotal_ += quint64(n);
    return n;
}

int TComPort::inputCount() const {
    if (!connected())
        return 0;
    return int(std::min<qint64>(line_->bytesWaiting(), INT_MAX));
}

void TComPort::lineReceived(bool fromEventLoop) {
    // Straight from the event loop the handler runs at once: a stop-and-wait exchange is a
    // round trip of the loop shorter then. Never from inside write() or inside the handler
    // itself: the event loop delivers that later, once however many notifications came.
    if (fromEventLoop && !writing_ && !delivering_) {
        deliver();
        return;
    }
    if (deliveryPending_)
        return;
    deliveryPending_ = true;
    QMetaObject::invokeMethod(this, &TComPort::deliver, Qt::QueuedConnection);
}

void TComPort::deliver() {
    deliveryPending_ = false;
    const Raised inHandler(delivering_);
    // A line may hand its bytes over in several lots; each lot is one event.
    for (;;) {
        const int n = inputCount();
        if (n <= 0 || !onRxChar)
            return;
        const quint64 before = readTotal_;
        onRxChar(n);
        if (deliveryPending_ || readTotal_ == before)
            return;  // a nested event pass took over, or the handler read nothing
    }
}
