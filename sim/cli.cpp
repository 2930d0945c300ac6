// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/cli.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace chipsim {

// Turns the command line into an Args. parseArgs walks the words once from left to right, one
// branch per option, and the helpers above it turn a value's text into a number, bytes or a set of
// frames. Bad input leaves through usageError as an exception, so a caller gets either a complete
// Args or none. A plain option given twice keeps its last value, while the every and run options
// of one fault are merged into a single FrameSet. The help text stands apart from the parser, so a
// new option or limit has to be entered in both.
const char* const kHelp = R"(usage: chipsim [options]
Serves the programmer device on a pseudo-terminal; the first line on stdout is the port.
SIGUSR1 saves the memory (with --save), SIGUSR2 restarts the device, SIGINT/SIGTERM end it.

  --size BYTES            chip size, 4096..524288 (default 524288)
  --sector BYTES          sector erased by code 9 (default 4096)
  --image FILE            load FILE into memory at start (short file: rest stays 0xFF)
  --save FILE             save memory to FILE on exit and on SIGUSR1
  --baud N                pace both directions at N baud, 10 bits per byte (default 0:
                          unpaced)
  --announce              send 'D','e',CR at start and on every restart
  --link PATH             also make PATH a symlink to the port (removed on exit)
  --erase-ms MS           time a chip erase (code 8) takes before its reply (default 50)
  --sector-erase-ms MS    time a sector erase (code 9) takes before its reply (default 0)
  --stream-pause-ms MS    pause between "OO\r" and the stream of code 5 (default 20)
  --ack HEX               acknowledge codes 2, 3, 5, 7, 8 and 9 with these bytes (e.g. 4F
                          for "O" alone, 4F4B for "OK") instead of "OO\r"; not a fault:
                          the frame executes and the stream follows as ever
  --reset-ack HEX         answer a reset (code 255) with these bytes instead of "OB\r"
  --bad-check-every N     answer every Nth frame 'E','r',CR without executing it
  --bad-check-run M:N     the same for N frames in a row starting at frame M
  --lose-reply-every N    every Nth frame executes but its reply is never sent
  --lose-reply-run M:N    the same for N frames in a row starting at frame M
  --split-replies MS      send every reply one byte at a time, MS apart
  --glue-stream K         send the first K stream bytes in the same write as "OO\r"
  --short-stream N        end every stream N bytes early (the device then goes quiet)
  --garbage HEX           send these bytes (e.g. 55AA00) in front of replies
  --garbage-every N       only in front of every Nth frame's reply (default: every reply)
  --reply-delay MS        wait MS more before every reply
  --reply-delay-every N   only before every Nth frame's reply (default: every reply)
  --reply-delay-run M:N   only before the replies of N frames in a row starting at frame M
  --restart-every N       restart ('D','e',CR, write pointer to 0) as every Nth frame
                          arrives, instead of answering it
  --restart-run M:N       the same for N frames in a row starting at frame M
  --break-every N         take every Nth frame for a break as it arrives: 'O','B',CR,
                          write pointer to 0; the frame is not executed
  --break-run M:N         the same for N frames in a row starting at frame M
  --short-reply K         cut replies to their first K bytes (1 or 2); nothing else of
                          that frame follows, not even its stream
  --short-reply-every N   only every Nth frame's reply (default: every reply)
  --short-reply-run M:N   only the replies of N frames in a row starting at frame M
  --wrong-reply HEX       send these bytes (e.g. 584F0D) in place of replies; the frame
                          still executes
  --wrong-reply-every N   only in place of every Nth frame's reply (default: every reply)
  --wrong-reply-run M:N   only for N frames in a row starting at frame M
  --long-stream N         every stream carries N bytes more than the chip holds
  --flood BYTES           send BYTES of seeded pseudo-random junk as fast as the line goes
  --flood-on N            ...after the output of frame N (0, the default: at start)
  --vanish-after-frames N
                          go away like an unplugged adapter when frame N arrives: the
                          port hangs up and disappears; chipsim runs on until a signal
  --vanish-after-stream-bytes K
                          the same once K bytes of a stream have gone out
  --unstable ADDR[:MASK[:N]]
                          the bits MASK (default 0x01) of ADDR read inverted on every
                          other read of it, the first included, by code 4 and in the
                          stream; with N only among its first N reads; may be repeated
  --real-size BYTES       the chip in the socket holds only BYTES (a power of two below
                          --size): its addresses wrap there, so a larger read repeats it
  --reset-loop MS         the device keeps resetting: every MS ms it sends 'O','B',CR
                          of its own, and it executes and answers no frame
  --verbose               log every frame and its reply to stderr
  --help                  show this text
