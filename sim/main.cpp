// chipsim: the programmer device on a pseudo-terminal. Prints the port to open, then serves
// until SIGINT or SIGTERM, so it can run in the background of a script.
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "sim/ptydevice.h"

namespace {

struct Args {
    chipsim::Options options;
    std::uint32_t baud = 0;
    std::string image, save, link;
    bool verbose = false;
};

const char* const kHelp = R"(usage: chipsim [options]
Serves the programmer device on a pseudo-terminal; the first line on stdout is the port.
SIGUSR1 saves the memory (with --save), SIGUSR2 restarts the device, SIGINT/SIGTERM end it.

  --size BYTES            chip size, 4096..524288 (default 524288)
  --sector BYTES          sector erased by code 9 (default 4096)
  --image FILE            load FILE into memory at start (short file: rest stays 0xFF)
  --save FILE             save memory to FILE on exit and on SIGUSR1
  --baud N                pace output at N baud, 10 bits per byte (default 0: unpaced)
  --announce              send 'D','e',CR at start and on every restart
  --link PATH             also make PATH a symlink to the port (removed on exit)
  --erase-ms MS           time a chip erase (code 8) takes before its reply (default 50)
  --sector-erase-ms MS    time a sector erase (code 9) takes before its reply (default 0)
  --stream-pause-ms MS    pause between "OO\r" and the stream of code 5 (default 20)
  --bad-check-every N     answer every Nth frame 'E','r',CR without executing it
  --bad-check-run M:N     the same for N frames in a row starting at frame M
  --lose-reply-every N    every Nth frame executes but its reply is never sent
  --lose-reply-run M:N    the same for N frames in a row starting at frame M
  --split-replies MS      send every reply one byte at a time, MS apart
  --glue-stream K         send the first K stream bytes in the same write as "OO\r"
  --short-stream N        end every stream N bytes early
  --garbage HEX           send these bytes (e.g. 55AA00) in front of replies
  --garbage-every N       only in front of every Nth frame's reply (default: every reply)
  --reply-delay MS        wait MS more before every reply
  --verbose               log every frame and its reply to stderr
  --help                  show this text
Frames are numbered from 1 in arrival order, bad ones included.
)";

[[noreturn]] void usageError(const std::string& msg) {
    std::cerr << "chipsim: " << msg << "\n(try --help)\n";
    std::exit(2);
}

std::uint64_t number(const std::string& opt, const std::string& s) {
    if (s.empty())
        usageError(opt + " needs a number");
    errno = 0;
    char* end = nullptr;
    unsigned long long v = std::strtoull(s.c_str(), &end, 0);
    if (errno != 0 || *end != '\0' || s[0] == '-')
        usageError(opt + ": not a number: " + s);
    return v;
}

std::uint32_t number32(const std::string& opt, const std::string& s) {
    auto v = number(opt, s);
    if (v > 0xFFFFFFFFULL)
        usageError(opt + ": too large: " + s);
    return static_cast<std::uint32_t>(v);
}

chipsim::FrameSet run(const std::string& opt, const std::string& s, chipsim::FrameSet set) {
    auto colon = s.find(':');
    if (colon == std::string::npos)
        usageError(opt + " wants M:N");
    set.from = number(opt, s.substr(0, colon));
    set.count = number32(opt, s.substr(colon + 1));
    return set;
}

std::vector<std::uint8_t> hexBytes(const std::string& opt, const std::string& s) {
    if (s.empty() || s.size() % 2 != 0)
        usageError(opt + " wants an even number of hex digits");
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < s.size(); i += 2) {
        char* end = nullptr;
        std::string two = s.substr(i, 2);
        long v = std::strtol(two.c_str(), &end, 16);
        if (*end != '\0' || !std::isxdigit(static_cast<unsigned char>(two[0])))
            usageError(opt + ": not hex: " + s);
        out.push_back(static_cast<std::uint8_t>(v));
    }
    return out;
}

