// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The engine behind a pseudo-terminal, so the real program can open the slave side as if it
// were the programmer's serial port. One thread serves the master side.
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sim/engine.h"
#include "sim/pacing.h"

namespace chipsim {

class PtyDevice {
public:
    // Opens the pty at once; throws std::runtime_error when the system refuses one.
    // baud 0 writes every chunk as soon as it is due and takes input as it comes; otherwise each
    // byte takes 10/baud s on the wire both ways: a byte from the host counts as arrived one
    // byte time after it went on the line (when it was read, or, read soon after the device's
    // last byte was over, the moment that byte was: see pacing::hostSent) or after the previous
    // one arrived, whichever is later; the device's own bytes reach the host as each is over.
    explicit PtyDevice(Options options = {}, std::uint32_t baud = 0);
    ~PtyDevice();
    PtyDevice(const PtyDevice&) = delete;
    PtyDevice& operator=(const PtyDevice&) = delete;

    const std::string& slavePath() const { return slavePath_; }

    // start() sends the announcement, if enabled, then serves; stop() joins the thread.
    // Both may be called again; the pty and the memory survive a stop.
    void start();
    void stop();
    bool running() const { return thread_.joinable(); }

    // All of these are safe to call while the device is serving.
    std::vector<std::uint8_t> memory() const;  // the chip-size window
    void setMemory(std::uint32_t address, std::span<const std::uint8_t> bytes);
    void fill(std::uint8_t value);
    std::uint32_t chipSize() const;
    std::uint32_t writePointer() const;
    Stats stats() const;
    Faults faults() const;
    void setFaults(Faults faults);
    void setBaud(std::uint32_t baud) { baud_.store(baud); }
    bool saveImage(const std::string& path, std::string* error = nullptr) const;
    ImageResult loadImage(const std::string& path);
    // A power cycle with the host attached: see Engine::restart().
    void restart();
    // A host that was killed never closed its port. A real port's last close ends the
    // exclusive use the host asked for; this pty never sees a last close (the device holds its
    // slave open), so a host that was killed outright leaves it exclusive, and only root could
    // open it again. This ends it, as the real port's last close would.
    void endExclusiveUse();
    // Unplugged: once the host has read what was already sent (waiting at most a second), the
    // master side closes, so the host's port sees a hang-up, and the slave path disappears.
    // There is no coming back; stop() and the destructor still work. The faults
    // vanishAfterFrames and vanishAfterStreamBytes do the same from the serving thread.
    void vanish();
    bool vanished() const { return vanished_.load(); }
    // The device has read every byte the host wrote and answered it, and owes nothing (no
    // answer due later, no stream running, no input still arriving at its pace): what it sent
    // is at the host's end of the line, read or not.
    bool idle() const;
    // idle(), and the host has read every byte it was sent. A host that waits for this,
    // handling what it reads, knows the exchange is over.
    bool quiet() const;
    // Anything else, under the same lock as the serving thread.
    void withEngine(const std::function<void(Engine&)>& f);
    void setLogger(std::function<void(const std::string&)> logger);

private:
    using Clock = std::chrono::steady_clock;
    using Mark = pacing::Mark;
    struct Pending {
        Chunk chunk;
        Mark arrived;
        std::size_t written = 0;
        bool timed = false;  // due is known once the chunk reaches the head of the queue
        Mark due;
        Clock::time_point dueTime;
        bool started = false;  // its first byte has its place on the line
    };

    void run();
    void enqueue(std::vector<Chunk>& chunks, const Mark& arrived);
    void wake();
    // Feeds the engine the host bytes that have arrived by now.
    void feedArrived(Clock::time_point now, Clock::time_point& nextWake);
    void closeMaster();
    // Writes what the head of the queue allows now; returns when the next step is due.
    bool pump(Clock::time_point now, Clock::time_point& nextWake, bool& wantWritable);

    int master_ = -1;
    int slaveHold_ = -1;  // keeps the slave open so a client's close never hangs up the master;
                          // also tells how much the host has not read yet
    int wakeRead_ = -1, wakeWrite_ = -1;
    std::string slavePath_;
    std::atomic<std::uint32_t> baud_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> vanished_{false};
    std::thread thread_;

    mutable std::mutex mutex_;  // guards engine_, inbox_ and busy_
    Engine engine_;
    std::vector<Chunk> inbox_;  // output made outside the serving thread
    // Set before anything is taken in or queued; cleared only by the serving thread once it
    // has nothing left to read, send or wait for.
    bool busy_ = true;

    // Owned by the serving thread.
    std::deque<Pending> queue_;
    Mark lastEnd_;  // when the last chunk was over
    // Paced output: the line from the device; when its last byte handed to the host was over
    // on the line, and when it was handed over.
    pacing::Line out_;
    Mark lastOver_;
    Clock::time_point lastHanded_ = Clock::time_point::min();
    // Paced input: bytes read from the host and when each counts as arrived.
    struct Arrival {
        std::uint8_t byte;
        Mark at;
        Clock::time_point time;
    };
    std::deque<Arrival> arrivals_;
    Mark inEnd_;  // when the last byte read from the host has arrived
    pacing::Line in_;
};

}  // namespace chipsim
