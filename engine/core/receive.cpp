// SPDX-License-Identifier: GPL-3.0-or-later
// What the session does with what comes: every batch to the traffic log, every reply's line,
// the chip's stream into ReadBuf and its file, and the watch after it for a stream that runs on.
#include <algorithm>
#include <cstring>
#include <utility>

#include <QMetaMethod>

#include "engine/core/reply.h"
#include "engine/core/session.h"
#include "platform/core/errors.h"
#include "platform/core/printable.h"
#include "platform/core/tcomport.h"

void Session::received(const uint8_t* batch, int count) {
    // A front end without a traffic log (the command line) is spared the formatting.
    static const QMetaMethod traffic = QMetaMethod::fromSignal(&Session::trafficLine);
    static const QMetaMethod batches = QMetaMethod::fromSignal(&Session::trafficBatch);
    if (isSignalConnected(batches))
        emit trafficBatch(batch, count);
    if (isSignalConnected(traffic))
        emit trafficLine(::trafficLine(batch, count));
}

void Session::streamed(const uint8_t* batch, int count) {
    switch (ex_.mode()) {
    case Exchange::Mode::Opening:
        stream_.keep(batch, count);
        break;
    case Exchange::Mode::Stream:
        takeStreamData(batch, count);
        break;
    case Exchange::Mode::Drain:
        drainBytes(count);
        break;
    default:
        break;
    }
}

void Session::drainBytes(int count) {
    surplus_ += uint64_t(count);
    // Bytes that trickle in are no stream running on: a device that keeps saying something
    // else would hold the drain, and the window, for ever.
    if (ex_.now() - drainFrom_ > opt_.drainQuietMs + ChipStream::slowestMs(surplus_, ex_.ComPort1->settings().bitsPerSecond())) {
        endDrain(true);
        return;
    }
    drainQuiet_.start(opt_.drainQuietMs);
    updateBusy();
}

void Session::replied(const Replies::Reply& reply) {
    answered_ = true;
    if (inTransfer())
        return;
    // A read reply whose byte never came names no byte: "Read byte 0" would be a byte the chip
    // did not give.
    if (!reply.whole && reply.first == 'O' && reply.second == 'R')
        log(tr("The answer to the read was cut short: its byte did not come"));
    else if (auto line = decodeReply(reply.first, reply.second, reply.third))
        log(*line);
    // From the acknowledgement on, what comes is chip data.
    if (stream_.reply(reply))
        ex_.setMode(Exchange::Mode::Opening);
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
    if (!stream_.take(data, count, ChipSize, ex_.now())) {
        // Short by no more than the acknowledgement's bytes after its "O": once the line is
        // quiet for a reply's pause, they were the chip's first bytes.
        if (stream_.heldCompletes(ChipSize))
            streamQuiet_.start(std::max<int>(1, int(stream_.msUntilStopped(ex_.now()))));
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
    ex_.setMode(Exchange::Mode::Drain);
    drainFrom_ = ex_.now();
    updateBusy();
    drainQuiet_.start(surplus_ > 0 ? opt_.drainQuietMs : Replies::gapMs(ex_.ComPort1->settings().bitsPerSecond()));
    if (streamFor_ == StreamFor::File)
        saveReadBuf(SaveDialog1FileName, CountByte);
    streamEnd_ = StreamEnd::Whole;
}

void Session::streamQuietElapsed() {
    if (!inReadFile())
        return;
    stream_.setBitsPerSecond(ex_.ComPort1->settings().bitsPerSecond());
    const qint64 left = stream_.msUntilStopped(ex_.now());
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
    if (!draining())
        return;
    drainQuiet_.stop();
    ex_.setMode(Exchange::Mode::Replies);
    updateBusy();
    if (surplus_ == 0)
        return;
    const uint64_t more = std::exchange(surplus_, 0);
    streamEnd_ = StreamEnd::RanOn;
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
    if (!inReadFile())
        return;
    const uint32_t got = CountByte;
    const qint64 now = ex_.now();
    const bool slow = stream_.tooSlow(now);
    streamLost();
    if (slow) {
        log(tr("the stream came too slowly: %1 bytes in %2 s at %3 baud")
                .arg(got)
                .arg(double(now - stream_.startedAt()) / 1000, 0, 'f', 1)
                .arg(ex_.ComPort1->settings().bitsPerSecond()));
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
    if (!inReadFile())
        return;
    setInReadFile(false);
    outcome_.kind = Outcome::Kind::NoAnswer;
    // Whatever the device still sends of it is no answer to the next frame.
    ex_.replies().mayBeOwed();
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
