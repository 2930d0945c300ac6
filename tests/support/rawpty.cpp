// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/rawpty.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>

// Makes a pty pair and lets a test act as the far end of a serial line through the master. The
// constructor also keeps a descriptor on the slave and puts the terminal in raw mode before its
// path is used, so bytes pass both ways unchanged and without echo. Reads and writes return early
// rather than throw, which leaves the caller to check what arrived.
RawPty::RawPty() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0)
        throw std::runtime_error("no pty");
    slave_ = QString::fromLocal8Bit(ptsname(master_));
    hold_ = ::open(ptsname(master_), O_RDWR | O_NOCTTY);
    termios t{};
    tcgetattr(hold_, &t);
    cfmakeraw(&t);
    tcsetattr(hold_, TCSANOW, &t);
}

RawPty::~RawPty() {
    if (hold_ >= 0)
        ::close(hold_);
    if (master_ >= 0)
        ::close(master_);
}

// One deadline covers the whole call, however many pieces arrive: for 12 bytes coming as 5 and 7,
// the second poll gets only the time left. The result may be longer than asked, or short on a
// time-out.
QByteArray RawPty::read(int atLeast, int timeoutMs) {
    QByteArray got;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (got.size() < atLeast) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
        if (left <= 0)
            break;
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, int(left)) <= 0)
            break;
        char buf[4096];
        const ssize_t n = ::read(master_, buf, sizeof buf);
        if (n <= 0)
            break;
        got.append(buf, int(n));
    }
    return got;
}

void RawPty::write(const QByteArray& data) {
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(master_, data.constData() + done, size_t(data.size() - done));
        if (n <= 0)
            break;
        done += n;
    }
}
