// SPDX-License-Identifier: GPL-3.0-or-later
// What a front end may change on the session, through its operations alone.
#include <gtest/gtest.h>

#include "engine/sessionfixture.h"

namespace {

class Face : public SessionTest {};

// The size is given in bytes; only the sizes the device knows are taken, each with its line.
TEST_F(Face, AChipSizeIsTakenInBytesAndOnlyASizeTheDeviceKnows) {
    // 98304 is a multiple of 4096 and lies between two accepted sizes, yet is refused, so neither
    // a range check nor a divisibility check would be enough.
    struct {
        uint32_t bytes;
        bool taken;
    } const cases[] = {{65536, true}, {4096, true}, {524288, true}, {3000, false}, {2048, false},
                       {1048576, false}, {98304, false}, {0, false}};
    for (const auto& c : cases) {
        const uint32_t before = session->chipSize();
        log.clear();
        EXPECT_EQ(session->selectChipSize(c.bytes), c.taken) << c.bytes;
        if (c.taken) {
            EXPECT_EQ(session->chipSize(), c.bytes);
            // Comparing the whole list also proves that exactly one line was logged; 4096 bytes
            // must read as 32768 bit.
            EXPECT_EQ(log, QStringList{QStringLiteral("New size %1 Byte  %2 bit").arg(c.bytes).arg(uint64_t(c.bytes) * 8)});
        } else {
            EXPECT_EQ(session->chipSize(), before) << c.bytes;
            EXPECT_TRUE(log.isEmpty()) << c.bytes;
        }
    }
    // The five sizes after 524288 were refused, so that is still the size this frame carries. Its
    // bytes 00 00 08 begin at index 2, which puts the 08 at index 4.
    session->sendChipSize();
    ASSERT_FALSE(scripted->writes.empty());
    const QByteArray frame = scripted->writes.back();
    ASSERT_EQ(frame.size(), 12);
    EXPECT_EQ(uint8_t(frame[1]), 7);
    EXPECT_EQ(uint8_t(frame[4]), 0x08) << "524288 is 0x080000, least significant byte first";
}

TEST_F(Face, TheManualFrameGoesOutAsGivenWithItsLine) {
    Frame f{};
    f[1] = 8;
    f[4] = 9;
    sealFrame(f);
    session->sendFrame(f);
    ASSERT_EQ(scripted->writes.size(), 1u);
    EXPECT_EQ(scripted->writes[0], QByteArray(reinterpret_cast<const char*>(f.data()), 12));
    EXPECT_EQ(log.value(log.size() - 1), QStringLiteral("write 8 0 0 9 0 0 0 0 0 %1crc ; 12 Byte").arg(f[10]));
}

}  // namespace
