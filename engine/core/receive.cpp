// SPDX-License-Identifier: GPL-3.0-or-later
// The receive handler: every batch goes to the traffic log, then is chip data, or a reply,
// taken whole (three bytes) however the line splits it.
#include <algorithm>
#include <cstring>
#include <utility>

#include <QMetaMethod>

#include "engine/core/reply.h"
#include "engine/core/session.h"
#include "platform/core/errors.h"
#include "platform/core/printable.h"
#include "platform/core/tcomport.h"

void Session::ComPort1RxChar(int count) {
    ++CountRx;
    // More than a batch may be waiting (bytes pile up while the window is busy): all of it is
    // read now, batch by batch, so a stream stays whole and nothing waits without an event.
    while (count > 0) {
        const int n = std::min(count, kBatchMax);
        count -= n;
        // Only what was read is handled: a port closed under the read hands over nothing, and
        // the buffer is not cleared for it (a batch a frame).
        uint8_t batch[kBatchMax];
        const int got = ComPort1->read(batch, n);
        if (got <= 0)
            return;
        handleBatch(batch, got);
    }
}

void Session::handleBatch(const uint8_t* batch, int count) {
    // A front end without a traffic log (the command line) is spared the formatting.
    static const QMetaMethod traffic = QMetaMethod::fromSignal(&Session::trafficLine);
    if (isSignalConnected(traffic))
        emit trafficLine(::trafficLine(batch, count));
    // Getting in step, every byte is looked at for the reset's answer and none is a reply.
    if (syncing_) {
        replies_.watch(batch, count, clock_.elapsed());
        return;
    }
    if (draining_) {
        surplus_ += uint64_t(count);
        // Bytes that trickle in are no stream running on: a device that keeps saying something
        // else would hold the drain, and the window, for ever.
        if (clock_.elapsed() - drainFrom_ > opt_.drainQuietMs + ChipStream::slowestMs(surplus_, ComPort1->settings().bitsPerSecond())) {
            endDrain(true);
            return;
        }
        drainQuiet_.start(opt_.drainQuietMs);
        updateBusy();
        return;
    }
    if (InReadFile) {
        takeStreamData(batch, count);
        return;
    }
    if (stream_.answered()) {
        stream_.keep(batch, count);
        return;
    }
    // All a block's answer is looked at, whatever the replies it is cut into.
    if (InTransfer)
        blockAnswer_.take(batch, count);
    int used = 0;
    if (const auto reply = replies_.feed(batch, count, clock_.elapsed(), &used)) {
        replyComplete(*reply);
        // The answer that starts the chip stream may share its batch with the first chip bytes.
        stream_.keep(batch + used, count - used);
        // Anything else after a whole reply is shown in the traffic log only.
        return;
    }
    // A short reply is not left hanging: if the rest does not follow soon, it is taken as it
    // is, its missing bytes read as 0. The timer is armed once and, when it runs out, looks
    // at the time since the last batch: a paced reply comes in two or three batches a frame,
    // and a timer started and stopped for each is work on every frame.
    if (replies_.pending() && !replyGap_.isActive() && !readingPort_) {
        replies_.setBitsPerSecond(ComPort1->settings().bitsPerSecond());
        replyGap_.start(replies_.gapMs());
    }
}

void Session::replyGapElapsed() {
    if (!replies_.pending())
        return;
    replies_.setBitsPerSecond(ComPort1->settings().bitsPerSecond());
    const qint64 now = clock_.elapsed();
    if (const auto reply = replies_.cutIfDue(now))
        replyComplete(*reply);
    else
        replyGap_.start(int(replies_.msUntilCut(now)));
}

void Session::replyComplete(const Replies::Reply& reply) {
    const uint8_t first = reply.first, second = reply.second, third = reply.third;
    answered_ = true;
    RxCh = first;
    RxSub_ = second;
    RxThird_ = third;
    replyLength_ = reply.length;
    RxWhole_ = reply.whole;
    if (InTransfer) {
        RxData = third;
        return;
    }
    // A read reply whose byte never came names no byte: "Read byte 0" would be a byte the chip
    // did not give.
    if (!reply.whole && first == 'O' && second == 'R')
        log(tr("The answer to the read was cut short: its byte did not come"));
    else if (auto line = decodeReply(first, second, third))
        log(*line);
    stream_.reply(reply);
}

QByteArray Session::replyBytes() const {
    const char bytes[3] = {char(RxCh), char(RxSub_), char(RxThird_)};
    return QByteArray(bytes, replyLength_);
}

void Session::takeStreamData(const uint8_t* data, int count) {
    if (count > 0)
        answered_ = true;
    // The quiet timer is armed once and, when it runs out, looks at the time since the last
    // batch: a stream comes in thousands of batches, and a timer started again for each is
    // work on every one.
    if (count > 0 && !streamQuiet_.isActive())
        streamQuiet_.start(stream_.quietMs());
    const uint32_t before = CountByte;
    if (!stream_.take(data, count, ChipSize, clock_.elapsed())) {
        // Short by no more than the acknowledgement's bytes after its "O": once the line is
        // quiet for a reply's pause, they were the chip's first bytes.
        if (stream_.heldCompletes(ChipSize))
            streamQuiet_.start(std::max<int>(1, int(stream_.msUntilStopped(clock_.elapsed()))));
        return;
    }
    streamComplete(uint64_t(count) - (CountByte - before));
}

