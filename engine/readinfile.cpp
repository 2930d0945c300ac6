// Reading the chip as a stream: one command, then the receive handler collects and saves.
#include <utility>

#include <QCoreApplication>

#include "engine/session.h"
#include "platform/core/cp1251.h"
#include "platform/core/savefile.h"
#include "platform/core/tcomport.h"

bool Session::readInFile(const QString& name) {
    // Refused before the first frame: a read of the whole chip is not wasted on a file that
    // cannot be saved. The checks read into ReadBuf only.
    if (!streamUnsaved_)
        checkSaveTarget(name);
    SaveDialog1FileName = name;
    ensureOpen();
    if (!ComPort1->connected())
        return false;
    BusyScope scope(*this);
    if (!inStep())
        return false;
    beginChipRead(tr("Read in File"));
    AdrInTx(0, 5, 0);
    // From the moment the answer is complete, what arrives is chip data: the receive handler
    // keeps it aside (with chip bytes that shared the answer's batch) until the wait has ended.
    streamOnAnswer_ = true;
    bool answered = false;
    try {
        sendTx();
        do
            answered = Wait_Reply();
        while (answered && !streamAnswered_ && RxCh == 'O' && RxSub_ == 'B');
    } catch (...) {
        streamOnAnswer_ = streamAnswered_ = false;
        streamStash_.clear();
        throw;
    }
    streamOnAnswer_ = false;
    const bool started = std::exchange(streamAnswered_, false);
    const QByteArray first = std::exchange(streamStash_, QByteArray());
    if (!answered)
        return false;  // a wait ended by Break or the bound starts no stream, whatever came in its pass
    if (RxCh == 'O' && started) {
        CountByte = 0;
        setInReadFile(true);
        streamQuiet_.start(streamQuietMs);
        takeStreamData(reinterpret_cast<const uint8_t*>(first.constData()), int(first.size()));
        return true;
    }
    setInReadFile(false);
    CountByte = 0;
    log(tr("Не получен ответ. Stop. ") + cp1251ToChar(RxCh));
    return false;
}

bool Session::awaitStream() {
    while (InReadFile)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return streamSaved_;
}
