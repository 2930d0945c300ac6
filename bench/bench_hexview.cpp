// SPDX-License-Identifier: GPL-3.0-or-later
// The hex view on a whole 4 Mbit image compared with a file that differs all over it: how long
// the window takes from being made to its first paint, and a jump to the last difference with
// its paint. Prints two table rows.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <QApplication>
#include <QFile>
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
    std::sort(open.begin(), open.end());
    std::sort(jump.begin(), jump.end());
    const double o = open[open.size() / 2], j = jump[jump.size() / 2];
    const char* platform = qgetenv("QT_QPA_PLATFORM").isEmpty() ? "default" : qgetenv("QT_QPA_PLATFORM").constData();
    std::printf("| hex view: open a 4 Mbit image compared with a file (8,596 ranges) to its first paint, %s | median of %d | %.1f ms | ≤ 100 ms | %s |\n",
                platform, rounds, o, o <= 100 ? "yes" : "**no**");
    std::printf("| hex view: jump to the last difference and paint, %s | median of %d | %.1f ms | ≤ 100 ms | %s |\n",
                platform, rounds, j, j <= 100 ? "yes" : "**no**");
    return 0;
}
