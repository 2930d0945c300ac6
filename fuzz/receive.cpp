// SPDX-License-Identifier: GPL-3.0-or-later
// The receive handler fed arbitrary batch sequences in every mode: a stream never runs past the
// buffer, CountByte is what was stored, and a file saved as the chip holds exactly what came.
#include <algorithm>
#include <cstring>
#include <memory>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "engine/core/session.h"
#include "fuzz/check.h"
#include "fuzz/input.h"
#include "platform/core/line.h"
#include "platform/core/tcomport.h"
#include "tests/support/sessionprobe.h"

namespace {

// A line whose received bytes are whatever the fuzzer says.
class FeedLine : public Line {
public:
    void open(const ComSettings&) override { open_ = true; }
    void configure(const ComSettings&) override {}
    void close() override { open_ = false; }
    bool isOpen() const override { return open_; }
    qint64 write(const char*, qint64 n, int) override { return n; }
    qint64 read(char* data, qint64 max) override {
        const qint64 n = std::min<qint64>(max, in.size());
        std::memcpy(data, in.constData(), size_t(n));
        in.remove(0, n);
        return n;
    }
    qint64 bytesWaiting() const override { return in.size(); }
    QByteArray in;

private:
    bool open_ = false;
};

QCoreApplication& app() {
    static int argc = 1;
    static char name[] = "fuzz_receive";
    static char* argv[] = {name, nullptr};
    static QCoreApplication a(argc, argv);
    return a;
}

QString savePath() {
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                                 ? QStringLiteral("/dev/shm/chipflash-fuzz-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/chipflash-fuzz-XXXXXX"));
    return dir.filePath(QStringLiteral("chip.bin"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    app();
    fuzz::Input in(data, size);
    auto* line = new FeedLine;
    Session s{std::unique_ptr<Line>(line)};
    s.comPort().open();
    SessionProbe(s).SaveDialog1FileName() = savePath();
    QFile::remove(s.saveFileName());

    const QByteArray payload = in.restBytes();
    qsizetype at = 0;
    for (int step = 0; step < 64 && at < payload.size(); ++step) {
        const unsigned mode = in.pick(3);
        if (mode == 0 && !SessionProbe(s).inReadFile()) {
            // A stream starts (or goes on) somewhere: any chip size, any count so far. Its
            // command frame would have ended the watch after an earlier stream.
            SessionProbe(s).endDrain();
            SessionProbe(s).ChipSize() = Session::kReadBufSize >> in.pick(8);
            SessionProbe(s).CountByte() = in.u32() % (s.chipSize() + 1);
            SessionProbe(s).InReadFile() = true;
            SessionProbe(s).InTransfer() = false;
            QFile::remove(s.saveFileName());
        } else if (mode == 1) {
            SessionProbe(s).InReadFile() = false;
            SessionProbe(s).InTransfer() = in.flag();
        }
        // A batch of up to a few thousand bytes: more than one read of 1025 in one event.
        const qsizetype n = std::min<qsizetype>(payload.size() - at, 1 + (qsizetype(in.byte()) << 4 | in.pick(16)));
        const QByteArray batch = payload.mid(at, n);
        at += n;
        // After a whole stream the line is watched for more of it: counted, never stored.
        const bool draining = SessionProbe(s).draining();
        const bool streaming = SessionProbe(s).inReadFile() && !draining;
        const uint32_t before = s.countByte();
        const std::vector<uint8_t> bufBefore = streaming ? std::vector<uint8_t>() : SessionProbe(s).readBuf();
        line->in = batch;
        try {
            SessionProbe(s).ComPort1RxChar(int(batch.size()));
        } catch (const std::exception&) {
            FUZZ_CHECK(false, "the handler threw on " + fuzz::show(batch));
        }
        FUZZ_CHECK(SessionProbe(s).readBuf().size() == Session::kReadBufSize);
        FUZZ_CHECK(line->in.isEmpty(), "every waiting byte is read in the same event");
        if (!streaming) {
            FUZZ_CHECK(SessionProbe(s).readBuf() == bufBefore, "replies and a drained stream never touch the chip buffer");
            if (draining)
                FUZZ_CHECK(s.countByte() == before, "what a drain takes is not counted as chip data");
            continue;
        }
        // The chip's bytes are stored at CountByte and counted, up to the chip's end.
        const uint32_t end = std::min<uint32_t>(s.chipSize(), Session::kReadBufSize);
        const uint32_t take = before < end ? std::min<uint32_t>(uint32_t(batch.size()), end - before) : 0;
        FUZZ_CHECK(s.countByte() == before + take, fuzz::show(qint64(s.countByte())) + " after " + fuzz::show(qint64(before)));
        FUZZ_CHECK(s.countByte() <= Session::kReadBufSize);
        FUZZ_CHECK(std::equal(SessionProbe(s).readBuf().begin() + before, SessionProbe(s).readBuf().begin() + before + take,
                              reinterpret_cast<const uint8_t*>(batch.constData())));
        if (s.countByte() >= s.chipSize()) {
            FUZZ_CHECK(!SessionProbe(s).inReadFile(), "a complete stream ends");
            QFile f(s.saveFileName());
            FUZZ_CHECK(f.open(QIODevice::ReadOnly), "a complete stream is saved");
            const QByteArray saved = f.readAll();
            FUZZ_CHECK(saved.size() == qsizetype(s.countByte()));
            FUZZ_CHECK(saved == QByteArray(reinterpret_cast<const char*>(SessionProbe(s).readBuf().data()), saved.size()),
                       "the file holds exactly what was stored");
        } else {
            FUZZ_CHECK(SessionProbe(s).inReadFile(), "a stream short of the chip goes on");
            FUZZ_CHECK(!QFile::exists(s.saveFileName()), "nothing saved before the chip is in");
        }
    }
    // Let the timers of a reply cut short run, so their handling is fuzzed too.
    QCoreApplication::processEvents();
    return 0;
}
