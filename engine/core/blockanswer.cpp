// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/core/blockanswer.h"

void BlockAnswer::begin(uint32_t at) {
    *this = BlockAnswer();
    open_ = true;
    at_ = at;
}

void BlockAnswer::take(const uint8_t* bytes, int count) {
    if (!open_)
        return;
    for (int i = 0; i < count; ++i) {
        const uint8_t b = bytes[i];
        if (count_ < kShown)
            shown_[count_] = b;
        if (count_ == 0) {
            first_ = b;
        } else {
            okAfter_ = okAfter_ || b == 'O';
            rejectAfter_ = rejectAfter_ || b == 'E';
            // Looked for byte by byte: a stray byte in front shifts a reply off its place.
            reset_ = reset_ || (prev_ == 'O' && b == 'B');
            restart_ = restart_ || (prev_ == 'D' && b == 'e');
        }
        prev_ = b;
        ++count_;
    }
}
