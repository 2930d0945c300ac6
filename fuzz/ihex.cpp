// SPDX-License-Identifier: GPL-3.0-or-later
// Any text read as Intel HEX: an image that prints back to the same image, or a refusal that
// names its line.
#include "fuzz/image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::checkImageParser(
        data, size, ImageFormat::IntelHex,
        [](const QByteArray& text, uint32_t chipSize) { return parseIntelHex(text, chipSize); },
        [](const QByteArray& image, int recordBytes) { return intelHexText(image.constData(), image.size(), recordBytes); });
    return 0;
}
