// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/ptydevice.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace chipsim {

namespace {

[[noreturn]] void fail(const char* what) {
    throw std::runtime_error(std::string("chipsim: ") + what + ": " + std::strerror(errno));
}

void setFlags(int fd, int statusFlags) {
    int fl = fcntl(fd, F_GETFL);
    if (fl < 0 || fcntl(fd, F_SETFL, fl | statusFlags) < 0)
        fail("fcntl");
    int fdfl = fcntl(fd, F_GETFD);
    if (fdfl < 0 || fcntl(fd, F_SETFD, fdfl | FD_CLOEXEC) < 0)
        fail("fcntl");
}

// Host bytes read but not yet arrived. Beyond this the device stops reading, so a host that
// writes faster than the line carries waits in its write as it would on a real port.
constexpr std::size_t kInputBacklog = 4096;

// A long chunk (a stream, a flood) is handed over in batches at least this far apart rather
// than a wake-up a byte (at 921600 baud a byte lasts 11 µs); no byte goes before its time, and
// a chunk's last byte goes as soon as it is over, since that is the one a waiting host is
// waiting for. A reply goes a byte at a time, each as it is over.
constexpr std::chrono::microseconds kBatchGap{100};
constexpr std::size_t kBatchFrom = 16;

}  // namespace

PtyDevice::PtyDevice(Options options, std::uint32_t baud) : baud_(baud), engine_(std::move(options)) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0)
        fail("posix_openpt");
    if (grantpt(master_) < 0 || unlockpt(master_) < 0) {
        int e = errno;
        close(master_);
        errno = e;
        fail("grantpt/unlockpt");
    }
    char name[256];
    if (ptsname_r(master_, name, sizeof name) != 0) {
        close(master_);
        fail("ptsname");
    }
    slavePath_ = name;
    slaveHold_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slaveHold_ < 0) {
        close(master_);
        fail("open slave");
    }
    termios t{};
    if (tcgetattr(slaveHold_, &t) == 0) {
        cfmakeraw(&t);
        tcsetattr(slaveHold_, TCSANOW, &t);
    }
    setFlags(master_, O_NONBLOCK);
    int p[2];
    if (pipe(p) < 0)
        fail("pipe");
    wakeRead_ = p[0];
    wakeWrite_ = p[1];
    setFlags(wakeRead_, O_NONBLOCK);
    setFlags(wakeWrite_, O_NONBLOCK);
}

PtyDevice::~PtyDevice() {
    stop();
    for (int fd : {master_, slaveHold_, wakeRead_, wakeWrite_})
        if (fd >= 0)
            close(fd);
}

void PtyDevice::start() {
    if (thread_.joinable())
        return;
    stopping_ = false;
    {
        std::lock_guard lock(mutex_);
        auto hello = engine_.startup();
        inbox_.insert(inbox_.end(), hello.begin(), hello.end());
        busy_ = true;
    }
    thread_ = std::thread(&PtyDevice::run, this);
}

void PtyDevice::stop() {
    if (!thread_.joinable())
        return;
    stopping_ = true;
    wake();
    thread_.join();
    // Output still queued is gone, as if the device had been switched off; so is input still
    // on its way.
    queue_.clear();
    arrivals_.clear();
    inEnd_ = {};
    in_ = {};
    out_ = {};
    lastOver_ = {};
    lastHanded_ = Clock::time_point::min();
    std::lock_guard lock(mutex_);
    busy_ = false;
}

void PtyDevice::vanish() {
    if (!thread_.joinable()) {
        if (!vanished_)
            closeMaster();
        return;
    }
    {
        std::lock_guard lock(mutex_);
        inbox_.push_back({{}, std::chrono::microseconds(0), Chunk::Kind::Vanish, false, true});
        busy_ = true;
    }
    wake();
}

void PtyDevice::closeMaster() {
    {
        std::lock_guard lock(mutex_);  // quiet() looks at both descriptors
        // Before the close, so that a host that sees the hang-up finds the device gone.
        vanished_ = true;
        // Closing the master hangs up every open slave; the held slave has nothing left to do.
        if (master_ >= 0)
            close(master_);
        if (slaveHold_ >= 0)
            close(slaveHold_);
        master_ = slaveHold_ = -1;
    }
    queue_.clear();
    arrivals_.clear();
}

