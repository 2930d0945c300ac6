#pragma once
// The chip's stream: the acknowledgement that starts it, the chip bytes that come with or
// right after it while the wait for it ends, then the bytes stored in order up to the chip's
// size, and the quiet time after which a stream that stopped coming is given up. Fed bytes and
// the time in; the caller keeps the timer, the flags and the file.
#include <cstdint>
#include <vector>

#include <QByteArray>

class ChipStream {
public:
    // The buffer and the count it fills: the session's ReadBuf and CountByte.
    ChipStream(std::vector<uint8_t>& buffer, uint32_t& count) : buffer_(buffer), count_(count) {}

    // --- the answer ---
    // From now, the device's acknowledgement ("O","O") starts the stream.
    void awaitAnswer();
    // A whole reply came; true when it is that acknowledgement. An answer to an earlier reset
    // ("O","B") that arrives now is no answer to the read.
    bool reply(uint8_t first, uint8_t second);
    // It came: what follows, until the wait for it has ended, is chip data kept aside.
    bool answered() const { return answered_; }
    void keep(const uint8_t* bytes, int count);
    // The wait has ended: whether the acknowledgement came, and the chip data kept aside.
    struct Opening {
        bool answered = false;
        QByteArray first;
    };
    Opening endAnswer();

    // --- the stream ---
    // The stream begins: nothing counted yet, the quiet time running from now.
    void begin(int64_t nowMs);
    // Stores what fits the chip (and the buffer) at the count and counts it; bytes past the
    // chip are not stored or counted. True when the chip is in.
    bool take(const uint8_t* bytes, int count, uint32_t chipSize, int64_t nowMs);
    void setQuietMs(int ms) { quietMs_ = ms; }
    int quietMs() const { return quietMs_; }
    // The line's speed, which the stream's bytes must keep up with.
    void setBitsPerSecond(int bitsPerSecond) { bitsPerSecond_ = bitsPerSecond; }
    // How long the stream may go on as it does from now before it counts as stopped (0 or
    // less: it has stopped): quiet for the quiet time, or coming too slowly.
    int64_t msUntilStopped(int64_t nowMs) const;
    // Its bound counts from its start, whatever trickles in: bytes that come at less than a
    // quarter of the line's speed, after the quiet time's allowance, are no stream (a device
    // that keeps saying something else would otherwise hold it for ever).
    bool tooSlow(int64_t nowMs) const { return startAt_ + slowestMs(count_, bitsPerSecond_) + quietMs_ <= nowMs; }
    int64_t startedAt() const { return startAt_; }
    // The longest that bytes may take to come: four times their time on the line.
    static int64_t slowestMs(uint64_t bytes, int bitsPerSecond);

private:
    std::vector<uint8_t>& buffer_;
    uint32_t& count_;
    bool awaiting_ = false;
    bool answered_ = false;
    QByteArray kept_;
    int64_t lastAt_ = 0;
    int64_t startAt_ = 0;
    int quietMs_ = 3000;
    int bitsPerSecond_ = 57600;
};
