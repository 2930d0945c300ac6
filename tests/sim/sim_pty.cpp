// SPDX-License-Identifier: GPL-3.0-or-later
// The device through a real pseudo-terminal, from the client's side, as the program opens it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "sim/ptydevice.h"
#include "sim_support.h"

using namespace chipsim;
using namespace simtest;
using Clock = std::chrono::steady_clock;

namespace {

class Client {
public:
    explicit Client(const std::string& path) {
        fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY);
        if (fd_ >= 0) {
            termios t{};
            tcgetattr(fd_, &t);
            cfmakeraw(&t);
            tcsetattr(fd_, TCSANOW, &t);
        }
    }
    ~Client() { close(); }
    void close() {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }
    bool ok() const { return fd_ >= 0; }
    bool canWrite() { return ::write(fd_, "", 1) == 1; }

    void send(const Frame& f) { ASSERT_EQ(::write(fd_, f.data(), f.size()), 12); }

    // Reads until n bytes have come or the line has been quiet for quietMs.
    Bytes read(std::size_t n, int quietMs = 2000) {
        Bytes out;
        std::uint8_t buf[65536];
        while (out.size() < n) {
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, quietMs) <= 0)
                break;
            ssize_t got = ::read(fd_, buf, std::min(sizeof buf, n - out.size()));
            if (got <= 0)
                break;
            out.insert(out.end(), buf, buf + got);
        }
        return out;
    }
    // Everything until the line is quiet.
    Bytes drain(int quietMs = 300) { return read(SIZE_MAX, quietMs); }

    // Everything until the port hangs up; false if it went quiet for quietMs instead.
    bool readUntilHangUp(Bytes& got, int quietMs = 3000) {
        std::uint8_t buf[65536];
        for (;;) {
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, quietMs) <= 0)
                return false;
            ssize_t n = ::read(fd_, buf, sizeof buf);
            if (n > 0) {
                got.insert(got.end(), buf, buf + n);
                continue;
            }
            return n == 0 || errno == EIO;
        }
    }

private:
    int fd_ = -1;
};

Options smallChip() {
    Options o;
    o.chipSize = 4096;
    o.streamPauseMs = 5;
    o.eraseChipMs = 5;
    return o;
}

}  // namespace

TEST(SimPty, AnswersFramesAndKeepsWhatWasWritten) {
    PtyDevice dev(smallChip());
    dev.start();
    Client c(dev.slavePath());
    ASSERT_TRUE(c.ok());

    c.send(makeFrame(code::SelfTest));
    EXPECT_EQ(c.read(3), bytes("OT\r"));
    c.send(makeFrame(code::WriteByte, 0x123, 0x5A));
    c.send(makeFrame(code::ReadByte, 0x123));
    EXPECT_EQ(c.read(6), (Bytes{'O', 'O', '\r', 'O', 'R', 0x5A}));
    EXPECT_EQ(dev.memory()[0x123], 0x5A);

    Faults f;
    f.badCheck.every = 1;
    dev.setFaults(f);
    c.send(makeFrame(code::WriteByte, 0x124, 0x00));
    EXPECT_EQ(c.read(3), bytes("Er\r"));
    EXPECT_EQ(dev.memory()[0x124], 0xFF);
    EXPECT_EQ(dev.stats().framesReceived, 4u);
    EXPECT_TRUE(c.drain().empty());
}

TEST(SimPty, StreamArrivesWholeAndEqualsMemory) {
    PtyDevice dev(smallChip());
    Bytes pattern(4096);
    for (std::size_t i = 0; i < pattern.size(); ++i)
        pattern[i] = static_cast<std::uint8_t>(i * 31 + (i >> 8));
    dev.setMemory(0, pattern);
    dev.start();
    Client c(dev.slavePath());
    ASSERT_TRUE(c.ok());

    c.send(makeFrame(code::Stream));
    Bytes got = c.read(3 + 4096);
    ASSERT_EQ(got.size(), 3u + 4096u);
    EXPECT_EQ(Bytes(got.begin(), got.begin() + 3), bytes("OO\r"));
    EXPECT_EQ(Bytes(got.begin() + 3, got.end()), dev.memory());
    EXPECT_TRUE(c.drain().empty());
}

