// SPDX-License-Identifier: GPL-3.0-or-later
// One batch of received bytes, any bytes and any length: its traffic-log line names every byte
// and the count, and shows no raw control byte; the reply line of its first three bytes is one
// of the known lines and tells the read byte truly.
#include <cstdint>

#include <QRegularExpression>

#include "engine/core/reply.h"
#include "fuzz/check.h"
#include "platform/core/cp1251.h"

namespace {

void checkTrafficLine(const uint8_t* batch, int count) {
    const QString line = trafficLine(batch, count);
    const auto shown = [&] { return fuzz::show(line); };

    const QString tail = QStringLiteral("   count ") + QString::number(count);
    FUZZ_CHECK(line.endsWith(tail), shown());
    const qsizetype hexStart = line.size() - tail.size() - 5 * qsizetype(count);
    FUZZ_CHECK(hexStart >= 3 && line.mid(hexStart - 3, 3) == QStringLiteral("   "), shown());
    // The hex part reads back as the batch, in upper case.
    static const char16_t digits[] = u"0123456789ABCDEF";
    for (int i = 0; i < count; ++i) {
        const QStringView h = QStringView(line).mid(hexStart + 5 * i, 5);
        FUZZ_CHECK(h.startsWith(u" 0x") && h[3] == digits[batch[i] >> 4] &&
                       h[4] == digits[batch[i] & 15],
                   shown() + " byte " + std::to_string(i));
    }
    // The text part shows bytes below 30 as their numbers, so none reaches the log raw.
    const QStringView text = QStringView(line).left(hexStart - 3);
    for (const QChar c : text)
        FUZZ_CHECK(c.unicode() >= 30, shown());
    qsizetype expectedLength = 0;
    for (int i = 0; i < count; ++i)
        expectedLength += batch[i] >= 30 ? 1 : 2 + QString::number(batch[i]).size();
    FUZZ_CHECK(text.size() == expectedLength, shown());
}

void checkReply(uint8_t a, uint8_t b, uint8_t c) {
    const auto got = decodeReply(a, b, c);
    const auto shown = [&] {
        return std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) + " -> " +
               (got ? fuzz::show(*got) : std::string("none"));
    };
    // Only 'E', 'D' and 'O' start a reply the log names.
    if (a != 'E' && a != 'D' && a != 'O')
        FUZZ_CHECK(!got, shown());
    if (a == 'E')
        FUZZ_CHECK(got == QStringLiteral("Error crc"), shown());
    if (!got || a != 'O' || b != 'R')
        return;
    static const QRegularExpression read(
        QStringLiteral("^Read byte (\\d+)   \\[0x([0-9A-F]{2})\\]   \\[(.)\\]$"),
        QRegularExpression::DotMatchesEverythingOption);
    const auto m = read.match(*got);
    FUZZ_CHECK(m.hasMatch(), shown());
    FUZZ_CHECK(m.captured(1).toInt() == c && m.captured(2).toInt(nullptr, 16) == c, shown());
    FUZZ_CHECK(m.captured(3) == QString(cp1251ToChar(c)), shown());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The receive handler never takes more than 1025 bytes at once, but nothing here depends
    // on that, so the whole input is one batch.
    const int count = int(std::min<size_t>(size, 1 << 16));
    checkTrafficLine(data, count);
    // Missing bytes of a short reply read as 0, as the handler does.
    checkReply(count > 0 ? data[0] : 0, count > 1 ? data[1] : 0, count > 2 ? data[2] : 0);
    return 0;
}