Args parse(int argc, char** argv) {
    Args a;
    auto& o = a.options;
    auto& f = o.faults;
    for (int i = 1; i < argc; ++i) {
        std::string opt = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                usageError(opt + " needs a value");
            return argv[++i];
        };
        if (opt == "--help" || opt == "-h") {
            std::cout << kHelp;
            std::exit(0);
        } else if (opt == "--size") {
            o.chipSize = number32(opt, value());
            if (o.chipSize < chipsim::kMinChipSize || o.chipSize > chipsim::kMaxChipSize)
                usageError("--size must be 4096..524288");
        } else if (opt == "--sector") {
            o.sectorSize = number32(opt, value());
            if (o.sectorSize == 0)
                usageError("--sector must not be 0");
        } else if (opt == "--image") {
            a.image = value();
        } else if (opt == "--save") {
            a.save = value();
        } else if (opt == "--baud") {
            a.baud = number32(opt, value());
        } else if (opt == "--announce") {
            o.announce = true;
        } else if (opt == "--link") {
            a.link = value();
        } else if (opt == "--erase-ms") {
            o.eraseChipMs = number32(opt, value());
        } else if (opt == "--sector-erase-ms") {
            o.eraseSectorMs = number32(opt, value());
        } else if (opt == "--stream-pause-ms") {
            o.streamPauseMs = number32(opt, value());
        } else if (opt == "--bad-check-every") {
            f.badCheck.every = number32(opt, value());
        } else if (opt == "--bad-check-run") {
            f.badCheck = run(opt, value(), f.badCheck);
        } else if (opt == "--lose-reply-every") {
            f.lostReply.every = number32(opt, value());
        } else if (opt == "--lose-reply-run") {
            f.lostReply = run(opt, value(), f.lostReply);
        } else if (opt == "--split-replies") {
            auto v = number32(opt, value());
            if (v > 0x7FFFFFFF)
                usageError("--split-replies: too large");
            f.splitReplyGapMs = static_cast<int>(v);
        } else if (opt == "--glue-stream") {
            f.streamGlueBytes = number32(opt, value());
        } else if (opt == "--short-stream") {
            f.streamShortBy = number32(opt, value());
        } else if (opt == "--garbage") {
            f.garbage = hexBytes(opt, value());
        } else if (opt == "--garbage-every") {
            f.garbageOn.every = number32(opt, value());
        } else if (opt == "--reply-delay") {
            f.replyDelayMs = number32(opt, value());
        } else if (opt == "--verbose" || opt == "-v") {
            a.verbose = true;
        } else {
            usageError("unknown option " + opt);
        }
    }
    return a;
}

bool save(chipsim::PtyDevice& dev, const std::string& path) {
    std::string err;
    if (dev.saveImage(path, &err))
        return true;
    std::cerr << "chipsim: " << err << '\n';
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    Args args = parse(argc, argv);

    // Signals are taken by sigwait() below; blocked before the serving thread exists so that
    // it inherits the mask and none lands there. SIGHUP is ignored so the device outlives the
    // shell that started it in the background.
    sigset_t set;
    sigemptyset(&set);
    for (int s : {SIGINT, SIGTERM, SIGUSR1, SIGUSR2})
        sigaddset(&set, s);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    signal(SIGPIPE, SIG_IGN);
    signal(SIGHUP, SIG_IGN);

    std::optional<chipsim::PtyDevice> dev;
    try {
        dev.emplace(args.options, args.baud);
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
        return 1;
    }
    if (!args.image.empty()) {
        auto r = dev->loadImage(args.image);
        if (!r.ok) {
            std::cerr << "chipsim: " << r.error << '\n';
            return 1;
        }
        if (r.bytesIgnored)
            std::cerr << "chipsim: " << args.image << ": last " << r.bytesIgnored
                      << " bytes are beyond the chip and were not loaded\n";
    }
    if (args.verbose)
        dev->setLogger([](const std::string& line) { std::cerr << "chipsim: " << line << std::endl; });
    if (!args.link.empty()) {
        // Replace a link left behind by an earlier run, but never a real file.
        struct stat st {};
        if (lstat(args.link.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
            unlink(args.link.c_str());
        if (symlink(dev->slavePath().c_str(), args.link.c_str()) != 0) {
            std::cerr << "chipsim: cannot link " << args.link << ": " << std::strerror(errno) << '\n';
            return 1;
        }
    }

    std::cout << dev->slavePath() << std::endl;
    dev->start();

    int exitCode = 0;
    for (;;) {
        int sig = 0;
        if (sigwait(&set, &sig) != 0)
            continue;
        if (sig == SIGUSR1) {
            if (!args.save.empty())
                save(*dev, args.save);
            continue;
        }
        if (sig == SIGUSR2) {
            if (args.verbose)
                std::cerr << "chipsim: restart" << std::endl;
            dev->restart();
            continue;
        }
        break;
    }
    dev->stop();
    if (!args.save.empty() && !save(*dev, args.save))
        exitCode = 1;
    if (!args.link.empty())
        unlink(args.link.c_str());
    return exitCode;
}