void Session::streamComplete(uint64_t surplus) {
    setInReadFile(false);
    // A programmer whose size is larger runs on. What it still sends is counted, not taken
    // for replies, until the line is quiet; a stream that ends where it should is followed
    // by silence, so the watch costs a reply's gap.
    surplus_ = surplus;
    draining_ = true;
    drainFrom_ = clock_.elapsed();
    updateBusy();
    drainQuiet_.start(surplus_ > 0 ? opt_.drainQuietMs : Replies::gapMs(ComPort1->settings().bitsPerSecond()));
    if (!streamUnsaved_)
        saveReadBuf(SaveDialog1FileName, CountByte);
    streamSaved_ = true;
}

void Session::streamQuietElapsed() {
    if (!InReadFile)
        return;
    stream_.setBitsPerSecond(ComPort1->settings().bitsPerSecond());
    const qint64 left = stream_.msUntilStopped(clock_.elapsed());
    if (left > 0) {
        streamQuiet_.start(int(left));
    } else if (stream_.heldCompletes(ChipSize)) {
        stream_.takeHeld(ChipSize);
        streamComplete(0);
    } else {
        streamStopped();
    }
}

void Session::drainQuiet() { endDrain(false); }

// stopped: Break, or the window going away, ended it before the line was quiet.
void Session::endDrain(bool stopped) {
    if (!draining_)
        return;
    drainQuiet_.stop();
    draining_ = false;
    updateBusy();
    if (surplus_ == 0)
        return;
    const uint64_t more = std::exchange(surplus_, 0);
    streamRanOn_ = true;
    const QString line =
        stopped ? tr("the programmer sent at least %1 bytes more than %2: its size is not %2").arg(more).arg(ChipSize)
                : tr("the programmer sent %1 bytes more than %2: %3").arg(more).arg(ChipSize).arg(sizeGuess(ChipSize, ChipSize + more));
    log(line);
    emit streamLengthWrong(line);
}

// What a stream of the wrong length says about the programmer's size.
QString Session::sizeGuess(uint32_t chosen, uint64_t sent) const {
    for (int i = 0; i < 8; ++i)
        if (sent == (kReadBufSize >> i))
            return tr("is its size %1?").arg(sent);
    return tr("its size is not %1").arg(chosen);
}

// The stream stopped coming: a programmer whose size is smaller stops short of the chip.
void Session::streamStopped() {
    if (!InReadFile)
        return;
    const uint32_t got = CountByte;
    const qint64 now = clock_.elapsed();
    const bool slow = stream_.tooSlow(now);
    streamLost();
    if (slow) {
        log(tr("the stream came too slowly: %1 bytes in %2 s at %3 baud")
                .arg(got)
                .arg(double(now - stream_.startedAt()) / 1000, 0, 'f', 1)
                .arg(ComPort1->settings().bitsPerSecond()));
        return;
    }
    if (got >= ChipSize)
        return;
    if (got == 0) {
        noteStreamCannotGoOn();
        return;
    }
    // A length that is a chip size points to the programmer's size; any other to a stream
    // that broke off.
    const QString guess = sizeGuess(ChipSize, got);
    QString line = tr("the programmer sent %1 bytes less than %2").arg(ChipSize - got).arg(ChipSize);
    if (guess.endsWith(QLatin1Char('?')))
        line += QStringLiteral(": ") + guess;
    log(line);
    emit streamLengthWrong(line);
    // A length that is a chip size points to the size, not to a read to go on with.
    if (!guess.endsWith(QLatin1Char('?')))
        noteStreamCannotGoOn();
}

// The stream stopped coming, or the device went away under it: nothing is saved.
void Session::streamLost() {
    if (!InReadFile)
        return;
    setInReadFile(false);
    outcome_.kind = Outcome::Kind::NoAnswer;
    // Whatever the device still sends of it is no answer to the next frame.
    replies_.mayBeOwed();
    log(tr("Нет связи %1 byte").arg(CountByte));
}

// Complete or not at all: an earlier file of that name survives a failed save.
void Session::saveReadBuf(const QString& name, uint32_t count) {
    // Kept first: a save that fails leaves the operator the image to save elsewhere.
    keepChipImage(ChipImage::From::Read, QString(), count);
    saveImage(name, reinterpret_cast<const char*>(ReadBuf.data()), count, opt_.imageFormat);
    lastImage_.file = name;
    log(tr("Save to File %1 Size %2").arg(printableName(name)).arg(count));
    logChecksum(ReadBuf.data(), count);
    noteRepeatedImage(count);
}
