// SPDX-License-Identifier: GPL-3.0-or-later
// The traffic log box under a click and under Up/Down on a long line. The longest line a receive
// event writes is the traffic line of a 1025-byte batch, 6,488 characters; the same is measured
// on the line of a 128-byte batch, eight times shorter. A cost linear in the line's length
// makes the long line about 8 times dearer (less: a click also repaints and scrolls); one that
// measures from the line's start for every column makes it 64 times dearer.
//
//   bench_memo [PAIRS]     7 by default
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QKeyEvent>

#include "engine/core/reply.h"
#include "platform/gui/tmemo.h"
#include "platform/gui/platformchoice.h"

namespace {

// CPU time, not the clock: on a shared machine the clock also counts the time others ran.
double threadCpuUs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

void quietHandler(QtMsgType type, const QMessageLogContext&, const QString& msg) {
    if (msg.contains(QLatin1String("XDG_RUNTIME_DIR")))
        return;
    if (type != QtDebugMsg)
        std::fprintf(stderr, "%s\n", msg.toLocal8Bit().constData());
}

QString batchLine(int n) {
    std::vector<uint8_t> batch(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        batch[size_t(i)] = uint8_t(i * 7 + 3);
    return trafficLine(batch.data(), n);
}

void key(QWidget* w, int k) {
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier), release(QEvent::KeyRelease, k, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QApplication::sendEvent(w, &release);
}

void click(QWidget* w, const QPoint& at) {
    const QPointF global = w->mapToGlobal(QPointF(at));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QApplication::sendEvent(w, &release);
}

// A box holding the line three times, shown, the caret and the view at the line's end.
struct Box {
    TMemo memo;
    QString line;
    explicit Box(const QString& l) : line(l) {
        memo.resize(500, 200);
        memo.show();
        for (int i = 0; i < 3; ++i)
            memo.add(line);
        memo.flush();
        memo.setFocus();
        key(&memo, Qt::Key_End);
        QCoreApplication::processEvents();
    }
    // A click near the right edge of the view, on the middle line, scrolled to its end.
    void click() {
        memo.horizontalScrollBar()->setValue(memo.horizontalScrollBar()->maximum());
        const int y = 4 + memo.fontMetrics().height() * 3 / 2;
        ::click(memo.viewport(), QPoint(memo.viewport()->width() - 20, y));
        QCoreApplication::processEvents();
    }
    void upDown() {
        key(&memo, Qt::Key_Down);
        key(&memo, Qt::Key_Up);
        QCoreApplication::processEvents();
    }
};

double cost(Box& box, const std::function<void(Box&)>& op, int times) {
    const double t0 = threadCpuUs();
    for (int i = 0; i < times; ++i)
        op(box);
    return (threadCpuUs() - t0) / times;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const int pairs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    qInstallMessageHandler(quietHandler);
    PlatformChoice choice(argc, argv);  // the window program's
    QApplication app(argc, argv);
    choice.made();
    Box longBox(batchLine(1025)), shortBox(batchLine(128));

    const struct {
        const char* what;
        std::function<void(Box&)> op;
    } rows[] = {
        {"a click", [](Box& b) { b.click(); }},
        {"Down and Up", [](Box& b) { b.upDown(); }},
    };
    for (const auto& row : rows) {
        std::vector<double> ratios, longUs, shortUs;
        for (int p = 0; p < pairs; ++p) {
            const double l = cost(longBox, row.op, 3), s = cost(shortBox, row.op, 3);
            longUs.push_back(l);
            shortUs.push_back(s);
            ratios.push_back(l / s);
        }
        const double ratio = median(ratios);
        std::printf("| log box, %s on a %d-character line ÷ on a %d-character one | %.0f / %.0f µs of CPU | %.1f | linear (≤ 16; from the line's start for every column: 64) | %s |\n",
                    row.what, int(longBox.line.size()), int(shortBox.line.size()), median(longUs), median(shortUs), ratio,
                    ratio <= 16 ? "yes" : "**no**");
    }
    return 0;
}
