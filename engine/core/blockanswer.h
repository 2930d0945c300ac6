// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the device said to one block frame, from every byte that came for it however the line
// split it, until the next frame went out. A block frame carries no address: an answer that
// may mean the block was placed as well as that it was refused can be acted on neither way,
// and one that says the device was reset means the next block would land at its start.
#include <cstdint>

class BlockAnswer {
public:
    // The block has gone out: what comes from now on is its answer.
    void begin(uint32_t at);
    // Nothing is being answered (a new transfer begins).
    void clear() { open_ = false; }
    bool open() const { return open_; }
    uint32_t at() const { return at_; }

    void take(const uint8_t* bytes, int count);

    // "D","e": the device restarted.
    bool restarted() const { return restart_; }
    // "O","B": the device was reset.
    bool reset() const { return reset_; }
    // A rejection in front with an acceptance after it ("E" … "O"), or bytes in front of a
    // rejection ("E" anywhere but first).
    bool rejectedAndAccepted() const { return first_ == 'E' && okAfter_; }
    bool bytesBeforeRejection() const { return count_ > 0 && first_ != 'E' && rejectAfter_; }

    // The first bytes that came, and how many came in all.
    static constexpr int kShown = 16;
    const uint8_t* shown() const { return shown_; }
    int shownCount() const { return count_ < kShown ? int(count_) : kShown; }
    uint64_t count() const { return count_; }

private:
    bool open_ = false;
    uint32_t at_ = 0;
    uint64_t count_ = 0;
    uint8_t first_ = 0, prev_ = 0;
    bool okAfter_ = false, rejectAfter_ = false, reset_ = false, restart_ = false;
    uint8_t shown_[kShown] = {};
};
