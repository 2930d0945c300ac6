// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/core/serialline.h"

#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <optional>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include "platform/core/errors.h"
#include "platform/core/printable.h"

namespace {

// The component's messages, in the language loaded when they are shown.
const char* const kOpenFailed = QT_TRANSLATE_NOOP("SerialLine", "Unable to open com port (win error code: %1)");
const char* const kStateFailed = QT_TRANSLATE_NOOP("SerialLine", "SetCommState function failed (win error code: %1)");
const char* const kWriteFailed = QT_TRANSLATE_NOOP("SerialLine", "WriteFile function failed (win error code: %1)");
QString text(const char* source) { return QCoreApplication::translate("SerialLine", source); }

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

// QSerialPort reports a port that another program holds (its lock file, or a device that
// refuses a second open) as a permission error too; only the open itself leaves EACCES or
// EPERM in errno, the lock leaves whatever its own file calls left there.
int openError(const QSerialPort& port, int savedErrno) {
    if (port.error() == QSerialPort::PermissionError && savedErrno != EACCES &&
        savedErrno != EPERM && savedErrno != EBUSY)
        return EBUSY;
    return systemError(port, savedErrno);
}

// The device a name stands for, as QSerialPort resolves it: a path as it is, a name under /dev.
QString devicePath(const QString& name) {
    if (name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1String("./")) ||
        name.startsWith(QLatin1String("../")))
        return name;
    return QStringLiteral("/dev/") + name;
}

bool isControl(QChar c) { return c.category() == QChar::Other_Control; }

// The process behind a pid, as the operator knows it: its program's name.
QString processName(long pid) {
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (cmdline.open(QIODevice::ReadOnly)) {
        const QByteArray argv0 = cmdline.readAll().split('\0').value(0);
        if (!argv0.isEmpty())
            return printableName(QFileInfo(QFile::decodeName(argv0)).fileName());
    }
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (comm.open(QIODevice::ReadOnly))
        return printableName(QString::fromLocal8Bit(comm.readAll().trimmed()));
    return QString();
}

// Who holds the device, where the system tells: the lock table names the process that locked
// its inode; failing that, a process other than this one with the device open. Best effort:
// another namespace, or /proc hidden, leaves it unknown.
std::optional<long> holderOf(const struct stat& device) {
    QFile locks(QStringLiteral("/proc/locks"));
    if (locks.open(QIODevice::ReadOnly)) {
        // "1: FLOCK  ADVISORY  WRITE 1234 00:1e:3 0 EOF"; "1: -> FLOCK ..." is a waiter.
        const QByteArray table = locks.readAll();
        for (const QByteArray& row : table.split('\n')) {
            const QList<QByteArray> f = row.simplified().split(' ');
            if (f.size() < 6 || f[1] == "->")
                continue;
            const QList<QByteArray> where = f[5].split(':');
            bool okPid = false, okMaj = false, okMin = false, okIno = false;
            const long pid = f[4].toLong(&okPid);
            if (where.size() != 3 || !okPid || pid <= 0)
                continue;
            const unsigned maj = where[0].toUInt(&okMaj, 16), min = where[1].toUInt(&okMin, 16);
            const qulonglong ino = where[2].toULongLong(&okIno);
            if (okMaj && okMin && okIno && ino == qulonglong(device.st_ino) &&
                maj == major(device.st_dev) && min == minor(device.st_dev))
                return pid;
        }
    }
    const long self = long(::getpid());
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isPid = false;
        const long pid = entry.toLong(&isPid);
        if (!isPid || pid == self)
            continue;
        const QString fdDir = QStringLiteral("/proc/") + entry + QStringLiteral("/fd");
        for (const QString& fd : QDir(fdDir).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
            struct stat st {};
            if (::stat(QFile::encodeName(fdDir + QLatin1Char('/') + fd).constData(), &st) == 0 &&
                S_ISCHR(st.st_mode) && st.st_rdev == device.st_rdev)
                return pid;
        }
    }
    return std::nullopt;
}

