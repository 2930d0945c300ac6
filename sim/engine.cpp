// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/engine.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace chipsim {

namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

// Builds the fixed three-byte answers. The last byte is unsigned so that it can carry raw data as
// well as CR, which a single-byte read relies on.
std::vector<std::uint8_t> bytes3(char a, char b, std::uint8_t c) {
    return {static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b), c};
}

// Bytes 4F 4F 0D come out as "4F 4F 0D". The four-byte buffer just holds a space, two digits and
// the terminator.
std::string hex(std::span<const std::uint8_t> b) {
    std::string s;
    char buf[4];
    for (std::size_t i = 0; i < b.size(); ++i) {
        std::snprintf(buf, sizeof buf, i ? " %02X" : "%02X", b[i]);
        s += buf;
    }
    return s;
}

// The low byte comes first: 45 23 01 in bytes 2 to 4 gives 0x012345.
std::uint32_t address24(const Frame& f) {
    return std::uint32_t(f[2]) | std::uint32_t(f[3]) << 8 | std::uint32_t(f[4]) << 16;
}

}  // namespace

// XOR over at most ten bytes, so a whole 12-byte frame can be passed without its own check byte
// and end mark being counted.
std::uint8_t checkByte(std::span<const std::uint8_t> firstTen) {
    std::uint8_t x = 0;
    for (std::size_t i = 0; i < 10 && i < firstTen.size(); ++i)
        x ^= firstTen[i];
    return x;
}

std::vector<std::uint8_t> junk(std::size_t n, std::uint64_t seed) {
    // splitmix64: cheap enough for megabytes, and no byte value is favoured.
    std::vector<std::uint8_t> out(n);
    std::uint64_t state = seed;
    // One 64-bit value yields eight bytes, low byte first. The inner loop stops at n, so a shorter
    // request is a prefix of a longer one with the same seed.
    for (std::size_t i = 0; i < n; i += 8) {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        z ^= z >> 31;
        for (std::size_t k = 0; k < 8 && i + k < n; ++k)
            out[i + k] = static_cast<std::uint8_t>(z >> (8 * k));
    }
    return out;
}

// Bytes 6 to 9 stay zero but still belong to the XOR. For code 4 at 0x012345 the frame starts 3A
// 04 45 23 01, and its check byte is 3A^04^45^23^01 = 59. Address bits above 24 are dropped.
Frame makeFrame(std::uint8_t c, std::uint32_t address, std::uint8_t data) {
    Frame f{};
    f[0] = kFrameStart;
    f[1] = c;
    f[2] = address & 0xFF;
    f[3] = (address >> 8) & 0xFF;
    f[4] = (address >> 16) & 0xFF;
    f[5] = data;
    f[10] = checkByte(f);
    f[11] = kFrameEnd;
    return f;
}

// The data takes bytes 2 to 9, where other frames hold address and data, so a block frame has no
// address. The engine places it at its write pointer.
Frame makeBlockFrame(const std::array<std::uint8_t, 8>& data) {
    Frame f{};
    f[0] = kFrameStart;
    f[1] = code::WriteBlock;
    std::copy(data.begin(), data.end(), f.begin() + 2);
    f[10] = checkByte(f);
    f[11] = kFrameEnd;
    return f;
}

Engine::Engine(Options options)
    : options_(std::move(options)), mem_(kMaxChipSize, 0xFF), chipSize_(kMaxChipSize) {
    // Memory is allocated at the maximum size whatever the chip size, so later size changes need
    // no reallocation. options_.chipSize keeps the value asked for; chipSize_ holds the clamped
    // one that the engine uses.
    setChipSize(options_.chipSize);
    // A sector erase divides by this value, so zero must not get through.
    if (options_.sectorSize == 0)
        options_.sectorSize = 4096;
}

void Engine::setChipSize(std::uint32_t size) {
    // The lower bound also keeps chipSize_ from being zero, which wrap() and writePointer() need
    // for their modulo. A request for 1000 becomes 4096.
    chipSize_ = std::clamp(size, kMinChipSize, kMaxChipSize);
}

// The address must already be wrapped, as it indexes memory directly. Each call counts as a read
// for every matching entry, so call it once per byte the device really reads.
std::uint8_t Engine::readOut(std::uint32_t address) {
    const auto& unstable = options_.faults.unstable;
    std::uint8_t value = mem_[address];
    // Faults can be replaced at any time. Growing the list here gives new entries a zero count,
    // while existing positions keep theirs.
    unstableReads_.resize(unstable.size(), 0);
    for (std::size_t k = 0; k < unstable.size(); ++k) {
        if (unstable[k].address != address)
            continue;
        const std::uint64_t n = ++unstableReads_[k];
        // With reads = 3, reads 1 and 3 come out inverted, while read 2 and all from the 4th on
        // are steady. With reads = 0 the alternation never ends.
        if (n % 2 == 1 && (unstable[k].reads == 0 || n <= unstable[k].reads))
            value ^= unstable[k].mask;
    }
    return value;
}

