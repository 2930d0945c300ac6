// SPDX-License-Identifier: GPL-3.0-or-later
// The device's behaviour as the host sees it: bytes out for frames in, and the chip's content.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "sim/engine.h"
#include "sim_support.h"

using namespace chipsim;
using namespace simtest;

namespace {


// Keeps the chunks apart, for tests that look at their delays and at how the output is divided.
std::vector<Chunk> send(Engine& e, const Frame& f) { return e.feed(f); }
// Joins the chunks into plain bytes, so delays and chunk boundaries are lost. Tests also call it
// just to run a command and drop the answer.
Bytes reply(Engine& e, const Frame& f) { return wire(send(e, f)); }

// Byte 10 is the XOR of bytes 0 to 9, so flipping one bit of it makes the check wrong while the
// start mark, code, argument and end mark stay valid. For code 0 the check goes from 0x3A to 0x3B.
Frame withBadCheck(Frame f) {
    f[10] ^= 0x01;
    return f;
}

}  // namespace

// The expected bytes are written out by hand, because the other tests build their input with these
// same helpers and would not notice a mistake shared with the engine. The argument goes out low
// byte first: 524288 is 0x80000, sent as 0, 0, 8, 0, and its check is 0x3A ^ 7 ^ 8 = 0x35. In the
// block case the data bytes 1 to 8 XOR to 8.
TEST(SimFrame, BuildsTheFramesTheDeviceExpects) {
    struct Case {
        Frame frame;
        Bytes expected;
    };
    const Case cases[] = {
        {makeFrame(0), {0x3A, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x3A, 0x0D}},
        {makeFrame(5), {0x3A, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0x3F, 0x0D}},
        {makeFrame(255), {0x3A, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0xC5, 0x0D}},
        {makeFrame(7, 524288), {0x3A, 7, 0, 0, 8, 0, 0, 0, 0, 0, 0x35, 0x0D}},
        {makeFrame(4, 0x1234), {0x3A, 4, 0x34, 0x12, 0, 0, 0, 0, 0, 0, 0x18, 0x0D}},
        {makeBlockFrame({1, 2, 3, 4, 5, 6, 7, 8}), {0x3A, 2, 1, 2, 3, 4, 5, 6, 7, 8, 0x3A ^ 2 ^ 8, 0x0D}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Bytes(c.frame.begin(), c.frame.end()), c.expected);
}

TEST(SimEngine, AnswersEachCode) {
    struct Case {
        const char* what;
        Frame frame;
        Bytes reply;
    };
    // The refused sizes lie one below 4096 and one above 524288, the ends of the accepted range.
    // An unknown code with a good check gets "O?", while a bad check gets "Er", so the host can
    // tell a refused command from a damaged frame. A read answers with the data byte in third
    // place and no carriage return.
    const Case cases[] = {
        {"self-test", makeFrame(code::SelfTest), bytes("OT\r")},
        {"block write", makeBlockFrame({}), bytes("OO\r")},
        {"byte write", makeFrame(code::WriteByte, 10, 0x55), bytes("OO\r")},
        {"read of erased", makeFrame(code::ReadByte, 10), {'O', 'R', 0xFF}},
        {"size", makeFrame(code::SetSize, 65536), bytes("OO\r")},
        {"size too small", makeFrame(code::SetSize, 4095), bytes("O?\r")},
        {"size too large", makeFrame(code::SetSize, 524289), bytes("O?\r")},
        {"chip erase", makeFrame(code::EraseChip), bytes("OO\r")},
        {"sector erase", makeFrame(code::EraseSector, 0x2000), bytes("OO\r")},
        {"reset", makeFrame(code::Reset), bytes("OB\r")},
        {"code 1", makeFrame(1), bytes("O?\r")},
        {"code 6", makeFrame(6), bytes("O?\r")},
        {"code 10", makeFrame(10), bytes("O?\r")},
        {"code 254", makeFrame(254), bytes("O?\r")},
        {"bad check byte", withBadCheck(makeFrame(code::SelfTest)), bytes("Er\r")},
    };
    // A new engine for each case keeps an earlier write, erase or size change from altering a
    // later answer; the read case needs address 10 still erased.
    for (const auto& c : cases) {
        Engine e;
        EXPECT_EQ(reply(e, c.frame), c.reply) << c.what;
    }
}

// Writing ANDs the new value into the old one, as flash does: a bit at 0 returns to 1 only by an
// erase. Here 0xF0 & 0x3C leaves 0x30.
TEST(SimEngine, ProgrammingOnlyClearsBits) {
    Engine e;
    EXPECT_EQ(reply(e, makeFrame(code::WriteByte, 0x100, 0xF0)), bytes("OO\r"));
    reply(e, makeFrame(code::WriteByte, 0x100, 0x3C));
    EXPECT_EQ(reply(e, makeFrame(code::ReadByte, 0x100)), (Bytes{'O', 'R', 0x30}));

    reply(e, makeBlockFrame({0x0F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00}));
    // Puts the write pointer back to 0 so that the next block lands on the first one. Without it
    // the block would go to address 8, and the ANDed values below would not appear.
    reply(e, makeFrame(code::Reset));
    reply(e, makeBlockFrame({0xF1, 0x12, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    // 0x0F & 0xF1 = 0x01. Address 7 stays 0x00 although 0xFF was written over it, and address 8 is
    // beyond both blocks.
    EXPECT_EQ(e.read(0), 0x01);
    EXPECT_EQ(e.read(1), 0x12);
    EXPECT_EQ(e.read(7), 0x00);
    EXPECT_EQ(e.read(8), 0xFF);
}

// A block frame carries no address: each one lands at the write pointer and moves it on by 8.
// Block b fills addresses 8b to 8b + 7 with b, so address 17 must hold 17 / 8 = 2.
TEST(SimEngine, BlockWritesFollowTheWritePointer) {
    Engine e;
    for (std::uint8_t b = 0; b < 3; ++b)
        reply(e, makeBlockFrame({b, b, b, b, b, b, b, b}));
    EXPECT_EQ(e.writePointer(), 24u);
    for (std::uint32_t a = 0; a < 24; ++a)
        EXPECT_EQ(e.read(a), a / 8) << a;
    EXPECT_EQ(e.read(24), 0xFF);
}

// The check is tested before the command runs. Each of the three frames would leave a visible mark
// if obeyed: a zero at address 3, zeros from address 0 with a moved pointer, and a smaller chip.
TEST(SimEngine, BadCheckByteChangesNothing) {
    Engine e;
    EXPECT_EQ(reply(e, withBadCheck(makeFrame(code::WriteByte, 3, 0x00))), bytes("Er\r"));
    EXPECT_EQ(reply(e, withBadCheck(makeBlockFrame({}))), bytes("Er\r"));
    EXPECT_EQ(reply(e, withBadCheck(makeFrame(code::SetSize, 4096))), bytes("Er\r"));
    EXPECT_EQ(e.read(3), 0xFF);
    EXPECT_EQ(e.read(0), 0xFF);
    EXPECT_EQ(e.writePointer(), 0u);
    EXPECT_EQ(e.chipSize(), kMaxChipSize);
    // Damaged frames are counted apart from good ones, so a refused frame must not show up in both
    // counters.
    EXPECT_EQ(e.stats().framesBad, 3u);
    EXPECT_EQ(e.stats().framesGood, 0u);
}

// An address is taken modulo the current chip size, not the largest one. With 8192 bytes, both
// 8197 and 24581 mean address 5.
TEST(SimEngine, AddressesWrapAtTheChipSize) {
    Engine e;
    reply(e, makeFrame(code::SetSize, 8192));
    reply(e, makeFrame(code::WriteByte, 8192 + 5, 0x42));
    EXPECT_EQ(e.read(5), 0x42);
    EXPECT_EQ(reply(e, makeFrame(code::ReadByte, 3 * 8192 + 5)), (Bytes{'O', 'R', 0x42}));
}

TEST(SimEngine, ChipEraseTakesItsTimeAndClearsEverything) {
    Options o;
    o.eraseChipMs = 70;
    Engine e(o);
    // Zeros everywhere make the erase visible, since a new chip already reads 0xFF.
    e.fill(0x00);
    auto out = send(e, makeFrame(code::EraseChip));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].bytes, bytes("OO\r"));
    // The engine does not wait; it puts the erase time on the chunk as a delay for whoever sends
    // it, so this test takes no 70 ms.
    EXPECT_EQ(out[0].delay, std::chrono::milliseconds(70));
    for (auto b : e.memory())
        ASSERT_EQ(b, 0xFF);
}

// The erased sector starts at the address rounded down to a multiple of the sector size: 0x1234
// gives 0x1000, and 0x0FFF is the last byte of sector 0. In the wrapped case 8192 + 0x1001 becomes
// 0x1001 before rounding.
TEST(SimEngine, SectorEraseClearsOnlyTheSectorHoldingTheAddress) {
    struct Case {
        std::uint32_t chip, sector, address, first;
    };
    const Case cases[] = {
        {524288, 4096, 0x1234, 0x1000},
        {524288, 4096, 0x0FFF, 0x0000},
        {524288, 65536, 0x12345, 0x10000},
        {8192, 4096, 8192 + 0x1001, 0x1000},  // the address wraps first
    };
    for (const auto& c : cases) {
        Options o;
        o.chipSize = c.chip;
        o.sectorSize = c.sector;
        Engine e(o);
        e.fill(0x00);
        EXPECT_EQ(reply(e, makeFrame(code::EraseSector, c.address)), bytes("OO\r"));
        auto m = e.memory();
        // Walks the whole chip, not just the sector's edges, so an erase that also hits a distant
        // sector is caught. ASSERT stops at the first wrong byte instead of reporting up to half a
        // million.
        for (std::uint32_t a = 0; a < c.chip; ++a) {
            const bool inside = a >= c.first && a < c.first + c.sector;
            ASSERT_EQ(m[a], inside ? 0xFF : 0x00) << "address " << a << " chip " << c.chip
                                                   << " sector " << c.sector;
        }
    }
}

TEST(SimEngine, FindsFramesInAnyByteStream) {
    const Frame ot = makeFrame(code::SelfTest);
    const Frame rd = makeFrame(code::ReadByte, 0x10);
    const Bytes otB(ot.begin(), ot.end()), rdB(rd.begin(), rd.end());
    struct Case {
        const char* what;
        Bytes input;
        Bytes reply;
    };
    // After a false start the search has to resume inside the bytes already taken. With the stray
    // mark, twelve bytes counted from it end on the real frame's check byte, not its end mark.
    // With the cut frame, the twelfth byte falls on the second frame's fifth, a 0. A frame without
    // its end mark gets no answer, not even "Er".
    const Case cases[] = {
        {"noise before", cat({{0x00, 0xFF, 0x0D, 'x'}, otB}), bytes("OT\r")},
        {"stray start mark before", cat({{':'}, otB}), bytes("OT\r")},
        {"frame cut short, next follows", cat({Bytes(otB.begin(), otB.begin() + 7), rdB}),
         {'O', 'R', 0xFF}},
        {"two frames back to back", cat({otB, rdB}), {'O', 'T', '\r', 'O', 'R', 0xFF}},
        {"no end mark", cat({Bytes(otB.begin(), otB.end() - 1), {0x0A}}), {}},
    };
    for (const auto& c : cases) {
        // The same input goes to one engine in a single call and to another a byte at a time. The
        // answers must match, so a partial frame has to survive between calls to feed.
        Engine whole, single;
        EXPECT_EQ(wire(whole.feed(c.input)), c.reply) << c.what;
        Bytes trickled;
        for (auto b : c.input) {
            auto out = single.feed(Bytes{b});
            auto w = wire(out);
            trickled.insert(trickled.end(), w.begin(), w.end());
        }
        EXPECT_EQ(trickled, c.reply) << c.what << " (byte by byte)";
    }
}

TEST(SimEngine, BlockWritesStopAtTheLimitUntilReset) {
    Options o;
    o.chipSize = 4096;
    Engine e(o);
    // The limit is in bytes and a block carries 8. The test sends exactly this many accepted
    // blocks: 512 in the first pass, one holding 0x11, and the rest in the second loop.
    const std::uint32_t blocks = kBlockWriteLimit / 8;
    // One pass over the chip leaves it erased; the next block lands at address 0 again.
    for (std::uint32_t i = 0; i < 4096 / 8; ++i)
        ASSERT_EQ(reply(e, makeBlockFrame({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})), bytes("OO\r"));
    EXPECT_EQ(reply(e, makeBlockFrame({0x11, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})), bytes("OO\r"));
    EXPECT_EQ(e.read(0), 0x11);
    // These blocks are all 0xFF, which clears no bits, so the 0x11 at address 0 survives however
    // often the pointer passes over it.
    for (std::uint32_t i = 4096 / 8 + 1; i < blocks; ++i)
        ASSERT_EQ(reply(e, makeBlockFrame({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})), bytes("OO\r")) << i;

    // The first block past the limit gets an answer of its own, without a carriage return, and its
    // zeros are not written.
    EXPECT_EQ(reply(e, makeBlockFrame({0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00})), bytes("0xL"));
    EXPECT_EQ(e.read(0), 0x11);

    EXPECT_EQ(reply(e, makeFrame(code::Reset)), bytes("OB\r"));
    EXPECT_EQ(e.writePointer(), 0u);
    // The reset lifts the limit and returns the pointer to 0 but does not erase: the new byte is
    // ANDed into the old one, 0x11 & 0x01 = 0x01.
    EXPECT_EQ(reply(e, makeBlockFrame({0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})), bytes("OO\r"));
    EXPECT_EQ(e.read(0), 0x01);
}

TEST(SimEngine, StreamsTheWholeChipAfterAPause) {
    // 5000 is neither a power of two nor a multiple of 4096, so the stream's length must follow
    // the exact size set.
    for (std::uint32_t size : {4096u, 5000u, 65536u, 524288u}) {
        Options o;
        o.streamPauseMs = 15;
        Engine e(o);
        // Multiples of 7 alone repeat every 256 bytes; the second term moves the pattern on by one
        // every 512, so a misplaced block shows. Address 0 holds 0 and address 512 holds 1. The
        // pattern is written before the size shrinks, so it covers the full range.
        for (std::uint32_t a = 0; a < kMaxChipSize; ++a)
            e.set(a, static_cast<std::uint8_t>(a * 7 + (a >> 9)));
        EXPECT_EQ(reply(e, makeFrame(code::SetSize, size)), bytes("OO\r"));
        auto out = send(e, makeFrame(code::Stream));
        // The answer and the content are separate chunks, and the pause is the delay of the
        // second.
        ASSERT_EQ(out.size(), 2u) << size;
        EXPECT_EQ(out[0].bytes, bytes("OO\r"));
        EXPECT_EQ(out[1].delay, std::chrono::milliseconds(15));
        auto m = e.memory();
        EXPECT_EQ(out[1].bytes, Bytes(m.begin(), m.end())) << size;
        EXPECT_EQ(out[1].bytes.size(), size);
    }
}

TEST(SimEngine, AnnouncesItselfOnlyWhenAsked) {
    Options quiet;
    EXPECT_TRUE(wire(Engine(quiet).startup()).empty());

    Options loud;
    loud.announce = true;
    Engine e(loud);
    EXPECT_EQ(wire(e.startup()), bytes("De\r"));
    // Moves the write pointer to 8, so the check for 0 after the restart proves something.
    reply(e, makeBlockFrame({}));
    // A restart forgets half a frame and the write pointer.
    e.feed(Bytes{':', 0x00, 0x00});
    EXPECT_EQ(wire(e.restart()), bytes("De\r"));
    EXPECT_EQ(e.writePointer(), 0u);
    EXPECT_EQ(reply(e, makeFrame(code::SelfTest)), bytes("OT\r"));
}

// Gives each test a scratch directory. The process id in its name keeps test processes running at
// the same time from deleting each other's files.
class SimImage : public ::testing::Test {
protected:
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("sim_image_" + std::to_string(::getpid()));
    void SetUp() override { std::filesystem::create_directories(dir); }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // The temporary stream is destroyed at the end of its statement, which flushes and closes the
    // file, so it is complete before the path is handed to loadImage.
    std::string file(const std::string& name, const Bytes& content) {
        auto p = (dir / name).string();
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(content.data()),
                                                 static_cast<std::streamsize>(content.size()));
        return p;
    }
    static Bytes contents(const std::string& p) {
        // A file that cannot be opened reads as empty, so a missing image fails the comparison
        // instead of throwing.
        std::ifstream f(p, std::ios::binary);
        return Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    }
};

TEST_F(SimImage, SavesTheChipAndLoadsItBack) {
    Options o;
    o.chipSize = 4096;
    Engine e(o);
    // XOR with the high byte makes the 256-byte pages differ: address 0x023 holds 0x23 but 0x123
    // holds 0x22.
    for (std::uint32_t a = 0; a < 4096; ++a)
        e.set(a, static_cast<std::uint8_t>(a ^ (a >> 8)));
    const auto path = (dir / "chip.bin").string();
    ASSERT_TRUE(e.saveImage(path));
    auto m = e.memory();
    EXPECT_EQ(contents(path), Bytes(m.begin(), m.end()));

    Engine other(o);
    auto r = other.loadImage(path);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.bytesLoaded, 4096u);
    auto m2 = other.memory();
    EXPECT_EQ(Bytes(m2.begin(), m2.end()), Bytes(m.begin(), m.end()));
}

TEST_F(SimImage, ShortFileFillsFromZeroAndLongFileIsCut) {
    Options o;
    o.chipSize = 4096;
    Engine e(o);
    // The chip starts as zeros, so 0xFF from address 3 on shows that loading a short file erases
    // the rest instead of leaving old content there.
    e.fill(0x00);
    auto r = e.loadImage(file("short.bin", {1, 2, 3}));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(e.read(0), 1);
    EXPECT_EQ(e.read(2), 3);
    for (std::uint32_t a = 3; a < 4096; ++a)
        ASSERT_EQ(e.read(a), 0xFF) << a;

    Bytes big(5000, 0x22);
    // Marks the last byte that fits. Of 5000 bytes, 4096 are loaded and 904 are reported as
    // ignored.
    big[4095] = 0x33;
    r = e.loadImage(file("long.bin", big));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.bytesLoaded, 4096u);
    EXPECT_EQ(r.bytesIgnored, 904u);
    EXPECT_TRUE(r.longer);
    EXPECT_EQ(e.read(4095), 0x33);

    r = e.loadImage((dir / "missing.bin").string());
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.empty());
    // A failed load leaves the content as it was: the mark from the long file is still there.
    EXPECT_EQ(e.read(4095), 0x33);
}
