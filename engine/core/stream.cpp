// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/core/stream.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

void ChipStream::awaitAnswer() {
    awaiting_ = true;
    answered_ = false;
    kept_.clear();
    held_.clear();
}

bool ChipStream::reply(const Replies::Reply& r) {
    if (!awaiting_ || r.first != 'O' || (r.length >= 2 && r.second == 'B'))
        return false;
    awaiting_ = false;
    answered_ = true;
    // The programmer's own acknowledgement, whole, is its own three bytes. Any other reply
    // that begins with "O" was put together from what came: an "O" alone, or "O" and one
    // byte, followed at once by the stream, has had chip bytes joined to it.
    const bool ownWords = r.whole && r.second == 'O' && r.third == '\r';
    const uint8_t rest[2] = {r.second, r.third};
    held_ = ownWords ? QByteArray() : QByteArray(reinterpret_cast<const char*>(rest), std::max(0, r.length - 1));
    return true;
}

void ChipStream::keep(const uint8_t* bytes, int count) {
    if (answered_ && count > 0)
        kept_.append(reinterpret_cast<const char*>(bytes), count);
}

ChipStream::Opening ChipStream::endAnswer() {
    awaiting_ = false;
    Opening o{std::exchange(answered_, false), std::exchange(kept_, QByteArray()), std::exchange(held_, QByteArray())};
    return o;
}

void ChipStream::begin(int64_t nowMs, QByteArray held) {
    count_ = 0;
    lastAt_ = startAt_ = nowMs;
    held_ = std::move(held);
    chipSize_ = 0;
}

int64_t ChipStream::slowestMs(uint64_t bytes, int bitsPerSecond) {
    // Twelve bits a byte is the most a frame of the line takes (start, 8 data, parity, two stop).
    const int64_t bps = std::max(bitsPerSecond, 1);
    return int64_t(std::min<uint64_t>(bytes, uint64_t(INT64_MAX) / 48000) * 48000 / uint64_t(bps));
}

bool ChipStream::take(const uint8_t* bytes, int count, uint32_t chipSize, int64_t nowMs) {
    chipSize_ = chipSize;
    if (count <= 0)
        return false;
    lastAt_ = nowMs;
    // The image is the chip and nothing more: bytes past the chip's size (a device that runs on,
    // a size chosen smaller meanwhile) are shown in the traffic log only, not stored or counted.
    const uint32_t end = std::min<uint32_t>(chipSize, uint32_t(buffer_.size()));
    const uint32_t room = count_ < end ? end - count_ : 0;
    const uint32_t n = std::min<uint32_t>(uint32_t(count), room);
    std::memcpy(buffer_.data() + count_, bytes, n);
    count_ += n;
    return count_ >= chipSize;
}

bool ChipStream::heldCompletes(uint32_t chipSize) const {
    return count_ < chipSize && chipSize - count_ <= uint32_t(held_.size()) && chipSize <= buffer_.size();
}

void ChipStream::takeHeld(uint32_t chipSize) {
    if (!heldCompletes(chipSize))
        return;
    const uint32_t k = chipSize - count_;
    std::memmove(buffer_.data() + k, buffer_.data(), count_);
    std::memcpy(buffer_.data(), held_.constData() + (held_.size() - qsizetype(k)), k);
    count_ = chipSize;
    held_.clear();
}

int64_t ChipStream::msUntilStopped(int64_t nowMs) const {
    const int allowed = chipSize_ != 0 && heldCompletes(chipSize_) ? settleMs_ : quietMs_;
    const int64_t quiet = allowed - (nowMs - lastAt_);
    const int64_t slow = startAt_ + slowestMs(count_, bitsPerSecond_) + quietMs_ - nowMs;
    return std::min(quiet, slow);
}
