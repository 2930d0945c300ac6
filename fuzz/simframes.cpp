// SPDX-License-Identifier: GPL-3.0-or-later
// chipsim's frame parser under any byte stream, split anywhere, with any faults switched on:
// the device does the same whatever the split (same replies, same chip, same counters), and
// its counters agree with a plain reading of the whole stream in one go.
#include <cstdint>
#include <span>
#include <vector>

#include "fuzz/check.h"
#include "fuzz/input.h"
#include "sim/engine.h"

namespace {

using chipsim::Chunk;
using chipsim::Engine;
using chipsim::Stats;

// Reading the stream whole: a ':' with its CR eleven bytes on is a frame (good or bad by its
// check byte); a ':' without one is a bad frame, and the search goes on from the byte after it.
// A device that vanishes at a frame numbered N or later reads nothing after that frame.
Stats reference(std::span<const uint8_t> s, uint64_t vanishAt) {
    Stats st;
    size_t pos = 0;
    while (pos < s.size()) {
        if (s[pos] != chipsim::kFrameStart) {
            ++st.bytesSkipped;
            ++pos;
            continue;
        }
        if (s.size() - pos < chipsim::kFrameSize)
            break;
        ++st.framesReceived;
        if (s[pos + 11] != chipsim::kFrameEnd) {
            ++st.framesBad;
            ++pos;
            continue;
        }
        uint8_t x = 0;
        for (size_t i = 0; i < 10; ++i)
            x ^= s[pos + i];
        ++(x == s[pos + 10] ? st.framesGood : st.framesBad);
        pos += chipsim::kFrameSize;
        if (vanishAt != 0 && st.framesReceived >= vanishAt)
            break;
    }
    return st;
}

std::string show(const Stats& s) {
    return "received " + std::to_string(s.framesReceived) + " good " +
           std::to_string(s.framesGood) + " bad " + std::to_string(s.framesBad) + " skipped " +
           std::to_string(s.bytesSkipped);
}

bool same(const Stats& a, const Stats& b) {
    return a.framesReceived == b.framesReceived && a.framesGood == b.framesGood &&
           a.framesBad == b.framesBad && a.bytesSkipped == b.bytesSkipped;
}

bool same(const std::vector<Chunk>& a, const std::vector<Chunk>& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].bytes != b[i].bytes || a[i].delay != b[i].delay || a[i].kind != b[i].kind ||
            a[i].cancelsStream != b[i].cancelsStream || a[i].cancelsAll != b[i].cancelsAll)
            return false;
    return true;
}

chipsim::FrameSet frameSet(fuzz::Input& in) {
    chipsim::FrameSet f;
    f.every = in.pick(4);
    if (in.flag()) {
        f.from = in.pick(16);
        f.count = in.pick(8);
    }
    return f;
}

chipsim::Options optionsFrom(fuzz::Input& in) {
    chipsim::Options o;
    // Small chips keep every stream cheap; the frame code 7 may still ask for a big one.
    o.chipSize = chipsim::kMinChipSize << in.pick(8);
    o.sectorSize = in.flag() ? 4096 : in.u32() % 70000;
    o.announce = in.flag();
    if (in.flag()) {
        auto& f = o.faults;
        f.badCheck = frameSet(in);
        f.lostReply = frameSet(in);
        f.splitReplyGapMs = int(in.pick(3)) - 1;
        f.streamGlueBytes = in.pick(2) ? in.u32() % 70000 : 0;
        f.streamShortBy = in.pick(2) ? in.u32() % 70000 : 0;
        for (unsigned n = in.pick(4); n > 0; --n)
            f.garbage.push_back(in.byte());
        f.garbageOn = frameSet(in);
        f.replyDelayMs = in.pick(3);
        f.restartOn = frameSet(in);
        f.shortReplyBytes = in.pick(5);
        f.shortReplyOn = frameSet(in);
        for (unsigned n = in.pick(4); n > 0; --n)
            f.wrongReply.push_back(in.byte());
        f.wrongReplyOn = frameSet(in);
        f.streamExtraBytes = in.pick(2) ? in.u32() % 70000 : 0;
        f.floodBytes = in.pick(4096);
        f.floodOn = in.pick(8);
        f.vanishAfterFrames = in.pick(2) ? in.pick(24) : 0;
        f.vanishAfterStreamBytes = in.pick(2) ? in.u32() % 70000 : 0;
    }
    return o;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    const chipsim::Options options = optionsFrom(in);
    uint32_t splitter = in.u32();
    const std::span<const uint8_t> stream = in.rest();

    Engine whole(options);
    const std::vector<Chunk> wholeOut = whole.feed(stream);

    Engine split(options);
    std::vector<Chunk> splitOut;
    for (size_t pos = 0; pos < stream.size();) {
        // Pieces of 0 to 15 bytes, from a small generator the input seeds.
        splitter = splitter * 1103515245u + 12345u;
        const size_t n = std::min<size_t>((splitter >> 16) % 16, stream.size() - pos);
        split.feed(stream.subspan(pos, n), splitOut);
        pos += n;
    }

    const Stats expected = reference(stream, options.faults.vanishAfterFrames);
    FUZZ_CHECK(same(whole.stats(), expected),
               show(whole.stats()) + ", expected " + show(expected));
    FUZZ_CHECK(whole.stats().framesReceived ==
                   whole.stats().framesGood + whole.stats().framesBad,
               show(whole.stats()));
    FUZZ_CHECK(same(split.stats(), whole.stats()),
               "split " + show(split.stats()) + ", whole " + show(whole.stats()));
    FUZZ_CHECK(same(splitOut, wholeOut), "replies differ with the split");
    FUZZ_CHECK(split.vanished() == whole.vanished() && split.chipSize() == whole.chipSize() &&
                   split.writePointer() == whole.writePointer() &&
                   split.bytesWrittenSinceReset() == whole.bytesWrittenSinceReset(),
               "device state differs with the split");
    const auto a = whole.memory(), b = split.memory();
    FUZZ_CHECK(std::equal(a.begin(), a.end(), b.begin(), b.end()), "chip differs with the split");
    return 0;
}
