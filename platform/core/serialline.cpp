#include "platform/core/serialline.h"

#include <cerrno>

#include <QElapsedTimer>

#include "platform/core/errors.h"

namespace {

// The operating system's error number for a failed call, for the component's messages.
// QSerialPort keeps only its own error kind; errno still holds the cause right after the call.
int systemError(const QSerialPort& port, int savedErrno) {
    if (savedErrno != 0)
        return savedErrno;
    switch (port.error()) {
    case QSerialPort::DeviceNotFoundError: return ENOENT;
    case QSerialPort::PermissionError: return EACCES;
    case QSerialPort::OpenError: return EBUSY;
    case QSerialPort::UnsupportedOperationError: return ENOTTY;
    case QSerialPort::TimeoutError: return ETIMEDOUT;
    case QSerialPort::NotOpenError: return EBADF;
    default: return EIO;
    }
}

QSerialPort::DataBits dataBits(TDataBits v) {
    switch (v) {
    case TDataBits::dbFive: return QSerialPort::Data5;
    case TDataBits::dbSix: return QSerialPort::Data6;
    case TDataBits::dbSeven: return QSerialPort::Data7;
    case TDataBits::dbEight: break;
    }
    return QSerialPort::Data8;
}

QSerialPort::Parity parity(TParityBits v) {
    switch (v) {
    case TParityBits::prOdd: return QSerialPort::OddParity;
    case TParityBits::prEven: return QSerialPort::EvenParity;
    case TParityBits::prMark: return QSerialPort::MarkParity;
    case TParityBits::prSpace: return QSerialPort::SpaceParity;
    case TParityBits::prNone: break;
    }
    return QSerialPort::NoParity;
}

QSerialPort::StopBits stopBits(TStopBits v) {
    switch (v) {
    case TStopBits::sbOne5StopBits: return QSerialPort::OneAndHalfStop;
    case TStopBits::sbTwoStopBits: return QSerialPort::TwoStop;
    case TStopBits::sbOneStopBit: break;
    }
    return QSerialPort::OneStop;
}

// QSerialPort knows only three kinds of flow control; the component's finer settings map
// onto the nearest one.
QSerialPort::FlowControl flowControl(const TComFlowControl& fc) {
    if (fc.ControlRTS == TRTSFlowControl::rtsHandshake && fc.OutCTSFlow)
        return QSerialPort::HardwareControl;
    if (fc.XonXoffIn || fc.XonXoffOut)
        return QSerialPort::SoftwareControl;
    return QSerialPort::NoFlowControl;
}

// Applies everything; returns false with errno saved when the driver refuses a setting.
// Settings a pty cannot hold (modem lines, 1.5 stop bits) are not failures of the line.
bool apply(QSerialPort& port, const ComSettings& s, int& err) {
    errno = 0;
    bool ok = port.setBaudRate(s.bitsPerSecond()) && port.setDataBits(dataBits(s.DataBits)) &&
              port.setParity(parity(s.Parity)) && port.setFlowControl(flowControl(s.FlowControl));
    if (ok && !port.setStopBits(stopBits(s.StopBits)) &&
        s.StopBits != TStopBits::sbOne5StopBits)
        ok = false;
    err = errno;
    if (!ok)
        return false;
    // DTR and RTS are held inactive unless a handshake drives them.
    if (s.FlowControl.ControlDTR != TDTRFlowControl::dtrHandshake)
        port.setDataTerminalReady(s.FlowControl.ControlDTR == TDTRFlowControl::dtrEnable);
    if (s.FlowControl.ControlRTS == TRTSFlowControl::rtsDisable ||
        s.FlowControl.ControlRTS == TRTSFlowControl::rtsEnable)
        port.setRequestToSend(s.FlowControl.ControlRTS == TRTSFlowControl::rtsEnable);
    port.clearError();
    return true;
}

}  // namespace

SerialLine::SerialLine() {
    QObject::connect(&port_, &QSerialPort::readyRead, [this] {
        if (onReceived)
            onReceived();
    });
    QObject::connect(&port_, &QSerialPort::errorOccurred, [this](QSerialPort::SerialPortError e) {
        // A read that fails on a serial device means the device is gone (a hung-up pty
        // reports it as a read error, over and over).
        if ((e == QSerialPort::ResourceError || e == QSerialPort::ReadError) && onLost)
            onLost();
    });
}

SerialLine::~SerialLine() {
    if (port_.isOpen())
        port_.close();
}

void SerialLine::open(const ComSettings& s) {
    if (port_.isOpen())
        return;
    port_.setPortName(s.Port);
    int err = 0;
    errno = 0;
    bool ok = !s.Port.isEmpty() && port_.open(QIODevice::ReadWrite);
    err = s.Port.isEmpty() ? ENOENT : errno;
    if (ok && !apply(port_, s, err)) {
        port_.close();
        ok = false;
    }
    if (!ok) {
        const int code = systemError(port_, err);
        port_.clearError();
        throw EComPort(QStringLiteral("Unable to open com port (win error code: %1)").arg(code));
    }
}

void SerialLine::configure(const ComSettings& s) {
    if (!port_.isOpen())
        return;
    int err = 0;
    if (!apply(port_, s, err)) {
        const int code = systemError(port_, err);
        port_.clearError();
        throw EComPort(QStringLiteral("SetCommState function failed (win error code: %1)").arg(code));
    }
}

void SerialLine::close() {
    if (port_.isOpen())
        port_.close();
}

bool SerialLine::isOpen() const { return port_.isOpen(); }

qint64 SerialLine::write(const char* data, qint64 n, int timeoutMs) {
    if (!port_.isOpen())
        throw EComPort(QStringLiteral("WriteFile function failed (win error code: %1)").arg(EBADF));
    errno = 0;
    const qint64 queued = port_.write(data, n);
    if (queued < 0) {
        const int code = systemError(port_, errno);
        port_.clearError();
        throw EComPort(QStringLiteral("WriteFile function failed (win error code: %1)").arg(code));
    }
    QElapsedTimer clock;
    clock.start();
    while (port_.bytesToWrite() > 0) {
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0 || !port_.waitForBytesWritten(int(left)))
            break;
    }
    const qint64 unsent = port_.bytesToWrite();
    if (unsent > 0) {
        // Timed out: what did not go is dropped, so it cannot trail into the next frame.
        port_.clear(QSerialPort::Output);
        port_.clearError();
    }
    return queued - std::min(unsent, queued);
}

qint64 SerialLine::read(char* data, qint64 max) { return port_.read(data, max); }

qint64 SerialLine::bytesWaiting() const { return port_.bytesAvailable(); }

void SerialLine::takeWaiting() {
    // QSerialPort reads the device only from its notifier; a zero wait reads what is there.
    if (port_.isOpen())
        port_.waitForReadyRead(0);
}
