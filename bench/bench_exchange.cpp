// SPDX-License-Identifier: GPL-3.0-or-later
// Stop-and-wait exchanges over a pseudo-terminal against chipsim (the real program, in a
// process of its own, so that what this process spends is the front end's alone):
//
//   rates LABEL          unpaced: a bare POSIX loop against the real window reading byte by
//                        byte, hidden, shown, and shown with the traffic log, runs interleaved
//   paced BAUD FRAMES    chipsim pacing both ways: bare loop against the window shown, and the
//                        CPU both take; with a LABEL (where it runs) and the CPU ratio of the
//                        same read elsewhere (without the accessibility bridge), what this
//                        run costs against that one
//   noreply              the CPU a wait takes while no reply comes
//   idle                 the CPU the window takes with the port open and nothing to do
//   tick                 what a running transfer's tick costs: the counter and the bar painted
//   wholechip            resident memory after reading a 4 Mbit chip byte by byte
//
// Every mode prints rows of the table bench/run shows: figure | raw numbers | ratio | target.
// The machine may be shared: every ratio is the median over pairs of runs made side by side.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTimer>

#include "window/form1.h"
#include "engine/core/session.h"
#include "log/tformlog.h"
#include "platform/core/serialline.h"
#include "platform/core/tcomport.h"
#include "platform/gui/asker.h"
#include "platform/gui/tmemo.h"
#include "bench/benchasker.h"
#include "bench/common.h"
#include "tests/support/sessionprobe.h"
#include "platform/gui/platformchoice.h"

