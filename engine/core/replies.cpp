// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/core/replies.h"

#include <algorithm>
#include <cstring>

int Replies::gapMs(int bitsPerSecond) {
    // A reply's bytes follow each other within a byte time or so; allow a few, plus what a
    // USB adapter's latency timer (16 ms by default) and a loaded machine's scheduler may add
    // between two batches. Taking a reply short too early would put the rest of it in front
    // of the next one.
    const int64_t bps = std::max(bitsPerSecond, 1);
    return 50 + int((4 * 10 * 1000 + bps - 1) / bps);
}

void Replies::watch(const uint8_t* bytes, int count, int64_t nowMs) {
    for (int i = 0; i < count; ++i) {
        if (prev_ == 'O' && bytes[i] == 'B') {
            resetAnswered_ = true;
            sinceResetAnswer_ = 0;
            if (resetsOwed_ > 0)
                --resetsOwed_;
        } else if (sinceResetAnswer_ < INT_MAX) {
            ++sinceResetAnswer_;
        }
        prev_ = bytes[i];
        std::memmove(tail_, tail_ + 1, kTail - 1);
        tail_[kTail - 1] = bytes[i];
        tailLength_ = std::min(tailLength_ + 1, kTail);
    }
    if (count > 0)
        lastByteAt_ = nowMs;
}

QByteArray Replies::lastBytes() const {
    return QByteArray(reinterpret_cast<const char*>(tail_ + kTail - tailLength_), tailLength_);
}

// A reply is three bytes: one that begins with "O" and is the last thing that came has its
// "O" among the last three.
bool Replies::lastReplyBeginsWithO() const { return lastBytes().right(3).contains('O'); }

bool Replies::resetAnsweredOtherwise() const { return !resetAnswered_ && lastReplyBeginsWithO(); }

bool Replies::resetRefused() const { return !resetAnswered_ && tailLength_ > 0 && !lastReplyBeginsWithO(); }

std::optional<Replies::Reply> Replies::feed(const uint8_t* bytes, int count, int64_t nowMs, int* used) {
    watch(bytes, count, nowMs);
    for (int i = 0; i < count; ++i) {
        bytes_[length_++] = bytes[i];
        if (length_ < 3)
            continue;
        length_ = 0;
        if (owed_ > 0)
            --owed_;
        *used = i + 1;
        return Reply{bytes_[0], bytes_[1], bytes_[2], true};
    }
    *used = count;
    if (length_ > 0)
        lastAt_ = nowMs;
    return std::nullopt;
}

std::optional<Replies::Reply> Replies::cutIfDue(int64_t nowMs) {
    if (length_ == 0 || msUntilCut(nowMs) > 0)
        return std::nullopt;
    const auto came = uint8_t(length_);
    for (int i = length_; i < 3; ++i)
        bytes_[i] = 0;
    length_ = 0;
    return Reply{bytes_[0], bytes_[1], bytes_[2], false, came};
}
