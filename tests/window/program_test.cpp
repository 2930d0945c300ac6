// SPDX-License-Identifier: GPL-3.0-or-later
// Program in the window, end to end: an unerased chip erased, checked blank, written and
// verified in one step; files that cannot go on the chip refused before any frame; Break at
// any step; and the window's word on a programmer that does not answer or is on another size.
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>

#include "engine/core/session.h"
#include "platform/core/tcomport.h"
#include "support/sessionprobe.h"
#include "transfer_fixture.h"

namespace {

class Program : public TransferTest {
protected:
    bool ended() const { return logHasPrefix(QStringLiteral("Program ")); }
    QString verdict() const {
        for (const QString& l : mainLog())
            if (l.startsWith(QStringLiteral("Program ")))
                return l;
        return {};
    }
};

TEST_F(Program, AnUnerasedChipHoldsTheFileAfterOneStep) {
    useSize(4096);
    fillChipRandomly(3);  // an old image: a write over it alone would not verify
    const QByteArray content = randomBytes(3000, 9);
    const QString path = writeFile(QStringLiteral("image.bin"), content);
    form->Memo1->clear();
    asker.files = {path};
    asker.answers = {true};

    form->BtnProgram->click();
    ASSERT_TRUE(runUntil([&] { return ended(); }, 30000)) << mainLog().join(QLatin1Char('\n')).toStdString();

    EXPECT_EQ(verdict(), QStringLiteral("Program OK 3000 byte: erased, blank, written and verified"));
    EXPECT_EQ(mainLog().last(), verdict());
    EXPECT_EQ(asker.questions, QStringList{QStringLiteral("Program|Erase the chip and program it with image.bin?")});
    // What it does cannot be undone: Enter alone does not start it.
    EXPECT_EQ(asker.defaults, std::vector{Asker::Default::No});
    const QByteArray mem = chip();
    EXPECT_EQ(mem.left(3000), content);
    EXPECT_EQ(mem.mid(3000, 4096 - 3000), QByteArray(4096 - 3000, char(0xFF))) << "the rest of the chip is left erased";
    for (const char* line : {"The image is 3000 bytes, the chip 4096: the rest of the chip is left erased",
                             "Blank 4096 byte", "Ok 3000 Byte  24000 bit", "Verify OK 3000 byte"})
        EXPECT_TRUE(logHas(QString::fromUtf8(line))) << line;
    EXPECT_TRUE(logHasPrefix(QStringLiteral("Erasing the chip")));
    // In order: the reset that finds the programmer, the erase, the blank check's read, the
    // write's reset and its blocks, the verify's read.
    std::vector<uint8_t> expect{255, 8, 5, 255};
    expect.insert(expect.end(), 375, 2);
    expect.push_back(5);
    EXPECT_EQ(codes(), expect);
    EXPECT_TRUE(noneRefused());
    EXPECT_TRUE(asker.errors.isEmpty());
}

struct Refusal {
    const char* name;
    int length;
    const char* error;
};

class ProgramRefuses : public Program, public ::testing::WithParamInterface<Refusal> {};

TEST_P(ProgramRefuses, BeforeTheQuestionAndAnyFrame) {
    const Refusal& r = GetParam();
    useSize(4096);
    fillChipRandomly(5);
    const QByteArray before = chip();
    const QString path = writeFile(QStringLiteral("image.bin"), randomBytes(r.length, 2));
    asker.files = {path};

    form->BtnProgram->click();
    settle();

    ASSERT_EQ(asker.errors.size(), 1);
    EXPECT_TRUE(asker.errors.first().contains(QString::fromUtf8(r.error))) << asker.errors.first().toStdString();
    EXPECT_TRUE(asker.questions.isEmpty());
    EXPECT_TRUE(codes().empty()) << "no frame on the wire";
    EXPECT_EQ(chip(), before);
    EXPECT_FALSE(ended());
}

INSTANTIATE_TEST_SUITE_P(Files, ProgramRefuses,
                         ::testing::Values(Refusal{"Larger", 4097, "is larger than the chip: 4097 bytes, the chip 4096"},
                                           Refusal{"Empty", 0, "is empty"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Program, NoAtTheQuestionSendsNothing) {
    useSize(4096);
    asker.files = {writeFile(QStringLiteral("image.bin"), randomBytes(4096, 2))};
    asker.answers = {false};
    form->BtnProgram->click();
    settle();
    EXPECT_EQ(asker.questions.size(), 1);
    EXPECT_TRUE(codes().empty());
}

// Break ends Program at the step that runs: the erase's long wait, or the write. Nothing that
// comes after it counts, and the window works at once.
TEST_F(Program, BreakDuringTheEraseWaitEndsIt) {
    useSize(4096);
    device->withEngine([](chipsim::Engine& e) { e.setEraseTimes(4000, 0); });
    asker.files = {writeFile(QStringLiteral("image.bin"), randomBytes(4096, 2))};
    // The operation runs inside the click: the operator's Break comes from the event loop.
    bool refused = false;
    QObject::connect(form->engine, &Session::logLine, form.get(), [&](const QString& l) {
        if (l.startsWith(QStringLiteral("Erasing the chip")))
            QTimer::singleShot(300, form.get(), [&] {
                refused = allRefused();
                form->SpBtnBreak->click();
            });
    });
    QElapsedTimer t;
    t.start();
    form->BtnProgram->click();
    ASSERT_TRUE(runUntil([&] { return ended(); }, 2000));
    EXPECT_LT(t.elapsed(), 3000);
    EXPECT_TRUE(refused);
    EXPECT_EQ(verdict(), QStringLiteral("Program FAILED at the erase: Break 0 byte"));
    EXPECT_FALSE(form->SpBtnBreak->isChecked());
    EXPECT_TRUE(noneRefused());

    // The erase's answer, still on its way, answers nothing that comes next.
    form->Memo1->clear();
    form->BtnBlankCheck->click();
    ASSERT_TRUE(runUntil([&] { return !form->engine->busy() && logHasPrefix(QStringLiteral("Blank ")); }, 15000))
        << mainLog().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(mainLog().last(), QStringLiteral("Blank 4096 byte"));
    // The Break's reset (taken in once the erase is over), then the blank check's own exchange.
    const std::vector<uint8_t> got = codes();
    ASSERT_GE(got.size(), 3u);
    EXPECT_EQ(std::vector<uint8_t>(got.begin(), got.begin() + 3), (std::vector<uint8_t>{255, 8, 255}));
    EXPECT_EQ(std::count(got.begin(), got.end(), 2), 0) << "nothing was written";
}

// Break between two blocks, by a click or by Esc: its reset goes out at once, and no block
// follows it (the programmer would place it at address 0).
class ProgramBreak : public Program, public ::testing::WithParamInterface<bool> {};

TEST_P(ProgramBreak, DuringTheWriteEndsItAndNoBlockFollowsTheReset) {
    const bool esc = GetParam();
    if (esc) {
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    useSize(4096);
    const QByteArray image = randomBytes(4096, 2);
    asker.files = {writeFile(QStringLiteral("image.bin"), image)};
    bool clicked = false;
    QObject::connect(form->engine, &Session::countChanged, form.get(), [&](uint32_t v) {
        if (v == 800 && !clicked) {
            clicked = true;
            // At the loop's next event processing, between two blocks.
            QTimer::singleShot(0, form.get(), [&] {
                if (esc)
                    QTest::keyClick(form.get(), Qt::Key_Escape);
                else
                    form->SpBtnBreak->click();
            });
        }
    });
    form->BtnProgram->click();
    ASSERT_TRUE(runUntil([&] { return ended(); }, 30000));
    settle();
    EXPECT_TRUE(clicked);
    EXPECT_EQ(verdict(), QStringLiteral("Program FAILED at the write: Break 800 byte"));
    EXPECT_FALSE(logHasPrefix(QStringLiteral("Verify ")));
    EXPECT_TRUE(noneRefused());
    EXPECT_FALSE(form->SpBtnBreak->isChecked());
    const std::vector<uint8_t> got = codes();
    ASSERT_EQ(got.back(), 255) << "Break's reset is the last frame";
    EXPECT_EQ(std::count(got.begin(), got.end(), 2), 100);
    const QByteArray mem = chip();
    EXPECT_EQ(mem.left(800), image.left(800)) << "addresses 0 to 7 hold the first block";
    EXPECT_EQ(mem.mid(800), QByteArray(4096 - 800, char(0xFF)));
}

INSTANTIATE_TEST_SUITE_P(Program, ProgramBreak, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Esc" : "Click"); });

// A programmer that never answers is named at the first exchange, in seconds; one that has
// answered keeps the whole bound for a reply it then loses.
TEST_F(Program, ASilentProgrammerIsNamedAtOnceOneThatAnsweredIsWaitedFor) {
    useSize(4096);
    chipsim::Faults silent;
    silent.lostReply.every = 1;
    device->setFaults(silent);
    // Bounds of the test's own: the first answer's short, the wait's far beyond the test's
    // patience, so that only the first answer's bound can end the wait.
    tuneSession(*form->engine, [](Session::Options& o) {
        o.firstAnswerMs = 200;
        o.waitBoundMs = 600'000;
    });
    asker.files = {writeFile(QStringLiteral("image.bin"), randomBytes(64, 2))};
    form->BtnWrFromFile->click();
    ASSERT_TRUE(runUntil([&] { return logHasPrefix(QStringLiteral("Нет связи")); }, 60000));
    const QString named = QStringLiteral("No answer from the programmer on %1 at 57600 baud: check the port, the baud "
                                         "rate, and that the programmer is connected and powered")
                              .arg(form->ComPort1->settings().Port);
    EXPECT_EQ(mainLog().last(), named);

    // The reset is answered, the second block's reply is lost.
    tuneSession(*form->engine, [](Session::Options& o) {
        o.firstAnswerMs = 200;
        o.waitBoundMs = 1500;
    });
    chipsim::Faults lateLoss;
    lateLoss.lostReply = {0, uint64_t(codes().size()) + 4, 1000};
    device->setFaults(lateLoss);
    form->Memo1->clear();
    settle();
    QElapsedTimer t;
    t.start();
    asker.files = {writeFile(QStringLiteral("image.bin"), randomBytes(64, 2))};
    form->BtnWrFromFile->click();
    ASSERT_TRUE(runUntil([&] { return logHasPrefix(QStringLiteral("Нет связи")); }, 60000));
    EXPECT_GE(t.elapsed(), 1500) << "the whole wait, not the first answer's bound";
    EXPECT_FALSE(logHas(named));
}

// The size in the list, chosen and not sent: one line before the transfer, which still runs.
// Sent, no line; after the port was closed, the line again.
TEST_F(Program, ATransferOnASizeNotSentSaysSo) {
    device->withEngine([](chipsim::Engine& e) { e.setChipSize(4096); });
    form->ComboBox1->setCurrentIndex(7);
    form->ComboBox1Change();
    const QString line = QStringLiteral("The size 4096 Byte has not been sent to the programmer since the port opened");
    const QString out = files.filePath(QStringLiteral("chip.bin"));
    auto read = [&] {
        form->Memo1->clear();
        asker.files = {out};
        form->BtnReadInFile->click();
        return runUntil([&] { return logHasPrefix(QStringLiteral("Save to File ")) && !form->engine->busy(); });
    };
    ASSERT_TRUE(read());
    ASSERT_TRUE(logHas(line));
    EXPECT_LT(mainLog().indexOf(line), mainLog().indexOf(QStringLiteral("Read in File")));
    EXPECT_EQ(mainLog().count(line), 1);
    EXPECT_EQ(readFile(out).size(), 4096);
    EXPECT_TRUE(asker.errors.isEmpty());

    form->BitBtn1->click();
    settle();
    ASSERT_TRUE(read());
    EXPECT_FALSE(logHas(line));

    form->ComLed1->click();  // closed
    ASSERT_FALSE(form->ComPort1->connected());
    ASSERT_TRUE(read());
    EXPECT_TRUE(logHas(line));
}

// A programmer on a larger size streams on: the file is the size chosen, the line says how
// much more came and what the programmer's size may be, and the next command works at once.
TEST_F(Program, AStreamThatRunsOnIsDrainedAndNamed) {
    useSize(4096);
    device->withEngine([](chipsim::Engine& e) { e.setChipSize(65536); });
    const QByteArray image = fillChipRandomly(6);
    const QString out = files.filePath(QStringLiteral("chip.bin"));
    asker.files = {out};
    form->BtnReadInFile->click();
    ASSERT_TRUE(runUntil([&] { return logHasPrefix(QStringLiteral("the programmer sent")); }));
    EXPECT_EQ(readFile(out), image.left(4096));
    EXPECT_EQ(mainLog().last(), QStringLiteral("the programmer sent 61440 bytes more than 4096: is its size 65536?"));
    // After "Save to File", a log line alone reads like a success.
    EXPECT_EQ(asker.errors, QStringList{mainLog().last()});
    EXPECT_TRUE(noneRefused());

    form->Memo1->clear();
    form->Edit10->setText(QStringLiteral("100"));
    form->Edit11->setText(QStringLiteral("0"));
    form->Button3->click();
    ASSERT_TRUE(runUntil([&] { return logHasPrefix(QStringLiteral("Read byte ")); }, 2000));
    EXPECT_TRUE(mainLog().last().startsWith(QStringLiteral("Read byte %1 ").arg(uint8_t(image[100]))));
}

}  // namespace
