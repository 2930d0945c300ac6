// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The paced line's clock, as plain arithmetic on the times it is given, so that it can be
// checked without waiting. A byte takes a start bit, eight data bits and a stop bit: 10/baud s,
// which is a whole number of nanoseconds at almost no rate (86,805.5… ns at 115200). So a moment
// on the line is kept as a whole number of byte times after an origin and turned into a clock
// time only to be waited for: neither a byte time nor a run of them is ever rounded and added up.
#include <chrono>
#include <cstdint>

namespace chipsim::pacing {

using Clock = std::chrono::steady_clock;

// How long `bytes` bytes take on the line, rounded up: a byte is never over before its time.
inline std::chrono::nanoseconds lineTime(std::uint32_t baud, std::uint64_t bytes) {
    const unsigned __int128 tenthsOfNs = static_cast<unsigned __int128>(bytes) * 10'000'000'000ULL;
    return std::chrono::nanoseconds(static_cast<std::int64_t>((tenthsOfNs + baud - 1) / baud));
}

// How many bytes are over once `elapsed` has passed since the first began: the largest n with
// lineTime(baud, n) <= elapsed.
inline std::uint64_t bytesOver(std::uint32_t baud, std::chrono::nanoseconds elapsed) {
    if (elapsed.count() <= 0)
        return 0;
    return static_cast<std::uint64_t>(static_cast<unsigned __int128>(elapsed.count()) * baud / 10'000'000'000ULL);
}

// A moment on the line: `bytes` byte times after `origin` (with baud 0, the origin itself).
struct Mark {
    Clock::time_point origin{};
    std::uint64_t bytes = 0;
    std::uint32_t baud = 0;

    Clock::time_point time() const { return baud != 0 ? origin + lineTime(baud, bytes) : origin; }
};

// A moment known only by the clock, such as when bytes were read.
inline Mark at(Clock::time_point t) { return {t, 0, 0}; }

// The later of two moments; the first when they fall together, so that a run carries on.
inline Mark later(const Mark& a, const Mark& b) { return b.time() > a.time() ? b : a; }

// One direction of the line: where its last byte ends.
class Line {
public:
    // The next byte starts at `from`, or as the last one ends if that is later.
    void startAt(std::uint32_t baud, const Mark& from) {
        end_ = later(end_, from);
        if (end_.baud != baud)
            end_ = {end_.time(), 0, baud};
    }
    // `n` more bytes go on the line, back to back.
    void add(std::uint64_t n) { end_.bytes += n; }
    const Mark& end() const { return end_; }
    std::uint32_t baud() const { return end_.baud; }
    // When the nth byte from the end would be over, sent back to back.
    Clock::time_point endAfter(std::uint64_t n) const { return Mark{end_.origin, end_.bytes + n, end_.baud}.time(); }
    // How many bytes from the end, sent back to back, are over at `now`.
    std::uint64_t overAt(Clock::time_point now) const {
        if (end_.baud == 0)
            return 0;
        const std::uint64_t since = bytesOver(end_.baud, now - end_.origin);
        return since > end_.bytes ? since - end_.bytes : 0;
    }

private:
    Mark end_;
};

// A pseudo-terminal is no wire: a byte takes tens of microseconds to cross it each way (the
// kernel hands it on in a worker thread), the wake-ups of both sides come on top, and the
// device itself may hand a byte over late. A host that answers what it was sent could not
// have started before that reached it; on a real line it could have started the moment the
// byte was over. So host bytes read within this long after the device handed its last byte
// over count as sent the moment that byte was over, however late it was handed; bytes read
// later count as sent when they were read.
inline constexpr std::chrono::microseconds kAnswerWindow{1000};

// Where host bytes read at `readAt` went on the line, after the device's last byte was over
// at `lastOver` and was handed over at `handed` (Clock::time_point::min() before the first).
inline Mark hostSent(Clock::time_point readAt, const Mark& lastOver, Clock::time_point handed) {
    if (handed != Clock::time_point::min() && readAt >= handed && readAt - handed <= kAnswerWindow)
        return lastOver;
    return at(readAt);
}

}  // namespace chipsim::pacing