// Goes straight to memory, not through readOut(), so looking at a byte from outside neither shows
// unstable bits nor advances their counts.
std::uint8_t Engine::read(std::uint32_t address) const { return mem_[wrap(address)]; }
void Engine::set(std::uint32_t address, std::uint8_t value) { mem_[wrap(address)] = value; }
// Covers the whole allocation, including what lies beyond the current chip size.
void Engine::fill(std::uint8_t value) { std::fill(mem_.begin(), mem_.end(), value); }
std::span<const std::uint8_t> Engine::memory() const { return {mem_.data(), chipSize_}; }

std::vector<Chunk> Engine::announcement() const {
    std::vector<Chunk> out;
    if (options_.announce)
        out.push_back({bytes3('D', 'e', '\r'), microseconds(0), Chunk::Kind::Announce, false});
    return out;
}

std::vector<Chunk> Engine::startup() const {
    std::vector<Chunk> out = announcement();
    const auto& faults = options_.faults;
    // Frames are numbered from 1, so floodOn 0 can never match one in handleFrame() and is free to
    // mean startup.
    if (faults.floodBytes != 0 && faults.floodOn == 0)
        out.push_back({junk(faults.floodBytes), microseconds(0), Chunk::Kind::Flood, false});
    auto beat = heartbeat();
    out.insert(out.end(), beat.begin(), beat.end());
    return out;
}

std::vector<Chunk> Engine::heartbeat() const {
    const std::uint32_t ms = options_.faults.resetLoopMs;
    if (ms == 0)
        return {};
    // Behind whatever is on its way out: a loop begun mid-stream follows the stream.
    return {{bytes3('O', 'B', '\r'), milliseconds(ms), Chunk::Kind::Heartbeat, false}};
}

// Memory, frame numbering, statistics and unstable read counts all carry on. The first chunk must
// carry the stream cancel, so with announcements off an empty chunk is sent just for that.
std::vector<Chunk> Engine::restart() {
    writePointer_ = 0;
    pending_.clear();
    std::vector<Chunk> out = announcement();
    if (out.empty())
        out.push_back({{}, microseconds(0), Chunk::Kind::Announce, true});
    else
        out.front().cancelsStream = true;
    return out;
}

std::vector<Chunk> Engine::feed(std::span<const std::uint8_t> input) {
    std::vector<Chunk> out;
    feed(input, out);
    return out;
}

void Engine::feed(std::span<const std::uint8_t> input, std::vector<Chunk>& out) {
    if (vanished_)
        return;
    // Input is buffered because a frame may be spread over several calls. Whatever is left after
    // the loop waits here for the next one.
    pending_.insert(pending_.end(), input.begin(), input.end());
    std::size_t pos = 0;
    for (;;) {
        auto start = std::find(pending_.begin() + pos, pending_.end(), kFrameStart);
        stats_.bytesSkipped += std::distance(pending_.begin() + pos, start);
        pos = std::distance(pending_.begin(), start);
        // Also the way out when no ':' is left: start is then the end of the buffer, and zero
        // bytes remain. Otherwise the partial frame stays, beginning at its ':'.
        if (pending_.size() - pos < kFrameSize)
            break;
        Frame f;
        std::copy_n(pending_.begin() + pos, kFrameSize, f.begin());
        if (f[11] != kFrameEnd) {
            // Most likely a stray ':' in front of a real frame, or a frame that lost a byte.
            // Answering would give the host a reply it cannot pair with anything, so drop it
            // silently and look for the next ':' inside it, where the real frame may start.
            ++stats_.framesReceived;
            ++stats_.framesBad;
            log("frame " + hex(f) + " -> no end mark, dropped");
            // Only the ':' is passed over. With a stray ':' at 0 and a real frame at 1 to 12, the
            // first window ends on the real check byte; the next search finds the frame at 1. The
            // dropped window has used up a frame number, so the real frame gets the following one.
            ++pos;
            continue;
        }
        // Advanced before handling, since the frame is consumed whatever its answer turns out to
        // be.
        pos += kFrameSize;
        handleFrame(f, out);
        if (vanished_) {
            pending_.clear();
            return;
        }
    }
    // Erased once after the loop instead of per frame, so the remaining bytes are moved only once
    // per call.
    pending_.erase(pending_.begin(), pending_.begin() + pos);
}

