// SPDX-License-Identifier: GPL-3.0-or-later
// The chip stream on fed bytes and times: what starts it, what is kept while the wait for its
// answer ends, what is stored and counted, and when a quiet stream counts as stopped.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/stream.h"

namespace {

class Stream : public ::testing::Test {
protected:
    // Here whole is the result expected of take: true once the batch has brought the count up to
    // the chip's size.
    void feed(const QByteArray& bytes, uint32_t chip, int64_t at, bool whole) {
        EXPECT_EQ(stream.take(reinterpret_cast<const uint8_t*>(bytes.constData()), int(bytes.size()), chip, at), whole);
    }
    QByteArray stored(uint32_t from, uint32_t n) const {
        return QByteArray(reinterpret_cast<const char*>(buffer.data() + from), n);
    }

    // As large as the biggest chip fed here, so a smaller chip leaves room to see writes past its
    // end.
    std::vector<uint8_t> buffer = std::vector<uint8_t>(524288, 0);
    // Starts at a value other than zero so that the reset done by begin can be seen.
    uint32_t count = 77;
    // Works on the buffer and count above by reference, so they must be declared first; tests read
    // results from them directly.
    ChipStream stream{buffer, count};
};

// A reply as the line put it together: its bytes that came (fewer than three: cut short).
Replies::Reply reply(const QByteArray& came) {
    Replies::Reply r;
    const auto at = [&](int i) { return i < came.size() ? uint8_t(came[i]) : uint8_t(0); };
    r.first = at(0);
    r.second = at(1);
    r.third = at(2);
    r.whole = came.size() == 3;
    r.length = uint8_t(came.size());
    return r;
}

TEST_F(Stream, AReplyThatBeginsWithOStartsItAndWhatCameWithItIsKept) {
    const uint8_t ob[] = {'O', 'B', '\r'}, chip[] = {1, 2, 3};
    EXPECT_FALSE(stream.reply(reply("OO\r"))) << "nothing was asked";
    stream.awaitAnswer();
    EXPECT_FALSE(stream.reply(reply("OB\r"))) << "an earlier reset's answer is no answer to the read";
    EXPECT_FALSE(stream.reply(reply("OB"))) << "nor is it cut short";
    EXPECT_FALSE(stream.reply(reply("Er\r")));
    stream.keep(ob, 3);
    EXPECT_FALSE(stream.answered());
    EXPECT_TRUE(stream.reply(reply("OO\r")));
    EXPECT_FALSE(stream.reply(reply("OO\r"))) << "the stream starts once";
    stream.keep(chip, 2);
    stream.keep(chip + 2, 1);
    const ChipStream::Opening o = stream.endAnswer();
    EXPECT_TRUE(o.answered);
    EXPECT_EQ(o.first, QByteArray("\x01\x02\x03"));
    EXPECT_TRUE(o.held.isEmpty()) << "the programmer's own three bytes are its own";
    EXPECT_FALSE(stream.answered());
    EXPECT_FALSE(stream.endAnswer().answered) << "the next read asks again";

    // Any other first byte "O" serves; what came after it may be the chip's.
    for (const QByteArray& answer : {QByteArray("O"), QByteArray("OK"), QByteArray("OK\r"), QByteArray("O\0\xFF")}) {
        stream.awaitAnswer();
        EXPECT_TRUE(stream.reply(reply(answer))) << answer.toHex().constData();
        EXPECT_EQ(stream.endAnswer().held, answer.mid(1)) << answer.toHex().constData();
    }
}

// An "O" alone with the stream right behind it: the line joins the stream's first bytes to it.
// The stream's length tells: short by exactly those bytes, they were the chip's.
TEST_F(Stream, HeldBytesCompleteTheChipOnlyWhenItLacksExactlyThem) {
    stream.setQuietMs(3000);
    stream.setSettleMs(51);
    stream.begin(0, QByteArray("\x11\x22"));
    feed(QByteArray(4000, 'a'), 4096, 1, false);
    EXPECT_FALSE(stream.heldCompletes(4096)) << "far short: a stream still coming, or stopped";
    EXPECT_EQ(stream.msUntilStopped(1), 3000);
    feed(QByteArray(93, 'b'), 4096, 2, false);
    EXPECT_FALSE(stream.heldCompletes(4096)) << "three short: more than was held";
    feed(QByteArray(1, 'c'), 4096, 3, false);
    EXPECT_TRUE(stream.heldCompletes(4096)) << "two short: both held bytes are the chip's";
    EXPECT_EQ(stream.msUntilStopped(3), 51) << "a reply's pause decides, not the stream's quiet time";
    stream.takeHeld(4096);
    EXPECT_EQ(count, 4096u);
    EXPECT_EQ(stored(0, 3), QByteArray("\x11\x22" "a"));
    EXPECT_EQ(stored(4093, 3), QByteArray("bbc"));

    // "O","K" and the stream: one short, the last held byte is the chip's first.
    stream.begin(0, QByteArray("K\x22"));
    feed(QByteArray(4095, 'a'), 4096, 1, false);
    EXPECT_TRUE(stream.heldCompletes(4096));
    stream.takeHeld(4096);
    EXPECT_EQ(stored(0, 2), QByteArray("\x22" "a"));
    stream.begin(0, QByteArray("K\x22"));
    feed(QByteArray(4096, 'a'), 4096, 1, true);
    EXPECT_FALSE(stream.heldCompletes(4096)) << "the whole chip came: they were the answer's";
}

TEST_F(Stream, StoresInOrderUpToTheChipAndNoFurther) {
    stream.begin(0);
    EXPECT_EQ(count, 0u);
    feed(QByteArray(4000, 'a'), 4096, 1, false);
    feed(QByteArray(90, 'b'), 4096, 2, false);
    // 4000 and 90 bytes make 4090, leaving room for six: c to h are stored, i to p dropped.
    feed(QByteArray("cdefghijklmnop"), 4096, 3, true);  // 14 bytes, 6 of them the chip's
    EXPECT_EQ(count, 4096u);
    EXPECT_EQ(stored(3998, 2), QByteArray("aa"));
    EXPECT_EQ(stored(4088, 8), QByteArray("bbcdefgh"));
    EXPECT_EQ(stored(4096, 2), QByteArray(2, '\0')) << "past the chip nothing is stored";
}

TEST_F(Stream, NeverPastTheBuffer) {
    // Set directly, without begin, which would put it back to 0. Eight places are left, so half of
    // the 16 bytes fit; a later batch stores nothing but still reports the chip whole.
    count = 524280;
    feed(QByteArray(16, 'z'), 524288, 0, true);
    EXPECT_EQ(count, 524288u);
    EXPECT_EQ(stored(524280, 8), QByteArray(8, 'z'));
    feed(QByteArray(4, 'y'), 524288, 1, true);
    EXPECT_EQ(count, 524288u);
}

TEST_F(Stream, AnEmptyBatchIsNoEnd) {
    stream.begin(0);
    feed(QByteArray(), 4096, 0, false);
}

TEST_F(Stream, StoppedOnceQuietForTheQuietTime) {
    stream.setQuietMs(3000);
    stream.begin(100);
    EXPECT_EQ(stream.msUntilStopped(100), 3000);
    feed(QByteArray(4000, 'a'), 524288, 2000, false);
    EXPECT_EQ(stream.msUntilStopped(4850), 150) << "a 2.85 s pause is no stop";
    EXPECT_GT(stream.msUntilStopped(4999), 0);
    EXPECT_LE(stream.msUntilStopped(5000), 0);
    feed(QByteArray(), 4096, 6000, false);
    EXPECT_LE(stream.msUntilStopped(6000), 0) << "an empty batch brings nothing";
}

// Counted from its start, a stream may take four times as long as its bytes take on the line,
// and the quiet time more: bytes that trickle in never stop the quiet time running out, but
// they do not hold the stream for ever.
TEST_F(Stream, StoppedOnceItComesTooSlowly) {
    stream.setQuietMs(3000);
    stream.setBitsPerSecond(57600);  // 1200 bytes: 1000 ms allowed
    stream.begin(0);
    feed(QByteArray(1200, 'a'), 524288, 10, false);
    for (int64_t t = 200; t < 4000; t += 200)
        feed(QByteArray("OB\r"), 524288, t, false);
    EXPECT_FALSE(stream.tooSlow(3900));
    EXPECT_GT(stream.msUntilStopped(3900), 0);
    // 1257 bytes by now: 1047 ms of theirs and the quiet time.
    EXPECT_EQ(stream.msUntilStopped(4000), 47);
    EXPECT_TRUE(stream.tooSlow(4047));
    EXPECT_LE(stream.msUntilStopped(4047), 0);

    // At the line's speed it is never too slow.
    stream.begin(0);
    for (int64_t t = 1; t <= 60000; t += 1)
        feed(QByteArray(6, 'a'), 524288, t, false);
    EXPECT_FALSE(stream.tooSlow(60000));
    EXPECT_EQ(stream.msUntilStopped(60000), 3000);
}

}  // namespace
