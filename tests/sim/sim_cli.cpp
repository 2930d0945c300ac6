// SPDX-License-Identifier: GPL-3.0-or-later
// chipsim's options, judged by what a device made from them puts on the wire.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/cli.h"
#include "sim/engine.h"
#include "sim_support.h"

using namespace chipsim;
using namespace simtest;

namespace {

using Argv = std::vector<std::string>;

// Turns option lists into engine options with parseArgs, feeds an Engine a few frames and compares
// the chunks it returns, as bytes or as delays, with what the options should cause. No process or
// terminal is involved. Each case builds a new Engine, so its frame count starts afresh and cases
// cannot affect one another. Bad option lists must be refused with UsageError before any engine
// exists. The times helper repeats an expected reply for frames that are answered alike.
Bytes times(const Bytes& b, int n) {
    Bytes out;
    for (int i = 0; i < n; ++i)
        out = cat({out, b});
    return out;
}

}  // namespace

TEST(SimCli, EachFaultOptionShowsOnTheWire) {
    struct Case {
        Argv args;
        Bytes wire;                // for four frames of `code`
        std::uint8_t code = code::SelfTest;
        bool vanishes = false;
    };
    // The normal self-test reply, and what a restart sends in its place, which is also the
    // announcement at start.
    const Bytes ot = bytes("OT\r"), de = bytes("De\r");
    // An "-every N" option hits frames N, 2N and so on; a "-run F:C" option hits C frames from
    // frame F on, counted from 1. Given both, either is enough: run 1:1 with every 4 cuts replies
    // 1 and 4 to "O", giving O, OT\r, OT\r, O. Stream options change the 4096 bytes of the chip: 7
    // longer is 4103, and 4096 shorter leaves just the OO\r. The literals after \xAA are split
    // because the E of "Er" would otherwise be read as another hex digit.
    const Case cases[] = {
        {{"--bad-check-run", "2:1", "--garbage", "AA", "--garbage-every", "2"},
         cat({ot, bytes("\xAA" "Er\r"), ot, bytes("\xAA" "OT\r")})},
        {{"--restart-every", "2"}, cat({ot, de, ot, de})},
        {{"--restart-run", "2:2"}, cat({ot, de, de, ot})},
        {{"--break-every", "3"}, cat({ot, ot, bytes("OB\r"), ot})},
        {{"--break-run", "1:2"}, cat({bytes("OB\rOB\r"), ot, ot})},
        {{"--short-reply", "1"}, bytes("OOOO")},
        {{"--short-reply", "2", "--short-reply-every", "2"}, bytes("OT\rOTOT\rOT")},
        {{"--short-reply", "1", "--short-reply-run", "3:1"}, bytes("OT\rOT\rOOT\r")},
        {{"--short-reply", "1", "--short-reply-run", "1:1", "--short-reply-every", "4"}, bytes("OOT\rOT\rO")},
        {{"--wrong-reply", "584F0D", "--wrong-reply-run", "2:2"}, cat({ot, bytes("XO\rXO\r"), ot})},
        {{"--wrong-reply", "3f", "--wrong-reply-every", "3"}, bytes("OT\rOT\r?OT\r")},
        {{"--flood", "300", "--flood-on", "3"}, cat({ot, ot, ot, junk(300), ot})},
        {{"--vanish-after-frames", "3"}, cat({ot, ot}), code::SelfTest, true},
        {{"--size", "4096", "--long-stream", "7"},
         times(cat({bytes("OO\r"), Bytes(4103, 0xFF)}), 4), code::Stream},
        {{"--size", "4096", "--vanish-after-stream-bytes", "10"}, cat({bytes("OO\r"), Bytes(10, 0xFF)}),
         code::Stream, true},
        {{"--size", "4096", "--short-stream", "4096"}, times(bytes("OO\r"), 4), code::Stream},
        // Another programmer's words: the frame still executes, the stream still follows.
        {{"--ack", "4F4B"}, bytes("OKOKOKOK"), code::WriteByte},
        {{"--size", "4096", "--ack", "4F"}, times(cat({bytes("O"), Bytes(4096, 0xFF)}), 4), code::Stream},
        {{"--reset-ack", "4F"}, bytes("OOOO"), code::Reset},
    };
    for (const auto& c : cases) {
        std::string what;
        for (const auto& a : c.args)
            what += a + " ";
        const Args args = parseArgs(c.args);
        Engine e(args.options);
        std::vector<Chunk> out;
        for (int i = 0; i < 4; ++i)
            e.feed(makeFrame(c.code), out);
        EXPECT_EQ(wire(out), c.wire) << what;
        // Vanish must be the last chunk although frames are still fed after it, so a vanished
        // device has to stay silent. The empty check guards back().
        EXPECT_EQ(!out.empty() && out.back().kind == Chunk::Kind::Vanish, c.vanishes) << what;
    }
}

TEST(SimCli, AReplyDelayCanBeNarrowedToSomeFrames) {
    struct Case {
        Argv args;
        std::vector<long> delaysMs;  // of the four replies
    };
    const Case cases[] = {
        {{"--reply-delay", "700"}, {700, 700, 700, 700}},
        {{"--reply-delay", "700", "--reply-delay-run", "2:1"}, {0, 700, 0, 0}},
        {{"--reply-delay", "50", "--reply-delay-every", "2"}, {0, 50, 0, 50}},
    };
    for (const auto& c : cases) {
        Engine e(parseArgs(c.args).options);
        std::vector<Chunk> out;
        for (int i = 0; i < 4; ++i)
            e.feed(makeFrame(code::SelfTest), out);
        // Comparing whole vectors also requires exactly one chunk for each reply; a reply that is
        // not delayed counts as 0.
        std::vector<long> got;
        for (const Chunk& ch : out)
            got.push_back(long(std::chrono::duration_cast<std::chrono::milliseconds>(ch.delay).count()));
        EXPECT_EQ(got, c.delaysMs) << c.args.back();
    }
}

// Without --flood-on the junk belongs to startup, so no frame is fed here; with it, the flood
// follows the reply to the frame it names.
TEST(SimCli, FloodAtStartComesAfterTheAnnouncement) {
    const Args args = parseArgs({"--announce", "--flood", "5000000"});
    EXPECT_EQ(wire(Engine(args.options).startup()), cat({bytes("De\r"), junk(5000000)}));
}

TEST(SimCli, RefusesWhatItCannotDo) {
    // These sit at the edges of what is accepted: a short reply may keep 1 or 2 of the three
    // bytes, reply words need whole pairs of hex digits, a run needs both numbers, and an option
    // that takes a value cannot come last without one. A flood of 5000000 passes above, while
    // 2000000000 is too much.
    const Argv wrong[] = {
        {"--short-reply", "0"},
        {"--short-reply", "3"},
        {"--wrong-reply", "5"},
        {"--wrong-reply", "XY"},
        {"--restart-run", "4"},
        {"--short-reply-run", "x:1"},
        {"--reply-delay-run", "2"},
        {"--flood", "2000000000"},
        {"--vanish-after-frames"},
        {"--vanish-after-stream-bytes", "-1"},
        {"--long-stream", "lots"},
        {"--ack", "4"},
        {"--reset-ack"},
        {"--no-such-option"},
    };
    for (const auto& args : wrong)
        EXPECT_THROW(parseArgs(args), UsageError) << args.front();
    // Help comes first, whatever follows it.
    EXPECT_TRUE(parseArgs({"--help", "--no-such-option"}).help);
}
