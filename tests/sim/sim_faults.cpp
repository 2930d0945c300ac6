// SPDX-License-Identifier: GPL-3.0-or-later
// Each fault the device can be told to have, as the host would see it on the wire.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "sim/cli.h"
#include "sim/engine.h"
#include "sim_support.h"

using namespace chipsim;
using namespace simtest;
using std::chrono::milliseconds;

namespace {

// Takes a view with its own length, so the bytes are appended without a terminating zero. A count
// of 0 gives an empty result.
Bytes repeat(std::string_view s, int n) {
    Bytes out;
    for (int i = 0; i < n; ++i)
        out.insert(out.end(), s.begin(), s.end());
    return out;
}

}  // namespace

// A fault picks its frames by their number, counted from 1. "every" hits each multiple of its
// value; "from" and "count" hit one unbroken run. Each case sends six self-tests, so the joined
// answers show which frames were hit.
TEST(SimFaults, ChosenFramesAreAnsweredOtherwiseOrNotAtAll) {
    struct Case {
        const char* what;
        Faults faults;
        Bytes wire;
    };
    auto badEvery = [](std::uint32_t n) { Faults f; f.badCheck.every = n; return f; };
    // A run starts at frame "from" and lasts "count" frames: 2 and 2 hit frames 2 and 3, and frame
    // 4 is answered normally again.
    auto badRun = [](std::uint64_t from, std::uint32_t count) {
        Faults f;
        f.badCheck.from = from;
        f.badCheck.count = count;
        return f;
    };
    auto lostEvery = [](std::uint32_t n) { Faults f; f.lostReply.every = n; return f; };
    // The garbage goes out ahead of the real reply and does not replace it, so a host has to find
    // its answer behind three stray bytes.
    auto garbage = [](std::uint32_t every) {
        Faults f;
        f.garbage = {0x00, 0x55, 0xAA};
        f.garbageOn.every = every;
        return f;
    };
    auto restartRun = [](std::uint64_t from, std::uint32_t count) {
        Faults f;
        f.restartOn.from = from;
        f.restartOn.count = count;
        return f;
    };
    // Only the first k bytes of the reply are sent. Cut to 2, "OT\r" loses its carriage return and
    // the next reply follows directly.
    auto cut = [](std::uint32_t k, std::uint32_t every) {
        Faults f;
        f.shortReplyBytes = k;
        f.shortReplyOn.every = every;
        return f;
    };
    auto wrong = [](std::string_view with, std::uint32_t every) {
        Faults f;
        f.wrongReply = bytes(with);
        f.wrongReplyOn.every = every;
        return f;
    };
    // Two faults meet on frame 4: the wrong reply is due on 2, 4 and 6, and the cut on 4 alone.
    // The cut works on the replacement, so frame 4 gives "X", not "O".
    Faults wrongAndCut = wrong("XO\r", 2);
    wrongAndCut.shortReplyBytes = 1;
    wrongAndCut.shortReplyOn = {0, 4, 1};
    Bytes garbled;
    // Numbered from 1 like the frames, so the garbage stands before replies 2, 4 and 6.
    for (int i = 1; i <= 6; ++i) {
        if (i % 2 == 0)
            garbled.insert(garbled.end(), {0x00, 0x55, 0xAA});
        garbled.insert(garbled.end(), {'O', 'T', '\r'});
    }
    const Case cases[] = {
        {"none", Faults{}, repeat("OT\r", 6)},
        {"bad every 3rd", badEvery(3), bytes("OT\rOT\rEr\rOT\rOT\rEr\r")},
        {"bad run of 2 from frame 2", badRun(2, 2), bytes("OT\rEr\rEr\rOT\rOT\rOT\r")},
        {"every 2nd reply lost", lostEvery(2), repeat("OT\r", 3)},
        {"garbage before every reply", garbage(1), [] {
             Bytes b;
             for (int i = 0; i < 6; ++i)
                 b.insert(b.end(), {0x00, 0x55, 0xAA, 'O', 'T', '\r'});
             return b;
         }()},
        {"garbage before every 2nd reply", garbage(2), garbled},
        {"restart as frames 2 and 3 arrive", restartRun(2, 2), bytes("OT\rDe\rDe\rOT\rOT\rOT\r")},
        {"every reply cut to 1 byte", cut(1, 1), bytes("OOOOOO")},
        {"every 2nd reply cut to 2 bytes", cut(2, 2), bytes("OT\rOTOT\rOTOT\rOT")},
        {"every 3rd reply wrong", wrong("XO\r", 3), bytes("OT\rOT\rXO\rOT\rOT\rXO\r")},
        {"a lone wrong byte", wrong("?", 1), bytes("??????")},
        {"wrong reply cut short", wrongAndCut, bytes("OT\rXO\rOT\rXOT\rXO\r")},
    };
    for (const auto& c : cases) {
        Options o;
        o.faults = c.faults;
        // One engine serves all six frames of a case because the frame count lives in it; a new
        // engine for each frame would make every one of them frame 1.
        Engine e(o);
        Bytes out;
        for (int i = 0; i < 6; ++i) {
            auto w = wire(e.feed(makeFrame(code::SelfTest)));
            out.insert(out.end(), w.begin(), w.end());
        }
        EXPECT_EQ(out, c.wire) << c.what;
    }
}