// What to do about a device in use, naming who uses it when the system tells.
QString busyHint(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QString();
    const auto pid = holderOf(st);
    if (!pid)
        return QString();
    const QString name = processName(*pid);
    return QCoreApplication::translate("SerialLine", "%1 (pid %2) holds the port. Close it and try again.")
        .arg(name.isEmpty() ? QCoreApplication::translate("SerialLine", "A process") : name)
        .arg(*pid);
}

QString hintFor(int code) {
    switch (code) {
    case EACCES:
    case EPERM:
        return QCoreApplication::translate("SerialLine",
            "Your user has no access to serial ports. Run: sudo usermod -aG dialout $USER, "
            "then log out and log in again.");
    case ENOENT:
    case ENODEV:
    case ENXIO:
        return QCoreApplication::translate("SerialLine", "Is the programmer plugged in? Check the port in Setup.");
    case EBUSY:
        return QCoreApplication::translate("SerialLine", "Another program holds the port. Close it and try again.");
    default:
        return QString();
    }
}

// Which device, what the system said, and what to do about it.
QString detailFor(const QString& port, int code, const QString& hint = QString()) {
    const QString path = devicePath(port);
    QString d = path == port ? printableName(port)
                             : printableName(port) + QStringLiteral(" (") + printableName(path) +
                                   QLatin1Char(')');
    d += QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(code));
    const QString h = hint.isEmpty() ? hintFor(code) : hint;
    if (!h.isEmpty())
        d += QLatin1Char('\n') + h;
    return d;
}

// A line setting the driver refused: the errno and, where we know it, what to choose instead.
struct Refusal {
    int code = 0;
    QString hint;
};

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