TEST(SimPty, ResetStopsARunningStream) {
    // 9600 baud makes the 4096-byte stream last about four seconds, plenty to interrupt.
    PtyDevice dev(smallChip(), 9600);
    dev.fill(0xA5);
    dev.start();
    Client c(dev.slavePath());
    ASSERT_TRUE(c.ok());

    c.send(makeFrame(code::Stream));
    Bytes got = c.read(3 + 20);
    ASSERT_EQ(got.size(), 23u);
    c.send(makeFrame(code::Reset));
    // Once the reset is in, lift the pacing: a stream that was not stopped would now pour out.
    for (int i = 0; i < 200 && dev.stats().framesReceived < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    dev.setBaud(0);
    Bytes rest = c.drain(500);
    got.insert(got.end(), rest.begin(), rest.end());

    const Bytes ob = bytes("OB\r");
    auto at = std::search(got.begin(), got.end(), ob.begin(), ob.end());
    ASSERT_NE(at, got.end());
    EXPECT_EQ(at + 3, got.end()) << "stream bytes after the reset's answer";
    const auto streamed = static_cast<std::size_t>(at - got.begin()) - 3;
    EXPECT_LT(streamed, 4096u);
    EXPECT_TRUE(std::all_of(got.begin() + 3, at, [](std::uint8_t b) { return b == 0xA5; }));

    // Still serving, and a new stream is complete again.
    c.send(makeFrame(code::Stream));
    EXPECT_EQ(c.read(3 + 4096).size(), 3u + 4096u);
}

// A device caught in a reset loop says "O","B" again and again, of its own, and takes no frame;
// one that falls into it mid-stream finishes the stream first.
TEST(SimPty, AResetLoopBeatsAndTakesNoFrame) {
    PtyDevice dev(smallChip(), 115200);  // the stream lasts some 350 ms
    dev.fill(0xA5);
    dev.start();
    Client c(dev.slavePath());
    ASSERT_TRUE(c.ok());
    c.send(makeFrame(code::Stream));
    ASSERT_EQ(c.read(3 + 20).size(), 23u);
    Faults f;
    f.resetLoopMs = 50;
    dev.setFaults(f);
    c.send(makeFrame(code::WriteByte, 0, 0x00));
    c.send(makeFrame(code::ReadByte, 0));
    EXPECT_EQ(c.read(4096 - 20), Bytes(4096 - 20, 0xA5)) << "the rest of the stream";
    const Bytes ob = bytes("OB\r");
    EXPECT_EQ(c.read(9), cat({ob, ob, ob})) << "then the beats, and nothing else";
    EXPECT_EQ(dev.memory()[0], 0xA5) << "no frame was executed";
    EXPECT_EQ(dev.stats().framesReceived, 3u);
    EXPECT_TRUE(dev.idle()) << "the beats are owed to nobody";

    // Out of the loop it answers again.
    dev.setFaults({});
    c.drain(200);
    c.send(makeFrame(code::SelfTest));
    EXPECT_EQ(c.read(3), bytes("OT\r"));
    EXPECT_TRUE(c.drain(200).empty());
}

// A device busy erasing takes in the frames that come meanwhile and answers them in order,
// after the erase's own answer: a host that did not wait for the erase gets its late "OO" first.
TEST(SimPty, FramesSentDuringAnEraseAreAnsweredInOrderAfterIt) {
    Options o = smallChip();
    o.eraseChipMs = 400;
    PtyDevice dev(o);
    dev.setMemory(0, Bytes{0x12});
    dev.start();
    Client c(dev.slavePath());
    ASSERT_TRUE(c.ok());

    const auto start = Clock::now();
    c.send(makeFrame(code::EraseChip));
    c.send(makeFrame(code::ReadByte, 0));
    c.send(makeFrame(code::Reset));
    EXPECT_EQ(c.read(1), bytes("O"));
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(390)) << "nothing is said before the erase is done";
    EXPECT_EQ(c.read(8), (Bytes{'O', '\r', 'O', 'R', 0xFF, 'O', 'B', '\r'}));

    dev.withEngine([](Engine& e) { e.setEraseTimes(5, 0); });
    c.send(makeFrame(code::EraseChip));
    EXPECT_EQ(c.read(3, 300), bytes("OO\r"));
}

