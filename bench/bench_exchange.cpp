// Stop-and-wait exchanges over a real pseudo-terminal, the simulated programmer at the far end
// answering as fast as it can (no line pacing). How many frame/reply round trips a second:
//   - a bare POSIX loop on the slave side: write a 12-byte frame, poll and read the 3-byte reply;
//   - the real main window reading the chip address by address ("По байтно");
//   - the real main window writing a file, 8 bytes a frame ("Записать из файла");
// each against the bare loop, against the wire at 57600 baud, and projected onto a whole 4 Mbit
// chip.
//
//   bench_exchange                         read 4096 bytes, write 32 KB
//   bench_exchange READ_BYTES [WRITE_BYTES]  READ_BYTES a chip size: 4096, 8192, ... 524288
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>

#include "engine/session.h"
#include "bios/form1.h"
#include "log/tformlog.h"
#include "platform/gui/asker.h"
#include "platform/core/serialline.h"
#include "platform/core/tcomport.h"
#include "platform/gui/tmemo.h"
#include "sim/ptydevice.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kWireBaud = 57600;
constexpr double kBitsPerByte = 10;              // start, eight data, stop
constexpr double kBytesPerExchange = 12 + 3;     // frame out, reply back
constexpr double kWireRate = kWireBaud / kBitsPerByte / kBytesPerExchange;  // 384 a second
constexpr double kChipReadFrames = 524288;       // 4 Mbit, one address a frame
constexpr double kChipWriteFrames = 524288 / 8;  // 8 bytes a frame

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// CPU time of the calling thread: the window's thread, without the device's.
double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Frames a second, and the share of one core the caller's thread used meanwhile.
struct Rate {
    double perSecond = 0;
    double cpu = 0;
    bool ok = false;
};

// Keeps the faster of two runs: the machine is shared, and noise only ever slows a run down.
void keepBest(Rate& best, const Rate& r) {
    if (r.ok && (!best.ok || r.perSecond > best.perSecond))
        best = r;
    else if (!best.ok && !r.ok)
        best = r;
}

// The operator: the file dialogs answer from a list, everything else says yes and is kept.
class BenchAsker : public Asker {
public:
    QString openFileName(QWidget*, const QString&) override { return next(); }
    QString saveFileName(QWidget*, const QString&) override { return next(); }
    bool yesNo(QWidget*, const QString&, const QString&) override { return true; }
    void error(QWidget*, const QString& text) override { errors << text; }
    bool exec(QDialog&) override { return false; }

    std::deque<QString> files;
    QStringList errors;

private:
    QString next() {
        if (files.empty())
            return QString();
        QString s = files.front();
        files.pop_front();
        return s;
    }
};

std::vector<uint8_t> pattern(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(n);
    for (auto& b : v)
        b = uint8_t(rng());
    return v;
}

// (a) The floor: nothing but the system calls a stop-and-wait exchange needs.
Rate bareLoop(int frames, uint32_t baud) {
    Rate rate;
    chipsim::PtyDevice device({}, baud);
    const auto memory = pattern(chipsim::kMaxChipSize, 1);
    device.setMemory(0, memory);
    device.start();
    const int fd = ::open(device.slavePath().c_str(), O_RDWR | O_NOCTTY);
    if (fd < 0) {
        std::perror("open slave");
        return rate;
    }
    termios t{};
    tcgetattr(fd, &t);
    cfmakeraw(&t);
    tcsetattr(fd, TCSANOW, &t);

    int wrong = 0;
    const double c0 = cpuSeconds();
    const auto t0 = Clock::now();
    for (int i = 0; i < frames; ++i) {
        const uint32_t address = uint32_t(i) % chipsim::kMaxChipSize;
        const chipsim::Frame f = chipsim::makeFrame(chipsim::code::ReadByte, address);
        if (::write(fd, f.data(), f.size()) != ssize_t(f.size())) {
            std::perror("write");
            ::close(fd);
            return rate;
        }
        uint8_t reply[3];
        size_t got = 0;
        while (got < 3) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 2000) <= 0) {
                std::fprintf(stderr, "no reply to frame %d\n", i);
                ::close(fd);
                return rate;
            }
            const ssize_t n = ::read(fd, reply + got, 3 - got);
            if (n > 0)
                got += size_t(n);
        }
        if (reply[0] != 'O' || reply[1] != 'R' || reply[2] != memory[address])
            ++wrong;
    }
    const double s = seconds(Clock::now() - t0);
    rate.cpu = (cpuSeconds() - c0) / s;
    ::close(fd);
    device.stop();
    rate.ok = wrong == 0;
    rate.perSecond = frames / s;
    return rate;
}

