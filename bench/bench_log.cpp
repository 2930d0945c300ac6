// The traffic log's text box under a flood of lines: what one appended line costs in time and
// in resident memory, with the window hidden and shown, against a plain QPlainTextEdit that
// takes each line with appendPlainText.
//
// Every line is followed by one event-processing pass, as the transfer loops do between frames.
// Each measurement runs in a child process of its own, so that memory freed by an earlier one
// cannot hide the growth of the next.
//
//   bench_log                      50000, 200000 and 524288 lines
//   bench_log 1000000 ...          these line counts instead
//   bench_log --baseline-all ...   the plain box at every count too, not just the smallest
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <QApplication>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QtGlobal>

#include "engine/reply.h"
#include "log/tformlog.h"
#include "platform/gui/tmemo.h"

namespace {

enum class Box { TMemo, Plain, PlainTuned, None };

const char* boxName(Box b) {
    switch (b) {
    case Box::TMemo: return "TMemo (traffic log)";
    case Box::Plain: return "QPlainTextEdit";
    case Box::PlainTuned: return "QPlainTextEdit nowrap+noundo";
    case Box::None: return "no box (event pass only)";
    }
    return "?";
}

long residentBytes() {
    long size = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &size, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * sysconf(_SC_PAGESIZE);
}

struct Result {
    double usPerLine = 0;
    double bytesPerLine = 0;
    int linesSeen = 0;  // what the box holds at the end: the run is void if not all of them
};

// One reply batch per line, as the receive handler logs it; 256 shapes, one per data byte.
std::vector<QString> trafficLines() {
    std::vector<QString> lines;
    for (int b = 0; b < 256; ++b) {
        const uint8_t batch[3] = {'O', 'R', uint8_t(b)};
        lines.push_back(trafficLine(batch, 3));
    }
    return lines;
}

// Qt's notes about the bare environment (no runtime folder, no window manager) are noise here.
void quietHandler(QtMsgType type, const QMessageLogContext&, const QString& msg) {
    if (msg.contains(QLatin1String("XDG_RUNTIME_DIR")) || msg.contains(QLatin1String("propagateSizeHints")))
        return;
    if (type != QtDebugMsg)
        std::fprintf(stderr, "%s\n", msg.toLocal8Bit().constData());
}

Result runOne(Box box, bool shown, int n) {
    qInstallMessageHandler(quietHandler);
    int argc = 1;
    char arg0[] = "bench_log";
    char* argv[] = {arg0, nullptr};
    QApplication app(argc, argv);
    const std::vector<QString> lines = trafficLines();

    // Both boxes sit in a main window of the traffic log's size.
    TFormLog formLog;
    QMainWindow plainWindow;
    QPlainTextEdit* plain = nullptr;
    QWidget* window = &formLog;
    if (box == Box::Plain || box == Box::PlainTuned) {
        plain = new QPlainTextEdit(&plainWindow);
        if (box == Box::PlainTuned) {
            plain->setLineWrapMode(QPlainTextEdit::NoWrap);
            plain->setUndoRedoEnabled(false);
        }
        plainWindow.setCentralWidget(plain);
        plainWindow.resize(formLog.size());
        window = &plainWindow;
    }
    if (shown) {
        window->show();
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
    }
    // A first line, so that the document and its layout exist before the count starts.
    if (plain)
        plain->appendPlainText(lines[0]);
    else
        formLog.Memo1->add(lines[0]), formLog.Memo1->flush();
    QCoreApplication::processEvents();

    const long before = residentBytes();
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i) {
        const QString& line = lines[size_t(i) & 255];
        if (plain)
            plain->appendPlainText(line);
        else if (box == Box::TMemo)
            formLog.Memo1->add(line);
        QCoreApplication::processEvents();
    }
    if (!plain)
        formLog.Memo1->flush();
    QCoreApplication::processEvents();
    const auto t1 = std::chrono::steady_clock::now();
    const long after = residentBytes();

    Result r;
    r.usPerLine = std::chrono::duration<double, std::micro>(t1 - t0).count() / n;
    r.bytesPerLine = double(after - before) / n;
    r.linesSeen = box == Box::None ? n : (plain ? plain->document()->blockCount() : formLog.Memo1->lineCount()) - 1;
    return r;
}