// The two faults look alike to a host that ignores the answer, but they differ on the chip: a
// frame taken for damaged is not carried out, while one with a lost reply is. Hence address 0x10
// stays erased and 0x20 is programmed.
TEST(SimFaults, BadCheckFaultSkipsTheCommandButLostReplyDoesNot) {
    Options o;
    o.faults.badCheck = {0, 1, 1};   // frame 1
    o.faults.lostReply = {0, 2, 1};  // frame 2
    Engine e(o);
    EXPECT_EQ(wire(e.feed(makeFrame(code::WriteByte, 0x10, 0x00))), bytes("Er\r"));
    EXPECT_EQ(wire(e.feed(makeFrame(code::WriteByte, 0x20, 0x00))), Bytes{});
    EXPECT_EQ(e.read(0x10), 0xFF);
    EXPECT_EQ(e.read(0x20), 0x00);

    // A lost reply to a reset still stops a stream: the device did reset.
    Engine r(o);
    // Uses up frame 1, which gets the bad check fault, so that the reset arrives as frame 2 and
    // loses its reply.
    r.feed(makeFrame(code::SelfTest));
    auto out = r.feed(makeFrame(code::Reset));
    // The lost reply still yields a chunk, with no bytes. It has to exist, because it carries the
    // order to stop a running stream.
    ASSERT_EQ(out.size(), 1u);
    EXPECT_TRUE(out[0].bytes.empty());
    EXPECT_TRUE(out[0].cancelsStream);
}

