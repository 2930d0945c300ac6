// SPDX-License-Identifier: GPL-3.0-or-later
// Programming a chip in one step: the image checked against the chip before any frame, then
// erase, blank check, write and verify, and one line that says how it went.
#include <QCoreApplication>

#include "engine/core/reply.h"
#include "engine/core/session.h"
#include "platform/core/printable.h"
#include "platform/core/tcomport.h"

QByteArray Session::programImage(const QString& path) {
    // Larger than the chip, empty, a record past its end: refused here, with both sizes.
    return programImage(loadImageFile(path).bytes, path);
}

void Session::checkImage(const QByteArray& image, const QString& path) const {
    // In the words a file's refusal has.
    const QString name = printableName(path);
    const QString nothingSent = QCoreApplication::translate("Images", "Nothing was sent to the programmer.");
    if (image.size() > qint64(ChipSize))
        throw EImageError(QCoreApplication::translate("Images", "%1 is larger than the chip: %2 bytes, the chip %3")
                              .arg(name, QString::number(image.size()), QString::number(ChipSize)),
                          nothingSent);
    if (image.isEmpty())
        throw EImageError(QCoreApplication::translate("Images", "%1 is empty").arg(name), nothingSent);
}

QByteArray Session::programImage(const QByteArray& image, const QString& path) {
    checkImage(image, path);
    if (image.size() < qint64(ChipSize))
        log(tr("The image is %1 bytes, the chip %2: the rest of the chip is left erased").arg(image.size()).arg(ChipSize));
    return image;
}

Outcome Session::program(const QByteArray& image, const QString& path) {
    ensureOpen();
    if (!ex_.ComPort1->connected())
        return ended(false);
    Running scope(*this);
    noteSizeUnsent();
    // The verdict names the step and says why it failed in the step's own words. A Break that
    // ended a stream leaves no line of its own, and its request still down, for this
    // operation to take up.
    auto failed = [&](const QString& step, const Outcome& why) {
        QString reason = why.verdict;
        outcome_.kind = why.kind;
        if (breakDown_) {
            setBreakRequest(false);
            reason = QStringLiteral("Break");
            outcome_.kind = Outcome::Kind::Break;
        }
        outcome_.report.clear();  // the one line names the step and what it said
        log(tr("Program FAILED at the %1: %2").arg(step, reason));
        return ended(false);
    };

    // The first exchange: a programmer that is not there is named in seconds, before the
    // erase's long wait.
    if (!inStep())
        return failed(tr("start"), ended(false));
    ex_.AdrInTx(0, 255, 0);
    sendTx();
    if (!Wait_Reply() || !answeredWith('O'))
        return failed(tr("start"), ended(false));

    log(tr("Erasing the chip (up to %1 s)").arg(opt_.eraseBoundMs / 1000));
    ex_.AdrInTx(0, 8, 0);
    sendTx();
    if (!Wait_Reply(opt_.eraseBoundMs))
        return failed(tr("erase"), ended(false));
    // What follows its first byte "O" is the programmer's own choice.
    if (!answeredWith('O'))
        return failed(tr("erase"), ended(false));

    if (const Outcome blank = blankCheck(); !blank)
        return failed(tr("blank check"), blank);

    if (const Outcome write = writeBlocks(image, path, false); !write)
        return failed(tr("write"), write);
    const uint32_t written = CountByte;
    if (const Outcome verify = verifyImage(image, path, false); !verify)
        return failed(tr("verify"), verify);
    outcome_.report.clear();
    log(tr("Program OK %1 byte: erased, blank, written and verified").arg(written));
    return ended(true);
}
