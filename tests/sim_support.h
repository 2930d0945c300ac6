#pragma once
// What the engine tests share: byte strings and the bytes a list of chunks puts on the wire.
#include <string_view>
#include <vector>

#include "sim/engine.h"

namespace simtest {

using Bytes = std::vector<std::uint8_t>;
using chipsim::Chunk;

inline Bytes bytes(std::string_view s) { return Bytes(s.begin(), s.end()); }

inline Bytes wire(const std::vector<Chunk>& chunks) {
    Bytes out;
    for (const auto& c : chunks)
        out.insert(out.end(), c.bytes.begin(), c.bytes.end());
    return out;
}

}  // namespace simtest
