// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the chip as a stream: one command, then the receive handler collects and saves.
#include <utility>

#include <QDeadlineTimer>

#include "engine/core/session.h"
#include "platform/core/cp1251.h"
#include "platform/core/savefile.h"
#include "platform/core/tcomport.h"

bool Session::readInFile(const QString& name) { return startStream(name, StreamFor::File); }

bool Session::startStream(const QString& name, StreamFor what) {
    // Refused before the first frame: a read of the whole chip is not wasted on a file that
    // cannot be saved. The checks read into ReadBuf only.
    if (what == StreamFor::File)
        checkSaveTarget(name);
    SaveDialog1FileName = name;
    ensureOpen();
    if (!ex_.ComPort1->connected())
        return false;
    Running scope(*this);
    noteSizeUnsent();
    streamEnd_ = StreamEnd::Short;
    if (!inStep())
        return false;
    beginChipRead(tr("Read in File"));
    ex_.AdrInTx(0, 5, 0);
    // From the moment the answer is complete, what arrives is chip data: the receive handler
    // keeps it aside (with chip bytes that shared the answer's batch) until the wait has ended.
    stream_.awaitAnswer();
    bool answered = false;
    try {
        sendTx();
        do
            answered = Wait_Reply();
        while (answered && !stream_.answered() && ex_.RxCh == 'O' && ex_.rxSub() == 'B');
    } catch (...) {
        stream_.endAnswer();
        if (ex_.mode() == Exchange::Mode::Opening)
            ex_.setMode(Exchange::Mode::Replies);
        throw;
    }
    const ChipStream::Opening opening = stream_.endAnswer();
    if (ex_.mode() == Exchange::Mode::Opening)
        ex_.setMode(Exchange::Mode::Replies);
    const QByteArray& first = opening.first;
    if (!answered)
        return false;  // a wait ended by Break or the bound starts no stream, whatever came in its pass
    if (ex_.RxCh == 'O' && opening.answered) {
        stream_.setSettleMs(Replies::gapMs(ex_.ComPort1->settings().bitsPerSecond()));
        stream_.begin(ex_.now(), opening.held);
        streamFor_ = what;
        setInReadFile(true);
        streamQuiet_.start(stream_.quietMs());
        takeStreamData(reinterpret_cast<const uint8_t*>(first.constData()), int(first.size()));
        return true;
    }
    setInReadFile(false);
    CountByte = 0;
    log(tr("Не получен ответ. Stop. ") + cp1251ToChar(ex_.RxCh));
    return fail(Outcome::Kind::Rejected);
}

bool Session::streamWhole() {
    const auto over = [this] { return !inReadFile() && !draining(); };
    // The exchange's one wait, until the stream and the watch after it are over. Their pauses
    // are its deadlines: where the wait reads the port itself a timer runs only in its event
    // passes, so what the timer would do when it runs out is done here once it is due.
    const auto due = [](const QTimer& t) {
        return t.isActive() ? QDeadlineTimer(t.remainingTime(), Qt::PreciseTimer) : QDeadlineTimer(QDeadlineTimer::Forever);
    };
    while (!over()) {
        // Each wait lasts until the stream moves on (to the watch after it, or to its end): the
        // watch has a pause of its own.
        const Exchange::Mode stage = ex_.mode();
        const Exchange::Ended why =
            ex_.waitUntil([this, stage] { return ex_.mode() != stage; }, std::min(due(streamQuiet_), due(drainQuiet_)));
        if (over())
            break;
        switch (why) {
        case Exchange::Ended::Met:
            break;
        case Exchange::Ended::Deadline:
            if (due(streamQuiet_).hasExpired()) {
                streamQuiet_.stop();
                streamQuietElapsed();
            } else if (due(drainQuiet_).hasExpired()) {
                drainQuiet_.stop();
                drainQuiet();
            }
            break;
        case Exchange::Ended::PortGone:
            // Closed under the stream by other means than the device going away (that is
            // reported where it happens): nothing more will come.
            if (inReadFile()) {
                streamLost();
                noteStreamCannotGoOn();
            }
            endDrain(false);
            break;
        case Exchange::Ended::Cancelled:
            // The request is down without the click that ends a stream: it ends as Break would.
            abortAll();
            break;
        }
    }
    // A programmer on another size has not given the chip, whatever was saved of it.
    if (streamEnd_ == StreamEnd::RanOn)
        return fail(Outcome::Kind::Rejected);
    return streamEnd_ == StreamEnd::Whole;
}