// Runs one measurement in a child and reads its result back through a pipe.
bool measure(Box box, bool shown, int n, Result& out) {
    int p[2];
    if (pipe(p) != 0)
        return false;
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        close(p[0]);
        const Result r = runOne(box, shown, n);
        [[maybe_unused]] auto w = write(p[1], &r, sizeof r);
        close(p[1]);
        _exit(0);
    }
    close(p[1]);
    const ssize_t got = read(p[0], &out, sizeof out);
    close(p[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return got == ssize_t(sizeof out) && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);

    // The plain box is slow (half a millisecond a line when shown) and its cost per line does
    // not change with the count, so by default it runs at the smallest count only.
    bool baselineEverywhere = false;
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--baseline-all") == 0) {
            baselineEverywhere = true;
            continue;
        }
        const int n = std::atoi(argv[i]);
        if (n <= 0) {
            std::fprintf(stderr, "usage: %s [--baseline-all] [lines ...]\n", argv[0]);
            return 2;
        }
        sizes.push_back(n);
    }
    if (sizes.empty())
        sizes = {50000, 200000, 524288};
    int smallest = sizes[0];
    for (int n : sizes)
        smallest = std::min(smallest, n);

    {
        const uint8_t sample[3] = {'O', 'R', 13};
        std::printf("log box benchmark: one traffic line per append, one event pass per line\n");
        std::printf("line shape: %s\n", trafficLine(sample, 3).toUtf8().constData());
        std::printf("platform: %s, cores: %ld\n\n", std::getenv("QT_QPA_PLATFORM"),
                    sysconf(_SC_NPROCESSORS_ONLN));
    }
    std::printf("%-30s %-6s %8s %10s %12s %9s %9s %9s\n", "box", "window", "lines", "us/line",
                "RSS B/line", "total s", "time x", "RSS x");

    for (int n : sizes) {
        const bool withBaseline = baselineEverywhere || n == smallest;
        for (bool shown : {false, true}) {
            std::vector<Box> boxes{Box::TMemo};
            // What the event pass alone costs: the floor under every box.
            if (n == smallest)
                boxes.push_back(Box::None);
            if (withBaseline)
                boxes.push_back(Box::Plain);
            // Wrapping and undo make no difference to speed; hidden is enough to show that.
            if (withBaseline && !shown)
                boxes.push_back(Box::PlainTuned);
            Result memo;
            bool memoOk = false;
            for (Box box : boxes) {
                Result r;
                const bool ok = measure(box, shown, n, r);
                const char* window = shown ? "shown" : "hidden";
                if (!ok) {
                    std::printf("%-30s %-6s %8d   (the run failed)\n", boxName(box), window, n);
                    continue;
                }
                if (box == Box::TMemo)
                    memo = r, memoOk = true;
                // Ratios: the plain box against TMemo (above 1: the plain box costs more).
                char tx[32] = "-", mx[32] = "-";
                if (box != Box::TMemo && box != Box::None && memoOk && memo.usPerLine > 0)
                    std::snprintf(tx, sizeof tx, "%.1f", r.usPerLine / memo.usPerLine);
                if (box != Box::TMemo && box != Box::None && memoOk && memo.bytesPerLine > 0)
                    std::snprintf(mx, sizeof mx, "%.2f", r.bytesPerLine / memo.bytesPerLine);
                std::printf("%-30s %-6s %8d %10.2f %12.1f %9.2f %9s %9s%s\n", boxName(box), window, n,
                            r.usPerLine, r.bytesPerLine, r.usPerLine * n / 1e6, tx, mx,
                            r.linesSeen == n ? "" : "   (lines missing!)");
                std::fflush(stdout);
            }
        }
        std::printf("\n");
    }
    std::printf("time x, RSS x: a QPlainTextEdit row divided by the TMemo row of the same count and window.\n");
    if (!baselineEverywhere)
        std::printf("QPlainTextEdit ran at %d lines only; --baseline-all runs it at every count (minutes).\n",
                    smallest);
    return 0;
}
