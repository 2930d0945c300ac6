// The receive handler: every batch goes to the traffic log, then is chip data, a reply to
// capture, or a reply to report.
#include <algorithm>
#include <cstring>

#include <QSaveFile>

#include "engine/reply.h"
#include "engine/session.h"
#include "platform/core/cp1251.h"
#include "platform/core/errors.h"
#include "platform/core/tcomport.h"

namespace {
constexpr int kBatchMax = 1025;
}

void Session::ComPort1RxChar(int count) {
    ++CountRx;
    // More than a batch may be waiting (bytes pile up while the window is busy): all of it is
    // read now, batch by batch, so a stream stays whole and nothing waits without an event.
    while (count > 0) {
        const int n = std::min(count, kBatchMax);
        count -= n;
        uint8_t batch[kBatchMax] = {};
        ComPort1->read(batch, n);
        handleBatch(batch, n);
    }
}

void Session::handleBatch(const uint8_t* batch, int count) {
    emit trafficLine(::trafficLine(batch, count));
    if (InReadFile) {
        takeStreamData(batch, count);
        return;
    }
    if (streamAnswered_) {
        streamStash_.append(reinterpret_cast<const char*>(batch), count);
        return;
    }
    // While an operation waits for the device, or a block transfer runs, a reply is taken
    // whole (three bytes) however the line splits it.
    if (waitDepth_ > 0 || InTransfer) {
        assembleReply(batch, count);
        return;
    }
    RxCh = batch[0];
    if (auto line = decodeReply(batch[0], batch[1], batch[2]))
        log(*line);
}

void Session::assembleReply(const uint8_t* batch, int count) {
    for (int i = 0; i < count; ++i) {
        reply_[replyLen_++] = batch[i];
        if (replyLen_ < 3)
            continue;
        replyLen_ = 0;
        replyComplete(reply_[0], reply_[1], reply_[2]);
        // The answer that starts the chip stream may share its batch with the first chip bytes.
        if (streamAnswered_)
            streamStash_.append(reinterpret_cast<const char*>(batch + i + 1), count - i - 1);
        // Anything else after a whole reply is shown in the traffic log only.
        return;
    }
}

void Session::replyComplete(uint8_t first, uint8_t second, uint8_t third) {
    RxCh = first;
    if (InTransfer) {
        RxData = third;
        return;
    }
    if (auto line = decodeReply(first, second, third))
        log(*line);
    if (streamOnAnswer_ && first == 'O') {
        streamOnAnswer_ = false;
        streamAnswered_ = true;
    }
}

void Session::takeStreamData(const uint8_t* data, int count) {
    if (count <= 0)
        return;
    // Never beyond the buffer: bytes past its end are dropped and not counted.
    const uint32_t room = CountByte < ReadBuf.size() ? uint32_t(ReadBuf.size()) - CountByte : 0;
    const uint32_t take = std::min<uint32_t>(uint32_t(count), room);
    std::memcpy(ReadBuf.data() + CountByte, data, take);
    CountByte += take;
    if (CountByte < ChipSize)
        return;
    setInReadFile(false);
    saveReadBuf(SaveDialog1FileName, CountByte);
}

// Complete or not at all: an earlier file of that name survives a failed save.
void Session::saveReadBuf(const QString& name, uint32_t count) {
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(reinterpret_cast<const char*>(ReadBuf.data()), count) != qint64(count) ||
        !file.commit()) {
        const QString why = file.errorString();
        file.cancelWriting();
        throw EInOutError(QStringLiteral("Cannot save %1: %2").arg(name, why));
    }
    log(QStringLiteral("Save to File ") + name + QStringLiteral(" Size ") + QString::number(count));
}
