// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the engine tests share: byte strings and the bytes a list of chunks puts on the wire.
#include <initializer_list>
#include <string_view>
#include <vector>

#include "sim/engine.h"

namespace simtest {

using Bytes = std::vector<std::uint8_t>;
using chipsim::Chunk;

inline Bytes bytes(std::string_view s) { return Bytes(s.begin(), s.end()); }

// Nothing after a vanish reaches the wire.
inline Bytes wire(const std::vector<Chunk>& chunks) {
    Bytes out;
    for (const auto& c : chunks) {
        if (c.kind == Chunk::Kind::Vanish)
            break;
        out.insert(out.end(), c.bytes.begin(), c.bytes.end());
    }
    return out;
}

inline Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

}  // namespace simtest
