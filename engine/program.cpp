// Programming a chip in one step: the image checked against the chip before any frame, then
// erase, blank check, write and verify, and one line that says how it went.
#include <QFile>
#include <QFileInfo>

#include "engine/session.h"
#include "platform/core/errors.h"
#include "platform/core/printable.h"
#include "platform/core/tcomport.h"

namespace {

// Printable ASCII, 0x20 to 0x7E, is shown as itself; other bytes become a two-digit hex escape, so
// 0x0A reads \x0a and the zero that stands in for a missing reply byte reads \x00.
QString shown(uint8_t b) {
    return b >= 0x20 && b < 0x7F ? QString(QChar(b)) : QStringLiteral("\\x%1").arg(b, 2, 16, QLatin1Char('0'));
}

}  // namespace

// Returns between 1 and ChipSize bytes or throws EInOutError, so a caller never gets an empty or
// oversized image. It sends no frame.
QByteArray Session::programImage(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile())
        throw EInOutError(QStringLiteral("Cannot open %1: %2")
                              .arg(printableName(path), !info.exists() ? QStringLiteral("No such file or directory")
                                                        : info.isDir()  ? QStringLiteral("Is a directory")
                                                                        : QStringLiteral("Not a regular file")));
    if (info.size() > qint64(ChipSize))
        throw EInOutError(tr("%1 has %2 bytes, the chip %3: it does not fit").arg(printableName(path)).arg(info.size()).arg(ChipSize));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("Cannot open %1: %2").arg(printableName(path), file.errorString()));
    // One byte more than the chip holds is asked for, so a file that grew after the size check
    // above still shows up as too long instead of being silently cut to fit.
    const QByteArray image = file.read(qint64(ChipSize) + 1);
    if (file.error() != QFileDevice::NoError)
        throw EInOutError(QStringLiteral("Cannot read %1: %2").arg(printableName(path), file.errorString()));
    // Tested after file.error(), because a failed read can also return no bytes and would
    // otherwise be reported as an empty file.
    if (image.isEmpty())
        throw EInOutError(tr("%1 is empty: there is nothing to program").arg(printableName(path)));
    if (image.size() > qint64(ChipSize))
        throw EInOutError(tr("%1 has more than %2 bytes, the chip %2: it does not fit").arg(printableName(path)).arg(ChipSize));
    if (image.size() < qint64(ChipSize))
        log(tr("The image is %1 bytes, the chip %2: the rest of the chip is left erased").arg(image.size()).arg(ChipSize));
    return image;
}

bool Session::program(const QString& path) {
    ensureOpen();
    if (!ComPort1->connected())
        return false;
    BusyScope scope(*this);
    noteSizeUnsent();
    QString why;
    // Each logged line overwrites why, so when a step fails it holds the last line that step
    // logged.
    const auto note = connect(this, &Session::logLine, this, [&why](const QString& line) { why = line; });
    struct Disconnect {
        QMetaObject::Connection c;
        ~Disconnect() { QObject::disconnect(c); }
    } disconnect{note};
    // The step's own last line says why; a Break that ended a stream leaves none, and its
    // request still down, for this operation to take up.
    auto failed = [&](const QString& step) {
        if (breakDown_) {
            setBreakRequest(false);
            why = QStringLiteral("Break");
        }
        QObject::disconnect(note);
        // Both values go into one arg call, so a "%1" inside why is left as text and not replaced.
        log(tr("Program FAILED at the %1: %2").arg(step, why));
        return false;
    };

    // The first exchange: a programmer that is not there is named in seconds, before the
    // erase's long wait.
    if (!inStep())
        return failed(tr("start"));
    AdrInTx(0, 255, 0);
    sendTx();
    if (!Wait_Reply())
        return failed(tr("start"));
    if (RxCh != 'O') {
        why = tr("the programmer answered \"%1\"").arg(shown(RxCh) + shown(RxSub_));
        return failed(tr("start"));
    }

    // Whole seconds, rounded down: a bound of 2500 ms is shown as 2.
    log(tr("Erasing the chip (up to %1 s)").arg(eraseBoundMs / 1000));
    AdrInTx(0, 8, 0);
    sendTx();
    {
        // Swaps in the longer erase bound for this one wait; the destructor puts the old one back
        // on the failure return and on an exception too.
        struct Bound {
            int& bound;
            int was;
            Bound(int& b, int now) : bound(b), was(b) { bound = now; }
            ~Bound() { bound = was; }
        } erase(waitBoundMs, eraseBoundMs);
        if (!Wait_Reply())
            return failed(tr("erase"));
    }
    // Both bytes must be "O": a late answer to a reset, "O" then "B", must not pass for a finished
    // erase.
    if (RxCh != 'O' || RxSub_ != 'O') {
        why = tr("the programmer answered \"%1\"").arg(shown(RxCh) + shown(RxSub_));
        return failed(tr("erase"));
    }

    if (!blankCheck())
        return failed(tr("blank check"));

    {
        // Verifying is a step of its own below, so the write is kept from doing it as well; the
        // operator's setting returns however the block is left.
        struct NoVerify {
            bool& flag;
            bool was;
            explicit NoVerify(bool& f) : flag(f), was(f) { flag = false; }
            ~NoVerify() { flag = was; }
        } noVerify(verifyAfterWrite);
        if (!writeFromFile(path))
            return failed(tr("write"));
    }
    // Copied before the verify, so the closing line reports the bytes written whatever verifyFile
    // does to CountByte.
    const uint32_t written = CountByte;
    if (!verifyFile(path))
        return failed(tr("verify"));
    QObject::disconnect(note);
    log(tr("Program OK %1 byte: erased, blank, written and verified").arg(written));
    return true;
}
