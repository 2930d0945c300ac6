// The chip stream on fed bytes and times: what starts it, what is kept while the wait for its
// answer ends, what is stored and counted, and when a quiet stream counts as stopped.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "engine/stream.h"

namespace {

class Stream : public ::testing::Test {
protected:
    void feed(const QByteArray& bytes, uint32_t chip, int64_t at, bool whole) {
        EXPECT_EQ(stream.take(reinterpret_cast<const uint8_t*>(bytes.constData()), int(bytes.size()), chip, at), whole);
    }
    QByteArray stored(uint32_t from, uint32_t n) const {
        return QByteArray(reinterpret_cast<const char*>(buffer.data() + from), n);
    }

    std::vector<uint8_t> buffer = std::vector<uint8_t>(524288, 0);
    uint32_t count = 77;
    ChipStream stream{buffer, count};
};

TEST_F(Stream, OnlyTheAcknowledgementStartsItAndWhatCameWithItIsKept) {
    const uint8_t ob[] = {'O', 'B', '\r'}, chip[] = {1, 2, 3};
    EXPECT_FALSE(stream.reply('O', 'O')) << "nothing was asked";
    stream.awaitAnswer();
    EXPECT_FALSE(stream.reply('O', 'B')) << "an earlier reset's answer is no answer to the read";
    stream.keep(ob, 3);
    EXPECT_FALSE(stream.answered());
    EXPECT_TRUE(stream.reply('O', 'O'));
    EXPECT_FALSE(stream.reply('O', 'O')) << "the stream starts once";
    stream.keep(chip, 2);
    stream.keep(chip + 2, 1);
    const ChipStream::Opening o = stream.endAnswer();
    EXPECT_TRUE(o.answered);
    EXPECT_EQ(o.first, QByteArray("\x01\x02\x03"));
    EXPECT_FALSE(stream.answered());
    EXPECT_FALSE(stream.endAnswer().answered) << "the next read asks again";
}

TEST_F(Stream, StoresInOrderUpToTheChipAndNoFurther) {
    stream.begin(0);
    EXPECT_EQ(count, 0u);
    feed(QByteArray(4000, 'a'), 4096, 1, false);
    feed(QByteArray(90, 'b'), 4096, 2, false);
    feed(QByteArray("cdefghijklmnop"), 4096, 3, true);  // 14 bytes, 6 of them the chip's
    EXPECT_EQ(count, 4096u);
    EXPECT_EQ(stored(3998, 2), QByteArray("aa"));
    EXPECT_EQ(stored(4088, 8), QByteArray("bbcdefgh"));
    EXPECT_EQ(stored(4096, 2), QByteArray(2, '\0')) << "past the chip nothing is stored";
}

TEST_F(Stream, NeverPastTheBuffer) {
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
