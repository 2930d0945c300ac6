// SPDX-License-Identifier: GPL-3.0-or-later
// Against the wire: what stop-and-wait exchanges take over chipsim paced at a rate, against the
// wire's own time for them, 15 bytes of 10 bits a frame (a 12-byte frame out, a 3-byte reply).
//
//   bench_wire CHIPSIM [CLI [RUNS]]
//
// First chipsim's own pace: a bare POSIX stop-and-wait loop (the one every other row compares
// with) for about two seconds at each rate; only as near the wire as this are the paced rows of
// the front ends about them and not about the simulator. Then, given CLI, chipflash-cli's
// byte-by-byte read and its block write at 115200 baud, each whole run from the program's start
// to its exit, against the wire's time for all its exchanges and the quiet it keeps after its
// opening reset. Each figure is the median of RUNS runs (5 for the loop, 3 for the command line).
#include <sys/stat.h>

#include <cstdio>
#include <thread>

#include "bench/common.h"
#include "engine/core/session.h"

namespace {

constexpr uint32_t kRates[] = {9600, 38400, 57600, 115200, 230400, 460800, 921600};

double wireSeconds(uint32_t baud, double frames) { return frames * 15 * 10 / baud; }

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::string thousands(long v) {
    std::string s = std::to_string(v), out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (i && (s.size() - i) % 3 == 0)
            out += ',';
        out += s[i];
    }
    return out;
}

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
}

bool sameFile(const std::string& path, const std::vector<uint8_t>& image) {
    std::ifstream f(path, std::ios::binary);
    std::vector<char> got((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    return got.size() == image.size() && std::equal(got.begin(), got.end(), image.begin(),
                                                    [](char a, uint8_t b) { return uint8_t(a) == b; });
}

// chipflash-cli from its start to its exit: the seconds, or a negative number if it failed.
double runCli(const std::string& cli, std::vector<std::string> args) {
    const auto t0 = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        std::vector<char*> argv{const_cast<char*>(cli.c_str())};
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const double s = seconds(Clock::now() - t0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? s : -1;
}

// A pause between two runs on one device, so that the next run's first frame is not taken for
// an answer to the last reply of the one before.
void apart() { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s CHIPSIM [CLI [RUNS]]\n", argv[0]);
        return 2;
    }
    signal(SIGPIPE, SIG_IGN);
    chipsimPath = argv[1];
    const std::string cli = argc > 2 ? argv[2] : "";
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 0;
    char dirTemplate[] = "/tmp/bench_wire.XXXXXX";
    const std::string dir = mkdtemp(dirTemplate);
    const auto image = pattern(4096, 12);
    const std::string imagePath = dir + "/image.bin";
    writeFile(imagePath, image);
    bool allOk = true;

    for (uint32_t baud : kRates) {
        Sim sim({"--size", "4096", "--image", imagePath, "--baud", std::to_string(baud)});
        const int frames = int(baud * 2 / 150);
        std::vector<double> ratios, times;
        bool ok = true;
        for (int r = 0; r < (runs ? runs : 5); ++r) {
            apart();
            const Run run = bareLoop(sim.port(), frames, image);
            ok = ok && run.ok;
            times.push_back(run.perSecond > 0 ? frames / run.perSecond : 0);
            ratios.push_back(times.back() / wireSeconds(baud, frames));
        }
        const double r = median(ratios);
        allOk = allOk && ok;
        // A busy machine only ever adds time (a stalled side answers late), so the fastest run
        // shows what the simulator itself does; one faster than the wire would be its fault.
        std::printf("| chipsim's pace at %u baud: a bare stop-and-wait loop ÷ the wire | %s frames in %.3f s, the wire "
                    "%.3f s; the fastest run %.4f | %.4f | 1 ± 0.002 | %s |\n",
                    baud, thousands(frames).c_str(), median(times), wireSeconds(baud, frames),
                    *std::min_element(ratios.begin(), ratios.end()), r,
                    !ok ? "WRONG DATA" : r >= 0.998 && r <= 1.002 ? "yes" : "**no**");
        std::fflush(stdout);
    }

    if (!cli.empty()) {
        const uint32_t baud = 115200;
        const double quiet = Session::Options{}.syncQuietMs / 1000.0;
        const std::string b = std::to_string(baud);
        struct Case {
            const char* what;
            uint32_t bytes;
            long frames;  // every exchange the command makes, its opening reset and chip size included
            std::vector<std::string> args;
            std::string out;  // the file it reads into
        };
        const std::string readPath = dir + "/read.bin", writePath = dir + "/write.bin";
        const auto big = pattern(65536, 13);
        writeFile(writePath, big);
        const Case cases[] = {
            {"chipflash-cli read-bytes (32 Kbit)", 4096, 2 + 4096,
             {"--quiet", "--baud", b, "--size", "32Kbit", "read-bytes", readPath}, readPath},
            {"chipflash-cli write --no-verify (512 Kbit, 8-byte blocks)", 65536, 3 + 65536 / 8,
             {"--quiet", "--baud", b, "--size", "512Kbit", "--no-verify", "write", writePath}, ""},
        };
        for (const Case& c : cases) {
            Sim sim({"--size", std::to_string(c.bytes), "--image", imagePath, "--baud", b});
            std::vector<std::string> args{"--port", sim.port()};
            args.insert(args.end(), c.args.begin(), c.args.end());
            std::vector<double> times;
            bool ok = true;
            for (int r = 0; r < (runs ? runs : 3); ++r) {
                apart();
                const double s = runCli(cli, args);
                ok = ok && s > 0 && (c.out.empty() || sameFile(c.out, image));
                times.push_back(s);
            }
            allOk = allOk && ok;
            const double t = median(times), wire = wireSeconds(baud, double(c.frames)) + quiet;
            std::printf("| %s at %u baud, the whole run ÷ the wire | %s frames in %.2f s, the wire %.2f s with the "
                        "%.2f s of quiet after the reset | %.3f |  | %s |\n",
                        c.what, baud, thousands(c.frames).c_str(), t, wire, quiet, t / wire, ok ? "" : "WRONG DATA");
            std::fflush(stdout);
        }
        std::remove(readPath.c_str());
        std::remove(writePath.c_str());
    }
    std::remove(imagePath.c_str());
    rmdir(dir.c_str());
    return allOk ? 0 : 1;
}