// termios has one stop bit or two (CSTOPB); with 5 data bits a UART sends CSTOPB as 1.5 stop
// bits, so that pair is the one way to get 1.5 (QSerialPort would take 1.5 silently as 1), and
// 2 with 5 data bits cannot be had at all. apply() refuses the pairs the wire would not carry,
// as Windows refuses the same two.
QSerialPort::StopBits stopBits(TStopBits v) {
    switch (v) {
    case TStopBits::sbOne5StopBits:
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

// Applies everything; a refusal comes back when the driver (or termios) cannot hold a setting.
// Modem lines a device lacks (a pty has none) are not failures of the line.
std::optional<Refusal> apply(QSerialPort& port, const ComSettings& s) {
    const bool five = s.DataBits == TDataBits::dbFive;
    if (s.StopBits == TStopBits::sbOne5StopBits && !five)
        return Refusal{EINVAL, QCoreApplication::translate("SerialLine", "This system offers 1.5 stop bits only with 5 data "
                                              "bits. Choose 1 or 2 stop bits.")};
    if (s.StopBits == TStopBits::sbTwoStopBits && five)
        return Refusal{EINVAL, QCoreApplication::translate("SerialLine", "With 5 data bits this system sends 1.5 stop bits "
                                              "for 2. Choose 1 or 1.5 stop bits.")};
    errno = 0;
    const bool ok = port.setBaudRate(s.bitsPerSecond()) && port.setDataBits(dataBits(s.DataBits)) &&
                    port.setParity(parity(s.Parity)) &&
                    port.setStopBits(stopBits(s.StopBits)) &&
                    port.setFlowControl(flowControl(s.FlowControl));
    const int err = errno;
    if (!ok)
        return Refusal{systemError(port, err), QString()};
    // DTR and RTS are held inactive unless a handshake drives them.
    if (s.FlowControl.ControlDTR != TDTRFlowControl::dtrHandshake)
        port.setDataTerminalReady(s.FlowControl.ControlDTR == TDTRFlowControl::dtrEnable);
    if (s.FlowControl.ControlRTS == TRTSFlowControl::rtsDisable ||
        s.FlowControl.ControlRTS == TRTSFlowControl::rtsEnable)
        port.setRequestToSend(s.FlowControl.ControlRTS == TRTSFlowControl::rtsEnable);
    port.clearError();
    return std::nullopt;
}

// A USB serial adapter holds what it received until its latency timer runs out (16 ms by
// default) unless the driver is asked for low latency, and every stop-and-wait exchange would
// wait for it. A pty, and some drivers, refuse the request: the line works as it is then.
void askLowLatency(int fd) {
    const int saved = errno;
    serial_struct ss{};
    if (fd >= 0 && ::ioctl(fd, TIOCGSERIAL, &ss) == 0 && !(ss.flags & ASYNC_LOW_LATENCY)) {
        ss.flags |= ASYNC_LOW_LATENCY;
        ::ioctl(fd, TIOCSSERIAL, &ss);
    }
    errno = saved;
}

}  // namespace

SerialLine::SerialLine() {
    // QSerialPort announces bytes from its read notifier, that is from the event loop, except
    // inside takeWaiting(); write() does not go through it at all.
    QObject::connect(&port_, &QSerialPort::readyRead, [this] {
        if (onReceived)
            onReceived(!takingWaiting_);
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
    if (s.Port.isEmpty())
        throw EComPort(text(kOpenFailed).arg(ENOENT), detailFor(s.Port, ENOENT));
    // QSerialPort cuts such a name short for the device but not for its lock file, leaves the
    // lock behind and crashes on it in the next run; no device has such a name anyway.
    if (std::any_of(s.Port.begin(), s.Port.end(), isControl))
        throw EComPort(text(kOpenFailed).arg(EINVAL),
                       detailFor(s.Port, EINVAL,
                                 QCoreApplication::translate("SerialLine", "The port name holds a control character. "
                                                "Choose the port again in Setup.")));
    port_.setPortName(s.Port);
    wakeCount_ = 1;  // the device as QSerialPort sets it up
    errno = 0;
    if (!port_.open(QIODevice::ReadWrite)) {
        const int code = openError(port_, errno);
        port_.clearError();
        throw EComPort(text(kOpenFailed).arg(code),
                       detailFor(s.Port, code, code == EBUSY ? busyHint(devicePath(s.Port)) : QString()));
    }
    // One device, one user, whatever name it was opened by (a link in /dev/serial/by-id, a
    // symlink to a pty) and whoever opens it (the device's exclusive mode lets root through, a
    // lock file is per name): the lock is on the device itself, and goes with the descriptor.
    // A device that knows no locks at all is not in use for that.
    if (::flock(int(port_.handle()), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        port_.close();
        port_.clearError();
        throw EComPort(text(kOpenFailed).arg(EBUSY), detailFor(s.Port, EBUSY, busyHint(devicePath(s.Port))));
    }
    // The device is open; settings it refuses are the driver's refusal of the line state, as
    // on Windows, and the port does not stay open with settings nobody chose.
    if (const auto refused = apply(port_, s)) {
        port_.close();
        throw EComPort(text(kStateFailed).arg(refused->code),
                       detailFor(s.Port, refused->code, refused->hint));
    }
    name_ = s.Port;
    askLowLatency(int(port_.handle()));
}

void SerialLine::configure(const ComSettings& s) {
    if (!port_.isOpen())
        return;
    if (const auto refused = apply(port_, s)) {
        port_.clearError();
        throw EComPort(text(kStateFailed).arg(refused->code),
                       detailFor(name_, refused->code, refused->hint));
    }
    if (wakeCount_ > 1)
        applyWakeCount();
}

void SerialLine::close() {
    if (port_.isOpen())
        port_.close();
}

bool SerialLine::isOpen() const { return port_.isOpen(); }

qint64 SerialLine::write(const char* data, qint64 n, int timeoutMs) {
    if (!port_.isOpen())
        throw EComPort(text(kWriteFailed).arg(EBADF));
    // Straight to the device: a frame is a dozen bytes, and QSerialPort's buffer would cost a
    // write notifier switched on and off and a poll for every one of them. Nothing is read
    // meanwhile, so no bytes-received notification can come from inside a write.
    const int fd = int(port_.handle());
    QElapsedTimer clock;
    clock.start();
    qint64 sent = 0;
    while (sent < n) {
        const ssize_t w = ::write(fd, data + sent, size_t(n - sent));
        if (w > 0) {
            sent += w;
            continue;
        }
        if (w < 0 && errno == EINTR)
            continue;
        if (w < 0 && errno != EAGAIN) {
            // The device is gone (a hung-up pty, an unplugged adapter) or refuses: what went
            // is what counts, and the port learns that the line is lost.
            const int code = errno;
            if ((code == EIO || code == ENXIO || code == ENODEV || code == EPIPE) && onLost)
                onLost();
            return sent;
        }
        const qint64 left = timeoutMs - clock.elapsed();
        pollfd p{fd, POLLOUT, 0};
        const int ready = left > 0 ? ::poll(&p, 1, int(left)) : 0;
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0) {
            // Timed out: what did not go is dropped, so it cannot trail into the next frame.
            ::tcflush(fd, TCOFLUSH);
            return sent;
        }
        if (!(p.revents & POLLOUT)) {
            if (onLost)
                onLost();
            return sent;
        }
    }
    return sent;
}

qint64 SerialLine::read(char* data, qint64 max) { return port_.read(data, max); }

qint64 SerialLine::bytesWaiting() const { return port_.bytesAvailable(); }

void SerialLine::takeWaiting() {
    // QSerialPort reads the device only from its notifier; a zero wait reads what is there.
    if (!port_.isOpen())
        return;
    // Its poll would not see fewer bytes than the wake count.
    setWakeCount(1);
    takingWaiting_ = true;
    port_.waitForReadyRead(0);
    takingWaiting_ = false;
}

void SerialLine::setWakeCount(int bytes) {
    bytes = std::clamp(bytes, 1, 255);
    if (bytes == wakeCount_)
        return;
    wakeCount_ = bytes;
    if (port_.isOpen())
        applyWakeCount();
}

qint64 SerialLine::heldBytes() const {
    int n = 0;
    const int saved = errno;
    if (!port_.isOpen() || ::ioctl(int(port_.handle()), FIONREAD, &n) != 0)
        n = 0;
    errno = saved;
    return n;
}

void SerialLine::applyWakeCount() {
    // Raw mode without a time-out: the driver reports the device readable (poll) only once
    // VMIN bytes wait, where each byte would wake the sleeper otherwise; a read that does not
    // block still hands over fewer. A driver that refuses it wakes for every byte, as before.
    const int saved = errno;
    const int fd = int(port_.handle());
    termios t{};
    if (::tcgetattr(fd, &t) == 0) {
        t.c_cc[VMIN] = cc_t(wakeCount_ > 1 ? wakeCount_ : 0);  // 0: as QSerialPort opens the device
        t.c_cc[VTIME] = 0;
        ::tcsetattr(fd, TCSANOW, &t);
    }
    errno = saved;
}

Line::Waited SerialLine::waitRead(char* data, qint64 max, const QDeadlineTimer& deadline, int wakeFd) {
    if (!port_.isOpen())
        return {0, true};
    // What QSerialPort's notifier already took in arrived before anything still in the device.
    if (port_.bytesAvailable() > 0)
        return {port_.read(data, max), false};
    const int fd = int(port_.handle());
    pollfd p[2] = {{fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
    const qint64 ns = deadline.remainingTimeNSecs();
    timespec left{};
    if (ns > 0) {
        left.tv_sec = time_t(ns / 1'000'000'000);
        left.tv_nsec = long(ns % 1'000'000'000);
    }
    const int ready = ::ppoll(p, wakeFd >= 0 ? 2 : 1, ns < 0 ? nullptr : &left, nullptr);
    if (ready == 0 && wakeCount_ > 1) {
        // The deadline, and fewer bytes may have come than the wake count: a reply cut short.
        const ssize_t n = ::read(fd, data, size_t(max));
        return {std::max<qint64>(n, 0), false};
    }
    if (ready == 0 || (ready < 0 && errno == EINTR))
        return {};  // the deadline, or a signal: its handler has written to wakeFd
    if (ready < 0)
        return {0, true};
    Waited w;
    w.events = wakeFd >= 0 && p[1].revents != 0;
    if (p[0].revents & POLLIN) {
        const ssize_t n = ::read(fd, data, size_t(max));
        if (n > 0)
            w.bytes = n;
        else if (!(n < 0 && (errno == EAGAIN || errno == EINTR)))
            w.events = true;  // gone or failing: QSerialPort's notifier finds the same and says so
    } else if (p[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
        w.events = true;
    }
    return w;
}
