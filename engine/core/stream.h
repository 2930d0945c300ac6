// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The chip's stream: the acknowledgement that starts it, the chip bytes that come with or
// right after it while the wait for it ends, then the bytes stored in order up to the chip's
// size, and the quiet time after which a stream that stopped coming is given up. Fed bytes and
// the time in; the caller keeps the timer, the flags and the file.
#include <cstdint>
#include <vector>

#include <QByteArray>

#include "engine/core/replies.h"

class ChipStream {
public:
    // The buffer and the count it fills: the session's ReadBuf and CountByte.
    ChipStream(std::vector<uint8_t>& buffer, uint32_t& count) : buffer_(buffer), count_(count) {}

    // --- the answer ---
    // From now, the device's acknowledgement (a reply whose first byte is "O") starts the stream.
    void awaitAnswer();
    // A reply came; true when it is that acknowledgement. An answer to an earlier reset
    // ("O","B") that arrives now is no answer to the read.
    bool reply(const Replies::Reply& r);
    // It came: what follows, until the wait for it has ended, is chip data kept aside.
    bool answered() const { return answered_; }
    void keep(const uint8_t* bytes, int count);
    // The wait has ended: whether the acknowledgement came, the chip data kept aside, and the
    // acknowledgement's bytes after its "O" that may be the chip's first bytes instead.
    struct Opening {
        bool answered = false;
        QByteArray first;
        QByteArray held;
    };
    Opening endAnswer();

    // --- the stream ---
    // The stream begins: nothing counted yet, the quiet time running from now. held: the
    // bytes that were taken as the rest of the acknowledgement but may be chip bytes (an "O"
    // alone, or "O","K", with the stream right behind it): the stream's length tells.
    void begin(int64_t nowMs, QByteArray held = {});
    // Stores what fits the chip (and the buffer) at the count and counts it; bytes past the
    // chip are not stored or counted. True when the chip is in.
    bool take(const uint8_t* bytes, int count, uint32_t chipSize, int64_t nowMs);
    void setQuietMs(int ms) { quietMs_ = ms; }
    int quietMs() const { return quietMs_; }
    // How long the line stays quiet after a stream that the held bytes would complete before
    // they are taken for the chip's first bytes: the pause after which a reply is whole.
    void setSettleMs(int ms) { settleMs_ = ms; }
    // The stream lacks exactly as many bytes as the held bytes' last ones: the acknowledgement
    // was shorter than it looked, and those bytes were the chip's.
    bool heldCompletes(uint32_t chipSize) const;
    // Puts the held bytes that complete the chip in front of what came.
    void takeHeld(uint32_t chipSize);
    // How long the stream may go on as it does from now before it counts as stopped, or as
    // complete with the held bytes (0 or less: it has): quiet for the quiet time (the settle
    // time when the held bytes would complete it), or coming too slowly.
    int64_t msUntilStopped(int64_t nowMs) const;
    // The line's speed, which the stream's bytes must keep up with.
    void setBitsPerSecond(int bitsPerSecond) { bitsPerSecond_ = bitsPerSecond; }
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
    QByteArray held_;
    int64_t lastAt_ = 0;
    uint32_t chipSize_ = 0;
    int64_t startAt_ = 0;
    int quietMs_ = 3000;
    int settleMs_ = 51;
    int bitsPerSecond_ = 57600;
};
