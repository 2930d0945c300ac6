// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/core/stopsignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <cerrno>

#include <QSocketNotifier>

namespace {

constexpr int kCaught[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kIgnored[] = {SIGPIPE};

int pipeFds[2] = {-1, -1};
// Set after the pipe holds the signal: a front end that turns no event loop between two frames
// looks here, without a system call, before each one.
volatile std::sig_atomic_t unread = 0;

void onSignal(int sig) {
    const int saved = errno;
    const char c = char(sig);
    // A full pipe already holds a wake-up; the count of signals does not matter.
    [[maybe_unused]] const ssize_t n = ::write(pipeFds[1], &c, 1);
    unread = 1;
    errno = saved;
}

void install(int sig, void (*handler)(int), struct sigaction* old) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(sig, &sa, old);
}

}  // namespace

StopSignals::StopSignals(QObject* parent) : QObject(parent) {
    if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;  // the signals keep their default action then; everything else still works
    notifier_ = new QSocketNotifier(pipeFds[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &StopSignals::readPipe);
    // The handlers stay in place after the first signal: a second Ctrl+C right behind the
    // first must not end the program before the reset frame has gone out.
    for (int sig : kCaught)
        install(sig, onSignal, nullptr);
    for (int sig : kIgnored)
        install(sig, SIG_IGN, nullptr);
}

StopSignals::~StopSignals() {
    if (!notifier_)
        return;
    // This goes as the program ends, with what ran already ended: a signal from here on has
    // nothing left to end, and must not turn the exit status into a death by that signal.
    for (int sig : kCaught)
        install(sig, SIG_IGN, nullptr);
    delete notifier_;
    for (int& fd : pipeFds) {
        ::close(fd);
        fd = -1;
    }
}

int StopSignals::descriptor() const { return notifier_ ? pipeFds[0] : -1; }

bool StopSignals::pending() const { return unread != 0; }

void StopSignals::takeNow() {
    if (unread)
        readPipe();
}

void StopSignals::readPipe() {
    // Cleared before the pipe is read: a signal that comes meanwhile sets it again.
    unread = 0;
    char buf[16];
    for (;;) {
        const ssize_t n = ::read(pipeFds[0], buf, sizeof buf);
        if (n <= 0)
            break;
        for (ssize_t i = 0; i < n; ++i)
            emit caught(int(uint8_t(buf[i])));
    }
}
