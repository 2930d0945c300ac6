// SPDX-License-Identifier: GPL-3.0-or-later
// The program's own work a frame: the real main window reads the chip byte by byte ("По байтно")
// from a line inside the process that answers every frame at once, so no pty, no device and no
// system call stands between two frames and the time is the window's and the session's alone.
// Hidden and shown; for the shown window also how long its paint passes take.
//
//   bench_frame [ROUNDS]     the median of ROUNDS reads of 131072 addresses each (default 5)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include "bench/benchasker.h"
#include "window/form1.h"
#include "engine/core/session.h"
#include "platform/core/line.h"
#include "platform/core/tcomport.h"
#include "platform/gui/platformchoice.h"

namespace {

using Clock = std::chrono::steady_clock;

// Answers every frame with a read acknowledgment and a byte that follows the address.
class InstantLine : public Line {
public:
    void open(const ComSettings&) override { open_ = true; }
    void configure(const ComSettings&) override {}
    void close() override { open_ = false; }
    bool isOpen() const override { return open_; }
    qint64 write(const char* data, qint64 n, int) override {
        pending_ = QByteArray("OR") + char(n == 12 ? data[2] ^ data[3] : 0);
        if (onReceived)
            onReceived(false);
        return n;
    }
    qint64 read(char* data, qint64 max) override {
        const qint64 n = std::min<qint64>(max, pending_.size());
        std::memcpy(data, pending_.constData(), size_t(n));
        pending_.remove(0, int(n));
        return n;
    }
    qint64 bytesWaiting() const override { return pending_.size(); }

private:
    bool open_ = false;
    QByteArray pending_;
};

// Times the paint passes: from the first paint event of a pass (the window's own, or that of a
// widget that paints its own background: the counter and the bar at a transfer's tick) to the
// first event after it that is no paint, by when the pass has painted its widgets and handed
// the picture to the window system.
class PaintClock : public QObject {
public:
    bool eventFilter(QObject* o, QEvent* e) override {
        const bool paint = e->type() == QEvent::Paint;
        if (open_ && !paint) {
            seconds += std::chrono::duration<double>(Clock::now() - t0_).count();
            open_ = false;
        }
        if (paint && !open_ && o->isWidgetType()) {
            ++passes;
            open_ = true;
            t0_ = Clock::now();
        }
        return false;
    }
    int passes = 0;
    double seconds = 0;

private:
    bool open_ = false;
    Clock::time_point t0_;
};

struct Round {
    double seconds = 0;
    int paints = 0;
    double paintSeconds = 0;
    bool ok = false;
};

Round readOnce(bool shown, PaintClock& clock) {
    QTemporaryDir config, files;
    BenchAsker asker;
    auto form = std::make_unique<TForm1>(std::make_unique<InstantLine>(), asker, config.path());
    form->ComPort1->setPort(QStringLiteral("instant"));
    if (shown)
        form->show();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    form->ComboBox1->setCurrentIndex(2);  // 1 Mbit: 131072 addresses
    form->ComboBox1Change();
    const QString path = files.filePath(QStringLiteral("read.bin"));
    asker.files.push_back(path);
    clock.passes = 0;
    clock.seconds = 0;
    const auto t0 = Clock::now();
    form->BtnReadBytesClick();
    Round r;
    r.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    r.paints = clock.passes;
    r.paintSeconds = clock.seconds;
    r.ok = QFile(path).size() == 131072 && form->engine->countByte() == 131072 && asker.errors.isEmpty();
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    PlatformChoice choice(argc, argv);  // the window program's
    QApplication app(argc, argv);
    choice.made();
    const int rounds = std::max(1, argc > 1 ? std::atoi(argv[1]) : 5);
    PaintClock clock;
    app.installEventFilter(&clock);
    const QString platform = QGuiApplication::platformName();
    for (bool shown : {false, true}) {
        std::vector<Round> runs;
        for (int i = 0; i < rounds; ++i)
            runs.push_back(readOnce(shown, clock));
        std::sort(runs.begin(), runs.end(), [](const Round& a, const Round& b) { return a.seconds < b.seconds; });
        const Round& m = runs[runs.size() / 2];
        const bool ok = std::all_of(runs.begin(), runs.end(), [](const Round& r) { return r.ok; });
        char paints[96] = "";
        if (shown)
            std::snprintf(paints, sizeof paints, "; %d paint passes of %.2f ms", m.paints,
                          m.paints ? m.paintSeconds * 1000 / m.paints : 0.0);
        std::printf("| the program's own work a frame, window %s, %s (a line in the process answers at once) "
                    "| 131,072 frames in %.3f s%s | %.2f µs | | %s |\n",
                    shown ? "shown" : "hidden", qPrintable(platform), m.seconds, paints,
                    m.seconds * 1e6 / 131072, ok ? "" : "**read failed**");
    }
}
