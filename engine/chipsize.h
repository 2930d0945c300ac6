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

// A size in Kbit or Mbit as the size list names it ("32K" .. "4M", "512 Kbit", "4Mbit"; case
// and blanks do not matter), or in bytes ("65536"); none for any other text or a size that is
// not in the list.
std::optional<uint32_t> parseChipSize(const QString& text);

// The entry of the size list that holds bytes; none when no entry does.
std::optional<int> chipSizeIndex(uint32_t bytes);
