// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A chip image as the hex view shows it: rows of 16 bytes (the address, the bytes in hex, the
// bytes as text), with the bytes that differ from another image marked. No widgets, so the rows
// a person sees and a screen reader hears are the same text and can be tested alone.
#include <cstdint>
#include <optional>

#include <QByteArray>
#include <QString>

#include "engine/files/compare.h"
#include "platform/core/cp1251.h"

namespace hexrows {

constexpr int kBytesPerRow = 16;
// Every row has the same length, so that a row's place in the whole text is a product.
constexpr int kRowLength = 6 + 3 + 3 * kBytesPerRow + 1 + kBytesPerRow;
// Where the hex of byte i and its text start in a row.
constexpr int hexColumn(int i) { return 9 + 3 * i; }
constexpr int textColumn(int i) { return 9 + 3 * kBytesPerRow + 1 + i; }

qint64 rowCount(qint64 size);

// Whether any byte of the row differs.
bool rowDiffers(const Comparison& diff, qint64 row);
// A row's place in the comparison's ranges: the range it shows or the first after it.
std::size_t rangeAt(const Comparison& diff, qint64 row);

// The mark after a byte or an address, so that the marks need no colour: "*" differs from the
// other image, "+" changed since the image was opened, "#" both; a row's mark after its
// address stands for every byte in it.
QChar markOf(bool differs, bool changed);
// One row: "000010 * 41 42*43+…  AB.C…"; the text column reads the bytes as `how` says; opened:
// the image as it was opened, where changes are marked (nullptr: none are). Past the image's
// end the row is blank.
QString rowText(const QByteArray& image, qint64 row, const Comparison* diff = nullptr,
                ByteText how = ByteText::Cp1251, const QByteArray* opened = nullptr);
// The 16 bytes of a row in hex, for the other image's line under the view.
QString rowHex(const QByteArray& image, qint64 row);
// "0x000010–0x00001F  12 bytes": where a range runs and how many of its bytes differ.
QString rangeText(const DiffRange& r);
// An address as the edit boxes take it ("4096", "$1000", "0x1000"), within the image.
std::optional<uint32_t> parseAddress(const QString& text, qint64 size);

}  // namespace hexrows
