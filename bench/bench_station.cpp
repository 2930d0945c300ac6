// SPDX-License-Identifier: GPL-3.0-or-later
// The flashing station: STATIONS programmers (8) on as many ports, a chipflash-cli on each,
// all at once. As many chipsim processes pace both ways at BAUD; each client reads its 32 Kbit
// chip byte by byte (4096 frames). All together must take no longer than one alone, and no
// more CPU than as many bare stop-and-wait loops doing the same, by much; and one client alone
// no more CPU than one bare loop alone, by much.
//
// The machine may be shared: each figure is the median of ROUNDS rounds (one alone, all
// together, the bare loops, side by side).
//
//   bench_station CHIPSIM CLI [BAUD [ROUNDS [STATIONS]]]
#include <sys/stat.h>

#include <cstdio>

#include "bench/common.h"

namespace {

constexpr int kFrames = 4096;

struct Child {
    pid_t pid = -1;
    rusage usage{};
    int status = 0;
};

double cpuOf(const rusage& u) {
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

pid_t spawnCli(const std::string& cli, const std::string& port, uint32_t baud, const std::string& file) {
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        const std::string b = std::to_string(baud);
        execl(cli.c_str(), cli.c_str(), "--quiet", "--port", port.c_str(), "--baud", b.c_str(), "--size", "32Kbit",
              "read-bytes", file.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

pid_t spawnBare(const std::string& port, const std::vector<uint8_t>& image) {
    const pid_t pid = fork();
    if (pid == 0) {
        const Run r = bareLoop(port, kFrames, image);
        _exit(r.ok ? 0 : 1);
    }
    return pid;
}

// Waits for them all: the wall time until the last one ended, their CPU, and whether all went well.
bool reap(std::vector<pid_t> pids, Clock::time_point t0, double& wall, double& cpu) {
    bool ok = true;
    cpu = 0;
    for (pid_t p : pids) {
        int status = 0;
        rusage u{};
        wait4(p, &status, 0, &u);
        ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        cpu += cpuOf(u);
    }
    wall = seconds(Clock::now() - t0);
    return ok;
}

bool sameFile(const std::string& path, const std::vector<uint8_t>& image) {
    std::ifstream f(path, std::ios::binary);
    std::vector<char> got((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    return got.size() == image.size() && std::equal(got.begin(), got.end(), image.begin(),
                                                    [](char a, uint8_t b) { return uint8_t(a) == b; });
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s CHIPSIM CLI [BAUD [ROUNDS [STATIONS]]]\n", argv[0]);
        return 2;
    }
    signal(SIGPIPE, SIG_IGN);
    chipsimPath = argv[1];
    const std::string cli = argv[2];
    const uint32_t baud = argc > 3 ? uint32_t(std::atol(argv[3])) : 115200;
    const int rounds = std::max(1, argc > 4 ? std::atoi(argv[4]) : 3);
    const int stations = std::max(1, argc > 5 ? std::atoi(argv[5]) : 8);
    char dirTemplate[] = "/tmp/bench_station.XXXXXX";
    const std::string dir = mkdtemp(dirTemplate);
    const auto image = pattern(kFrames, 11);
    const std::string imagePath = dir + "/image.bin";
    std::ofstream(imagePath, std::ios::binary).write(reinterpret_cast<const char*>(image.data()), kFrames);
    std::vector<std::unique_ptr<Sim>> sims;
    for (int i = 0; i < stations; ++i)
        sims.push_back(std::make_unique<Sim>(
            std::vector<std::string>{"--size", "4096", "--image", imagePath, "--baud", std::to_string(baud)}));

    auto out = [&](int i) { return dir + "/read" + std::to_string(i) + ".bin"; };
    struct Round {
        double aloneWall = 0, aloneCpu = 0, allWall = 0, allCpu = 0, bareWall = 0, bareCpu = 0, bareAloneWall = 0,
               bareAloneCpu = 0;
    };
    std::vector<Round> runs(static_cast<size_t>(rounds));
    bool ok = true;
    for (Round& r : runs) {
        auto t0 = Clock::now();
        ok = reap({spawnCli(cli, sims[0]->port(), baud, out(0))}, t0, r.aloneWall, r.aloneCpu) &&
             sameFile(out(0), image) && ok;
        std::vector<pid_t> pids;
        t0 = Clock::now();
        for (int i = 0; i < stations; ++i)
            pids.push_back(spawnCli(cli, sims[size_t(i)]->port(), baud, out(i)));
        ok = reap(pids, t0, r.allWall, r.allCpu) && ok;
        for (int i = 0; i < stations; ++i)
            ok = ok && sameFile(out(i), image);
        pids.clear();
        t0 = Clock::now();
        for (int i = 0; i < stations; ++i)
            pids.push_back(spawnBare(sims[size_t(i)]->port(), image));
        ok = reap(pids, t0, r.bareWall, r.bareCpu) && ok;
        t0 = Clock::now();
        ok = reap({spawnBare(sims[0]->port(), image)}, t0, r.bareAloneWall, r.bareAloneCpu) && ok;
    }
    // The round of the median ratio, so that its raw numbers are the ones the ratio came from.
    auto medianBy = [&](auto ratio) {
        std::vector<Round> v = runs;
        std::sort(v.begin(), v.end(), [&](const Round& a, const Round& b) { return ratio(a) < ratio(b); });
        return v[v.size() / 2];
    };
    const Round tr = medianBy([](const Round& r) { return r.allWall / r.aloneWall; });
    const Round cr = medianBy([](const Round& r) { return r.allCpu / r.bareCpu; });
    const Round ar = medianBy([](const Round& r) { return r.aloneCpu / r.bareAloneCpu; });
    const double allWall = tr.allWall, aloneWall = tr.aloneWall, bareWall = tr.bareWall, allCpu = cr.allCpu,
                 bareCpu = cr.bareCpu;
    sims.clear();
    for (int i = 0; i < stations; ++i)
        std::remove(out(i).c_str());
    std::remove(imagePath.c_str());
    rmdir(dir.c_str());

    const double t = allWall / aloneWall, c = allCpu / bareCpu, a = ar.aloneCpu / ar.bareAloneCpu;
    const char* bad = ok ? nullptr : "WRONG DATA";
    // The bare loops' time beside it: what the machine and the simulated programmers allow
    // that many at once, whatever the client.
    std::printf("| CPU of one chipflash-cli read-bytes at %u baud ÷ one bare loop (4096 frames; the station's %d rounds) | "
                "%.3f s / %.3f s | %.2f | ≤ 1.10 | %s |\n",
                baud, rounds, ar.aloneCpu, ar.bareAloneCpu, a, bad ? bad : a <= 1.10 ? "yes" : "**no**");
    std::printf("| station: %d chipflash-cli on %d ports at %u baud, time ÷ one alone | %.2f s / %.2f s (4096 frames each; "
                "%d bare loops %.2f s) | %.3f | ≤ 1.02 | %s |\n",
                stations, stations, baud, allWall, aloneWall, stations, bareWall, t,
                bad ? bad : t <= 1.02 ? "yes" : "**no**");
    std::printf("| station: CPU of the %d clients ÷ %d bare loops | %.2f s / %.2f s | %.2f | ≤ 1.2 | %s |\n", stations,
                stations, allCpu, bareCpu, c, bad ? bad : c <= 1.2 ? "yes" : "**no**");
    return ok ? 0 : 1;
}
