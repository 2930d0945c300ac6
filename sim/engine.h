// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The programmer device as pure logic: bytes from the host go in, timed reply chunks come out.
// No I/O and no clocks here, so that tests and benchmarks drive it directly and the pty front
// end only has to honour each chunk's delay.
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace chipsim {

inline constexpr std::uint32_t kMaxChipSize = 524288;
inline constexpr std::uint32_t kMinChipSize = 4096;
inline constexpr std::size_t kFrameSize = 12;
inline constexpr std::uint8_t kFrameStart = 0x3A;  // ':'
inline constexpr std::uint8_t kFrameEnd = 0x0D;
// Block writes refuse to go on after this many bytes since the last reset.
inline constexpr std::uint32_t kBlockWriteLimit = 524288;

namespace code {
inline constexpr std::uint8_t SelfTest = 0;
inline constexpr std::uint8_t WriteBlock = 2;
inline constexpr std::uint8_t WriteByte = 3;
inline constexpr std::uint8_t ReadByte = 4;
inline constexpr std::uint8_t Stream = 5;
inline constexpr std::uint8_t SetSize = 7;
inline constexpr std::uint8_t EraseChip = 8;
inline constexpr std::uint8_t EraseSector = 9;
inline constexpr std::uint8_t Reset = 255;
}  // namespace code

using Frame = std::array<std::uint8_t, kFrameSize>;

// Frames as the host builds them; the check byte is filled in.
Frame makeFrame(std::uint8_t code, std::uint32_t address = 0, std::uint8_t data = 0);
Frame makeBlockFrame(const std::array<std::uint8_t, 8>& data);
std::uint8_t checkByte(std::span<const std::uint8_t> firstTen);

// The junk a flood is made of: pseudo-random, and the same bytes for the same seed on every run.
std::vector<std::uint8_t> junk(std::size_t n, std::uint64_t seed = 1);

// Which frames a fault hits. Frames are numbered from 1 in arrival order, counting every
// 12-byte window that started with ':' (bad ones too), and the numbering never restarts.
struct FrameSet {
    std::uint32_t every = 0;  // every Nth frame (0: off)
    std::uint64_t from = 0;   // and/or a run of `count` frames starting at frame `from`
    std::uint32_t count = 0;

    bool contains(std::uint64_t frameNo) const {
        if (every != 0 && frameNo % every == 0)
            return true;
        return count != 0 && frameNo >= from && frameNo < from + count;
    }
    bool empty() const { return every == 0 && count == 0; }
};

struct Faults {
    FrameSet badCheck;   // answer 'E','r',CR as if the check byte were wrong; nothing executes
    FrameSet lostReply;  // the frame executes but its reply never leaves the device
    // Each reply goes out one byte per write, this many ms apart (-1: off).
    int splitReplyGapMs = -1;
    // The first K stream bytes go out in the same write as the "OO\r" that answers code 5,
    // and the rest follows with no pause.
    std::uint32_t streamGlueBytes = 0;
    std::uint32_t streamShortBy = 0;  // the stream ends this many bytes early
    std::vector<std::uint8_t> garbage;  // sent in front of a reply...
    FrameSet garbageOn{1, 0, 0};        // ...for these frames (every one unless narrowed)
    std::uint32_t replyDelayMs = 0;     // added before every reply...
    FrameSet replyDelayOn{1, 0, 0};     // ...of these frames (every one unless narrowed)

    // The device restarts as the frame arrives: 'D','e',CR (announce or not) instead of an
    // answer, the write pointer back to 0, a running stream stops. The frame is not executed.
    FrameSet restartOn;
    // The device takes the frame for a break as it arrives: 'O','B',CR instead of an answer,
    // the write pointer back to 0, a running stream stops. The frame is not executed.
    FrameSet breakOn;
    // The reply (with any stream bytes glued to it) is cut to its first K bytes and nothing
    // else of that frame's output follows, not even its stream (0: off)...
    std::uint32_t shortReplyBytes = 0;
    FrameSet shortReplyOn{1, 0, 0};  // ...for these frames (every one unless narrowed)
    // These bytes go out in place of the answer; the frame still executes and a stream still
    // follows (empty: off)...
    std::vector<std::uint8_t> wrongReply;
    FrameSet wrongReplyOn{1, 0, 0};  // ...for these frames (every one unless narrowed)
    // The stream carries this many bytes more than the chip holds: the device reads on past
    // the chip size (addresses wrap at kMaxChipSize).
    std::uint32_t streamExtraBytes = 0;
    // This many bytes of junk() follow the output of frame floodOn; floodOn 0 sends them at
    // startup, after the announcement. Nothing stops a flood once it has begun.
    std::uint64_t floodBytes = 0;
    std::uint64_t floodOn = 0;
    // The device goes away as an unplugged adapter does: when the first frame numbered this or
    // later arrives (it is neither executed nor answered, and nothing after it is read), or
    // once this many bytes of a stream have gone out (0: off).
    std::uint64_t vanishAfterFrames = 0;
    std::uint64_t vanishAfterStreamBytes = 0;
    // Bits that do not hold: at `address` the bits of `mask` read inverted on every other read
    // of it, the first included (1st, 3rd, ...), by code 4 and in the stream alike; with
    // `reads` set, only among its first `reads` reads, and steady after (a contact settling).
    struct Unstable {
        std::uint32_t address = 0;
        std::uint8_t mask = 0x01;
        std::uint32_t reads = 0;
    };
    std::vector<Unstable> unstable;
    // The chip in the socket is smaller than the size the device is set to: every address it
    // sees wraps at realSize as well (0: off), so a larger read repeats the chip.
    std::uint32_t realSize = 0;
    // The device is caught in a reset loop: every this many ms it says 'O','B',CR of its own
    // (behind what is already on its way out, a stream included), and no frame is executed or
    // answered (0: off).
    std::uint32_t resetLoopMs = 0;
};

struct Options {
    std::uint32_t chipSize = kMaxChipSize;
    std::uint32_t sectorSize = 4096;
    std::uint32_t eraseChipMs = 50;
    std::uint32_t eraseSectorMs = 0;
    std::uint32_t streamPauseMs = 20;  // between the "OO\r" and the first stream byte
    bool announce = false;             // say 'D','e',CR when the device starts or restarts
    // The device's own words, which another programmer may choose otherwise and still answer
    // within the rules: the acknowledgment of codes 2, 3, 5, 7, 8 and 9, and the answer to a
    // reset. Not faults: the frame executes as ever and the stream still follows.
    struct Words {
        std::vector<std::uint8_t> ack{'O', 'O', '\r'};
        std::vector<std::uint8_t> resetAnswer{'O', 'B', '\r'};
    };
    Words words;
    Faults faults;
};

struct Chunk {
    // Vanish carries no bytes: the device disappears when it reaches the head of the output.
    // A Heartbeat is the reset loop's 'O','B',CR: it goes out again, resetLoopMs after it
    // went out, for as long as the loop lasts.
    enum class Kind { Reply, Stream, Announce, Flood, Vanish, Heartbeat };
    std::vector<std::uint8_t> bytes;
    // Counted from when the frame arrived or the previous chunk finished, whichever is later.
    std::chrono::microseconds delay{0};
    Kind kind = Kind::Reply;
    // Set on the reply to a reset: stream bytes not yet on the wire must be thrown away first.
    bool cancelsStream = false;
    // Set on a vanish as a frame arrives: nothing still waiting to go out ever leaves.
    bool cancelsAll = false;
};

struct Stats {
    std::uint64_t framesReceived = 0;  // good + bad
    std::uint64_t framesGood = 0;      // check byte and end mark right (faulted ones included)
    std::uint64_t framesBad = 0;       // wrong check byte, or no end mark
    std::uint64_t bytesSkipped = 0;    // dropped while hunting for ':'
};

struct ImageResult {
    bool ok = false;
    std::size_t bytesLoaded = 0;
    std::size_t bytesIgnored = 0;  // a file longer than the chip: the tail is not used
    bool longer = false;           // there is more than the chip holds (a device: how much is not known)
    std::string error;
};

class Engine {
public:
    explicit Engine(Options options = {});

    // Parses whatever arrived (any split across calls) and appends the device's output.
    void feed(std::span<const std::uint8_t> input, std::vector<Chunk>& out);
    std::vector<Chunk> feed(std::span<const std::uint8_t> input);

    // Power-up: the announcement, if enabled, a flood set to come at start, and the reset
    // loop's first heartbeat.
    std::vector<Chunk> startup() const;
    // The reset loop's next 'O','B',CR, resetLoopMs from now (none when the loop is off).
    std::vector<Chunk> heartbeat() const;
    // As if the device were power-cycled with the host attached: write pointer back to 0,
    // any stream stops, the partial frame is forgotten, and the announcement goes out.
    std::vector<Chunk> restart();

    std::uint32_t chipSize() const { return chipSize_; }
    // Clamped to kMinChipSize..kMaxChipSize. Memory outside the size keeps its content.
    void setChipSize(std::uint32_t size);
    std::uint32_t writePointer() const { return writePointer_ % chipSize_; }
    std::uint32_t bytesWrittenSinceReset() const { return writePointer_; }

    // Addresses wrap modulo the chip size, as on the device.
    std::uint8_t read(std::uint32_t address) const;
    void set(std::uint32_t address, std::uint8_t value);  // plain store, not flash semantics
    void fill(std::uint8_t value);
    std::span<const std::uint8_t> memory() const;  // the chip-size window from address 0

    // The chip-size window, as a raw file.
    bool saveImage(const std::string& path, std::string* error = nullptr) const;
    // Erases, then loads the file from address 0. A shorter file leaves the rest 0xFF; a
    // longer one loads the first chip-size bytes and reports the rest as ignored.
    ImageResult loadImage(const std::string& path);

    const Faults& faults() const { return options_.faults; }
    void setFaults(Faults faults) { options_.faults = std::move(faults); }
    const Options& options() const { return options_; }
    // The words the device answers with from now on.
    void setWords(Options::Words words) { options_.words = std::move(words); }
    // How long the erases take from now on.
    void setEraseTimes(std::uint32_t chipMs, std::uint32_t sectorMs) {
        options_.eraseChipMs = chipMs;
        options_.eraseSectorMs = sectorMs;
    }
    const Stats& stats() const { return stats_; }
    // After a vanish the device reads nothing more.
    bool vanished() const { return vanished_; }

    // One line per frame, for --verbose.
    void setLogger(std::function<void(const std::string&)> logger) { logger_ = std::move(logger); }

private:
    void handleFrame(const Frame& f, std::vector<Chunk>& out);
    void execute(const Frame& f, std::vector<std::uint8_t>& reply, std::vector<std::uint8_t>& glued,
                 std::vector<Chunk>& stream, std::chrono::microseconds& replyDelay, bool& cancels);
    // Returns false when the rest of the frame's output must not follow.
    bool emitReply(std::uint64_t frameNo, std::vector<std::uint8_t> reply,
                   const std::vector<std::uint8_t>& glued, std::chrono::microseconds delay,
                   bool cancels, std::vector<Chunk>& out) const;
    std::vector<Chunk> announcement() const;
    std::uint32_t wrap(std::uint32_t address) const {
        address %= chipSize_;
        return options_.faults.realSize != 0 ? address % options_.faults.realSize : address;
    }
    // A read of the chip at the (wrapped) address, as the unstable bits let it come out.
    std::uint8_t readOut(std::uint32_t address);
    void log(const std::string& line) const {
        if (logger_)
            logger_(line);
    }

    Options options_;
    std::vector<std::uint8_t> mem_;
    std::uint32_t chipSize_;
    std::uint32_t writePointer_ = 0;  // bytes written by code 2 since reset; the address wraps
    std::vector<std::uint8_t> pending_;
    std::vector<std::uint64_t> unstableReads_;  // reads so far, for each of faults.unstable
    Stats stats_;
    bool vanished_ = false;
    std::function<void(const std::string&)> logger_;
};

}  // namespace chipsim