Frames are numbered from 1 in arrival order, bad ones included; every and run combine.
)";

namespace {

// 1,073,741,824 bytes, in 64 bits like the value number() returns, so the comparison loses
// nothing.
constexpr std::uint64_t kMaxFlood = 1ULL << 30;

// Being noreturn, it lets the helpers go straight on after a failed check, without a return value
// for the bad case.
[[noreturn]] void usageError(const std::string& msg) { throw UsageError(msg); }

// Base 0 lets the prefix choose the base: "4096" and "0x1000" are the same number, and "010" is 8.
std::uint64_t number(const std::string& opt, const std::string& s) {
    // Needed before the conversion: strtoull would give 0 for an empty string with end at its
    // terminator, which the check below would pass.
    if (s.empty())
        usageError(opt + " needs a number");
    // strtoull sets errno on overflow but does not clear it on success, so an older error would
    // look like one of its own.
    errno = 0;
    char* end = nullptr;
    unsigned long long v = std::strtoull(s.c_str(), &end, 0);
    // Three refusals: a value beyond 64 bits, text left after the digits ("12k"), and a leading
    // minus, which strtoull would accept and wrap, making "-1" the largest value.
    if (errno != 0 || *end != '\0' || s[0] == '-')
        usageError(opt + ": not a number: " + s);
    return v;
}

// Parses in 64 bits first, so that 4294967296 is refused here instead of being cut down to 0 by
// the cast.
std::uint32_t number32(const std::string& opt, const std::string& s) {
    auto v = number(opt, s);
    if (v > 0xFFFFFFFFULL)
        usageError(opt + ": too large: " + s);
    return static_cast<std::uint32_t>(v);
}

// Works on a copy of the set and replaces only its run, so an every given earlier survives: "10:3"
// on a set with every = 5 gives every 5, from 10, count 3. A second run replaces the first.
FrameSet run(const std::string& opt, const std::string& s, FrameSet set) {
    auto colon = s.find(':');
    if (colon == std::string::npos)
        usageError(opt + " wants M:N");
    // Only the first colon splits. An empty half ("5:") fails in number() as a missing number, and
    // a second colon ("1:2:3") as text after the digits. M may use 64 bits, N only 32.
    set.from = number(opt, s.substr(0, colon));
    set.count = number32(opt, s.substr(colon + 1));
    return set;
}

// Takes two digits a byte without prefix or separators: "4F4B" gives 0x4F, 0x4B. An empty value is
// refused, so the result holds at least one byte.
std::vector<std::uint8_t> hexBytes(const std::string& opt, const std::string& s) {
    if (s.empty() || s.size() % 2 != 0)
        usageError(opt + " wants an even number of hex digits");
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < s.size(); i += 2) {
        char* end = nullptr;
        std::string two = s.substr(i, 2);
        long v = std::strtol(two.c_str(), &end, 16);
        // strtol skips blanks and takes a sign, so " 4" or "+4" would pass by the end check alone;
        // the first character must be a digit itself. The cast is there because isxdigit is
        // undefined for negative char values.
        if (*end != '\0' || !std::isxdigit(static_cast<unsigned char>(two[0])))
            usageError(opt + ": not hex: " + s);
        out.push_back(static_cast<std::uint8_t>(v));
    }
    return out;
}

// The first --X-every or --X-run of a fault that hits every frame unless narrowed replaces
// that default; later ones add to it.
FrameSet& narrowed(FrameSet& set, bool& done) {
    // With "--short-reply-every 5 --short-reply-run 10:3" the first option empties the set and
    // writes every = 5; the second finds done set and adds the run beside it.
    if (!done)
        set = {};
    done = true;
    return set;
}

}  // namespace

