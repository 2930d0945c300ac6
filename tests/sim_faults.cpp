// Each fault the device can be told to have, as the host would see it on the wire.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/engine.h"
#include "sim_support.h"

using namespace chipsim;
using namespace simtest;
using std::chrono::milliseconds;

namespace {


// Feeds command frames straight into an Engine, with no terminal or thread between, and checks the
// chunks it returns. Faults go in through Options at construction, or through setFaults on an
// engine already in use. Where only the bytes matter, wire() joins the chunks; tests about timing,
// splitting or cancelling look at the chunks themselves. The fault selectors count frames from 1,
// so the order of the feeds decides which frame is hit.
Bytes repeat(std::string_view s, int n) {
    Bytes out;
    for (int i = 0; i < n; ++i)
        out.insert(out.end(), s.begin(), s.end());
    return out;
}

}  // namespace

TEST(SimFaults, ChosenFramesAreAnsweredAsBadOrNotAtAll) {
    struct Case {
        const char* what;
        Faults faults;
        Bytes wire;
    };
    auto badEvery = [](std::uint32_t n) { Faults f; f.badCheck.every = n; return f; };
    // A run is given by its first frame and its length: badRun(2, 2) spoils frames 2 and 3, and
    // frame 4 is answered normally again.
    auto badRun = [](std::uint64_t from, std::uint32_t count) {
        Faults f;
        f.badCheck.from = from;
        f.badCheck.count = count;
        return f;
    };
    auto lostEvery = [](std::uint32_t n) { Faults f; f.lostReply.every = n; return f; };
    auto garbage = [](std::uint32_t every) {
        Faults f;
        f.garbage = {0x00, 0x55, 0xAA};
        f.garbageOn.every = every;
        return f;
    };
    // Garbage comes ahead of replies 2, 4 and 6 only, so the six replies make 6 * 3 + 3 * 3 = 27
    // bytes.
    Bytes garbled;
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
    };
    for (const auto& c : cases) {
        Options o;
        o.faults = c.faults;
        // A new engine for each case starts the frame count again at 1, which the expected
        // positions depend on.
        Engine e(o);
        Bytes out;
        for (int i = 0; i < 6; ++i) {
            auto w = wire(e.feed(makeFrame(code::SelfTest)));
            out.insert(out.end(), w.begin(), w.end());
        }
        EXPECT_EQ(out, c.wire) << c.what;
    }
}

TEST(SimFaults, BadCheckFaultSkipsTheCommandButLostReplyDoesNot) {
    Options o;
    o.faults.badCheck = {0, 1, 1};   // frame 1
    o.faults.lostReply = {0, 2, 1};  // frame 2
    Engine e(o);
    // The two writes go to different addresses so that memory tells them apart afterwards: 0x10
    // still holds the erased 0xFF because its frame was refused, while 0x20 holds 0x00 although
    // the host heard nothing.
    EXPECT_EQ(wire(e.feed(makeFrame(code::WriteByte, 0x10, 0x00))), bytes("Er\r"));
    EXPECT_EQ(wire(e.feed(makeFrame(code::WriteByte, 0x20, 0x00))), Bytes{});
    EXPECT_EQ(e.read(0x10), 0xFF);
    EXPECT_EQ(e.read(0x20), 0x00);

    // A lost reply to a reset still stops a stream: the device did reset.
    Engine r(o);
    // Uses up frame 1, the one with the bad check, so that the reset becomes frame 2, whose reply
    // is lost.
    r.feed(makeFrame(code::SelfTest));
    auto out = r.feed(makeFrame(code::Reset));
    // The chunk has to come even with no bytes in it, since it carries the order to cancel the
    // stream.
    ASSERT_EQ(out.size(), 1u);
    EXPECT_TRUE(out[0].bytes.empty());
    EXPECT_TRUE(out[0].cancelsStream);
}

TEST(SimFaults, SplitRepliesComeOneBytePerWrite) {
    Options o;
    o.faults.splitReplyGapMs = 5;
    o.faults.replyDelayMs = 30;
    o.eraseChipMs = 40;
    Engine e(o);
    auto out = e.feed(makeFrame(code::EraseChip));
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(wire(out), bytes("OO\r"));
    // 40 + 30 = 70 ms stand before the first byte only; the later bytes wait just the 5 ms gap, so
    // the whole reply takes 80 ms.
    EXPECT_EQ(out[0].delay, milliseconds(70));  // the erase, then the extra delay
    EXPECT_EQ(out[1].delay, milliseconds(5));
    EXPECT_EQ(out[2].delay, milliseconds(5));
    for (const auto& c : out)
        EXPECT_EQ(c.bytes.size(), 1u);
}

TEST(SimFaults, StreamGluedToItsAnswerOrCutShort) {
    struct Case {
        const char* what;
        std::uint32_t glue, shortBy;
        std::size_t firstChunk;  // bytes in the write that carries "OO\r"
        std::size_t streamBytes;
        milliseconds gap;        // before the rest of the stream
    };
    // Glued bytes move from the second write to the first and take the pause with them: with 16
    // glued and 96 short, the first write has 3 + 16 = 19 bytes, the second 4000 - 16 = 3984, and
    // the gap is 0 instead of 20 ms.
    const Case cases[] = {
        {"glued 10", 10, 0, 13, 4096, milliseconds(0)},
        {"glued 1", 1, 0, 4, 4096, milliseconds(0)},
        {"short by 100", 0, 100, 3, 3996, milliseconds(20)},
        {"glued and short", 16, 96, 19, 4000, milliseconds(0)},
    };
    for (const auto& c : cases) {
        Options o;
        o.chipSize = 4096;
        o.streamPauseMs = 20;
        o.faults.streamGlueBytes = c.glue;
        o.faults.streamShortBy = c.shortBy;
        Engine e(o);
        // Neighbouring addresses get different values, so a byte dropped or doubled where the two
        // writes meet would show.
        for (std::uint32_t a = 0; a < 4096; ++a)
            e.set(a, static_cast<std::uint8_t>(a * 13));
        auto out = e.feed(makeFrame(code::Stream));
        ASSERT_EQ(out.size(), 2u) << c.what;
        EXPECT_EQ(out[0].bytes.size(), c.firstChunk) << c.what;
        EXPECT_EQ(out[1].delay, c.gap) << c.what;
        Bytes all = wire(out);
        ASSERT_EQ(all.size(), 3 + c.streamBytes) << c.what;
        EXPECT_EQ(Bytes(all.begin(), all.begin() + 3), bytes("OO\r")) << c.what;
        auto m = e.memory();
        // A short stream loses its end, not its start, so it is compared with the first
        // streamBytes of memory.
        EXPECT_EQ(Bytes(all.begin() + 3, all.end()), Bytes(m.begin(), m.begin() + c.streamBytes)) << c.what;
    }
}

TEST(SimFaults, CanChangeWhileRunning) {
    Engine e;
    EXPECT_EQ(wire(e.feed(makeFrame(code::SelfTest))), bytes("OT\r"));
    Faults f;
    f.badCheck.every = 1;
    // A period of 1 hits whatever frame comes next, so it does not matter that one has been
    // counted already.
    e.setFaults(f);
    EXPECT_EQ(wire(e.feed(makeFrame(code::SelfTest))), bytes("Er\r"));
    e.setFaults({});
    EXPECT_EQ(wire(e.feed(makeFrame(code::SelfTest))), bytes("OT\r"));
}