// Faults are tried in a fixed order, and the first match wins: vanish, reset loop, restart, break.
// Only a frame that passes them all is executed or answered, and its reply then goes through
// emitReply().
void Engine::handleFrame(const Frame& f, std::vector<Chunk>& out) {
    const std::uint64_t frameNo = ++stats_.framesReceived;
    const auto& faults = options_.faults;
    const bool good = checkByte(f) == f[10];
    if (good)
        ++stats_.framesGood;
    else
        ++stats_.framesBad;

    // Tested with >= because a window without an end mark takes a number but never gets here. If
    // the limit is 5 and window 5 was dropped, frame 6 triggers it.
    if (faults.vanishAfterFrames != 0 && frameNo >= faults.vanishAfterFrames) {
        log("frame " + std::to_string(frameNo) + ": " + hex(f) + " -> device gone");
        vanished_ = true;
        out.push_back({{}, microseconds(0), Chunk::Kind::Vanish, false, true});
        return;
    }

    if (faults.resetLoopMs != 0) {
        // Restarting again before it gets to the frame.
        log("frame " + std::to_string(frameNo) + ": " + hex(f) + " -> nothing (reset loop)");
    } else if (faults.restartOn.contains(frameNo)) {
        // Said whether or not announcements are on: the restart is what the host must notice.
        log("frame " + std::to_string(frameNo) + ": " + hex(f) + " -> restart");
        // Unlike restart(), this leaves pending_ alone, so frames already received behind this one
        // are still parsed.
        writePointer_ = 0;
        out.push_back({bytes3('D', 'e', '\r'), microseconds(0), Chunk::Kind::Announce, true});
    } else if (faults.breakOn.contains(frameNo)) {
        log("frame " + std::to_string(frameNo) + ": " + hex(f) + " -> break");
        writePointer_ = 0;
        out.push_back({bytes3('O', 'B', '\r'), microseconds(0), Chunk::Kind::Reply, true});
    } else {
        std::vector<std::uint8_t> reply, glued;
        std::vector<Chunk> stream;
        microseconds delay{0};
        bool cancels = false;
        // A frame with a bad check byte gets the same answer as one hit by the fault, and the
        // reply faults below still apply to it.
        if (!good || faults.badCheck.contains(frameNo))
            reply = bytes3('E', 'r', '\r');
        else
            execute(f, reply, glued, stream, delay, cancels);
        // The line is put together only when someone listens, and before the reply is moved away
        // below.
        if (logger_) {
            std::string line = "frame " + std::to_string(frameNo) + ": " + hex(f) + " -> " + hex(reply);
            if (!glued.empty() || !stream.empty())
                line += " + stream";
            if (!stream.empty() && stream.back().kind == Chunk::Kind::Vanish)
                line += ", then the device is gone";
            // Lost is tested before wrong, the same precedence emitReply() uses.
            if (faults.lostReply.contains(frameNo))
                line += " (reply lost)";
            else if (!faults.wrongReply.empty() && faults.wrongReplyOn.contains(frameNo))
                line += " (sent as " + hex(faults.wrongReply) + ")";
            if (faults.shortReplyBytes != 0 && faults.shortReplyOn.contains(frameNo))
                line += " (cut to " + std::to_string(faults.shortReplyBytes) + " bytes)";
            log(line);
        }
        // The frame has already executed by now; a false result holds back only the output that
        // would follow the reply.
        if (emitReply(frameNo, std::move(reply), glued, delay, cancels, out))
            for (auto& c : stream)
                out.push_back(std::move(c));
    }
    // Follows whichever branch was taken above, the reset loop included. Only a vanish returns
    // before reaching it.
    if (faults.floodBytes != 0 && faults.floodOn == frameNo) {
        log("flood of " + std::to_string(faults.floodBytes) + " bytes");
        out.push_back({junk(faults.floodBytes), microseconds(0), Chunk::Kind::Flood, false});
    }
}

