// Reading the chip one address at a time, up to ten sends an address, then saving the file.
#include <QLabel>
#include <QProgressBar>
#include <QToolButton>

#include "bios/form1.h"
#include "platform/gui/asker.h"
#include "platform/core/tcomport.h"

// The name is asked for first, so a cancelled dialog ends the method before the port is opened.
// Whatever stops the loop early returns before saveReadBuf, so a file is written only after the
// loop has covered ChipSize addresses.
void TForm1::BtnReadBytesClick() {
    if (busy())
        return;
    const QString name = asker_.saveFileName(this, QString());
    if (name.isEmpty())
        return;
    SaveDialog1FileName = name;
    SpBtnBreak->setChecked(false);
    ensureOpen();
    if (!ComPort1->connected())
        return;
    BusyScope scope(*this);
    beginChipRead(QStringLiteral("Читать по байтно"));
    CountByte = 0;
    TransferScope transfer(*this);
    do {
        processMessages();
        // The frame is set up once per address, outside the retry loop, so a resend asks for the
        // same address again.
        AdrInTx(int32_t(CountByte), 4, 0);
        for (int failed = 0;;) {
            sendTx();
            if (!Wait_Reply())
                return;
            if (RxCh == 'O') {
                ReadBuf[CountByte] = RxData;
                break;
            }
            // The count starts again at each address: nine bad answers followed by an 'O' cost
            // nothing, a tenth in a row ends the read.
            ++failed;
            log(QStringLiteral("ErrCrc NewSend Attempt ") + QString::number(failed));
            if (failed >= 10) {
                log(QStringLiteral("Break подрят 10 ErrCrc") + QString::number(CountByte) + QStringLiteral(" byte"));
                return;
            }
        }
        ++CountByte;
        setProgress(CountByte);
        LbCountTxByte->setText(QString::number(CountByte));
    } while (CountByte < ChipSize);
    setInTransfer(false);
    saveReadBuf(SaveDialog1FileName, CountByte);
}