// A restart, and a frame taken for a break, both lose the write pointer and say so instead of
// answering.
TEST(SimFaults, RestartOrBreakAsAFrameArrivesForgetsTheWritePointer) {
    for (const bool asBreak : {false, true}) {
        Options o;  // no announcements asked for: the restart says itself all the same
        (asBreak ? o.faults.breakOn : o.faults.restartOn) = {0, 2, 1};
        const Bytes said = bytes(asBreak ? "OB\r" : "De\r");
        Engine e(o);
        // The values tell the three blocks apart by their AND: 0xF0 & 0x3C = 0x30. Had the block
        // of zeros been written, it would leave 0x00 at the address where it landed.
        const std::array<std::uint8_t, 8> a{0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0};
        const std::array<std::uint8_t, 8> b{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
        const std::array<std::uint8_t, 8> c{0x3C, 0x3C, 0x3C, 0x3C, 0x3C, 0x3C, 0x3C, 0x3C};
        EXPECT_EQ(wire(e.feed(makeBlockFrame(a))), bytes("OO\r"));
        EXPECT_EQ(wire(e.feed(makeBlockFrame(b))), said);
        EXPECT_EQ(wire(e.feed(makeBlockFrame(c))), bytes("OO\r"));
        // The pointer was 8 after the first block, went to 0 with the restart or break, and is 8
        // again after the third. Without the loss it would be 16 or more.
        EXPECT_EQ(e.writePointer(), 8u);
        for (std::uint32_t i = 0; i < 8; ++i) {
            EXPECT_EQ(e.read(i), 0x30) << i;      // a, then c over it at address 0 again
            EXPECT_EQ(e.read(8 + i), 0xFF) << i;  // the frame that met the restart wrote nothing
        }

        // A stream running when the restart comes stops.
        Engine s(o);
        // The stream command is frame 1 and gives an answer chunk and a stream chunk. The
        // self-test after it is frame 2, the one that meets the fault.
        ASSERT_EQ(s.feed(makeFrame(code::Stream)).size(), 2u);
        auto out = s.feed(makeFrame(code::SelfTest));
        ASSERT_EQ(out.size(), 1u);
        EXPECT_TRUE(out[0].cancelsStream);
    }
}

// A cut reply takes the stream with it, glued bytes included. A wrong reply only replaces the
// answer, and the content still follows.
TEST(SimFaults, ShortReplyEndsTheFrameButAWrongOneLetsItsStreamFollow) {
    struct Case {
        const char* what;
        std::uint32_t cut;
        std::string_view wrongWith;
        std::uint32_t glue;
        Bytes wire;  // before the stream bytes, if any
        bool streams;
    };
    // A cut of 0 and an empty wrong reply mean that the fault is off. No frames are chosen for
    // either fault, and whichever is set still applies to the stream command.
    const Case cases[] = {
        {"cut to 2", 2, "", 0, bytes("OO"), false},
        {"cut to 1 with bytes glued", 1, "", 4, bytes("O"), false},
        {"wrong", 0, "XO\r", 0, bytes("XO\r"), true},
        {"wrong with bytes glued", 0, "XO\r", 4, bytes("XO\r"), true},
    };
    for (const auto& c : cases) {
        Options o;
        o.chipSize = 4096;
        o.faults.shortReplyBytes = c.cut;
        o.faults.wrongReply = bytes(c.wrongWith);
        o.faults.streamGlueBytes = c.glue;
        Engine e(o);
        for (std::uint32_t a = 0; a < 4096; ++a)
            e.set(a, static_cast<std::uint8_t>(a * 5));
        auto m = e.memory();
        const Bytes expected = c.streams ? cat({c.wire, Bytes(m.begin(), m.end())}) : c.wire;
        EXPECT_EQ(wire(e.feed(makeFrame(code::Stream))), expected) << c.what;

        // Either way the device did what it was told.
        e.feed(makeFrame(code::WriteByte, 0x40, 0x00));
        // The pattern puts 0x40 at this address (64 * 5 = 320, less 256), so reading 0 proves that
        // the write was carried out.
        EXPECT_EQ(e.read(0x40), 0x00) << c.what;
    }
}

// Splitting puts each reply byte in a chunk of its own. The first carries the whole wait, 40 ms of
// erase plus 30 ms of extra delay; the later ones carry only the 5 ms gap.
TEST(SimFaults, SplitRepliesComeOneBytePerWrite) {
    Options o;
    o.faults.splitReplyGapMs = 5;
    o.faults.replyDelayMs = 30;
    o.eraseChipMs = 40;
    Engine e(o);
    auto out = e.feed(makeFrame(code::EraseChip));
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(wire(out), bytes("OO\r"));
    EXPECT_EQ(out[0].delay, milliseconds(70));  // the erase, then the extra delay
    EXPECT_EQ(out[1].delay, milliseconds(5));
    EXPECT_EQ(out[2].delay, milliseconds(5));
    for (const auto& c : out)
        EXPECT_EQ(c.bytes.size(), 1u);
}

TEST(SimFaults, StreamGluedCutShortRunningLongOrVanishing) {
    struct Case {
        const char* what;
        std::uint32_t glue, shortBy, extra;
        std::uint64_t vanishAfter;
        std::size_t firstChunk;  // bytes in the write that carries "OO\r"
        std::size_t streamBytes;
        milliseconds gap;        // before the rest of the stream
        bool vanishes;
    };
    // Glued bytes are taken from the stream, not added to it: with 10 glued the first write has 3
    // + 10 = 13 bytes and the total stays 4096. The rest then follows without the 20 ms pause. The
    // vanishing point counts stream bytes only, not the answer: after 5 of 10 glued bytes, the
    // first write holds 3 + 5 = 8. A point beyond the end, 4000 in a stream of 3996, is never
    // reached.
    const Case cases[] = {
        {"glued 10", 10, 0, 0, 0, 13, 4096, milliseconds(0), false},
        {"glued 1", 1, 0, 0, 0, 4, 4096, milliseconds(0), false},
        {"short by 100", 0, 100, 0, 0, 3, 3996, milliseconds(20), false},
        {"glued and short", 16, 96, 0, 0, 19, 4000, milliseconds(0), false},
        {"stops after 1000", 0, 3096, 0, 0, 3, 1000, milliseconds(20), false},
        {"nothing after the answer", 0, 4096, 0, 0, 3, 0, milliseconds(0), false},
        {"long by 10: reads on past the chip", 0, 0, 10, 0, 3, 4106, milliseconds(20), false},
        {"vanishes after 100", 0, 0, 0, 100, 3, 100, milliseconds(20), true},
        {"vanishes inside the glued bytes", 10, 0, 0, 5, 8, 5, milliseconds(0), true},
        {"vanishes on the last byte", 0, 0, 0, 4096, 3, 4096, milliseconds(20), true},
        {"vanishes in the extra bytes", 0, 0, 10, 4100, 3, 4100, milliseconds(20), true},
        {"stream too short to vanish", 0, 100, 0, 4000, 3, 3996, milliseconds(20), false},
    };
    for (const auto& c : cases) {
        Options o;
        o.chipSize = 4096;
        o.streamPauseMs = 20;
        o.faults.streamGlueBytes = c.glue;
        o.faults.streamShortBy = c.shortBy;
        o.faults.streamExtraBytes = c.extra;
        o.faults.vanishAfterStreamBytes = c.vanishAfter;
        Engine e(o);
        // Memory past the chip size, to tell what a long stream reads on into.
        e.setChipSize(8192);
        Bytes pattern(8192);
        // The second term makes the two halves differ: address 0 holds 0 and address 4096 holds 1.
        // A long stream that started over at address 0 would therefore not pass for one that reads
        // on.
        for (std::uint32_t a = 0; a < 8192; ++a)
            e.set(a, pattern[a] = static_cast<std::uint8_t>(a * 13 + (a >> 12)));
        // Back to the size under test; the upper 4096 bytes keep their pattern for the long
        // streams.
        e.setChipSize(4096);

        auto out = e.feed(makeFrame(code::Stream));
        ASSERT_FALSE(out.empty()) << c.what;
        EXPECT_EQ(out[0].bytes.size(), c.firstChunk) << c.what;
        // When the stream is empty or ends inside the glued bytes, no separate stream chunk
        // follows, so there is no gap to check.
        if (out.size() > 1 && out[1].kind == Chunk::Kind::Stream)
            EXPECT_EQ(out[1].delay, c.gap) << c.what;
        EXPECT_EQ(wire(out), cat({bytes("OO\r"), Bytes(pattern.begin(), pattern.begin() + c.streamBytes)}))
            << c.what;
        // The vanishing is a chunk of its own and comes last, after the bytes that still got out.
        EXPECT_EQ(out.back().kind == Chunk::Kind::Vanish, c.vanishes) << c.what;
    }
}

// All three frames arrive in one call, so the engine has to stop in the middle of its input. The
// second frame triggers the fault and is neither carried out nor answered, and the third is not
// looked at.
TEST(SimFaults, VanishOnAFrameEndsAllOutputAndInput) {
    Options o;
    o.faults.vanishAfterFrames = 2;
    Engine e(o);
    const auto first = makeFrame(code::WriteByte, 0x10, 0x00);
    const auto second = makeFrame(code::WriteByte, 0x20, 0x00);
    const auto third = makeFrame(code::WriteByte, 0x30, 0x00);
    auto out = e.feed(cat({Bytes(first.begin(), first.end()), Bytes(second.begin(), second.end()),
                           Bytes(third.begin(), third.end())}));
    EXPECT_EQ(wire(out), bytes("OO\r"));
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back().kind, Chunk::Kind::Vanish);
    // Stronger than cancelling a stream: whoever sends the chunks must drop everything still
    // waiting.
    EXPECT_TRUE(out.back().cancelsAll);
    EXPECT_TRUE(e.feed(makeFrame(code::WriteByte, 0x40, 0x00)).empty());
    EXPECT_EQ(e.read(0x10), 0x00);
    for (std::uint32_t a : {0x20u, 0x30u, 0x40u})
        EXPECT_EQ(e.read(a), 0xFF) << a;
    // The frame that set off the fault is counted; the one behind it and the one fed later are
    // not.
    EXPECT_EQ(e.stats().framesReceived, 2u);
}

