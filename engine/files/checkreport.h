// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one report a comparison ends with, for the verify of a chip against its file and for a
// compare of the chip or of two images: its first line (the verdict scripts read), where and
// why under it, and the differing ranges, as the outcome of the check.
#include <cstdint>
#include <optional>
#include <span>

#include <QString>

#include "engine/core/outcome.h"

struct CheckSides {
    enum class Check { Verify, Compare } check = Check::Verify;
    // Compare: the names of the two sides, the chip's (or the first image's) first.
    QString first, second;
    // The chip size chosen, when the first side is what the chip gave; none for two files.
    std::optional<uint32_t> chipSize;
};

// chip: what the chip gave (or the first image); file: what it should hold. Done with its OK
// line, or a Mismatch with its lines; the ranges either way.
Outcome checkReport(std::span<const uint8_t> chip, std::span<const uint8_t> file, const CheckSides& sides);
