// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the benchmarks share: chipsim as a process, the bare stop-and-wait loop, CPU and clocks.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// CPU of the whole process: the window's thread and whatever Qt runs beside it.
double cpuSeconds(int who = RUSAGE_SELF) {
    rusage u{};
    getrusage(who, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The CPU the calling thread has had: what a piece of work took on it alone.
double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The key is matched as a prefix and needs its colon: "VmHWM:" skips those 6 characters and one
// separator, and atol passes over the padding before the number. Gives 0 when no line matches.
long statusKb(const char* key) {
    std::ifstream f("/proc/self/status");
    std::string line;
    const size_t n = std::strlen(key);
    while (std::getline(f, line))
        if (line.compare(0, n, key) == 0)
            return std::atol(line.c_str() + n + 1);
    return 0;
}

inline std::string chipsimPath;

// chipsim in a process of its own; the first line it prints is its port.
class Sim {
public:
    explicit Sim(std::vector<std::string> args) {
        int p[2];
        if (pipe(p) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(p[1], 1);
            close(p[0]);
            close(p[1]);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 2);
            std::vector<char*> argv{const_cast<char*>(chipsimPath.c_str())};
            for (std::string& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        // With the parent's copy of the write end closed, a child that dies early ends the read
        // below, leaving the port empty or cut short, instead of blocking it forever.
        close(p[1]);
        out_ = p[0];
        char c;
        while (read(out_, &c, 1) == 1 && c != '\n')
            port_ += c;
    }
    ~Sim() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0)
            close(out_);
    }
    const std::string& port() const { return port_; }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    std::string port_;
};

// The same seed gives the same bytes on every run.
std::vector<uint8_t> pattern(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(n);
    for (auto& b : v)
        b = uint8_t(rng());
    return v;
}

struct Run {
    double perSecond = 0;
    double cpu = 0;  // share of one core
    bool ok = false;
};

// The floor: nothing but the system calls a stop-and-wait exchange needs.
Run bareLoop(const std::string& port, int frames, const std::vector<uint8_t>& image) {
    Run run;
    const int fd = ::open(port.c_str(), O_RDWR | O_NOCTTY);
    if (fd < 0)
        return run;
    termios t{};
    tcgetattr(fd, &t);
    // Raw mode keeps the terminal layer from echoing, waiting for a line end or translating bytes;
    // a reply's data byte can have any value.
    cfmakeraw(&t);
    tcsetattr(fd, TCSANOW, &t);
    int wrong = 0;
    const double c0 = cpuSeconds();
    const auto t0 = Clock::now();
    for (int i = 0; i < frames; ++i) {
        // Wraps round when there are more frames than image bytes; the image must not be empty.
        const uint32_t address = uint32_t(i) % uint32_t(image.size());
        uint8_t f[12] = {':', 4, uint8_t(address), uint8_t(address >> 8), uint8_t(address >> 16), 0, 0, 0, 0, 0, 0, '\r'};
        // XOR of the first ten bytes: address 0x0102 gives 3A^04^02^01 = 3D.
        for (int k = 0; k < 10; ++k)
            f[10] ^= f[k];
        if (::write(fd, f, 12) != 12)
            break;
        uint8_t reply[3];
        size_t got = 0;
        // A read may bring fewer than three bytes, so they are gathered; 2 s of silence ends the
        // run with ok still false.
        while (got < 3) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 2000) <= 0) {
                ::close(fd);
                return run;
            }
            const ssize_t n = ::read(fd, reply + got, 3 - got);
            if (n > 0)
                got += size_t(n);
        }
        if (reply[0] != 'O' || reply[1] != 'R' || reply[2] != image[address])
            ++wrong;
    }
    const double s = seconds(Clock::now() - t0);
    // 0.5 s of CPU over 2 s of wall time gives 0.25.
    run.cpu = (cpuSeconds() - c0) / s;
    run.perSecond = frames / s;
    run.ok = wrong == 0;
    ::close(fd);
    return run;
}


}  // namespace
