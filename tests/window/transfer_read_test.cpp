// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the chip into a file as one stream, end to end against the simulated programmer.
#include <QWheelEvent>

#include "engine/core/session.h"
#include "transfer_fixture.h"
#include "support/sessionprobe.h"

namespace {

const QString kReadInFile = QStringLiteral("Read in File");

struct ReadCase {
    const char* name;
    uint32_t size;
    chipsim::Faults faults;
};


class TransferReadInFile : public TransferTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(TransferReadInFile, FileIsTheChipImage) {
    const ReadCase& c = GetParam();
    useSize(c.size);
    const QByteArray image = fillChipRandomly(11).left(int(c.size));
    device->setFaults(c.faults);
    form->Memo1->clear();
    const QString path = files.filePath(QStringLiteral("chip.bin"));
    asker.files = {path};

    form->BtnReadInFile->click();
    ASSERT_TRUE(runUntil([&] { return logHasPrefix(QStringLiteral("Save to File ")); }));

    EXPECT_EQ(readFile(path), image);
    EXPECT_EQ(mainLog(), (QStringList{kReadInFile, QStringLiteral("OK"), saved(path, c.size)}));
    EXPECT_EQ(codes(), std::vector<uint8_t>{5});
    EXPECT_EQ(received().front().frame, chipsim::makeFrame(5));
    EXPECT_EQ(filesLeft(), QStringList{QStringLiteral("chip.bin")});
    EXPECT_EQ(form->ProgressBar1->maximum(), int(c.size));
    EXPECT_FALSE(SessionProbe(form->engine).inReadFile());
    EXPECT_TRUE(noneRefused());
    EXPECT_TRUE(asker.errors.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Transfer, TransferReadInFile,
                         ::testing::Values(ReadCase{"Chip4096", 4096, {}},
                                           ReadCase{"Chip524288", 524288, {}},
                                           ReadCase{"SingleByteAnswer", 4096, split(1)},
                                           ReadCase{"SingleByteAnswerNoGap", 524288, split(0)},
                                           ReadCase{"FirstBytesGluedToTheAnswer", 4096, glued(5)},
                                           ReadCase{"GluedToTheAnswer524288", 524288, glued(1000)},
                                           ReadCase{"WholeChipGluedToTheAnswer", 4096, glued(4096)}),
                         [](const auto& info) { return std::string(info.param.name); });

class TransferRead : public TransferTest {
protected:
    QString path() const { return files.filePath(QStringLiteral("chip.bin")); }
    // With the fault gone, a write of a 64-byte image runs whole and puts it on the chip.
    void writeAfterwardsRuns() {
        device->setFaults({});
        device->fill(0xFF);
        form->Memo1->clear();
        const QByteArray content = randomBytes(64, 1);
        asker.files = {writeFile(QStringLiteral("image.bin"), content)};
        form->BtnWrFromFileClick();
        EXPECT_EQ(lastLine(), QStringLiteral("Ok 64 Byte  512 bit"));
        EXPECT_EQ(chip().left(64), content);
    }
};

// A 32 Kbit chip read as 64 Kbit gives itself twice: the read is good and saved, and its last
// line says what the copy may mean. A blank chip, the same at every period, says nothing.
TEST_F(TransferRead, AChipHalfTheSizeChosenIsSavedAndNamed) {
    useSize(8192);
    chipsim::Faults f;
    f.realSize = 4096;
    device->setFaults(f);
    const QByteArray half = fillChipRandomly(12).left(4096);
    for (const bool blank : {false, true}) {
        if (blank)
            device->fill(0xFF);
        form->Memo1->clear();
        asker.files = {path()};
        form->BtnReadInFile->click();
        ASSERT_TRUE(runUntil([&] { return logHasPrefix(QStringLiteral("Save to File ")); }));
        settle();
        EXPECT_EQ(readFile(path()), blank ? QByteArray(8192, char(0xFF)) : half + half);
        const QString last = form->mainLog().last();
        if (blank)
            EXPECT_TRUE(last.startsWith(QStringLiteral("SHA-256 "))) << last.toStdString();
        else
            EXPECT_EQ(last, QStringLiteral("the second half is a copy of the first: is the chip 32 Kbit?"));
        EXPECT_TRUE(asker.errors.isEmpty());
    }
}

TEST_F(TransferRead, AnswerOtherThanOStopsWithoutAStream) {
    chipsim::Faults f;
    f.badCheck = {0, 1, 1};
    device->setFaults(f);
    SessionProbe(form->engine).CountByte() = 77;
    asker.files = {path()};
    form->BtnReadInFileClick();
    settle();
    EXPECT_EQ(mainLog(), (QStringList{kReadInFile, QStringLiteral("Error crc"),
                                      QStringLiteral("Не получен ответ. Stop. E")}));
    EXPECT_EQ(form->engine->countByte(), 0u);
    EXPECT_FALSE(SessionProbe(form->engine).inReadFile());
    EXPECT_TRUE(filesLeft().isEmpty());
    EXPECT_TRUE(noneRefused());
}

TEST_F(TransferRead, NoAnswerGivesUpWithTheLastCount) {
    useSize(4096);
    chipsim::Faults f;
    f.lostReply = {0, 1, 1};
    f.streamShortBy = 4096;  // and no chip bytes either
    device->setFaults(f);
    tuneSession(*form->engine, [&](Session::Options& o) { o.waitBoundMs = 500; });
    SessionProbe(form->engine).CountByte() = 77;
    form->Memo1->clear();
    asker.files = {path()};
    form->BtnReadInFileClick();
    EXPECT_EQ(mainLog(), (QStringList{kReadInFile, QStringLiteral("Нет связи 77 byte")}));
    EXPECT_FALSE(SessionProbe(form->engine).inReadFile());
    EXPECT_TRUE(filesLeft().isEmpty());
    EXPECT_TRUE(noneRefused());
}

// A stream that stops short is never saved and never times out; Break ends it and stays
// down, and the next operation's wait then ends at once.
// A stream that stops short ends by itself once it has been quiet for a while: nothing is
// saved, the controls come back, and a Break click is not needed nor left down.
TEST_F(TransferRead, StreamThatStopsComingEndsUnsavedAndTheNextWriteWorks) {
    useSize(4096);
    fillChipRandomly(4);
    tuneSession(*form->engine, [&](Session::Options& o) { o.streamQuietMs = 1500; });
    chipsim::Faults f;
    f.streamShortBy = 10;
    device->setFaults(f);
    asker.files = {path()};
    form->BtnReadInFileClick();
    ASSERT_TRUE(runUntil([&] { return form->engine->countByte() == 4086; }));
    int ticks = 0;
    QObject::connect(form->Timer1, &QTimer::timeout, form.get(), [&ticks] { ++ticks; });
    runUntil([&] { return ticks > 0; });  // a display tick: still streaming
    EXPECT_TRUE(SessionProbe(form->engine).inReadFile());
    EXPECT_EQ(form->LbCountTxByte->text(), QStringLiteral("4086"));
    EXPECT_TRUE(allRefused());
    EXPECT_TRUE(form->SpBtnBreak->isEnabled());

    ASSERT_TRUE(runUntil([&] { return !SessionProbe(form->engine).inReadFile(); }, 3000));
    const QStringList log = mainLog();
    EXPECT_EQ(log.mid(log.size() - 3), (QStringList{QStringLiteral("Нет связи 4086 byte"),
                                                     QStringLiteral("the programmer sent 10 bytes less than 4096"),
                                                     kStreamCannotGoOn}));
    // A failure the operator sees, not only a log line.
    EXPECT_EQ(asker.errors, QStringList{QStringLiteral("the programmer sent 10 bytes less than 4096")});
    EXPECT_TRUE(asker.details.value(0).contains(form->BitBtn1->text())) << asker.details.value(0).toStdString();
    EXPECT_FALSE(form->SpBtnBreak->isChecked());
    EXPECT_TRUE(noneRefused());
    EXPECT_TRUE(filesLeft().isEmpty());

    writeAfterwardsRuns();
    EXPECT_EQ(filesLeft(), QStringList{QStringLiteral("image.bin")});
}

// Break ends a stream and is used up by it: the next write runs.
TEST_F(TransferRead, BreakEndsAShortStreamAndComesBackUp) {
    useSize(4096);
    fillChipRandomly(4);
    chipsim::Faults f;
    f.streamShortBy = 10;
    device->setFaults(f);
    asker.files = {path()};
    form->BtnReadInFileClick();
    ASSERT_TRUE(runUntil([&] { return form->engine->countByte() == 4086; }));
    form->SpBtnBreak->click();
    settle();
    EXPECT_FALSE(SessionProbe(form->engine).inReadFile());
    EXPECT_FALSE(form->SpBtnBreak->isChecked());
    EXPECT_TRUE(noneRefused());
    EXPECT_EQ(lastLine(), QStringLiteral("Receive Break B"));
    EXPECT_TRUE(filesLeft().isEmpty());

    writeAfterwardsRuns();
    EXPECT_EQ(codes(), (std::vector<uint8_t>{5, 255, 255, 2, 2, 2, 2, 2, 2, 2, 2}));
}

TEST_F(TransferRead, BreakDuringTheStreamSavesNothing) {
    useSize(4096);
    fillChipRandomly(5);
    device->setBaud(57600);  // 4096 bytes take 0.7 s
    asker.files = {path()};
    form->BtnReadInFileClick();
    ASSERT_TRUE(runUntil([&] { return form->engine->countByte() >= 1000; }));
    form->SpBtnBreak->click();
    EXPECT_FALSE(SessionProbe(form->engine).inReadFile());
    settle();
    EXPECT_LT(form->engine->countByte(), 4096u);
    EXPECT_FALSE(form->SpBtnBreak->isChecked());
    EXPECT_TRUE(noneRefused());
    EXPECT_FALSE(logHasPrefix(QStringLiteral("Save to File ")));
    EXPECT_TRUE(logHas(kStreamCannotGoOn));
    EXPECT_TRUE(filesLeft().isEmpty());
    EXPECT_EQ(codes(), (std::vector<uint8_t>{5, 255}));
}

// A size at or below the count ends the stream at the next batch; the file holds what came.
// The size list touched while the stream runs (a mouse wheel over it, a choice from it): the
// size stays the one the stream began with, the list shows it, and the file is the whole chip.
TEST_F(TransferRead, TheSizeCannotChangeUnderTheStream) {
    const QByteArray image = fillChipRandomly(6);
    device->setBaud(2000000);  // 524288 bytes take 2.6 s
    asker.files = {path()};
    form->BtnReadInFileClick();
    ASSERT_TRUE(runUntil([&] { return form->engine->countByte() >= 8192; }));
    for (int turn = 0; turn < 3; ++turn) {
        QWheelEvent wheel(QPointF(5, 5), form->ComboBox1->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(form->ComboBox1, &wheel);
        EXPECT_EQ(form->ComboBox1->currentText(), QStringLiteral("4 Mbit"));
    }
    form->ComboBox1->setCurrentIndex(7);
    emit form->ComboBox1->activated(7);
    EXPECT_EQ(form->ComboBox1->currentText(), QStringLiteral("4 Mbit"));
    EXPECT_EQ(form->engine->chipSize(), 524288u);
    ASSERT_TRUE(runUntil([&] { return logHasPrefix(QStringLiteral("Save to File ")); }, 20000));
    EXPECT_EQ(readFile(path()), image);
    EXPECT_EQ(mainLog(), (QStringList{kReadInFile, QStringLiteral("OK"), saved(path(), 524288)}));
    // Once the stream has ended, the list chooses again.
    form->ComboBox1->setCurrentIndex(7);
    emit form->ComboBox1->activated(7);
    EXPECT_EQ(form->engine->chipSize(), 4096u);
    EXPECT_TRUE(logHas(QStringLiteral("New size 4096 Byte  32768 bit")));
}

// The stream's quiet time is kept to the millisecond: a device that pauses 2.85 s before the
// chip's first byte has not stopped, and the file is the whole chip.
TEST_F(TransferRead, APauseShorterThanTheQuietTimeDoesNotEndTheStream) {
    chipsim::Options o;
    o.chipSize = 4096;
    o.streamPauseMs = 2850;
    start(o);
    useSize(4096);
    ASSERT_EQ(form->engine->options().streamQuietMs, 3000);
    const QByteArray image = fillChipRandomly(8).left(4096);
    asker.files = {path()};
    form->BtnReadInFileClick();
    ASSERT_TRUE(runUntil([&] { return !SessionProbe(form->engine).inReadFile(); }, 10000));
    EXPECT_EQ(readFile(path()), image);
    EXPECT_EQ(mainLog().value(mainLog().size() - 1), saved(path(), 4096));
}

// Both reads save through the same path: a file that cannot be written is an error box, and
// no "Save to File " line.
// A link names the dump an operator keeps up to date: both reads save the file it names, and
// the link stays a link.
TEST_F(TransferRead, ASaveToALinkWritesTheFileItNames) {
    useSize(4096);
    const QByteArray image = fillChipRandomly(31).left(4096);
    ASSERT_TRUE(QDir(files.path()).mkdir(QStringLiteral("dumps")));
    const QString target = writeFile(QStringLiteral("dumps/chip.bin"), "old dump");
    const QString link = files.filePath(QStringLiteral("latest.bin"));
    ASSERT_TRUE(QFile::link(QStringLiteral("dumps/chip.bin"), link));
    for (QPushButton* read : {form->BtnReadInFile, form->BtnReadBytes}) {
        SCOPED_TRACE(read->objectName().toStdString());
        writeFile(QStringLiteral("dumps/chip.bin"), "old dump");
        form->Memo1->clear();
        asker.files = {link};
        read->click();
        ASSERT_TRUE(runUntil([&] { return logHasPrefix(QStringLiteral("Save to File ")); }));
        EXPECT_EQ(readFile(target), image);
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        EXPECT_EQ(QFileInfo(link).symLinkTarget(), target);
        EXPECT_TRUE(logHas(saved(link, 4096)));
        EXPECT_EQ(QDir(files.filePath(QStringLiteral("dumps"))).entryList(QDir::Files | QDir::Hidden).size(), 1);
        EXPECT_TRUE(asker.errors.isEmpty());
    }
}

TEST_F(TransferRead, SaveThatFailsShowsTheErrorBox) {
    useSize(4096);
    const QString nowhere = files.filePath(QStringLiteral("missing/chip.bin"));
    asker.files = {nowhere, nowhere};
    form->BtnReadInFile->click();
    ASSERT_TRUE(runUntil([&] { return !asker.errors.isEmpty(); }));
    form->BtnReadBytes->click();
    ASSERT_EQ(asker.errors.size(), 2);
    for (const QString& e : asker.errors)
        EXPECT_TRUE(e.startsWith(QStringLiteral("Cannot save ") + nowhere)) << e.toStdString();
    EXPECT_FALSE(logHasPrefix(QStringLiteral("Save to File ")));
    EXPECT_FALSE(SessionProbe(form->engine).inReadFile());
    EXPECT_FALSE(SessionProbe(form->engine).inTransfer());
    EXPECT_TRUE(noneRefused());
    EXPECT_TRUE(filesLeft().isEmpty());
}

}  // namespace
