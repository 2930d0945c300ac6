// SPDX-License-Identifier: GPL-3.0-or-later
// An operation starts in step with the programmer: an answer to an earlier frame that is still
// on its way is never taken for the answer to the next one. End to end against the simulated
// programmer, in the window.
#include "engine/core/session.h"
#include "transfer_fixture.h"
#include "support/sessionprobe.h"

namespace {

const QString kWaiting = QStringLiteral("Waiting for the programmer");

class InStep : public TransferTest {
protected:
    QString path() const { return files.filePath(QStringLiteral("chip.bin")); }
    bool readInFile() {
        asker.files = {path()};
        form->BtnReadInFile->click();
        return runUntil([&] { return logHasPrefix(QStringLiteral("Save to File ")) || logHasPrefix(QStringLiteral("Нет связи")); },
                        20000);
    }
};

// EraseChip, Yes, and at once "Прочитать в файл": the erase's late "OO" is no answer to the
// read, and the file is the erased chip, not "OO\r" and the chip's first bytes.
TEST_F(InStep, AReadRightAfterAChipEraseWaitsForTheEraseAndSavesTheChip) {
    useSize(4096);
    fillChipRandomly(31);
    device->withEngine([](chipsim::Engine& e) { e.setEraseTimes(1500, 0); });
    form->Memo1->clear();
    form->BtnEraseChip->click();
    ASSERT_TRUE(readInFile());
    EXPECT_EQ(readFile(path()), QByteArray(4096, char(0xFF)));
    EXPECT_EQ(mainLog(), (QStringList{kWaiting, QStringLiteral("Read in File"), QStringLiteral("OK"),
                                      saved(path(), 4096)}));
    EXPECT_EQ(codes(), (std::vector<uint8_t>{8, 255, 5}));
    EXPECT_EQ(asker.questions.size(), 1);
}

// A wait that gave up ("Нет связи") leaves its answer owed: the next operation waits for it
// to pass before its own frame counts.
TEST_F(InStep, AnAnswerAWaitGaveUpOnIsNotTheNextOperations) {
    useSize(4096);
    const QByteArray image = fillChipRandomly(32).left(4096);
    chipsim::Faults late;
    late.replyDelayMs = 900;
    late.replyDelayOn = {0, 1, 1};
    device->setFaults(late);
    tuneSession(*form->engine, [&](Session::Options& o) { o.waitBoundMs = 300; });
    asker.files = {files.filePath(QStringLiteral("bytes.bin"))};
    form->BtnReadBytes->click();
    EXPECT_EQ(lastLine(), QStringLiteral("Нет связи 0 byte"));
    tuneSession(*form->engine, [&](Session::Options& o) { o.waitBoundMs = 5000; });
    form->Memo1->clear();
    ASSERT_TRUE(readInFile());
    EXPECT_EQ(readFile(path()), image);
    EXPECT_EQ(ownLines(), (QStringList{kWaiting, QStringLiteral("Read in File"), saved(path(), 4096)}));
    EXPECT_EQ(codes(), (std::vector<uint8_t>{4, 255, 5}));
}

// Nothing owed: the wire is the operations' own frames and nothing more, one after the other.
TEST_F(InStep, WhenEveryAnswerHasComeNoFrameIsAdded) {
    useSize(4096);
    const QByteArray image = fillChipRandomly(33).left(4096);
    form->Button3->click();  // Read: one frame, its answer reported whenever it comes
    settle();
    ASSERT_TRUE(readInFile());
    EXPECT_EQ(readFile(path()), image);
    const QString written = writeFile(QStringLiteral("image.bin"), image.left(64));
    asker.files = {written};
    form->BtnWrFromFile->click();
    EXPECT_EQ(codes(), (std::vector<uint8_t>{4, 5, 255, 2, 2, 2, 2, 2, 2, 2, 2}));
    EXPECT_FALSE(logHas(kWaiting));
}


}  // namespace
