// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The text of an edit box as a number: leading blanks, a sign, then decimal digits or hex
// digits after "$", "x", "X", "0x" or "0X"; the whole text, within the signed 32-bit range.
#include <cstdint>
#include <optional>

#include <QString>

std::optional<int32_t> tryBoxNumber(const QString& text);
// Throws EConvertError for any other text.
int32_t boxNumber(const QString& text);

// A box that stands for one byte of a frame holds 0 .. 255: 300 is refused, not cut to 44.
std::optional<uint8_t> tryBoxByte(const QString& text);
// Throws EConvertError for any other text.
uint8_t boxByte(const QString& text);

// Whether c can be part of a box number: what a box's key filter lets through, so that the box
// holds what was typed and the conversion judges it. "." passes too and makes the box invalid.
bool boxNumberChar(QChar c);
