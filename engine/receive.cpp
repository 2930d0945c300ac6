// The receive handler: every batch goes to the traffic log, then is chip data, or a reply,
// taken whole (three bytes) however the line splits it.
#include <algorithm>
#include <cstring>

#include <QMetaMethod>

#include "engine/reply.h"
#include "engine/session.h"
#include "platform/core/errors.h"
#include "platform/core/printable.h"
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
    // A front end without a traffic log (the command line) is spared the formatting.
    static const QMetaMethod traffic = QMetaMethod::fromSignal(&Session::trafficLine);
    if (isSignalConnected(traffic))
        emit trafficLine(::trafficLine(batch, count));
    if (syncing_) {
        scanForResetAnswer(batch, count);
        return;
    }
    if (InReadFile) {
        takeStreamData(batch, count);
        return;
    }
    if (streamAnswered_) {
        streamStash_.append(reinterpret_cast<const char*>(batch), count);
        return;
    }
    // A reset's answer is counted wherever it stands in the batch: one that shares a batch
    // with an earlier reply is no reply of its own, yet it has come.
    scanForResetAnswer(batch, count);
    assembleReply(batch, count);
}

int Session::replyGapMs() const {
    // A reply's bytes follow each other within a byte time or so; allow a few, plus what a
    // USB adapter's latency timer (16 ms by default) and a loaded machine's scheduler may add
    // between two batches. Taking a reply short too early would put the rest of it in front
    // of the next one.
    const qint64 bps = std::max(ComPort1->settings().bitsPerSecond(), 1);
    return 50 + int((4 * 10 * 1000 + bps - 1) / bps);
}

void Session::assembleReply(const uint8_t* batch, int count) {
    for (int i = 0; i < count; ++i) {
        reply_[replyLen_++] = batch[i];
        if (replyLen_ < 3)
            continue;
        replyLen_ = 0;  // the gap timer, if it runs, finds nothing to cut short
        replyComplete(reply_[0], reply_[1], reply_[2]);
        // The answer that starts the chip stream may share its batch with the first chip bytes.
        if (streamAnswered_)
            streamStash_.append(reinterpret_cast<const char*>(batch + i + 1), count - i - 1);
        // Anything else after a whole reply is shown in the traffic log only.
        return;
    }
    // A short reply is not left hanging: if the rest does not follow soon, it is taken as it
    // is, its missing bytes read as 0. The timer is armed once and, when it runs out, looks
    // at the time since the last batch: a paced reply comes in two or three batches a frame,
    // and a timer started and stopped for each is work on every frame.
    if (replyLen_ > 0) {
        replyGapSince_.start();
        if (!replyGap_.isActive())
            replyGap_.start(replyGapMs());
    }
}

void Session::replyGapElapsed() {
    if (replyLen_ == 0)
        return;
    const qint64 left = replyGapMs() - replyGapSince_.elapsed();
    if (left > 0) {
        replyGap_.start(int(left));
        return;
    }
    for (int i = replyLen_; i < 3; ++i)
        reply_[i] = 0;
    replyLen_ = 0;
    replyComplete(reply_[0], reply_[1], reply_[2], false);
}

void Session::replyComplete(uint8_t first, uint8_t second, uint8_t third, bool whole) {
    // A reply cut short may be the front of one whose rest is still coming: it pays off nothing.
    if (whole && repliesOwed_ > 0)
        --repliesOwed_;
    RxCh = first;
    RxSub_ = second;
    if (InTransfer) {
        RxData = third;
        return;
    }
    if (auto line = decodeReply(first, second, third))
        log(*line);
    // Only the device's acknowledgment of the read starts the stream: an answer to an earlier
    // reset ("O","B") that arrives now is no answer to it.
    if (streamOnAnswer_ && first == 'O' && second == 'O') {
        streamOnAnswer_ = false;
        streamAnswered_ = true;
    }
}

void Session::takeStreamData(const uint8_t* data, int count) {
    if (count <= 0)
        return;
    streamQuiet_.start(streamQuietMs);
    // The image is the chip and nothing more: bytes past the chip's size (a device that runs on,
    // a size chosen smaller meanwhile) are shown in the traffic log only, not stored or counted.
    const uint32_t end = std::min<uint32_t>(ChipSize, uint32_t(ReadBuf.size()));
    const uint32_t room = CountByte < end ? end - CountByte : 0;
    const uint32_t take = std::min<uint32_t>(uint32_t(count), room);
    std::memcpy(ReadBuf.data() + CountByte, data, take);
    CountByte += take;
    if (CountByte < ChipSize)
        return;
    setInReadFile(false);
    if (!streamUnsaved_)
        saveReadBuf(SaveDialog1FileName, CountByte);
    streamSaved_ = true;
}

// The stream stopped coming, or the device went away under it: nothing is saved.
void Session::streamLost() {
    if (!InReadFile)
        return;
    setInReadFile(false);
    // Whatever the device still sends of it is no answer to the next frame.
    repliesOwed_ = std::max(repliesOwed_, 1);
    log(tr("Нет связи %1 byte").arg(CountByte));
}

// Complete or not at all: an earlier file of that name survives a failed save.
void Session::saveReadBuf(const QString& name, uint32_t count) {
    // Kept first: a save that fails leaves the operator the image to save elsewhere.
    keepChipImage(ChipImage::From::Read, QString(), count);
    saveImage(name, reinterpret_cast<const char*>(ReadBuf.data()), count, imageFormat);
    lastImage_.file = name;
    log(tr("Save to File %1 Size %2").arg(printableName(name)).arg(count));
    logChecksum(ReadBuf.data(), count);
}
