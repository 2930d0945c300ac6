// SPDX-License-Identifier: GPL-3.0-or-later
// Chip image files: how long a whole 4 Mbit image takes to load and to save in each format, and
// what a load costs in memory, a refused 1.5 GB raw file included (the disk holds none of it: a
// load that read it would take 1.5 GB).
//
//   bench_images [ROUNDS]     the median of ROUNDS loads and saves (default 5)
//   bench_images peak WARM FILE   (run by the above) the peak memory a load of FILE adds after
//                                 one of WARM, in KB
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "bench/common.h"
#include "engine/files/images.h"

namespace {

double medianMs(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2] * 1000;
}

const char* met(bool ok) { return ok ? "yes" : "**no**"; }

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc == 4 && std::string(argv[1]) == "peak") {
        // A small image of the format first, so that the code a load runs is in memory already.
        loadImage(QString::fromLocal8Bit(argv[2]), 524288);
        const long start = statusKb("VmHWM:");
        const Image image = loadImage(QString::fromLocal8Bit(argv[3]), 524288);
        std::printf("%ld\n", statusKb("VmHWM:") - start);
        return image.bytes.isEmpty();
    }
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    constexpr uint32_t kChip = 524288;
    QTemporaryDir dir;
    QByteArray chip(int(kChip), 0);
    std::mt19937 gen(1);
    for (char& c : chip)
        c = char(gen() & 0xFF);

    const struct {
        const char* name;
        const char* file;
    } formats[] = {{"raw", "chip.bin"}, {"Intel HEX", "chip.hex"}, {"S-record", "chip.s28"}};
    for (const auto& f : formats) {
        const QString path = dir.filePath(QLatin1String(f.file));
        std::vector<double> save, load;
        long grew = 0;
        for (int r = 0; r < rounds; ++r) {
            auto t = Clock::now();
            saveImage(path, chip.constData(), chip.size());
            save.push_back(seconds(Clock::now() - t));
            t = Clock::now();
            const Image image = loadImage(path, kChip);
            load.push_back(seconds(Clock::now() - t));
            if (image.bytes != chip) {
                std::printf("| image %s | (read back differs) | | | **no** |\n", f.name);
                return 1;
            }
        }
        const double l = medianMs(load), s = medianMs(save);
        std::printf("| image: load / save a 4 Mbit %s file (%lld bytes) | median of %d | %.1f / %.1f ms | ≤ 500 ms each | %s |\n",
                    f.name, QFile(path).size(), rounds, l, s, met(l <= 500 && s <= 500));
        // The peak a load adds, in a fresh process of its own: no earlier load's memory to reuse.
        const QString warm = dir.filePath(QStringLiteral("warm.") + QFileInfo(path).suffix());
        saveImage(warm, chip.constData(), 64);
        const std::string command =
            "'" + std::string(argv[0]) + "' peak '" + warm.toStdString() + "' '" + path.toStdString() + "'";
        if (FILE* p = popen(command.c_str(), "r")) {
            if (std::fscanf(p, "%ld", &grew) != 1)
                grew = -1;
            pclose(p);
        }
        std::printf("| image: peak memory a load of it adds | %ld KB | %.1f × the chip | ≤ 3 × the chip | %s |\n",
                    grew, double(grew) * 1024 / kChip, met(grew >= 0 && double(grew) * 1024 <= 3.0 * kChip));
    }

    const QString big = dir.filePath(QStringLiteral("big.bin"));
    QFile(big).open(QIODevice::WriteOnly);
    QFile(big).resize(1536LL * 1024 * 1024);
    const long before = statusKb("VmHWM:");
    const auto t = Clock::now();
    bool refused = false;
    try {
        loadImage(big, kChip);
    } catch (const EInOutError&) {
        refused = true;
    }
    const double ms = seconds(Clock::now() - t) * 1000;
    const long grew = statusKb("VmHWM:") - before;
    std::printf("| image: a 1.5 GB raw file refused as larger than the chip | %s in %.2f ms | peak memory +%ld KB | ≤ 1024 KB | %s |\n",
                refused ? "refused" : "taken", ms, grew, met(refused && grew <= 1024));
    return 0;
}
