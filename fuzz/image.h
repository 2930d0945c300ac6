// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What both image parsers hold for any text: it gives an image no larger than the chip that
// prints back to a text giving the same image (and recognised as its format by its content),
// or it is refused with a line of the text and the line in the message.
#include <cstdint>

#include "engine/files/images.h"
#include "fuzz/check.h"
#include "fuzz/input.h"

namespace fuzz {

template <typename Parse, typename Print>
void checkImageParser(const uint8_t* data, size_t size, ImageFormat format, Parse parse, Print print) {
    Input in(data, size);
    // The last byte: the chip size (bits 0-2) and how long the printed records are (bit 3).
    const uint8_t knob = in.byte();
    const uint32_t chipSize = 524288u >> (knob & 7);
    const int recordBytes = knob & 8 ? 32 : 16;
    const QByteArray text = in.restBytes();
    const auto shown = [&] { return show(text) + " chip " + std::to_string(chipSize); };

    QByteArray image;
    try {
        image = parse(text, chipSize);
    } catch (const EImageError& e) {
        const long long lines = text.count('\n') + (!text.isEmpty() && !text.endsWith('\n'));
        FUZZ_CHECK(e.line() >= 1 && e.line() <= lines + 1, shown() + " line " + std::to_string(e.line()));
        FUZZ_CHECK(e.message().startsWith(QStringLiteral("line %1: ").arg(e.line())), shown() + " " + show(e.message()));
        return;
    }
    FUZZ_CHECK(image.size() <= qsizetype(chipSize), shown());
    const QByteArray printed = print(image, recordBytes);
    QByteArray again;
    try {
        again = parse(printed, chipSize);
    } catch (const EImageError& e) {
        FUZZ_CHECK(false, shown() + " printed " + show(printed) + " refused: " + show(e.message()));
    }
    FUZZ_CHECK(again == image, shown() + " printed " + show(printed));
    FUZZ_CHECK(print(again, recordBytes) == printed, shown());
    FUZZ_CHECK(imageFormatByContent(printed.left(4096)) == format, show(printed.left(200)));
}

}  // namespace fuzz