void PtyDevice::wake() {
    const char b = 1;
    [[maybe_unused]] auto n = ::write(wakeWrite_, &b, 1);
}

std::vector<std::uint8_t> PtyDevice::memory() const {
    std::lock_guard lock(mutex_);
    auto m = engine_.memory();
    return {m.begin(), m.end()};
}

void PtyDevice::setMemory(std::uint32_t address, std::span<const std::uint8_t> bytes) {
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        engine_.set(address + static_cast<std::uint32_t>(i), bytes[i]);
}

void PtyDevice::fill(std::uint8_t value) {
    std::lock_guard lock(mutex_);
    engine_.fill(value);
}

std::uint32_t PtyDevice::chipSize() const {
    std::lock_guard lock(mutex_);
    return engine_.chipSize();
}

std::uint32_t PtyDevice::writePointer() const {
    std::lock_guard lock(mutex_);
    return engine_.writePointer();
}

Stats PtyDevice::stats() const {
    std::lock_guard lock(mutex_);
    return engine_.stats();
}

Faults PtyDevice::faults() const {
    std::lock_guard lock(mutex_);
    return engine_.faults();
}

void PtyDevice::setFaults(Faults faults) {
    {
        std::lock_guard lock(mutex_);
        engine_.setFaults(std::move(faults));
        // A reset loop begun while the device serves starts beating now.
        auto beat = engine_.heartbeat();
        inbox_.insert(inbox_.end(), beat.begin(), beat.end());
    }
    wake();
}

bool PtyDevice::saveImage(const std::string& path, std::string* error) const {
    std::lock_guard lock(mutex_);
    return engine_.saveImage(path, error);
}

ImageResult PtyDevice::loadImage(const std::string& path) {
    std::lock_guard lock(mutex_);
    return engine_.loadImage(path);
}

void PtyDevice::endExclusiveUse() {
    std::lock_guard lock(mutex_);
    if (slaveHold_ >= 0)
        ::ioctl(slaveHold_, TIOCNXCL);
}

void PtyDevice::restart() {
    {
        std::lock_guard lock(mutex_);
        auto out = engine_.restart();
        inbox_.insert(inbox_.end(), out.begin(), out.end());
        busy_ = true;
    }
    wake();
}

namespace {
bool readable(int fd) {
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
}
}  // namespace

bool PtyDevice::idle() const {
    std::lock_guard lock(mutex_);
    if (vanished_.load())
        return true;
    // In this order: a byte the host wrote is still at the master, or the serving thread set
    // busy_ before it read it, and clears it only once the answer has gone out. poll() on a pty
    // also sees bytes the kernel has not yet handed on to the other side.
    return !readable(master_) && !busy_;
}

bool PtyDevice::quiet() const {
    if (!idle())
        return false;
    std::lock_guard lock(mutex_);
    return vanished_.load() || !readable(slaveHold_);
}

void PtyDevice::withEngine(const std::function<void(Engine&)>& f) {
    std::lock_guard lock(mutex_);
    f(engine_);
}

void PtyDevice::setLogger(std::function<void(const std::string&)> logger) {
    std::lock_guard lock(mutex_);
    engine_.setLogger(std::move(logger));
}

void PtyDevice::enqueue(std::vector<Chunk>& chunks, const Mark& arrived) {
    for (auto& c : chunks) {
        if (c.cancelsAll)
            queue_.clear();
        if (c.cancelsStream) {
            // What of a running stream was handed over stays sent; the line is free after it.
            if (!queue_.empty() && queue_.front().chunk.kind == Chunk::Kind::Stream &&
                queue_.front().written > 0)
                lastEnd_ = pacing::later(lastEnd_, baud_.load() != 0 ? out_.end() : arrived);
            std::erase_if(queue_, [](const Pending& p) { return p.chunk.kind == Chunk::Kind::Stream; });
        }
        // One heartbeat waits at a time; the one that goes out brings the next.
        if (c.kind == Chunk::Kind::Heartbeat &&
            std::any_of(queue_.begin(), queue_.end(), [](const Pending& p) { return p.chunk.kind == Chunk::Kind::Heartbeat; }))
            continue;
        if (!c.bytes.empty() || c.kind == Chunk::Kind::Vanish) {
            Pending p;
            p.chunk = std::move(c);
            p.arrived = arrived;
            queue_.push_back(std::move(p));
        }
    }
    chunks.clear();
}