// Changes the device's state and fills in what to say, but sends nothing itself. The caller passes
// empty outputs, so a case sets only those it needs; every case sets reply.
void Engine::execute(const Frame& f, std::vector<std::uint8_t>& reply, std::vector<std::uint8_t>& glued,
                     std::vector<Chunk>& stream, microseconds& delay, bool& cancels) {
    const std::uint32_t addr = address24(f);
    switch (f[1]) {
    case code::SelfTest:
        reply = bytes3('O', 'T', '\r');
        break;
    case code::WriteBlock:
        // The pointer moves in steps of 8, so exactly 65536 blocks fit before the refusals start,
        // and only a return to 0 ends them.
        if (writePointer_ >= kBlockWriteLimit) {
            reply = bytes3('0', 'x', 'L');
            break;
        }
        for (int i = 0; i < 8; ++i)
            mem_[wrap(writePointer_ + i)] &= f[2 + i];
        // The counter itself is not wrapped, only each address is. On a 4096-byte chip, block 513
        // lands at address 0 again while the counter goes on towards the limit.
        writePointer_ += 8;
        reply = options_.words.ack;
        break;
    case code::WriteByte:
        mem_[wrap(addr)] &= f[5];
        reply = options_.words.ack;
        break;
    case code::ReadByte:
        reply = bytes3('O', 'R', readOut(wrap(addr)));
        break;
    case code::Stream: {
        reply = options_.words.ack;
        const auto& faults = options_.faults;
        // The min() keeps the subtraction from going below zero, and 64 bits leave room for the
        // extra bytes. A 4096-byte chip, 100 short and 20 extra, streams 4016 bytes.
        std::uint64_t len = std::uint64_t(chipSize_) - std::min(faults.streamShortBy, chipSize_) +
                            faults.streamExtraBytes;
        // A stream shorter than the limit ends normally, without a vanish.
        const bool vanishes = faults.vanishAfterStreamBytes != 0 && len >= faults.vanishAfterStreamBytes;
        if (vanishes)
            len = faults.vanishAfterStreamBytes;
        // The device reads the chip as it was when asked; later writes do not show up.
        std::vector<std::uint8_t> data(len);
        // Without a real size, the maximum makes the second modulo below do nothing. With 2048 in
        // a chip set to 4096, stream byte 2048 is address 0 again.
        const std::uint32_t real = faults.realSize != 0 ? faults.realSize : kMaxChipSize;
        for (std::uint64_t i = 0; i < len; ++i)
            data[i] = mem_[(i % kMaxChipSize) % real];
        // Only the few unstable addresses are looked up one by one.
        for (std::uint64_t i = 0; i < len && !faults.unstable.empty(); ++i) {
            const std::uint32_t a = std::uint32_t((i % kMaxChipSize) % real);
            for (const auto& u : faults.unstable)
                if (u.address == a) {
                    data[i] = readOut(a);
                    // One readOut() call already handles every entry for this address, so a second
                    // match must not count the read twice.
                    break;
                }
        }
        // Glued bytes leave with the reply, and the remainder then follows without the usual
        // pause. If the glue covers the whole stream, no stream chunk is made.
        const std::uint64_t glue = std::min<std::uint64_t>(faults.streamGlueBytes, len);
        if (glue > 0) {
            glued.assign(data.begin(), data.begin() + glue);
            data.erase(data.begin(), data.begin() + glue);
            if (!data.empty())
                stream.push_back({std::move(data), microseconds(0), Chunk::Kind::Stream, false});
        } else if (!data.empty()) {
            stream.push_back({std::move(data), milliseconds(options_.streamPauseMs),
                              Chunk::Kind::Stream, false});
        }
        if (vanishes)
            stream.push_back({{}, microseconds(0), Chunk::Kind::Vanish, false});
        break;
    }
    case code::SetSize:
        if (addr < kMinChipSize || addr > kMaxChipSize) {
            // Refused rather than clamped, so a host that sends a wrong size finds out.
            reply = bytes3('O', '?', '\r');
        } else {
            // Memory and the write pointer stay as they are; only the wrapping changes.
            chipSize_ = addr;
            reply = options_.words.ack;
        }
        break;
    case code::EraseChip:
        // Erases the full allocation, beyond the chip size too. Memory changes at once, and the
        // delay only holds back the acknowledgment.
        std::fill(mem_.begin(), mem_.end(), 0xFF);
        delay = milliseconds(options_.eraseChipMs);
        reply = options_.words.ack;
        break;
    case code::EraseSector: {
        const std::uint32_t sector = options_.sectorSize;
        // Rounds down to the sector's start: with 4096-byte sectors, address 5000 erases 4096 to
        // 8191.
        const std::uint32_t first = wrap(addr) / sector * sector;
        // A sector larger than the rest of the chip is cut off at the chip size. The sum is 64-bit
        // because the sector size has no upper limit here.
        const std::uint32_t last = std::min<std::uint64_t>(std::uint64_t(first) + sector, chipSize_);
        std::fill(mem_.begin() + first, mem_.begin() + last, 0xFF);
        delay = milliseconds(options_.eraseSectorMs);
        reply = options_.words.ack;
        break;
    }
    case code::Reset:
        writePointer_ = 0;
        cancels = true;
        reply = options_.words.resetAnswer;
        break;
    default:
        reply = bytes3('O', '?', '\r');
        break;
    }
}