TEST(SimFaults, FloodFollowsItsFrameOrTheStart) {
    const Bytes flood = junk(100000);
    // Junk, not a pattern a host could take for anything.
    std::array<bool, 256> seen{};
    for (auto b : flood)
        seen[b] = true;
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 256);
    EXPECT_EQ(junk(100000), flood);  // and the same on every run

    struct Case {
        const char* what;
        std::uint64_t on;
        Frame frame;
        Bytes atStart, wire;
    };
    const Bytes ot = bytes("OT\r");
    // Frame number 0 stands for the start, where the flood comes after the announcement. With a
    // frame number it comes once, after all that this frame sends: on a stream command, behind the
    // 4096 content bytes.
    const Case cases[] = {
        {"at start", 0, makeFrame(code::SelfTest), cat({bytes("De\r"), flood}), cat({ot, ot, ot})},
        {"after frame 2", 2, makeFrame(code::SelfTest), bytes("De\r"), cat({ot, ot, flood, ot})},
        {"after a stream", 1, makeFrame(code::Stream), bytes("De\r"), [&] {
             Bytes b = cat({bytes("OO\r"), Bytes(4096, 0xFF), flood});
             for (int i = 0; i < 2; ++i)
                 b = cat({b, bytes("OO\r"), Bytes(4096, 0xFF)});
             return b;
         }()},
    };
    for (const auto& c : cases) {
        Options o;
        o.chipSize = 4096;
        o.announce = true;
        o.faults.floodBytes = flood.size();
        o.faults.floodOn = c.on;
        Engine e(o);
        EXPECT_EQ(wire(e.startup()), c.atStart) << c.what;
        Bytes out;
        for (int i = 0; i < 3; ++i)
            out = cat({out, wire(e.feed(c.frame))});
        EXPECT_EQ(out, c.wire) << c.what;
        // Matters most in the first case, where the flood is tied to the start: a restart
        // announces itself but must not set it off again.
        EXPECT_EQ(wire(e.restart()), bytes("De\r")) << c.what << ": a restart is no start";
    }
}