void PtyDevice::feedArrived(Clock::time_point now, Clock::time_point& nextWake) {
    if (arrivals_.empty())
        return;
    std::vector<Chunk> out;
    {
        std::lock_guard lock(mutex_);
        // One byte at a time, so that each frame's output is timed from its own last byte.
        while (!arrivals_.empty() && arrivals_.front().time <= now) {
            const Arrival a = arrivals_.front();
            arrivals_.pop_front();
            engine_.feed(std::span<const std::uint8_t>(&a.byte, 1), out);
            if (!out.empty())
                enqueue(out, a.at);
        }
    }
    if (!arrivals_.empty())
        nextWake = std::min(nextWake, arrivals_.front().time);
}

bool PtyDevice::pump(Clock::time_point now, Clock::time_point& nextWake, bool& wantWritable) {
    if (master_ < 0) {
        queue_.clear();
        return false;
    }
    while (!queue_.empty()) {
        Pending& p = queue_.front();
        if (!p.timed) {
            // With no delay a chunk follows its frame, or the chunk before it, on the line at once.
            const Mark start = pacing::later(p.arrived, lastEnd_);
            p.due = p.chunk.delay.count() == 0 ? start : pacing::at(start.time() + p.chunk.delay);
            p.dueTime = p.due.time();
            p.timed = true;
        }
        if (now < p.dueTime) {
            nextWake = std::min(nextWake, p.dueTime);
            return true;
        }
        if (p.chunk.kind == Chunk::Kind::Vanish) {
            // The hang-up throws away whatever the host has not read yet, so give it the
            // chance to read what was sent before: the bytes are on the wire already. Polling
            // the held slave also counts bytes the kernel has not handed to the line yet.
            pollfd unread{slaveHold_, POLLIN, 0};
            const bool waiting = now < p.dueTime + std::chrono::seconds(1) && poll(&unread, 1, 0) > 0 &&
                                 (unread.revents & POLLIN);
            if (waiting) {
                nextWake = std::min(nextWake, now + std::chrono::milliseconds(1));
                return true;
            }
            closeMaster();
            return false;
        }
        const std::size_t total = p.chunk.bytes.size();
        const std::uint32_t baud = baud_.load();
        std::size_t allowed = total;
        if (baud != 0) {
            // The chunk's bytes follow each other on the line from its due time, or from the
            // end of the one before when it follows at once; each is handed over once it is over.
            if (!p.started || out_.baud() != baud) {
                out_.startAt(baud, p.written == 0 ? p.due : pacing::later(out_.end(), pacing::at(now)));
                p.started = true;
            }
            allowed = p.written + static_cast<std::size_t>(std::min<std::uint64_t>(total - p.written, out_.overAt(now)));
        }
        if (allowed > p.written) {
            const std::size_t want = allowed - p.written;
            ssize_t n = ::write(master_, p.chunk.bytes.data() + p.written, want);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                if (errno == EAGAIN || errno == EWOULDBLOCK) {
                    wantWritable = true;
                    return true;
                }
                // Nothing sensible to do with a broken master but to drop the output.
                queue_.pop_front();
                continue;
            }
            p.written += static_cast<std::size_t>(n);
            if (baud != 0 && n > 0) {
                out_.add(static_cast<std::uint64_t>(n));
                lastOver_ = out_.end();
                lastHanded_ = now;
            }
            if (static_cast<std::size_t>(n) < want) {
                wantWritable = true;
                return true;
            }
        }
        if (p.written == total) {
            // Paced, the next chunk keeps to the line's time, however late this one was written.
            lastEnd_ = baud != 0 ? out_.end() : pacing::at(now);
            const bool beat = p.chunk.kind == Chunk::Kind::Heartbeat;
            queue_.pop_front();
            if (beat) {
                std::vector<Chunk> next;
                {
                    std::lock_guard lock(mutex_);
                    next = engine_.heartbeat();
                }
                enqueue(next, pacing::at(now));
            }
            continue;
        }
        const Clock::time_point next = out_.endAfter(1);
        const Clock::time_point last = out_.endAfter(total - p.written);
        nextWake = std::min(nextWake, total - p.written < kBatchFrom ? next : std::min(last, std::max(next, now + kBatchGap)));
        return true;
    }
    return false;
}

