// Writing a chip image: reset, then 8 bytes a frame, each acknowledged before the next.
#include <QFile>
#include <QFileInfo>

#include "engine/session.h"
#include "platform/core/errors.h"
#include "platform/core/printable.h"
#include "platform/core/tcomport.h"

bool Session::writeFromFile(const QString& name) {
    ensureOpen();
    if (!ComPort1->connected())
        return false;
    BusyScope scope(*this);
    if (!inStep())
        return false;

    AdrInTx(0, 255, 0);
    sendTx();
    if (!Wait_Reply() || RxCh != 'O')
        return false;

    const QFileInfo info(name);
    emit fileChosen(info.fileName(), info.absoluteFilePath());

    // A FIFO or a device would block the window, or never end: images are regular files.
    if (info.exists() && !info.isFile())
        throw EInOutError(QStringLiteral("Cannot open %1: %2")
                              .arg(printableName(name), info.isDir() ? QStringLiteral("Is a directory")
                                                      : QStringLiteral("Not a regular file")));
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("Cannot open %1: %2").arg(printableName(name), file.errorString()));
    const qint64 n = file.size();
    emit progressMaxChanged(uint32_t(std::min<qint64>(n, INT32_MAX)));
    emit progressChanged(0);
    log(QStringLiteral("Size ") + QString::number(n));
    emit statusText(QString::number(n) + QStringLiteral(" byte "));

    CountByte = 0;
    TransferScope transfer(*this);
    for (;;) {
        processMessages();
        char block[8];
        const qint64 k = file.read(block, 8);
        if (k < 0)
            throw EInOutError(QStringLiteral("Cannot read %1: %2").arg(printableName(name), file.errorString()));
        if (k == 0)
            break;
        Tx[1] = 2;
        for (int i = 0; i < 8; ++i)
            Tx[2 + i] = i < k ? uint8_t(block[i]) : 0xFF;
        new_crc_tx();
        if (!WriteByte())
            return false;
        CountByte += uint32_t(k);
        emit countShown(CountByte);
        if (k < 8)
            break;
    }
    setInTransfer(false);
    file.close();
    log(QStringLiteral("Ok ") + QString::number(CountByte) + QStringLiteral(" Byte  ") +
        QString::number(uint64_t(CountByte) * 8) + QStringLiteral(" bit"));
    logFileChecksum(name, CountByte);
    emit progressChanged(0);
    // A click on Break that came too late to end the write is used up with it.
    setBreakRequest(false);
    if (!verifyAfterWrite)
        return true;
    return verifyFile(name);
}