// New faults apply from the next frame on, with no restart of the engine, and an empty set turns
// them off again.
TEST(SimFaults, CanChangeWhileRunning) {
    Engine e;
    EXPECT_EQ(wire(e.feed(makeFrame(code::SelfTest))), bytes("OT\r"));
    Faults f;
    f.badCheck.every = 1;
    e.setFaults(f);
    EXPECT_EQ(wire(e.feed(makeFrame(code::SelfTest))), bytes("Er\r"));
    e.setFaults({});
    EXPECT_EQ(wire(e.feed(makeFrame(code::SelfTest))), bytes("OT\r"));
}

TEST(SimFaults, UnstableBitsFlipFromReadToReadAndASmallerChipRepeats) {
    // 0x10 never holds its bit 2; 0x20's bit 7 is wrong on its first read only.
    const chipsim::Args args = chipsim::parseArgs(
        {"--size", "4096", "--unstable", "0x10:0x04", "--unstable", "32:0x80:1", "--real-size", "4096"});
    Engine e(args.options);
    e.set(0x10, 0x5A);
    e.set(0x20, 0x11);
    // The data byte is the last of the three in the reply. Each call is a real read of the
    // address, so it moves the flip pattern on by one.
    auto readByte = [&](std::uint32_t a) { return wire(e.feed(makeFrame(code::ReadByte, a))).back(); };
    // The mask is XORed in on the first, third and fifth read of the address: 0x5A ^ 0x04 = 0x5E,
    // with the true value in between.
    EXPECT_EQ(readByte(0x10), 0x5E);
    EXPECT_EQ(readByte(0x10), 0x5A);
    EXPECT_EQ(readByte(0x10), 0x5E);
    // Here the optional third field limits the fault to one read: 0x11 ^ 0x80 = 0x91, then the
    // stored value.
    EXPECT_EQ(readByte(0x20), 0x91);
    EXPECT_EQ(readByte(0x20), 0x11);
    EXPECT_EQ(readByte(0x11), 0xFF) << "its neighbours hold";
    // The stream reads each address once more.
    const Bytes stream = wire(e.feed(makeFrame(code::Stream)));
    ASSERT_EQ(stream.size(), 3u + 4096);
    // The content starts after the 3 answer bytes, so address a is found at 3 + a. For 0x10 this
    // is the fourth read, which is true, and the next stream makes the fifth, which flips.
    EXPECT_EQ(stream[3 + 0x10], 0x5A);
    EXPECT_EQ(stream[3 + 0x20], 0x11);
    EXPECT_EQ(wire(e.feed(makeFrame(code::Stream)))[3 + 0x10], 0x5E);

    // Set to 8 KB, the 4 KB chip answers the upper half from the lower one: a write there
    // lands below, and the stream repeats the chip.
    Engine small(chipsim::parseArgs({"--size", "8192", "--real-size", "4096"}).options);
    // 0x1005 lies in the upper half and modulo 4096 is address 5, which is where the stream must
    // show the byte.
    small.feed(makeFrame(code::WriteByte, 0x1005, 0x42));
    const Bytes all = wire(small.feed(makeFrame(code::Stream)));
    ASSERT_EQ(all.size(), 3u + 8192);
    EXPECT_EQ(all[3 + 0x005], 0x42);
    EXPECT_TRUE(std::equal(all.begin() + 3, all.begin() + 3 + 4096, all.begin() + 3 + 4096));
    using Argv = std::vector<std::string>;
    // 0x80000 is one past the last address of the largest chip, a mask of 0 would flip nothing,
    // and 0x100 does not fit in a byte. A real size of 5000 is refused, although the device
    // accepts 5000 as its set size.
    for (const Argv& bad : {Argv{"--unstable", "0x80000"}, Argv{"--unstable", "1:0"}, Argv{"--unstable", "1:0x100"},
                            Argv{"--real-size", "5000"}})
        EXPECT_THROW(chipsim::parseArgs(bad), chipsim::UsageError) << bad.back();
}
