// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The fuzzer's bytes split into knobs and a payload. Knobs come off the end, so the payload keeps
// the front of the input where dictionary words and seeds land whole; a short input reads as
// zero knobs, never as an error.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include <QByteArray>

namespace fuzz {

class Input {
public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    uint8_t byte() { return size_ == 0 ? 0 : data_[--size_]; }
    bool flag() { return byte() & 1; }
    // A value in 0..n-1.
    unsigned pick(unsigned n) { return n == 0 ? 0 : byte() % n; }
    uint32_t u32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v = v << 8 | byte();
        return v;
    }
    int32_t i32() {
        const uint32_t u = u32();
        int32_t v;
        std::memcpy(&v, &u, sizeof v);
        return v;
    }

    // Everything not taken as knobs.
    std::span<const uint8_t> rest() const { return {data_, size_}; }
    QByteArray restBytes() const {
        return QByteArray(reinterpret_cast<const char*>(data_), qsizetype(size_));
    }

private:
    const uint8_t* data_;
    size_t size_;
};

}  // namespace fuzz