namespace {

void events(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The real main window and traffic log on a SerialLine, as the operator runs them.
class Window {
public:
    explicit Window(const std::string& port) {
        form_ = std::make_unique<TForm1>(std::make_unique<SerialLine>(), asker_, config_.path());
        form_->setFormLog(&log_);
        form_->ComPort1->setPort(QString::fromStdString(port));
    }
    ~Window() {
        form_->ComPort1->close();
        form_.reset();
    }
    void show(bool main, bool log) {
        main ? form_->show() : form_->hide();
        log ? log_.show() : log_.hide();
        events(300);  // mapped, exposed and painted once
    }
    TForm1& form() { return *form_; }

    // "По байтно" over the first `frames` addresses.
    Run readBytes(int frames, const std::vector<uint8_t>& image) {
        Run run;
        form_->ComboBox1->setCurrentIndex(7);
        form_->ComboBox1Change();
        SessionProbe(form_->engine).ChipSize() = uint32_t(frames);
        const QString path = files_.filePath(QStringLiteral("read%1.bin").arg(++reads_));
        asker_.files.push_back(path);
        const double c0 = cpuSeconds();
        const auto t0 = Clock::now();
        form_->BtnReadBytesClick();
        const double s = seconds(Clock::now() - t0);
        run.cpu = (cpuSeconds() - c0) / s;
        run.perSecond = frames / s;
        QFile f(path);
        const QByteArray got = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        run.ok = got.size() == frames;
        for (int i = 0; run.ok && i < frames; ++i)
            run.ok = uint8_t(got[i]) == image[size_t(i) % image.size()];
        f.remove();
        return run;
    }

private:
    QTemporaryDir config_, files_;
    BenchAsker asker_;
    std::unique_ptr<TForm1> form_;
    TFormLog log_;
    int reads_ = 0;
};

double median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::string thousands(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f", v);
    std::string s = buf, out;
    const size_t lead = s.size() % 3;
    for (size_t i = 0; i < s.size(); ++i) {
        if (i && (i - lead) % 3 == 0 && i >= lead)
            out += ',';
        out += s[i];
    }
    return out;
}

// One row: the figure, its raw numbers, the ratio or value, the target and whether it is met.
void row(const std::string& figure, const std::string& raw, const std::string& value, const std::string& target,
         bool met, bool ok = true) {
    std::printf("| %s | %s | %s | %s | %s |\n", figure.c_str(), raw.c_str(), value.c_str(), target.c_str(),
                !ok ? "WRONG DATA" : target.empty() ? "" : met ? "yes" : "**no**");
    std::fflush(stdout);
}

std::string fmt(const char* f, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, f, v);
    return buf;
}

int ratesMode(const std::string& label, int frames, int pairs) {
    const auto image = pattern(4096, 7);
    QTemporaryDir dir;
    const std::string imagePath = dir.filePath(QStringLiteral("image.bin")).toStdString();
    {
        std::ofstream(imagePath, std::ios::binary).write(reinterpret_cast<const char*>(image.data()), 4096);
    }
    Sim bareSim({"--size", "4096", "--image", imagePath});
    Sim windowSim({"--size", "4096", "--image", imagePath});
    Window window(windowSim.port());
    struct State {
        const char* name;
        bool main, log;
        double target;
        std::vector<double> ratios, rates, bares;
        bool ok = true;
    } states[] = {{"hidden", false, false, 0}, {"main shown", true, false, 0.95}, {"main+log shown", true, true, 0}};
    for (int p = 0; p < pairs; ++p) {
        for (State& s : states) {
            window.show(s.main, s.log);
            const Run bare = bareLoop(bareSim.port(), frames, image);
            const Run win = window.readBytes(frames, image);
            s.ok = s.ok && bare.ok && win.ok;
            s.ratios.push_back(bare.perSecond > 0 ? win.perSecond / bare.perSecond : 0);
            s.rates.push_back(win.perSecond);
            s.bares.push_back(bare.perSecond);
        }
    }
    // Whether the accessibility bridge really listened while the window ran.
    const std::string where = label + (QAccessible::isActive() ? " (bridge active)" : "");
    for (State& s : states) {
        const double r = median(s.ratios);
        row(std::string("window ") + s.name + " ÷ bare loop, unpaced, " + where,
            thousands(median(s.rates)) + " / " + thousands(median(s.bares)) + " frames/s", fmt("%.2f", r),
            s.target > 0 ? fmt("≥ %.2f", s.target) : "", r >= s.target, s.ok);
    }
    return 0;
}

int pacedMode(uint32_t baud, int frames, int pairs, bool cpuRow, std::string label, double against) {
    const auto image = pattern(4096, 8);
    QTemporaryDir dir;
    const std::string imagePath = dir.filePath(QStringLiteral("image.bin")).toStdString();
    std::ofstream(imagePath, std::ios::binary).write(reinterpret_cast<const char*>(image.data()), 4096);
    const std::string b = std::to_string(baud);
    Sim bareSim({"--size", "4096", "--image", imagePath, "--baud", b});
    Sim windowSim({"--size", "4096", "--image", imagePath, "--baud", b});
    Window window(windowSim.port());
    window.show(true, false);
    std::vector<double> ratios, rates, bares, cpuRatios, cpus, bareCpus;
    bool ok = true;
    for (int p = 0; p < pairs; ++p) {
        const Run bare = bareLoop(bareSim.port(), frames, image);
        const Run win = window.readBytes(frames, image);
        ok = ok && bare.ok && win.ok;
        ratios.push_back(win.perSecond / bare.perSecond);
        rates.push_back(win.perSecond);
        bares.push_back(bare.perSecond);
        cpuRatios.push_back(bare.cpu > 0 ? win.cpu / bare.cpu : 0);
        cpus.push_back(win.cpu);
        bareCpus.push_back(bare.cpu);
    }
    // Stop-and-wait at 10 bits a byte: a 12-byte frame out, a 3-byte reply back.
    const double wire = baud / 10.0 / 15.0;
    const double r = median(ratios);
    const double target = baud >= 115200 ? 0.995 : 0;
    // Whether the accessibility bridge really listened while the window ran.
    const std::string where = label + (QAccessible::isActive() ? " (bridge active)" : "");
    row("window shown ÷ bare loop, paced " + b + " baud, " + where,
        thousands(median(rates)) + " / " + thousands(median(bares)) + " frames/s (the wire: " + thousands(wire) + ")",
        fmt("%.3f", r), target > 0 ? fmt("≥ %.2f", target) : "", r >= target, ok);
    if (cpuRow) {
        const double c = median(cpuRatios);
        // The window on its own has the command line's margin over a bare loop and a little
        // more; a screen reader listening costs what it costs on top.
        const double most = label == "Xvfb" ? 1.2 : 1.5;
        row("CPU of the byte-by-byte read, paced " + b + " baud" + (label == "Xvfb" ? "" : ", " + where) +
                ": window ÷ bare loop",
            fmt("%.2f %%", median(cpus) * 100) + " / " + fmt("%.2f %% of a core", median(bareCpus) * 100),
            fmt("%.2f", c), fmt("≤ %.1f", most), c <= most, ok);
        // Each run against its own bare loop, so that a busier moment in one of them cancels out.
        if (against > 0)
            row("CPU of the same read, " + where + " ÷ without it", fmt("%.2f", c) + fmt(" / %.2f of the bare loop", against),
                fmt("%.2f", c / against), "≤ 1.5", c / against <= 1.5, ok);
    }
    return 0;
}

int noReplyMode(int boundMs) {
    Sim sim({"--size", "4096", "--lose-reply-every", "1"});
    Window window(sim.port());
    window.show(true, false);
    tuneSession(*window.form().engine, [&](Session::Options& o) { o.waitBoundMs = boundMs; });
    const double c0 = cpuSeconds();
    const auto t0 = Clock::now();
    window.readBytes(4096, {0});
    const double s = seconds(Clock::now() - t0);
    const double cpu = (cpuSeconds() - c0) / s;
    const bool ok = window.form().Memo1->lastLine().startsWith(QStringLiteral("Нет связи"));
    row("CPU of a wait with no reply", fmt("%.1f s to \"Нет связи\"", s) + fmt(" with the bound at %.0f s", boundMs / 1000.0),
        fmt("%.2f %% of a core", cpu * 100), "≤ 2 %", cpu <= 0.02, ok);
    return 0;
}

int idleMode(int ms) {
    Sim sim({"--size", "4096"});
    Window window(sim.port());
    window.show(true, true);
    window.form().ComPort1->open();
    events(500);
    const double c0 = cpuSeconds();
    const auto t0 = Clock::now();
    events(ms);
    const double s = seconds(Clock::now() - t0);
    const double cpu = (cpuSeconds() - c0) / s;
    row("idle CPU, both windows shown, port open", fmt("%.1f ms", (cpuSeconds() - c0) * 1000) + fmt(" in %.0f s", s),
        fmt("%.3f %% of a core", cpu * 100), "≤ 0.1 %", cpu <= 0.001);
    return 0;
}

int wholeChipMode() {
    const auto image = pattern(524288, 9);
    QTemporaryDir dir;
    const std::string imagePath = dir.filePath(QStringLiteral("image.bin")).toStdString();
    std::ofstream(imagePath, std::ios::binary).write(reinterpret_cast<const char*>(image.data()), long(image.size()));
    Sim sim({"--image", imagePath});
    Window window(sim.port());
    window.show(true, false);
    const long before = statusKb("VmRSS:");
    const Run run = window.readBytes(524288, image);
    events(200);
    const long after = statusKb("VmRSS:");
    const int lines = window.form().FormLog->Memo1->lineCount();
    row("RSS after a 4 Mbit byte-by-byte read (524,288 traffic lines)",
        fmt("%.1f MB before the read, ", before / 1024.0) + std::to_string(lines) + " lines, " +
            fmt("%.0f s", 524288 / run.perSecond),
        fmt("%.1f MB", after / 1024.0), "≤ 90 MB", after <= 90 * 1024, run.ok && lines >= 524288);
    return 0;
}

void quietHandler(QtMsgType type, const QMessageLogContext&, const QString& msg) {
    if (msg.contains(QLatin1String("XDG_RUNTIME_DIR")) || msg.contains(QLatin1String("propagateSizeHints")))
        return;
    if (type != QtDebugMsg)
        std::fprintf(stderr, "%s\n", msg.toLocal8Bit().constData());
}

// What a transfer's tick puts on the screen, and what it costs the process: the counter's new
// number and the bar's new value, painted at once, one tick after another (100 ms apart, as a
// running transfer's ticks come, with everything the paint needs gone cold in the meantime).
int tickMode(int passes) {
    Sim sim({"--size", "4096"});
    Window window(sim.port());
    window.show(true, false);
    TForm1& f = window.form();
    f.ProgressBar1->setRange(0, 4096);
    std::vector<double> us;
    for (int i = 1; i <= passes; ++i) {
        const double c0 = threadCpuSeconds();
        f.LbCountTxByte->setText(QString::number(i * 13));
        f.ProgressBar1->setValue(i * 13 % 4096);  // a value that moves the bar repaints at once
        us.push_back((threadCpuSeconds() - c0) * 1e6);
        events(TForm1::kTransferTickMs);
    }
    row(std::string("a tick's paint of the counter and the bar, ") + (qgetenv("QT_QPA_PLATFORM") == "xcb" ? "Xvfb" : "offscreen"),
        "median of " + std::to_string(passes) + ", " + std::to_string(TForm1::kTransferTickMs) + " ms apart",
        fmt("%.0f µs of CPU", median(us)), "", true);
    return 0;
}

int usage(const char* self) {
    std::fprintf(stderr,
                 "usage: %s CHIPSIM rates LABEL [FRAMES PAIRS] | paced BAUD FRAMES PAIRS [cpu [LABEL [AGAINST]]] |\n"
                 "       noreply [MS] | idle [MS] | tick [PASSES] | wholechip\n",
                 self);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3)
        return usage(argv[0]);
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    qInstallMessageHandler(quietHandler);
    signal(SIGPIPE, SIG_IGN);
    chipsimPath = argv[1];
    const std::string mode = argv[2];
    auto arg = [&](int i, int fallback) { return argc > i ? std::atoi(argv[i]) : fallback; };
    int qtArgc = 1;
    PlatformChoice choice(qtArgc, argv);  // the window program's
    QApplication app(qtArgc, argv);
    choice.made();
    if (mode == "rates" && argc > 3)
        return ratesMode(argv[3], arg(4, 4096), arg(5, 5));
    if (mode == "paced" && argc > 5)
        return pacedMode(uint32_t(std::atol(argv[3])), arg(4, 1000), arg(5, 2), argc > 6, argc > 7 ? argv[7] : "Xvfb",
                         argc > 8 ? std::atof(argv[8]) : 0);
    if (mode == "noreply")
        return noReplyMode(arg(3, 3000));
    if (mode == "tick")
        return tickMode(arg(3, 100));
    if (mode == "idle")
        return idleMode(arg(3, 5000));
    if (mode == "wholechip")
        return wholeChipMode();
    return usage(argv[0]);
}
