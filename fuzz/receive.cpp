// The receive handler fed arbitrary batch sequences in every mode: a stream never runs past the
// buffer, CountByte is what was stored, and a file saved as the chip holds exactly what came.
#include <algorithm>
#include <cstring>
#include <memory>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "engine/session.h"
#include "fuzz/check.h"
#include "fuzz/input.h"
#include "platform/core/line.h"
#include "platform/core/tcomport.h"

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
    s.ComPort1->open();
    s.SaveDialog1FileName = savePath();
    QFile::remove(s.SaveDialog1FileName);

    const QByteArray payload = in.restBytes();
    qsizetype at = 0;
    for (int step = 0; step < 64 && at < payload.size(); ++step) {
        const unsigned mode = in.pick(3);
        if (mode == 0 && !s.InReadFile) {
            // A stream starts (or goes on) somewhere: any chip size, any count so far.
            s.ChipSize = Session::kReadBufSize >> in.pick(8);
            s.CountByte = in.u32() % (s.ChipSize + 1);
            s.InReadFile = true;
            s.InTransfer = false;
            QFile::remove(s.SaveDialog1FileName);
        } else if (mode == 1) {
            s.InReadFile = false;
            s.InTransfer = in.flag();
        }
        // A batch of up to a few thousand bytes: more than one read of 1025 in one event.
        const qsizetype n = std::min<qsizetype>(payload.size() - at, 1 + (qsizetype(in.byte()) << 4 | in.pick(16)));
        const QByteArray batch = payload.mid(at, n);
        at += n;
        const bool streaming = s.InReadFile;
        const uint32_t before = s.CountByte;
        const std::vector<uint8_t> bufBefore = streaming ? std::vector<uint8_t>() : s.ReadBuf;
        line->in = batch;
        try {
            s.ComPort1RxChar(int(batch.size()));
        } catch (const std::exception&) {
            FUZZ_CHECK(false, "the handler threw on " + fuzz::show(batch));
        }
        FUZZ_CHECK(s.ReadBuf.size() == Session::kReadBufSize);
        FUZZ_CHECK(line->in.isEmpty(), "every waiting byte is read in the same event");
        if (!streaming) {
            FUZZ_CHECK(s.ReadBuf == bufBefore, "replies never touch the chip buffer");
            continue;
        }
        // The chip's bytes are stored at CountByte and counted, up to the chip's end.
        const uint32_t end = std::min<uint32_t>(s.ChipSize, Session::kReadBufSize);
        const uint32_t take = before < end ? std::min<uint32_t>(uint32_t(batch.size()), end - before) : 0;
        FUZZ_CHECK(s.CountByte == before + take, fuzz::show(qint64(s.CountByte)) + " after " + fuzz::show(qint64(before)));
        FUZZ_CHECK(s.CountByte <= Session::kReadBufSize);
        FUZZ_CHECK(std::equal(s.ReadBuf.begin() + before, s.ReadBuf.begin() + before + take,
                              reinterpret_cast<const uint8_t*>(batch.constData())));
        if (s.CountByte >= s.ChipSize) {
            FUZZ_CHECK(!s.InReadFile, "a complete stream ends");
            QFile f(s.SaveDialog1FileName);
            FUZZ_CHECK(f.open(QIODevice::ReadOnly), "a complete stream is saved");
            const QByteArray saved = f.readAll();
            FUZZ_CHECK(saved.size() == qsizetype(s.CountByte));
            FUZZ_CHECK(saved == QByteArray(reinterpret_cast<const char*>(s.ReadBuf.data()), saved.size()),
                       "the file holds exactly what was stored");
        } else {
            FUZZ_CHECK(s.InReadFile, "a stream short of the chip goes on");
            FUZZ_CHECK(!QFile::exists(s.SaveDialog1FileName), "nothing saved before the chip is in");
        }
    }
    // Let the timers of a reply cut short run, so their handling is fuzzed too.
    QCoreApplication::processEvents();
    return 0;
}