// MainQuiet: the main window shown without the byte counter and the progress bar, which the
// loops update on every frame; the difference to Main is what those updates cost.
enum class Shown { None, Main, MainQuiet, MainAndLog };

const char* shownName(Shown s) {
    switch (s) {
    case Shown::None: return "hidden";
    case Shown::Main: return "main shown";
    case Shown::MainQuiet: return "main, no counter+bar";
    case Shown::MainAndLog: return "main+log shown";
    }
    return "?";
}

struct FormRun {
    Rate read, write;
    QString note;
};

// (b) The real window, on a SerialLine opened on the pty's slave side, as the operator runs it.
FormRun formRuns(uint32_t readBytes, uint32_t writeBytes, Shown shown, uint32_t baud) {
    FormRun run;
    QTemporaryDir config, files;
    chipsim::PtyDevice device({}, baud);
    const auto memory = pattern(chipsim::kMaxChipSize, 2);
    device.setMemory(0, memory);
    device.start();

    BenchAsker asker;
    auto form = std::make_unique<TForm1>(std::make_unique<SerialLine>(), asker, config.path());
    TFormLog formLog;
    form->setFormLog(&formLog);
    form->ComPort1->setPort(QString::fromStdString(device.slavePath()));
    if (shown != Shown::None)
        form->show();
    if (shown == Shown::MainAndLog)
        formLog.show();
    if (shown == Shown::MainQuiet) {
        form->LbCountTxByte->hide();
        form->ProgressBar1->hide();
    }
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();

    // Read address by address: the chip size from the list, then the button.
    int index = 0;
    while ((TForm1::kReadBufSize >> index) > readBytes && index < 7)
        ++index;
    form->ComboBox1->setCurrentIndex(index);
    form->ComboBox1Change();
    const QString readPath = files.filePath(QStringLiteral("read.bin"));
    asker.files.push_back(readPath);
    try {
        const double c0 = cpuSeconds();
        const auto t0 = Clock::now();
        form->BtnReadBytesClick();
        const double s = seconds(Clock::now() - t0);
        run.read.cpu = (cpuSeconds() - c0) / s;
        run.read.perSecond = form->engine->ChipSize / s;
        QFile f(readPath);
        const QByteArray got = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        run.read.ok = got.size() == qsizetype(form->engine->ChipSize) &&
                     std::equal(got.begin(), got.end(), memory.begin(),
                                [](char a, uint8_t b) { return uint8_t(a) == b; });
    } catch (const std::exception& e) {
        run.note += QStringLiteral("read threw: ") + QString::fromUtf8(e.what()) + QLatin1Char(' ');
    }

    // Write from a file: the reset frame, then one frame for every 8 bytes.
    const auto image = pattern(writeBytes, 3);
    const QString writePath = files.filePath(QStringLiteral("image.bin"));
    {
        QFile f(writePath);
        if (f.open(QIODevice::WriteOnly))
            f.write(reinterpret_cast<const char*>(image.data()), qint64(image.size()));
    }
    asker.files.push_back(writePath);
    device.fill(0xFF);  // an erased chip: flash writes only clear bits
    try {
        const double c0 = cpuSeconds();
        const auto t0 = Clock::now();
        form->BtnWrFromFileClick();
        const double s = seconds(Clock::now() - t0);
        run.write.cpu = (cpuSeconds() - c0) / s;
        const double frames = 1 + (writeBytes + 7) / 8;
        run.write.perSecond = frames / s;
        const auto chip = device.memory();
        run.write.ok = form->engine->CountByte == writeBytes && std::equal(image.begin(), image.end(), chip.begin());
    } catch (const std::exception& e) {
        run.note += QStringLiteral("write threw: ") + QString::fromUtf8(e.what()) + QLatin1Char(' ');
    }
    if (!asker.errors.isEmpty())
        run.note += QStringLiteral("errors: ") + asker.errors.join(QStringLiteral("; "));

    form.reset();
    device.stop();
    return run;
}