// The order of steps matters: replace the answer, add glued stream bytes, cut, put garbage in
// front, then split. So a cut counts glued bytes but not garbage, and a split covers everything.
bool Engine::emitReply(std::uint64_t frameNo, std::vector<std::uint8_t> reply,
                       const std::vector<std::uint8_t>& glued, microseconds delay, bool cancels,
                       std::vector<Chunk>& out) const {
    const auto& faults = options_.faults;
    // Adds to any erase time already in the delay.
    if (faults.replyDelayOn.contains(frameNo))
        delay += milliseconds(faults.replyDelayMs);
    if (faults.lostReply.contains(frameNo)) {
        // Nothing leaves the device, but a reset still stops the stream.
        if (cancels)
            out.push_back({{}, microseconds(0), Chunk::Kind::Reply, true});
        // Returning true lets the stream follow, though bytes glued to the lost reply are lost
        // with it.
        return true;
    }
    if (!faults.wrongReply.empty() && faults.wrongReplyOn.contains(frameNo))
        reply = faults.wrongReply;
    reply.insert(reply.end(), glued.begin(), glued.end());
    bool rest = true;
    if (faults.shortReplyBytes != 0 && faults.shortReplyOn.contains(frameNo)) {
        if (reply.size() > faults.shortReplyBytes)
            reply.resize(faults.shortReplyBytes);
        // The rest is held back even when the reply was already short enough. With 4 glued bytes
        // behind "OO\r" and a limit of 5, two of the glued bytes still go out.
        rest = false;
    }
    if (!faults.garbage.empty() && faults.garbageOn.contains(frameNo))
        reply.insert(reply.begin(), faults.garbage.begin(), faults.garbage.end());
    if (faults.splitReplyGapMs < 0) {
        out.push_back({std::move(reply), delay, Chunk::Kind::Reply, cancels});
        return rest;
    }
    // Only the first byte carries the reply's delay and the cancel. With a delay of 50 ms and a
    // gap of 5, three bytes wait 50, 5 and 5 ms. A gap of 0 still makes separate chunks.
    for (std::size_t i = 0; i < reply.size(); ++i) {
        out.push_back({{reply[i]}, i == 0 ? delay : microseconds(milliseconds(faults.splitReplyGapMs)),
                       Chunk::Kind::Reply, cancels && i == 0});
    }
    return rest;
}

bool Engine::saveImage(const std::string& path, std::string* error) const {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (f)
        f.write(reinterpret_cast<const char*>(mem_.data()), chipSize_);
    // Closing here flushes the buffer, so a write that fails only at that point is still reported.
    if (f)
        f.close();
    if (!f) {
        if (error)
            *error = "cannot write " + path;
        return false;
    }
    return true;
}

// Memory is touched only after the read has succeeded, so a failed load leaves the old content in
// place.
ImageResult Engine::loadImage(const std::string& path) {
    ImageResult r;
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        r.error = "cannot open " + path;
        return r;
    }
    // The chip's size at most: the file may have no end (a device, a pipe).
    std::vector<char> data(chipSize_);
    f.read(data.data(), static_cast<std::streamsize>(data.size()));
    // A file shorter than the chip sets the stream's fail and eof bits but not bad, so it is not
    // an error.
    if (f.bad()) {
        r.error = "cannot read " + path;
        return r;
    }
    r.bytesLoaded = static_cast<std::size_t>(f.gcount());
    // A file of exactly the chip size also fills the buffer, so one more byte has to be looked
    // for.
    if (r.bytesLoaded == data.size() && f.peek() != std::ifstream::traits_type::eof()) {
        r.longer = true;
        std::error_code ec;
        // Only a regular file has a size worth asking for. For others, or if the query fails,
        // longer is set and bytesIgnored stays 0.
        if (std::filesystem::is_regular_file(path, ec)) {
            const auto size = std::filesystem::file_size(path, ec);
            if (!ec && size > r.bytesLoaded)
                r.bytesIgnored = size - r.bytesLoaded;
        }
    }
    std::fill(mem_.begin(), mem_.end(), 0xFF);
    std::copy_n(data.begin(), r.bytesLoaded, mem_.begin());
    r.ok = true;
    return r;
}

}  // namespace chipsim
