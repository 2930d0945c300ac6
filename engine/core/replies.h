// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The device's replies, put together from the batches the line happens to deliver: three bytes
// make a reply, and a reply whose rest does not follow within a pause is taken as it is. Also
// the answers still owed to frames sent, and the resets' answers ("O","B") looked for byte by
// byte, after the last of which every reply is the next frame's. Fed bytes and the time in,
// replies out; the caller keeps the timer and says what the time is.
#include <climits>
#include <cstdint>
#include <limits>
#include <optional>

#include <QByteArray>

class Replies {
public:
    struct Reply {
        uint8_t first = 0, second = 0, third = 0;
        bool whole = true;  // false: cut short after the pause, the missing bytes 0
        uint8_t length = 3;  // the bytes that came
    };

    // The pause after which a reply cut short is taken as it is, at the line's speed.
    static int gapMs(int bitsPerSecond);
    void setBitsPerSecond(int bitsPerSecond) { gapMs_ = gapMs(bitsPerSecond); }
    int gapMs() const { return gapMs_; }

    // Takes bytes until a reply is whole; *used says how many it took (all of them when none
    // is). A batch that leaves a reply short starts the pause afresh. The whole batch is
    // watched for a reset's answer first: one that shares a batch with an earlier reply is no
    // reply of its own, yet it has come.
    std::optional<Reply> feed(const uint8_t* bytes, int count, int64_t nowMs, int* used);
    // A reply is begun and not yet whole: the pause is running.
    bool pending() const { return length_ > 0; }
    // Once the pause has run out, the short reply as it stands; before, nothing.
    std::optional<Reply> cutIfDue(int64_t nowMs);
    // How long until the pause runs out (0 or less: it has).
    int64_t msUntilCut(int64_t nowMs) const { return gapMs_ - (nowMs - lastAt_); }
    // What was begun belongs to nothing now (a wait starts, the mode changes).
    void drop() { length_ = 0; }

    // The answers owed: one for every frame sent, less every whole reply taken. A reply cut
    // short may be the front of one whose rest is still coming: it pays off nothing.
    void frameSent(bool reset = false) {
        ++owed_;
        if (reset)
            ++resetsOwed_;
    }
    int owed() const { return owed_; }
    int resetsOwed() const { return resetsOwed_; }
    bool answerOwed() const { return owed_ > 0 || resetsOwed_ > 0; }
    // Something may still answer a frame sent before (a stream broken off, a run before this).
    void mayBeOwed() { owed_ = owed_ > 0 ? owed_ : 1; }
    // In step with the device again: nothing is owed.
    void inStep() { owed_ = 0; }

    // --- the resets' answers, byte by byte: what comes before one (a stream broken off, a
    // reply cut short, junk) need not come in threes ---
    void watch(const uint8_t* bytes, int count, int64_t nowMs);
    // Getting in step begins: only a reset's answer from now on counts.
    void awaitResetAnswer() {
        resetAnswered_ = false;
        sinceResetAnswer_ = INT_MAX;
        tailLength_ = 0;
    }
    // Every reset sent has been answered, and the last thing that came is that answer (its CR
    // at most after it).
    bool resetAnswered() const { return resetAnswered_ && resetsOwed_ == 0 && sinceResetAnswer_ <= 1; }
    // A programmer that answers the reset in other words than "O","B": none came since getting
    // in step began, and the last thing that came is a reply that begins with "O" (an "O"
    // among the last three bytes).
    bool resetAnsweredOtherwise() const;
    // Something came since getting in step began, and none of it ends in an answer to a reset:
    // no "O","B" and no "O" among the last three bytes.
    bool resetRefused() const;
    // The last bytes that came since getting in step began, eight at most: what to name.
    QByteArray lastBytes() const;
    // How long the line has been quiet (nothing watched yet: for ever).
    int64_t quietMs(int64_t nowMs) const { return nowMs - lastByteAt_; }
    // When the last byte was watched: it changes whenever anything comes.
    int64_t lastByteAt() const { return lastByteAt_; }
    // A reset's answer that never came is not waited for again.
    void forgetResets() { resetsOwed_ = 0; }

private:
    bool lastReplyBeginsWithO() const;

    uint8_t bytes_[3] = {};
    int length_ = 0;
    int64_t lastAt_ = 0;  // the last batch of the reply not yet whole
    int gapMs_ = gapMs(57600);
    int owed_ = 0;
    int resetsOwed_ = 0;
    uint8_t prev_ = 0;           // the byte before, as "O","B" may be split between batches
    int sinceResetAnswer_ = 0;   // bytes after the latest "O","B" (its CR is one)
    bool resetAnswered_ = false;
    static constexpr int kTail = 8;
    uint8_t tail_[kTail] = {};    // the last bytes watched, the latest last
    int tailLength_ = 0;          // how many of them came since getting in step began
    int64_t lastByteAt_ = std::numeric_limits<int64_t>::min() / 2;
};
