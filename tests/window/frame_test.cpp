// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "window/form1.h"
#include "engine/core/frame.h"

namespace {

struct FrameCase {
    const char* name;
    int32_t address;
    int command;
    int data;
    Frame expected;
};

const FrameCase kFrames[] = {
    {"all zero", 0, 0, 0, {0x3A, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x3A, 0x0D}},
    {"stream", 0, 5, 0, {0x3A, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0x3F, 0x0D}},
    {"reset", 0, 255, 0, {0x3A, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0xC5, 0x0D}},
    {"size 524288", 524288, 7, 0, {0x3A, 7, 0, 0, 8, 0, 0, 0, 0, 0, 0x35, 0x0D}},
    {"read 0x1234", 0x1234, 4, 0, {0x3A, 4, 0x34, 0x12, 0, 0, 0, 0, 0, 0, 0x18, 0x0D}},
    {"address 2^24 wraps to 0", 16777216, 4, 0, {0x3A, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0x3E, 0x0D}},
    {"address -1 is FF FF FF", -1, 9, 0, {0x3A, 9, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0xCC, 0x0D}},
    {"data keeps its low 8 bits", 16, 3, 171, {0x3A, 3, 16, 0, 0, 171, 0, 0, 0, 0, 130, 0x0D}},
};

TEST(Frame, AddressFramesHoldTheirBytes) {
    for (const FrameCase& c : kFrames) {
        Frame tx;
        tx.fill(0x55);  // whatever was there before
        addressFrame(tx, c.address, uint8_t(c.command), uint8_t(c.data));
        EXPECT_EQ(tx, c.expected) << c.name;
    }
}

TEST(Frame, SealCoversBytesSixToNineAndKeepsTheRest) {
    Frame tx{};
    tx[9] = 1;
    sealFrame(tx);
    EXPECT_EQ(tx[10], 0x3B);
    EXPECT_EQ(tx[0], 0x3A);
    EXPECT_EQ(tx[11], 0x0D);
    EXPECT_EQ(tx[9], 1);

    clearFrame(tx);
    EXPECT_EQ(tx, Frame{});
}

}  // namespace
