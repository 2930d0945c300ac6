// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The chip sizes the programmer takes, and a size as a person types it: on either front end's
// command line the same words mean the same chip.
#include <cstdint>
#include <optional>

#include <QString>

// The size list runs from the largest chip down, each entry half the one above.
inline constexpr uint32_t kLargestChip = 524288;  // 4 Mbit
inline constexpr int kChipSizeCount = 8;           // down to 32 Kbit

// A size as typed, and what it comes to.
struct ChipSizeReading {
    std::optional<uint32_t> bytes;  // a size in the list
    // Set for a bare "K" or "M" ("32K"), which one person reads in bits and the next in bytes:
    // both readings, and what to type for the one meant. Empty for any other refusal.
    QString ambiguity;
};

// A size with a unit that cannot be misread: in Kbit or Mbit as the size list names it
// ("32Kbit", "512 Kbit", "4Mbit"), in KB or KiB ("4KB", "512KiB"), or a plain number of bytes
// ("65536"); blanks do not matter, nor the case of "bit". Nothing for any other text or a
// size that is not in the list.
ChipSizeReading readChipSize(const QString& text);
inline std::optional<uint32_t> parseChipSize(const QString& text) { return readChipSize(text).bytes; }

// The entry of the size list that holds bytes; none when no entry does.
std::optional<int> chipSizeIndex(uint32_t bytes);