// Reading starts at element 0, so argv must not contain the program's name: it would be refused as
// an unknown option.
Args parseArgs(const std::vector<std::string>& argv) {
    Args a;
    auto& o = a.options;
    auto& f = o.faults;
    // One flag for each fault whose every and run options both go through narrowed(). They live
    // for one call, so each parse starts from the defaults again.
    bool shortNarrowed = false, wrongNarrowed = false, delayNarrowed = false;
    for (std::size_t i = 0; i < argv.size(); ++i) {
        const std::string& opt = argv[i];
        // Takes the next word and moves i onto it, so the loop's own step then lands on the next
        // option. A branch must call it just once. The word is taken as it stands, even if it
        // begins with "--".
        auto value = [&]() -> std::string {
            if (i + 1 >= argv.size())
                usageError(opt + " needs a value");
            // opt still refers to the option's own element after i moves, so later error messages
            // name the option and not its value.
            return argv[++i];
        };
        if (opt == "--help" || opt == "-h") {
            // Returns at once: words after --help are not looked at, though a bad one before it
            // has already thrown.
            a.help = true;
            return a;
        } else if (opt == "--size") {
            o.chipSize = number32(opt, value());
            // The message and the help text spell these bounds out in digits, so they have to
            // change along with the constants.
            if (o.chipSize < kMinChipSize || o.chipSize > kMaxChipSize)
                usageError("--size must be 4096..524288");
        } else if (opt == "--sector") {
            o.sectorSize = number32(opt, value());
            // Only zero is refused. The sector is not compared with the chip size, as --size may
            // still come later on the line.
            if (o.sectorSize == 0)
                usageError("--sector must not be 0");
        } else if (opt == "--image") {
            a.image = value();
        } else if (opt == "--save") {
            a.save = value();
        } else if (opt == "--baud") {
            a.baud = number32(opt, value());
        } else if (opt == "--announce") {
            o.announce = true;
        } else if (opt == "--link") {
            a.link = value();
        } else if (opt == "--erase-ms") {
            o.eraseChipMs = number32(opt, value());
        } else if (opt == "--sector-erase-ms") {
            o.eraseSectorMs = number32(opt, value());
        } else if (opt == "--stream-pause-ms") {
            o.streamPauseMs = number32(opt, value());
        } else if (opt == "--ack") {
            // hexBytes refuses an empty value, so this option cannot set an acknowledgement of no
            // bytes.
            o.words.ack = hexBytes(opt, value());
        } else if (opt == "--reset-ack") {
            o.words.resetAnswer = hexBytes(opt, value());
        } else if (opt == "--bad-check-every") {
            // Writes only the every field, so a --bad-check-run given before it is kept.
            f.badCheck.every = number32(opt, value());
        } else if (opt == "--bad-check-run") {
            // The current set goes in and comes back with its run replaced, which makes the order
            // of the two options irrelevant.
            f.badCheck = run(opt, value(), f.badCheck);
        } else if (opt == "--lose-reply-every") {
            f.lostReply.every = number32(opt, value());
        } else if (opt == "--lose-reply-run") {
            f.lostReply = run(opt, value(), f.lostReply);
        } else if (opt == "--split-replies") {
            auto v = number32(opt, value());
            // The gap is stored as an int, while number32 lets through values up to 4294967295;
            // the upper half of those would not fit.
            if (v > 0x7FFFFFFF)
                usageError("--split-replies: too large");
            f.splitReplyGapMs = static_cast<int>(v);
        } else if (opt == "--glue-stream") {
            f.streamGlueBytes = number32(opt, value());
        } else if (opt == "--short-stream") {
            f.streamShortBy = number32(opt, value());
        } else if (opt == "--garbage") {
            f.garbage = hexBytes(opt, value());
        } else if (opt == "--garbage-every") {
            // With no run option for garbage there is nothing to combine: writing every directly
            // replaces the default, and narrowed() is not needed.
            f.garbageOn.every = number32(opt, value());
        } else if (opt == "--reply-delay") {
            f.replyDelayMs = number32(opt, value());
        } else if (opt == "--reply-delay-every") {
            narrowed(f.replyDelayOn, delayNarrowed).every = number32(opt, value());
        } else if (opt == "--reply-delay-run") {
            // The default has to be cleared before run() copies the set, otherwise its every would
            // come back with the copy and the run would narrow nothing.
            auto& set = narrowed(f.replyDelayOn, delayNarrowed);
            set = run(opt, value(), set);
        } else if (opt == "--restart-every") {
            f.restartOn.every = number32(opt, value());
        } else if (opt == "--restart-run") {
            f.restartOn = run(opt, value(), f.restartOn);
        } else if (opt == "--break-every") {
            f.breakOn.every = number32(opt, value());
        } else if (opt == "--break-run") {
            f.breakOn = run(opt, value(), f.breakOn);
        } else if (opt == "--short-reply") {
            f.shortReplyBytes = number32(opt, value());
            // Of a three-byte reply such as "OO\r", 1 or 2 leaves something to send and still cuts
            // something off.
            if (f.shortReplyBytes < 1 || f.shortReplyBytes > 2)
                usageError("--short-reply must be 1 or 2");
        } else if (opt == "--short-reply-every") {
            narrowed(f.shortReplyOn, shortNarrowed).every = number32(opt, value());
        } else if (opt == "--short-reply-run") {
            auto& set = narrowed(f.shortReplyOn, shortNarrowed);
            set = run(opt, value(), set);
        } else if (opt == "--wrong-reply") {
            f.wrongReply = hexBytes(opt, value());
        } else if (opt == "--wrong-reply-every") {
            narrowed(f.wrongReplyOn, wrongNarrowed).every = number32(opt, value());
        } else if (opt == "--wrong-reply-run") {
            auto& set = narrowed(f.wrongReplyOn, wrongNarrowed);
            set = run(opt, value(), set);
        } else if (opt == "--long-stream") {
            f.streamExtraBytes = number32(opt, value());
        } else if (opt == "--flood") {
            f.floodBytes = number(opt, value());
            // The flood is made in memory before it goes out.
            if (f.floodBytes > kMaxFlood)
                usageError("--flood: at most " + std::to_string(kMaxFlood) + " bytes");
        } else if (opt == "--flood-on") {
            // Frame numbers are read in full 64 bits here, as are those of --vanish-after-frames
            // and the start of a run.
            f.floodOn = number(opt, value());
        } else if (opt == "--vanish-after-frames") {
            f.vanishAfterFrames = number(opt, value());
        } else if (opt == "--vanish-after-stream-bytes") {
            f.vanishAfterStreamBytes = number(opt, value());
        } else if (opt == "--unstable") {
            const std::string v = value();
            const auto c1 = v.find(':');
            // Without a first colon there can be no second, so c2 is npos too. For "0x1234:0x81:5"
            // c1 is 6 and c2 is 11.
            const auto c2 = c1 == std::string::npos ? c1 : v.find(':', c1 + 1);
            Faults::Unstable u;
            // With c1 at npos, substr takes the whole value as the address.
            const std::uint32_t address = number32(opt, v.substr(0, c1));
            // Held against the largest chip, not the chosen one, because --size may follow later.
            if (address >= kMaxChipSize)
                usageError("--unstable: the address must be below 524288");
            u.address = address;
            if (c1 != std::string::npos) {
                // Without a second colon the mask runs to the end of the value; otherwise it is
                // the c2 - c1 - 1 characters between the two, 4 in the example above. A mask left
                // empty ("16::3") fails in number().
                const std::uint32_t mask = number32(opt, v.substr(c1 + 1, c2 == std::string::npos ? c2 : c2 - c1 - 1));
                // A mask of 0 would select no bit, and the upper limit makes the cast to one byte
                // lossless.
                if (mask == 0 || mask > 0xFF)
                    usageError("--unstable: the mask must be 1..0xFF");
                u.mask = static_cast<std::uint8_t>(mask);
            }
            if (c2 != std::string::npos)
                u.reads = number32(opt, v.substr(c2 + 1));
            // Each --unstable adds an entry, and those given before stay. A part left out keeps
            // the default of its field.
            f.unstable.push_back(u);
        } else if (opt == "--real-size") {
            f.realSize = number32(opt, value());
            // A power of two shares no bit with the number below it: 4096 & 4095 is 0, but 6144 &
            // 6143 is 4096. Zero would pass that test and is stopped by the lower bound.
            if (f.realSize < kMinChipSize || f.realSize > kMaxChipSize || (f.realSize & (f.realSize - 1)) != 0)
                usageError("--real-size must be a power of two, 4096..524288");
        } else if (opt == "--reset-loop") {
            f.resetLoopMs = number32(opt, value());
        } else if (opt == "--verbose" || opt == "-v") {
            a.verbose = true;
        } else {
            // Options match as whole words, so the joined form "--size=4096" ends here as well.
            usageError("unknown option " + opt);
        }
    }
    return a;
}

}  // namespace chipsim
