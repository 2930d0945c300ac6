#include "engine/stream.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

void ChipStream::awaitAnswer() {
    awaiting_ = true;
    answered_ = false;
    kept_.clear();
}

bool ChipStream::reply(uint8_t first, uint8_t second) {
    if (!awaiting_ || first != 'O' || second != 'O')
        return false;
    awaiting_ = false;
    answered_ = true;
    return true;
}

void ChipStream::keep(const uint8_t* bytes, int count) {
    if (answered_ && count > 0)
        kept_.append(reinterpret_cast<const char*>(bytes), count);
}

ChipStream::Opening ChipStream::endAnswer() {
    awaiting_ = false;
    Opening o{std::exchange(answered_, false), std::exchange(kept_, QByteArray())};
    return o;
}

void ChipStream::begin(int64_t nowMs) {
    count_ = 0;
    lastAt_ = startAt_ = nowMs;
}

int64_t ChipStream::slowestMs(uint64_t bytes, int bitsPerSecond) {
    // Twelve bits a byte is the most a frame of the line takes (start, 8 data, parity, two stop).
    const int64_t bps = std::max(bitsPerSecond, 1);
    return int64_t(std::min<uint64_t>(bytes, uint64_t(INT64_MAX) / 48000) * 48000 / uint64_t(bps));
}

int64_t ChipStream::msUntilStopped(int64_t nowMs) const {
    const int64_t quiet = quietMs_ - (nowMs - lastAt_);
    const int64_t slow = startAt_ + slowestMs(count_, bitsPerSecond_) + quietMs_ - nowMs;
    return std::min(quiet, slow);
}

bool ChipStream::take(const uint8_t* bytes, int count, uint32_t chipSize, int64_t nowMs) {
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
