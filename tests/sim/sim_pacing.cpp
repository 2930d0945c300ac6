// SPDX-License-Identifier: GPL-3.0-or-later
// The paced line's clock on times it is given: no waiting, no device.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>

#include "sim/pacing.h"

using namespace chipsim::pacing;
using namespace std::chrono_literals;

namespace {

// The wire's time for `bytes` bytes, as an exact fraction of a nanosecond: bytes * 1e10 / baud.
struct Exact {
    unsigned __int128 numerator;
    std::uint32_t baud;
};
Exact wireTime(std::uint32_t baud, std::uint64_t bytes) {
    return {static_cast<unsigned __int128>(bytes) * 10'000'000'000ULL, baud};
}
// t is the wire's time rounded up: not before it, and less than a nanosecond after.
bool roundsUp(std::chrono::nanoseconds t, Exact e) {
    const auto ns = static_cast<unsigned __int128>(t.count());
    return ns * e.baud >= e.numerator && (ns - 1) * e.baud < e.numerator;
}

const std::uint32_t kRates[] = {300, 9600, 38400, 57600, 115199, 115200, 230400, 460800, 921600, 2000000, 3000000};

}  // namespace

// A long run of bytes, put on the line one at a time as the device reads and writes them,
// ends when the wire says, however long: no rounded byte time adds up (at 115200 baud a byte
// rounded down to 86,805 ns loses 0.56 ms in a million bytes).
TEST(SimPacing, ARunOfBytesEndsOnTheWiresTimeAtEveryRate) {
    const Clock::time_point origin = Clock::time_point{} + 12345678901ns;
    for (std::uint32_t baud : kRates) {
        Line line;
        line.startAt(baud, at(origin));
        const std::uint64_t run = 1'000'000;
        for (std::uint64_t i = 1; i <= run; ++i) {
            // A byte counts as over exactly when its time is up, not a nanosecond before.
            if (i % 99'991 == 1) {
                const Clock::time_point end = line.endAfter(1);
                EXPECT_EQ(line.overAt(end), 1u) << baud << " baud, byte " << i;
                EXPECT_EQ(line.overAt(end - 1ns), 0u) << baud << " baud, byte " << i;
            }
            line.add(1);
        }
        ASSERT_TRUE(roundsUp(line.end().time() - origin, wireTime(baud, run))) << baud << " baud";
        // A byte sent the moment the run ends carries it on; one sent later starts a run anew.
        line.startAt(baud, at(line.end().time()));
        line.add(1);
        EXPECT_TRUE(roundsUp(line.end().time() - origin, wireTime(baud, run + 1))) << baud;
        const Clock::time_point later = line.end().time() + 1ns;
        line.startAt(baud, at(later));
        line.add(3);
        EXPECT_TRUE(roundsUp(line.end().time() - later, wireTime(baud, 3))) << baud;
        // Nothing starts before the line is free: a byte sent while it is busy follows the run.
        line.startAt(baud, at(later));
        line.add(1);
        EXPECT_TRUE(roundsUp(line.end().time() - later, wireTime(baud, 4))) << baud;
    }
}

// Host bytes that answer the device's last byte count from the moment that byte was over,
// however late the device handed it over and however long the pty took both ways, within
// the window; bytes that come later, or before the device ever sent anything, count from
// when they were read.
TEST(SimPacing, AHostsAnswerCountsFromTheEndOfWhatItAnswers) {
    const Mark over{Clock::time_point{} + 1s, 7, 9600};
    const Clock::time_point t = over.time();
    const Clock::time_point never = Clock::time_point::min();
    const struct {
        const char* what;
        Clock::time_point handed, read, sent;
    } cases[] = {
        {"handed on time, read at once", t, t + 80us, t},
        {"handed late, read at once", t + 3ms, t + 3ms + 80us, t},
        {"read at the end of the window", t + 3ms, t + 3ms + kAnswerWindow, t},
        {"read after it", t, t + kAnswerWindow + 1ns, t + kAnswerWindow + 1ns},
        {"nothing handed yet", never, t + 80us, t + 80us},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hostSent(c.read, c.handed == never ? Mark{} : over, c.handed).time(), c.sent) << c.what;
}

// A bare stop-and-wait loop, timed as the device times it: each 12-byte frame and its 3-byte
// reply take exactly 15 byte times, frame after frame, whatever the host's turnaround within
// the window and however late the device hands its replies over. Each frame and each reply
// starts a run of its own, so a run's time rounded to the nanosecond would add up here.
TEST(SimPacing, AStopAndWaitLoopTakesTheWiresTime) {
    for (std::uint32_t baud : kRates) {
        Line in, out;
        const Clock::time_point start = Clock::time_point{} + 5s;
        Clock::time_point read = start, handed = Clock::time_point::min();
        Mark lastOver;
        const int frames = 20'000;
        for (int i = 0; i < frames; ++i) {
            in.startAt(baud, later(in.end(), hostSent(read, lastOver, handed)));
            in.add(12);
            out.startAt(baud, later(out.end(), in.end()));  // the reply leaves as the frame's last byte arrives
            out.add(3);
            lastOver = out.end();
            handed = lastOver.time() + std::chrono::microseconds(i % 7 * 40);  // the device late by up to 240 µs
            read = handed + std::chrono::microseconds(30 + i % 11 * 60);       // the host's turnaround, 30..630 µs
        }
        EXPECT_TRUE(roundsUp(lastOver.time() - start, wireTime(baud, 15ULL * frames))) << baud << " baud";
    }
}
