// SPDX-License-Identifier: GPL-3.0-or-later
// chipsim: the programmer device on a pseudo-terminal. Prints the port to open, then serves
// until SIGINT or SIGTERM, so it can run in the background of a script.
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "sim/cli.h"
#include "sim/ptydevice.h"

namespace {

bool save(chipsim::PtyDevice& dev, const std::string& path) {
    std::string err;
    if (dev.saveImage(path, &err))
        return true;
    std::cerr << "chipsim: " << err << '\n';
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    chipsim::Args args;
    try {
        args = chipsim::parseArgs(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const chipsim::UsageError& e) {
        std::cerr << "chipsim: " << e.what() << "\n(try --help)\n";
        return 2;
    }
    if (args.help) {
        std::cout << chipsim::kHelp;
        return 0;
    }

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
        else if (r.longer)
            std::cerr << "chipsim: " << args.image << ": only its first " << r.bytesLoaded
                      << " bytes were loaded, the chip's size\n";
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
