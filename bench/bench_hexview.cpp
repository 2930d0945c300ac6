// SPDX-License-Identifier: GPL-3.0-or-later
// The hex view on a whole 4 Mbit image compared with a file that differs all over it: how long
// the window takes from being made to its first paint, a jump to the last difference with its
// paint, a keystroke that changes a byte until the window has drawn it (the comparison, its
// list, the status and the checksums made again over the whole image), and the undo of a fill
// of the whole image with its paint. Prints five table rows.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>

#include "bench/benchasker.h"
#include "hexview/hexview.h"
#include "hexview/tformhex.h"
#include "platform/gui/platformchoice.h"

namespace {
using Clock = std::chrono::steady_clock;
double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }
}  // namespace

int main(int argc, char** argv) {
    PlatformChoice choice(argc, argv);  // the window program's
    QApplication app(argc, argv);
    choice.made();
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    QByteArray chip(524288, '\0');
    for (int i = 0; i < chip.size(); ++i)
        chip[i] = char(i * 7 + (i >> 9));
    QByteArray file = chip;
    for (int i = 0; i < file.size(); i += 61)  // 8,596 ranges, the last near the end
        file[i] = char(~file[i]);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("file.bin"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(file) != file.size())
        return 1;
    f.close();

    std::vector<double> open, jump;
    BenchAsker asker;
    for (int r = 0; r < rounds; ++r) {
        const auto t0 = Clock::now();
        TFormHex form(asker);
        form.setChipImage(chip, QStringLiteral("read in file"));
        form.showChipImage();
        form.compareWithFile(path);
        form.show();
        form.repaint();
        form.View1->viewport()->repaint();
        app.processEvents();
        const auto t1 = Clock::now();
        form.View1->setCurrentRow(form.View1->rowCount() - 1);
        form.previousDifference();
        form.View1->viewport()->repaint();
        app.processEvents();
        const auto t2 = Clock::now();
        open.push_back(ms(t1 - t0));
        jump.push_back(ms(t2 - t1));
    }
    // Keystrokes: the window shown, the checksums on show too, so that a key costs all it can.
    std::vector<double> keys, fills, undos;
    {
        TFormHex form(asker);
        form.setChipImage(chip, QStringLiteral("read in file"));
        form.showChipImage();
        form.compareWithFile(path);
        form.show();
        form.ActSums->trigger();
        form.View1->setFocus();
        app.processEvents();
        form.View1->goToAddress(0x40000);
        app.processEvents();
        const QString digits = QStringLiteral("0123456789ABCDEF");
        for (int k = 0; k < 40 * rounds; ++k) {
            const QString t = digits.mid(k % 16, 1);
            QKeyEvent press(QEvent::KeyPress, Qt::Key_0 + k % 10, Qt::NoModifier, t);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_0 + k % 10, Qt::NoModifier, t);
            const auto t0 = Clock::now();
            QApplication::sendEvent(form.View1, &press);
            QApplication::sendEvent(form.View1, &release);
            app.processEvents();
            keys.push_back(ms(Clock::now() - t0));
        }
        for (int r = 0; r < rounds; ++r) {
            form.View1->selectAll();
            app.processEvents();
            const auto t0 = Clock::now();
            form.fillSelection(uint8_t(r));
            app.processEvents();
            const auto t1 = Clock::now();
            form.ActUndo->trigger();
            app.processEvents();
            const auto t2 = Clock::now();
            fills.push_back(ms(t1 - t0));
            undos.push_back(ms(t2 - t1));
        }
    }

    std::sort(open.begin(), open.end());
    std::sort(jump.begin(), jump.end());
    std::sort(keys.begin(), keys.end());
    std::sort(fills.begin(), fills.end());
    std::sort(undos.begin(), undos.end());
    const double o = open[open.size() / 2], j = jump[jump.size() / 2];
    const double k = keys[keys.size() / 2], kw = keys.back(), fl = fills[fills.size() / 2], u = undos[undos.size() / 2],
                 uw = undos.back();
    const char* platform = qgetenv("QT_QPA_PLATFORM").isEmpty() ? "default" : qgetenv("QT_QPA_PLATFORM").constData();
    std::printf("| hex view: open a 4 Mbit image compared with a file (8,596 ranges) to its first paint, %s | median of %d | %.1f ms | ≤ 100 ms | %s |\n",
                platform, rounds, o, o <= 100 ? "yes" : "**no**");
    std::printf("| hex view: jump to the last difference and paint, %s | median of %d | %.1f ms | ≤ 100 ms | %s |\n",
                platform, rounds, j, j <= 100 ? "yes" : "**no**");
    std::printf("| hex view: a keystroke that changes a byte of the 4 Mbit image, compared and with its checksums shown, until drawn, %s | median of %zu, slowest %.1f ms | %.1f ms | ≤ 16 ms | %s |\n",
                platform, keys.size(), kw, k, kw <= 16 ? "yes" : "**no**");
    std::printf("| hex view: fill the whole 4 Mbit image, until drawn, %s | median of %d | %.1f ms |  |  |\n", platform, rounds, fl);
    std::printf("| hex view: undo of that fill, until drawn, %s | median of %d, slowest %.1f ms | %.1f ms | ≤ 100 ms | %s |\n",
                platform, rounds, uw, u, uw <= 100 ? "yes" : "**no**");
    return 0;
}