// How long a wait for a reply that never comes takes to give up ("Нет связи"): the bound counts
// event passes, not time, so it is measured with a small bound and scaled to the default one.
double noReplyPass(uint32_t passes, double& defaultSeconds) {
    QTemporaryDir config, files;
    chipsim::Options options;
    options.faults.lostReply = {1, 0, 0};  // every frame executes, no reply leaves the device
    chipsim::PtyDevice device(options);
    device.start();
    BenchAsker asker;
    auto form = std::make_unique<TForm1>(std::make_unique<SerialLine>(), asker, config.path());
    TFormLog formLog;
    form->setFormLog(&formLog);
    form->ComPort1->setPort(QString::fromStdString(device.slavePath()));
    form->show();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    defaultSeconds = 0;
    const uint64_t defaultBound = uint64_t(form->engine->waitBoundMs) * 1000 / std::max<uint32_t>(passes / 1000, 1);
    form->engine->waitBoundMs = int(std::max<uint32_t>(passes / 1000, 1));
    asker.files.push_back(files.filePath(QStringLiteral("read.bin")));
    double s = 0;
    try {
        const auto t0 = Clock::now();
        form->BtnReadBytesClick();
        s = seconds(Clock::now() - t0);
    } catch (const std::exception&) {
        return 0;
    }
    if (!form->Memo1->lastLine().startsWith(QStringLiteral("Нет связи")))
        return 0;
    const double perPass = s / passes;
    defaultSeconds = perPass * double(defaultBound);
    form.reset();
    device.stop();
    return perPass;
}

void quietHandler(QtMsgType type, const QMessageLogContext&, const QString& msg) {
    if (msg.contains(QLatin1String("XDG_RUNTIME_DIR")) || msg.contains(QLatin1String("propagateSizeHints")))
        return;
    if (type != QtDebugMsg)
        std::fprintf(stderr, "%s\n", msg.toLocal8Bit().constData());
}

void row(const char* what, const Rate& r, double baseline, double chipFrames) {
    std::printf("%-40s %9.0f %8.2f %8.1f %10.1f %7.0f%%%s\n", what, r.perSecond,
                baseline > 0 ? r.perSecond / baseline : 0.0, r.perSecond / kWireRate, chipFrames / r.perSecond,
                r.cpu * 100, r.ok ? "" : "   (WRONG DATA)");
}

