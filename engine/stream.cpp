// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/stream.h"

#include <algorithm>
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
    lastAt_ = nowMs;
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
