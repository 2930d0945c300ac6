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
