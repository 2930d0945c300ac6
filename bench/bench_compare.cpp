// SPDX-License-Identifier: GPL-3.0-or-later
// The comparison behind a failed verify and compare on a whole 4 Mbit image: equal images (the
// common case, skipped eight bytes at a time), a chip written over old data (nearly every byte
// differs, the worst case for ranges and verdict), and scattered differences. Prints table rows.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "engine/files/compare.h"

namespace {
using Clock = std::chrono::steady_clock;
double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }
}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 9;
    std::mt19937 gen(7);
    std::vector<uint8_t> file(524288), old(524288);
    for (auto& b : file)
        b = uint8_t(gen());
    for (auto& b : old)
        b = uint8_t(gen());
    std::vector<uint8_t> unerased(file.size()), scattered = file;
    for (size_t i = 0; i < file.size(); ++i)
        unerased[i] = file[i] & old[i];
    for (size_t i = 0; i < scattered.size(); i += 61)
        scattered[i] = uint8_t(~scattered[i]);

    struct Row {
        const char* what;
        const std::vector<uint8_t>* chip;
    } rows[] = {{"equal images", &file}, {"written over old data", &unerased}, {"every 61st byte differs", &scattered}};
    for (const Row& r : rows) {
        std::vector<double> t;
        size_t differ = 0, ranges = 0, lines = 0;
        for (int k = 0; k < rounds; ++k) {
            const auto t0 = Clock::now();
            const Comparison cmp(*r.chip, file);
            lines = size_t(cmp.details(524288).size());
            t.push_back(ms(Clock::now() - t0));
            differ = cmp.count();
            ranges = cmp.ranges().size();
        }
        std::sort(t.begin(), t.end());
        std::printf("| compare 524288 bytes, %s: %zu differ in %zu ranges, the report's %zu lines | median of %d | %.2f ms | | |\n",
                    r.what, differ, ranges, lines, rounds, t[t.size() / 2]);
    }
    return 0;
}