void PtyDevice::run() {
    // A paced byte is due to the microsecond; the default slack of 50 µs on every timed wait
    // would make each wait late by about that much.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    lastEnd_ = pacing::at(Clock::now());
    std::vector<Chunk> out;
    std::vector<std::uint8_t> buf(65536);
    while (!stopping_.load()) {
        auto now = Clock::now();
        {
            std::lock_guard lock(mutex_);
            out.swap(inbox_);
        }
        enqueue(out, pacing::at(now));

        Clock::time_point nextWake = Clock::time_point::max();
        feedArrived(now, nextWake);
        bool wantWritable = false;
        pump(now, nextWake, wantWritable);

        {
            std::lock_guard lock(mutex_);
            // A reset loop's heartbeat is owed to nobody: a device that only beats is idle.
            const bool owes = std::any_of(queue_.begin(), queue_.end(), [](const Pending& p) {
                return p.chunk.kind != Chunk::Kind::Heartbeat;
            });
            busy_ = owes || !arrivals_.empty() || !inbox_.empty();
        }

        const bool wantInput = arrivals_.size() < kInputBacklog;
        pollfd fds[2] = {{master_, static_cast<short>((wantInput ? POLLIN : 0) | (wantWritable ? POLLOUT : 0)), 0},
                         {wakeRead_, POLLIN, 0}};
        timespec ts{};
        timespec* timeout = nullptr;
        if (nextWake != Clock::time_point::max()) {
            auto wait = std::max<std::chrono::nanoseconds>(nextWake - Clock::now(), std::chrono::nanoseconds(0));
            ts.tv_sec = static_cast<time_t>(wait.count() / 1'000'000'000);
            ts.tv_nsec = static_cast<long>(wait.count() % 1'000'000'000);
            timeout = &ts;
        }
        int r = ppoll(fds, 2, timeout, nullptr);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[1].revents & POLLIN) {
            char drain[64];
            while (::read(wakeRead_, drain, sizeof drain) > 0) {
            }
        }
        if (fds[0].revents & POLLIN) {
            {
                std::lock_guard lock(mutex_);
                busy_ = true;
            }
            for (;;) {
                const std::uint32_t baud = baud_.load();
                // Once bytes wait for their time, later ones queue behind them even unpaced.
                const bool paced = baud != 0 || !arrivals_.empty();
                const std::size_t room =
                    paced ? kInputBacklog - std::min(arrivals_.size(), kInputBacklog) : buf.size();
                if (room == 0)
                    break;
                ssize_t n = ::read(master_, buf.data(), std::min(room, buf.size()));
                if (n <= 0)
                    break;
                now = Clock::now();
                if (!paced) {
                    {
                        std::lock_guard lock(mutex_);
                        engine_.feed(std::span<const std::uint8_t>(buf.data(), static_cast<std::size_t>(n)), out);
                    }
                    enqueue(out, pacing::at(now));
                    continue;
                }
                if (baud != 0) {
                    // A run of host bytes is timed from where it began on the line.
                    in_.startAt(baud, pacing::later(inEnd_, pacing::hostSent(now, lastOver_, lastHanded_)));
                    for (ssize_t i = 0; i < n; ++i) {
                        in_.add(1);
                        inEnd_ = in_.end();
                        arrivals_.push_back({buf[static_cast<std::size_t>(i)], inEnd_, inEnd_.time()});
                    }
                } else {
                    inEnd_ = pacing::later(inEnd_, pacing::at(now));
                    const Clock::time_point t = inEnd_.time();
                    for (ssize_t i = 0; i < n; ++i)
                        arrivals_.push_back({buf[static_cast<std::size_t>(i)], inEnd_, t});
                }
            }
        } else if (fds[0].revents & (POLLHUP | POLLERR)) {
            // Cannot happen while slaveHold_ is open; avoid spinning if it ever does.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
}

}  // namespace chipsim