TEST(SimPty, ClientCanCloseAndReopen) {
    Options o = smallChip();
    o.announce = true;
    PtyDevice dev(o);
    dev.start();
    {
        Client c(dev.slavePath());
        ASSERT_TRUE(c.ok());
        EXPECT_EQ(c.read(3), bytes("De\r"));
        c.send(makeFrame(code::SelfTest));
        EXPECT_EQ(c.read(3), bytes("OT\r"));
    }
    for (int round = 0; round < 3; ++round) {
        Client c(dev.slavePath());
        ASSERT_TRUE(c.ok()) << round;
        c.send(makeFrame(code::ReadByte, 7));
        EXPECT_EQ(c.read(3), (Bytes{'O', 'R', 0xFF})) << round;
    }
    EXPECT_EQ(dev.stats().framesGood, 4u);

    // A restart with the host attached announces itself again.
    Client c(dev.slavePath());
    dev.restart();
    EXPECT_EQ(c.read(3), bytes("De\r"));
}

TEST(SimPty, VanishedDeviceHangsUpThePortAndTakesItAway) {
    struct Case {
        const char* what;
        Faults faults;
        // Talks to the device until it should be gone; returns what the host should get from
        // then on.
        std::function<Bytes(PtyDevice&, Client&)> until;
        std::uint32_t baud = 0;
        bool cut = false;  // the host gets only a start of that, no more
    };
    auto faults = [](std::uint64_t afterFrames, std::uint64_t afterStreamBytes) {
        Faults f;
        f.vanishAfterFrames = afterFrames;
        f.vanishAfterStreamBytes = afterStreamBytes;
        return f;
    };
    const Case cases[] = {
        {"as frame 2 arrives", faults(2, 0), [](PtyDevice&, Client& c) {
             c.send(makeFrame(code::SelfTest));
             EXPECT_EQ(c.read(3), bytes("OT\r"));
             c.send(makeFrame(code::SelfTest));
             return Bytes{};
         }},
        {"1000 bytes into a stream", faults(0, 1000), [](PtyDevice& dev, Client& c) {
             c.send(makeFrame(code::Stream));
             auto m = dev.memory();
             Bytes b = bytes("OO\r");
             b.insert(b.end(), m.begin(), m.begin() + 1000);
             return b;
         }},
        // Output still waiting to go out is lost with the device.
        {"as a frame arrives during a stream", faults(2, 0), [](PtyDevice& dev, Client& c) {
             c.send(makeFrame(code::Stream));
             EXPECT_EQ(c.read(3), bytes("OO\r"));
             c.send(makeFrame(code::SelfTest));
             return dev.memory();
         }, 9600, true},
        {"when told", {}, [](PtyDevice& dev, Client& c) {
             c.send(makeFrame(code::SelfTest));
             EXPECT_EQ(c.read(3), bytes("OT\r"));
             dev.vanish();
             return Bytes{};
         }},
        {"on the next frame, set while serving", {}, [](PtyDevice& dev, Client& c) {
             c.send(makeFrame(code::SelfTest));
             EXPECT_EQ(c.read(3), bytes("OT\r"));
             Faults f;
             f.vanishAfterFrames = dev.stats().framesReceived + 1;
             dev.setFaults(f);
             c.send(makeFrame(code::SelfTest));
             return Bytes{};
         }},
    };
    for (const auto& c : cases) {
        Options o = smallChip();
        o.faults = c.faults;
        PtyDevice dev(o, c.baud);
        for (std::uint32_t a = 0; a < 4096; ++a)
            dev.setMemory(a, Bytes{static_cast<std::uint8_t>(a * 3 + 1)});
        dev.start();
        Client client(dev.slavePath());
        ASSERT_TRUE(client.ok()) << c.what;
        const Bytes expected = c.until(dev, client);
        Bytes got;
        EXPECT_TRUE(client.readUntilHangUp(got)) << c.what;
        if (c.cut) {
            EXPECT_LT(got.size(), expected.size()) << c.what;
            EXPECT_TRUE(std::equal(got.begin(), got.end(), expected.begin())) << c.what;
        } else {
            EXPECT_EQ(got, expected) << c.what;
        }
        EXPECT_TRUE(dev.vanished()) << c.what;
        // The system removes the port a moment after the hang-up.
        bool gone = false;
        for (int i = 0; i < 200 && !gone; ++i) {
            gone = ::access(dev.slavePath().c_str(), F_OK) != 0;
            if (!gone)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_TRUE(gone) << c.what << ": the port is still there";
        EXPECT_FALSE(client.canWrite()) << c.what;
        dev.stop();
        EXPECT_FALSE(dev.running()) << c.what;
        dev.start();  // serves nothing, but neither this nor the destructor trips over the gap
    }
}

TEST(SimPty, FloodOfMegabytesArrivesWholeAndRepliesQueueBehindIt) {
    const Bytes flood = junk(4 << 20);
    const Bytes ot = bytes("OT\r");
    struct Case {
        std::uint64_t on;
        Bytes wire;  // for two self-tests
    };
    const Case cases[] = {
        {0, cat({flood, ot, ot})},
        {1, cat({ot, flood, ot})},
    };
    for (const auto& c : cases) {
        Options o = smallChip();
        o.faults.floodBytes = flood.size();
        o.faults.floodOn = c.on;
        PtyDevice dev(o);
        dev.start();
        Client client(dev.slavePath());
        ASSERT_TRUE(client.ok());
        client.send(makeFrame(code::SelfTest));
        client.send(makeFrame(code::SelfTest));
        const Bytes got = client.read(c.wire.size());
        ASSERT_EQ(got.size(), c.wire.size()) << "flood on " << c.on;
        EXPECT_TRUE(got == c.wire) << "flood on " << c.on;  // no dump of megabytes
        EXPECT_TRUE(client.drain().empty()) << "flood on " << c.on;
    }
}

TEST(SimPty, PacesTheHostsBytesAsWellAsItsOwn) {
    // Each exchange: twelve byte times for the frame to arrive, then the three of the reply.
    const std::uint32_t baud = 9600;
    const int frames = 20;
    const double wire = frames * (12 + 3) * 10.0 / baud;
    PtyDevice dev(smallChip(), baud);
    dev.start();
    Client c(dev.slavePath());
    ASSERT_TRUE(c.ok());
    const auto t0 = Clock::now();
    for (int i = 0; i < frames; ++i) {
        c.send(makeFrame(code::SelfTest));
        ASSERT_EQ(c.read(3), bytes("OT\r")) << i;
    }
    // The device hands a reply byte over only once its time is up, and takes the host's next
    // frame as sent no earlier than the reply was over: the host never has an answer sooner
    // than the wire would give it.
    EXPECT_GE(Clock::now() - t0, std::chrono::duration<double>(wire));
}

// A test waits for an exchange to be over instead of sleeping: the device is idle once it has
// answered all the host wrote and owes nothing more, quiet once the host has read that too.
TEST(SimPty, SaysWhenAnExchangeIsOver) {
    Options o = smallChip();
    o.faults.replyDelayMs = 300;
    PtyDevice dev(o);
    dev.start();
    Client c(dev.slavePath());
    ASSERT_TRUE(c.ok());
    const auto within3s = [](const std::function<bool()>& holds) {
        for (int i = 0; i < 3000 && !holds(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return holds();
    };
    EXPECT_TRUE(within3s([&] { return dev.quiet(); })) << "nothing was sent";

    c.send(makeFrame(code::SelfTest));
    EXPECT_FALSE(dev.idle()) << "the answer is 300 ms away";
    ASSERT_TRUE(within3s([&] { return dev.idle(); }));
    EXPECT_FALSE(dev.quiet()) << "the answer waits unread at the host";
    EXPECT_EQ(c.read(3), bytes("OT\r"));
    EXPECT_TRUE(dev.quiet());

    dev.setFaults({});
    c.send(makeFrame(code::Stream));
    EXPECT_FALSE(dev.quiet());
    const Bytes got = c.read(3 + 4096);
    EXPECT_EQ(got.size(), 3u + 4096u);
    EXPECT_TRUE(within3s([&] { return dev.quiet(); }));
    EXPECT_TRUE(c.drain(50).empty());
}
