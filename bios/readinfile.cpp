// Reading the chip as a stream: one command, then the receive handler collects and saves.
#include <QProgressBar>

#include "bios/form1.h"
#include "platform/asker.h"
#include "platform/cp1251.h"
#include "platform/tcomport.h"

void TForm1::BtnReadInFileClick() {
    if (busy())
        return;
    const QString name = asker_.saveFileName(this, QString());
    if (name.isEmpty())
        return;
    SaveDialog1FileName = name;
    ensureOpen();
    if (!ComPort1->connected())
        return;
    BusyScope scope(*this);
    std::fill(ReadBuf.begin(), ReadBuf.end(), 0);
    setProgress(0);
    setProgressMax(ChipSize);
    log(QStringLiteral("Read in File"));
    AdrInTx(0, 5, 0);
    // The answer's arrival switches the receive handler to chip data at once, so chip bytes
    // that follow it in the same batch are kept.
    streamOnAnswer_ = true;
    bool answered = false;
    try {
        sendTx();
        answered = Wait_Reply();
    } catch (...) {
        streamOnAnswer_ = false;
        throw;
    }
    streamOnAnswer_ = false;
    if (!answered)
        return;
    if (RxCh == 'O')
        return;  // streaming, or already saved when the whole chip came with the answer
    setInReadFile(false);
    CountByte = 0;
    log(QStringLiteral("Не получен ответ. Stop. ") + cp1251ToChar(RxCh));
}
