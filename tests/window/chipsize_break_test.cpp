// SPDX-License-Identifier: GPL-3.0-or-later
// The chip size list, the button that tells the programmer, and Break, against the simulated
// programmer.
#include <chrono>
#include <thread>

#include "engine/core/session.h"
#include "platform/core/tcomport.h"
#include "transfer_fixture.h"

namespace {

struct SizeEntry {
    int index;
    const char* text;
    uint32_t bytes;
};

class ChipSizeEntry : public TransferTest, public ::testing::WithParamInterface<SizeEntry> {};

TEST_P(ChipSizeEntry, SelectingLogsTheSizeAndTheButtonTellsTheDevice) {
    const SizeEntry& e = GetParam();
    device->withEngine([](chipsim::Engine& eng) { eng.setChipSize(8192 + 4096); });
    form->ComboBox1->setCurrentIndex(e.index);
    emit form->ComboBox1->activated(e.index);
    EXPECT_EQ(form->ComboBox1->currentText(), QString::fromUtf8(e.text));
    EXPECT_EQ(mainLog(), QStringList{QStringLiteral("New size %1 Byte  %2 bit").arg(e.bytes).arg(e.bytes * 8)});
    settle();
    EXPECT_TRUE(received().empty()) << "selecting sends nothing";
    EXPECT_EQ(form->engine->chipSize(), e.bytes);

    form->BitBtn1->click();
    ASSERT_TRUE(runUntil([&] { return lastLine() == QStringLiteral("OK"); }));
    ASSERT_EQ(received().size(), 1u);
    EXPECT_EQ(received()[0].frame, chipsim::makeFrame(7, e.bytes));
    EXPECT_EQ(device->chipSize(), e.bytes);
}

INSTANTIATE_TEST_SUITE_P(ChipSize, ChipSizeEntry,
                         ::testing::Values(SizeEntry{0, "4 Mbit", 524288}, SizeEntry{1, "2 Mbit", 262144},
                                           SizeEntry{2, "1 Mbit", 131072}, SizeEntry{3, "512 Kbit", 65536},
                                           SizeEntry{4, "256 Kbit", 32768}, SizeEntry{5, "128 Kbit", 16384},
                                           SizeEntry{6, "64   Kbit", 8192}, SizeEntry{7, "32   Kbit", 4096}),
                         [](const auto& info) { return "Entry" + std::to_string(info.param.index); });

class ChipSizeBreak : public TransferTest {};

TEST_F(ChipSizeBreak, UntouchedListSends524288AndTypedTextChangesNothing) {
    device->withEngine([](chipsim::Engine& eng) { eng.setChipSize(4096); });
    form->ComboBox1->setEditText(QStringLiteral("3 Mbit"));
    form->ComboBox1Change();
    EXPECT_TRUE(mainLog().isEmpty());
    form->BitBtn1->click();
    ASSERT_TRUE(runUntil([&] { return lastLine() == QStringLiteral("OK"); }));
    const WireFrame sent = received().at(0).frame;
    EXPECT_EQ((std::vector<uint8_t>{sent[2], sent[3], sent[4], sent[10]}), (std::vector<uint8_t>{0, 0, 8, 53}));
    EXPECT_EQ(device->chipSize(), 524288u);
}

TEST_F(ChipSizeBreak, BreakWithNothingRunningOpensThePortSendsTheResetAndComesBackUp) {
    ASSERT_FALSE(form->ComPort1->connected());
    form->SpBtnBreak->click();
    EXPECT_FALSE(form->SpBtnBreak->isChecked());
    EXPECT_TRUE(form->ComPort1->connected());
    ASSERT_TRUE(runUntil([&] { return lastLine() == QStringLiteral("Receive Break B"); }));
    ASSERT_EQ(received().size(), 1u);
    EXPECT_EQ(received()[0].frame, chipsim::makeFrame(255));
    EXPECT_EQ(received()[0].frame[10], 197);
}

TEST_F(ChipSizeBreak, BreakOnAPortThatWillNotOpenShowsTheErrorAndSendsNothing) {
    form->ComPort1->setPort(missingPort());
    form->SpBtnBreak->click();
    ASSERT_EQ(asker.errors.size(), 1);
    EXPECT_TRUE(asker.errors[0].startsWith(QStringLiteral("Unable to open com port")));
    EXPECT_FALSE(form->SpBtnBreak->isChecked());
    settle();
    EXPECT_TRUE(received().empty());
}

class ChipSizeBreakStream : public TransferTest {
protected:
    // A short stream broken by the operator: 3996 bytes came, and Break is up again.
    void breakAShortStream() {
        useSize(4096);
        chip_ = fillChipRandomly(51).left(4096);
        chipsim::Faults f;
        f.streamShortBy = 100;
        device->setFaults(f);
        asker.files = {files.filePath(QStringLiteral("a.bin"))};
        form->BtnReadInFileClick();
        ASSERT_TRUE(runUntil([&] { return form->engine->countByte() == 3996; }));
        form->SpBtnBreak->click();
        EXPECT_FALSE(form->SpBtnBreak->isChecked());
        device->setFaults({});
    }
    // The next read into a file reads the chip, and nothing of the answer to Break's reset
    // may be taken for the chip.
    void nextReadSavesExactlyTheChip() {
        form->Memo1->clear();
        const QString b = files.filePath(QStringLiteral("b.bin"));
        asker.files = {b};
        form->BtnReadInFileClick();
        ASSERT_TRUE(runUntil([&] { return logHasPrefix(QStringLiteral("Save to File ")); }));
        EXPECT_EQ(readFile(b), chip_);
        EXPECT_EQ(filesLeft(), QStringList{QStringLiteral("b.bin")});
        EXPECT_TRUE(noneRefused());
    }
    QByteArray chip_;
};

TEST_F(ChipSizeBreakStream, NextReadIntoAFileSavesTheChip) {
    breakAShortStream();
    settle();  // the answer to Break's reset comes and is reported
    EXPECT_EQ(lastLine(), QStringLiteral("Receive Break B"));
    nextReadSavesExactlyTheChip();
}

// Here the answer to Break's own reset is still in the port when the next read starts: it is
// no answer to the read, and the device's real answer must not be saved as chip data.
TEST_F(ChipSizeBreakStream, AStaleResetAnswerDoesNotStartTheStream) {
    breakAShortStream();
    // No event processing: the device's answer to the reset waits in the port.
    for (int i = 0; i < 200 && received().size() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    for (int i = 0; i < 2000 && !device->idle(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    nextReadSavesExactlyTheChip();
}

}  // namespace
