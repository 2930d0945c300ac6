// SPDX-License-Identifier: GPL-3.0-or-later
// The traffic log box under the lines of a whole 4 Mbit chip read byte by byte: 524,288 lines,
// one receive batch each, one event pass after every line as the transfer loop does. What a line
// costs in resident memory, and what a batch costs in time at the start and after 500,000
// lines (the cost must not grow with the log). The log window is shown, in a child process of
// its own so that memory freed by an earlier run cannot hide growth.
//
//   bench_log [LINES]      524288 by default
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include "engine/core/reply.h"
#include "log/tformlog.h"
#include "platform/gui/tmemo.h"
#include "platform/gui/platformchoice.h"

namespace {

long residentKb() {
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return 0;
}

// CPU time, not the clock: on a shared machine the clock also counts the time others ran.
double threadCpuUs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

struct Result {
    double bytesPerLine = 0;
    double usAtStart = 0;
    double usLater = 0;
    int lines = 0;
    int laterAt = 0;
};

void quietHandler(QtMsgType type, const QMessageLogContext&, const QString& msg) {
    if (msg.contains(QLatin1String("XDG_RUNTIME_DIR")) || msg.contains(QLatin1String("propagateSizeHints")))
        return;
    if (type != QtDebugMsg)
        std::fprintf(stderr, "%s\n", msg.toLocal8Bit().constData());
}

Result run(int n) {
    qInstallMessageHandler(quietHandler);
    int argc = 1;
    char arg0[] = "bench_log";
    char* argv[] = {arg0, nullptr};
    PlatformChoice choice(argc, argv);  // the window program's
    QApplication app(argc, argv);
    choice.made();
    // The receive handler's line for each read reply; 256 shapes, one per data byte.
    std::vector<QString> shapes;
    for (int b = 0; b < 256; ++b) {
        const uint8_t batch[3] = {'O', 'R', uint8_t(b)};
        shapes.push_back(trafficLine(batch, 3));
    }
    TFormLog formLog;
    formLog.show();
    {
        QEventLoop loop;
        QTimer::singleShot(300, &loop, &QEventLoop::quit);
        loop.exec();
    }
    TMemo* memo = formLog.Memo1;
    memo->add(shapes[0]);
    memo->flush();
    QCoreApplication::processEvents();

    // A few runs of lines at each end; the median says more than one run on a busy machine.
    constexpr int kRun = 2000, kRuns = 9, kBatch = kRun * kRuns;
    Result r;
    r.laterAt = std::max(0, std::min(500000, n - kBatch));
    auto timed = [&](int from) {
        std::vector<double> us;
        for (int k = 0; k < kRuns; ++k) {
            const double t0 = threadCpuUs();
            for (int i = from + k * kRun; i < from + (k + 1) * kRun; ++i) {
                memo->add(shapes[size_t(i) & 255]);
                QCoreApplication::processEvents();
            }
            us.push_back((threadCpuUs() - t0) / kRun);
        }
        std::sort(us.begin(), us.end());
        return us[kRuns / 2];
    };
    const long before = residentKb();
    r.usAtStart = timed(0);
    for (int i = kBatch; i < r.laterAt; ++i) {
        memo->add(shapes[size_t(i) & 255]);
        QCoreApplication::processEvents();
    }
    r.usLater = timed(r.laterAt);
    for (int i = r.laterAt + kBatch; i < n; ++i) {
        memo->add(shapes[size_t(i) & 255]);
        QCoreApplication::processEvents();
    }
    memo->flush();
    QCoreApplication::processEvents();
    const long after = residentKb();
    r.lines = memo->lineCount() - 1;
    r.bytesPerLine = double(after - before) * 1024 / std::max(r.lines, 1);
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const int n = argc > 1 ? std::atoi(argv[1]) : 524288;
    if (n < 40000) {
        std::fprintf(stderr, "usage: %s [LINES >= 40000]\n", argv[0]);
        return 2;
    }
    int p[2];
    if (pipe(p) != 0)
        return 1;
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        close(p[0]);
        const Result r = run(n);
        [[maybe_unused]] auto w = write(p[1], &r, sizeof r);
        _exit(0);
    }
    close(p[1]);
    Result r;
    const bool ok = read(p[0], &r, sizeof r) == ssize_t(sizeof r);
    waitpid(pid, nullptr, 0);
    if (!ok) {
        std::printf("| traffic log | (the run failed) | | | |\n");
        return 1;
    }
    const bool all = r.lines == n;
    std::printf("| traffic log, resident memory a line (%d lines, window shown) | %.1f MB in all | %.0f B | ≤ 80 B | %s |\n",
                r.lines, r.bytesPerLine * r.lines / 1e6, r.bytesPerLine, !all ? "LINES MISSING" : r.bytesPerLine <= 80 ? "yes" : "**no**");
    const double flat = r.usLater / r.usAtStart;
    std::printf("| traffic log, a batch after %d lines ÷ at the start | %.2f / %.2f µs of CPU a line (an event pass included) | %.2f | flat (≤ 1.2) | %s |\n",
                r.laterAt, r.usLater, r.usAtStart, flat, flat <= 1.2 ? "yes" : "**no**");
    return 0;
}
