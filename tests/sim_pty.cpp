// The device through a real pseudo-terminal, from the client's side, as the program opens it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "sim/ptydevice.h"

using namespace chipsim;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Runs a PtyDevice and talks to it through a Client, which opens the device's slave path like a
// serial port. A test sets up memory, starts the device, opens the client, then sends frames and
// reads the replies. Memory and counters are checked after the reply has been read, because the
// device works on its own while the test waits.
Bytes bytes(std::string_view s) { return Bytes(s.begin(), s.end()); }

class Client {
public:
    explicit Client(const std::string& path) {
        // O_NOCTTY keeps the pty from becoming the controlling terminal of the test process.
        fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY);
        if (fd_ >= 0) {
            termios t{};
            tcgetattr(fd_, &t);
            // Without raw mode the terminal would turn the '\r' of a reply into '\n', hold input
            // back until a line ends, and echo the device's replies to it as if the host had sent
            // them.
            cfmakeraw(&t);
            tcsetattr(fd_, TCSANOW, &t);
        }
    }
    ~Client() { close(); }
    void close() {
        if (fd_ >= 0)
            ::close(fd_);
        // Marks the descriptor as closed, so the destructor does nothing after an explicit
        // close().
        fd_ = -1;
    }
    bool ok() const { return fd_ >= 0; }

    // A failed assertion here returns from send() only; the calling test records the failure and
    // goes on.
    void send(const Frame& f) { ASSERT_EQ(::write(fd_, f.data(), f.size()), 12); }

    // Reads until n bytes have come or the line has been quiet for quietMs.
    Bytes read(std::size_t n, int quietMs = 2000) {
        Bytes out;
        std::uint8_t buf[65536];
        while (out.size() < n) {
            // The timeout starts anew with each piece that arrives: it limits the silence, not the
            // whole read.
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, quietMs) <= 0)
                break;
            // Never takes more than was asked for, so surplus bytes stay in the terminal for the
            // next read() or drain() to find.
            ssize_t got = ::read(fd_, buf, std::min(sizeof buf, n - out.size()));
            if (got <= 0)
                break;
            out.insert(out.end(), buf, buf + got);
        }
        return out;
    }
    // Everything until the line is quiet.
    Bytes drain(int quietMs = 300) { return read(SIZE_MAX, quietMs); }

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
    // Two replies in one read: "OO\r" for the write, then 'O', 'R' and the data byte, with no '\r'
    // after it.
    EXPECT_EQ(c.read(6), (Bytes{'O', 'O', '\r', 'O', 'R', 0x5A}));
    EXPECT_EQ(dev.memory()[0x123], 0x5A);

    Faults f;
    f.badCheck.every = 1;
    dev.setFaults(f);
    c.send(makeFrame(code::WriteByte, 0x124, 0x00));
    EXPECT_EQ(c.read(3), bytes("Er\r"));
    EXPECT_EQ(dev.memory()[0x124], 0xFF);
    // The refused write counts as received too: self-test, write, read, refused write.
    EXPECT_EQ(dev.stats().framesReceived, 4u);
    EXPECT_TRUE(c.drain().empty());
}

TEST(SimPty, StreamArrivesWholeAndEqualsMemory) {
    PtyDevice dev(smallChip());
    Bytes pattern(4096);
    // Adding i >> 8 makes each 256-byte block differ from the one before (byte 0 is 0, byte 256 is
    // 1), so a lost or swapped block is noticed.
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
    // A uniform fill that contains none of the reply letters lets the search below find "OB\r"
    // only where the reset was answered.
    dev.fill(0xA5);
    dev.start();
    Client c(dev.slavePath());
    ASSERT_TRUE(c.ok());

    c.send(makeFrame(code::Stream));
    // Twenty data bytes after "OO\r" prove that the stream is under way before the reset goes out.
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
    // The 3 taken off are the "OO\r" ahead of the data.
    const auto streamed = static_cast<std::size_t>(at - got.begin()) - 3;
    EXPECT_LT(streamed, 4096u);
    EXPECT_TRUE(std::all_of(got.begin() + 3, at, [](std::uint8_t b) { return b == 0xA5; }));

    // Still serving, and a new stream is complete again.
    c.send(makeFrame(code::Stream));
    EXPECT_EQ(c.read(3 + 4096).size(), 3u + 4096u);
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
    // The first three bytes of each round must be the read's reply, so reopening the port alone
    // brings no new "De\r".
    for (int round = 0; round < 3; ++round) {
        Client c(dev.slavePath());
        ASSERT_TRUE(c.ok()) << round;
        c.send(makeFrame(code::ReadByte, 7));
        EXPECT_EQ(c.read(3), (Bytes{'O', 'R', 0xFF})) << round;
    }
    // One self-test and three reads, counted across all four clients.
    EXPECT_EQ(dev.stats().framesGood, 4u);

    // A restart with the host attached announces itself again.
    Client c(dev.slavePath());
    dev.restart();
    EXPECT_EQ(c.read(3), bytes("De\r"));
}