void header(const char* title) {
    std::printf("%-40s %9s %8s %8s %10s %8s\n", title, "frames/s", "x bare", "x wire", "4 Mbit s", "CPU");
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    qInstallMessageHandler(quietHandler);

    uint32_t readBytes = 4096;
    uint32_t writeBytes = 32768;
    if (argc > 1)
        readBytes = uint32_t(std::strtoul(argv[1], nullptr, 10));
    if (argc > 2)
        writeBytes = uint32_t(std::strtoul(argv[2], nullptr, 10));
    bool sizeListed = false;
    for (int i = 0; i < 8; ++i)
        sizeListed |= readBytes == (TForm1::kReadBufSize >> i);
    if (!sizeListed || writeBytes == 0 || writeBytes > chipsim::kBlockWriteLimit) {
        std::fprintf(stderr, "usage: %s [READ_BYTES (4096, 8192, ... 524288) [WRITE_BYTES (1..524288)]]\n",
                     argv[0]);
        return 2;
    }
    // Small runs are over in a fraction of a second: the best of a few says more than one.
    const int repeats = readBytes <= 16384 ? 3 : 1;

    QApplication app(argc, argv);
    std::printf("stop-and-wait exchange benchmark over a pseudo-terminal against the simulated programmer\n");
    std::printf("cores: %ld; read %u addresses, write %u bytes (%u frames + reset); best of %d\n",
                sysconf(_SC_NPROCESSORS_ONLN), readBytes, writeBytes, (writeBytes + 7) / 8, repeats);
    std::printf("the wire at 57600 baud, 10 bits a byte, 12-byte frame + 3-byte reply: %.0f exchanges/s\n\n",
                kWireRate);

    auto windowRows = [&](uint32_t baud, std::initializer_list<Shown> states, const Rate& bare, int runs) {
        for (Shown shown : states) {
            FormRun best;
            for (int i = 0; i < runs; ++i) {
                const FormRun r = formRuns(readBytes, writeBytes, shown, baud);
                keepBest(best.read, r.read);
                keepBest(best.write, r.write);
                if (!r.note.isEmpty())
                    best.note = r.note;
            }
            const std::string read = std::string("window read bytes, ") + shownName(shown);
            const std::string write = std::string("window write file, ") + shownName(shown);
            row(read.c_str(), best.read, bare.perSecond, kChipReadFrames);
            row(write.c_str(), best.write, bare.perSecond, kChipWriteFrames);
            if (!best.note.isEmpty())
                std::printf("  %s\n", best.note.toUtf8().constData());
            std::fflush(stdout);
        }
    };

    // No pacing: the device answers each frame at once; what is left is the program and the pty.
    Rate bare;
    for (int i = 0; i < repeats; ++i)
        keepBest(bare, bareLoop(20000, 0));
    header("no pacing");
    row("bare POSIX loop (read frames)", bare, bare.perSecond, kChipReadFrames);
    windowRows(0, {Shown::None, Shown::Main, Shown::MainQuiet, Shown::MainAndLog}, bare, repeats);
    Rate wire;
    wire.perSecond = kWireRate;
    wire.ok = true;
    row("the wire at 57600 baud (read)", wire, bare.perSecond, kChipReadFrames);
    row("the wire at 57600 baud (write)", wire, bare.perSecond, kChipWriteFrames);

    // The device's replies paced as at 57600 baud (the frames out are not): the program now waits
    // on the line most of the time, and the CPU column shows what that waiting costs.
    std::printf("\n");
    const Rate pacedBare = bareLoop(4096, 57600);
    header("replies paced at 57600 baud");
    row("bare POSIX loop (read frames)", pacedBare, pacedBare.perSecond, kChipReadFrames);
    windowRows(57600, {Shown::Main}, pacedBare, 1);

    std::printf("\n");
    double timeout = 0;
    const double pass = noReplyPass(1'000'000, timeout);
    if (pass > 0)
        std::printf("no reply at all: %.2f us an event pass while waiting; the default bound of 50000000\n"
                    "passes gives up (\"Нет связи\") after %.0f s on this machine, and sooner on a faster one\n",
                    pass * 1e6, timeout);
    else
        std::printf("no reply at all: the wait did not end as expected\n");

    std::printf("\nPaced: only the device's replies take their wire time, the frames out do not, so the\n"
                "rate stays above the wire's; what matters there is the CPU column.\n");
    std::printf("x bare: against the bare loop of the same section; x wire: against what 57600 baud allows\n"
                "(above 1: on a real programmer the line, not the program, sets the pace). 4 Mbit s: 524288\n"
                "read frames or 65536 write frames at this rate. CPU: the window's thread (or the bare\n"
                "loop's), as a share of one core, while the operation ran.\n");
    return 0;
}
