// SPDX-License-Identifier: GPL-3.0-or-later
// Read, Write, EraseSector and EraseChip against the simulated programmer over a real pty.
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "platform/core/tcomport.h"
#include "support/devicefixture.h"

namespace {

// Each test fills the address box Edit10 and, for a write, the data box Edit11, clicks a button
// and compares the log and the simulated chip's memory. A click only starts the exchange, so a
// result that depends on the chip's answer is awaited with runUntil().
class SingleAddress : public DeviceTest {};

TEST_F(SingleAddress, ReadLogsTheByteTheChipHolds) {
    const uint8_t v[] = {0x41};
    device->setMemory(0x1234, v);
    form->Edit10->setText(QStringLiteral("$1234"));
    form->Button3->click();
    ASSERT_TRUE(runUntil([&] { return lastLine().startsWith(QStringLiteral("Read byte")); }));
    // One byte in three forms: 65 is 0x41, which is the letter A.
    EXPECT_EQ(lastLine(), QStringLiteral("Read byte 65   [0x41]   [A]"));
    EXPECT_TRUE(form->ComPort1->connected());
}

TEST_F(SingleAddress, WriteLogsTheFrameAndTheChipHoldsTheByte) {
    form->Edit10->setText(QStringLiteral("16"));
    form->Edit11->setText(QStringLiteral("171"));
    form->Button4->click();
    // Checked with no wait after the click, so the frame has to be logged by the click itself;
    // only the OK needs the chip's answer.
    EXPECT_EQ(mainLog().value(0), QStringLiteral("write 3 16 0 0 171 0 0 0 0 130crc ; 12 Byte"));
    ASSERT_TRUE(runUntil([&] { return lastLine() == QStringLiteral("OK"); }));
    EXPECT_EQ(uint8_t(chip()[16]), 171);
}

// The boxes take hex as typed, key by key.
TEST_F(SingleAddress, WriteOfHexTypedInTheBoxesReachesThatAddress) {
    form->Edit10->clear();
    QTest::keyClicks(form->Edit10, QStringLiteral("$1F0"));
    form->Edit11->clear();
    QTest::keyClicks(form->Edit11, QStringLiteral("0xA5"));
    form->Button4->click();
    // The address goes out low byte first: 0x1F0 is 240, 1, 0. The data 0xA5 is 165.
    EXPECT_EQ(mainLog().value(0), QStringLiteral("write 3 240 1 0 165 0 0 0 0 109crc ; 12 Byte"));
    ASSERT_TRUE(runUntil([&] { return lastLine() == QStringLiteral("OK"); }));
    EXPECT_EQ(uint8_t(chip()[0x1F0]), 0xA5);
}

// The data box holds a byte: 256 or 300 is refused like any other bad text, not written as
// its low 8 bits.
TEST_F(SingleAddress, AWriteOfMoreThanAByteSendsNothing) {
    form->Edit10->setText(QStringLiteral("16"));
    for (const char* typed : {"256", "300", "-1"}) {
        // keyClicks() adds to what the box holds, so without this the second try would type 300
        // behind the digits of the first.
        form->Edit11->clear();
        QTest::keyClicks(form->Edit11, QString::fromLatin1(typed));
        form->Button4->click();
    }
    settle();
    EXPECT_EQ(device->stats().framesReceived, 0u);
    EXPECT_TRUE(mainLog().isEmpty());
    EXPECT_EQ(uint8_t(chip()[16]), 0xFF);
    EXPECT_TRUE(asker.errors.isEmpty());
}

TEST_F(SingleAddress, EraseSectorAndEraseChipChangeTheChip) {
    // Erased bytes read 0xFF, so the chip starts as zeros to show exactly which ones changed.
    device->fill(0x00);
    form->Edit10->setText(QStringLiteral("5000"));  // the sector 4096..8191
    form->BtnEraseSector->click();
    ASSERT_TRUE(runUntil([&] { return lastLine() == QStringLiteral("OK"); }));
    QByteArray c = chip();
    // 4095 and 8192 are the neighbours on either side of the sector; they must keep their zeros.
    EXPECT_EQ(uint8_t(c[4095]), 0x00);
    EXPECT_EQ(c.mid(4096, 4096), QByteArray(4096, char(0xFF)));
    EXPECT_EQ(uint8_t(c[8192]), 0x00);

    asker.answers = {false};
    form->BtnEraseChip->click();
    EXPECT_EQ(asker.questions, QStringList{QStringLiteral("Сумневаюсь|Уверен?")});
    EXPECT_EQ(asker.defaults, std::vector{Asker::Default::Yes});  // the erase's box as it always was
    settle();
    // The one frame is the sector erase; a refused question sends nothing.
    EXPECT_EQ(device->stats().framesReceived, 1u);
    EXPECT_EQ(uint8_t(chip()[0]), 0x00);

    // The sector erase left OK as the last line. Without clearing it the wait below would end at
    // once, before the chip is erased.
    form->Memo1->clear();
    asker.answers = {true};
    form->BtnEraseChip->click();
    ASSERT_TRUE(runUntil([&] { return lastLine() == QStringLiteral("OK"); }));
    EXPECT_EQ(chip(), QByteArray(int(chip().size()), char(0xFF)));
    EXPECT_TRUE(asker.errors.isEmpty());
}

TEST_F(SingleAddress, BadBoxOrUnopenablePortDoesNothingVisible) {
    // An empty address stops the three buttons that use one; BtnEraseChip needs no address and is
    // left out.
    form->Edit10->setText(QString());
    for (QPushButton* b : {form->Button3, form->Button4, form->BtnEraseSector})
        b->click();
    form->Edit10->setText(QStringLiteral("0"));
    form->Edit11->setText(QStringLiteral("1.5"));
    // The address 0 is good here, yet Read is expected to send nothing either while the data box
    // holds 1.5.
    form->Button3->click();
    form->Button4->click();
    settle();
    EXPECT_EQ(device->stats().framesReceived, 0u);

    // Both boxes now hold valid numbers, so only the port can stop the four buttons.
    form->ComPort1->setPort(missingPort());
    form->Edit11->setText(QStringLiteral("1"));
    for (QPushButton* b : {form->Button3, form->Button4, form->BtnEraseSector, form->BtnEraseChip})
        b->click();
    settle();
    EXPECT_TRUE(mainLog().isEmpty());
    EXPECT_TRUE(asker.errors.isEmpty());
    EXPECT_FALSE(form->ComPort1->connected());
}

}  // namespace
