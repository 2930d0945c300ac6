// SPDX-License-Identifier: GPL-3.0-or-later
// Every wait has one deadline, counted from its start, whatever arrives that does not answer
// it: against a programmer caught in a reset loop, which says "O","B" every so often of its
// own and takes no frame, the window's reads and the verify after a write end in their bound.
#include "engine/core/session.h"
#include "support/sessionprobe.h"
#include "transfer_fixture.h"

namespace {

class OneDeadline : public TransferTest {
protected:
    void SetUp() override {
        TransferTest::SetUp();
        useSize(4096);
        out = files.filePath(QStringLiteral("chip.bin"));
        asker.files = {out};
    }
    void TearDown() override {
        // On a device that goes on talking, a test that failed leaves what runs to Break.
        if (form->engine->busy())
            form->SpBtnBreak->click();
        TransferTest::TearDown();
    }
    static chipsim::Faults resetLoop(uint32_t ms, chipsim::Faults f = {}) {
        f.resetLoopMs = ms;
        return f;
    }
    bool ended(const QString& prefix, int ms = 15000) {
        return runUntil([&] { return !form->engine->busy() && logHasPrefix(prefix); }, ms);
    }

    QString out;
};

// The answer to the stream command never comes; each "O","B" is no answer to it, and the wait
// keeps the bound of a programmer that has not answered yet.
TEST_F(OneDeadline, AStreamReadFromAProgrammerThatOnlyResetsEndsInTheFirstAnswersBound) {
    tuneSession(*form->engine, [](Session::Options& o) {
        o.firstAnswerMs = 1000;
        o.waitBoundMs = 60000;
    });
    device->setFaults(resetLoop(200));
    QElapsedTimer t;
    t.start();
    form->BtnReadInFile->click();
    ASSERT_TRUE(ended(QStringLiteral("Нет связи "))) << mainLog().join(QLatin1Char('\n')).toStdString();
    EXPECT_LT(t.elapsed(), 10000);
    EXPECT_TRUE(logHas(QStringLiteral("Нет связи 0 byte")));
    EXPECT_TRUE(logHas(QStringLiteral("Receive Break B")));
    EXPECT_FALSE(exists(out));
    EXPECT_EQ(codes(), std::vector<uint8_t>{5});
}

// The write goes in; then the programmer falls into the loop and the verify's read gets only
// "O","B": it ends in the wait's bound, and the write is not called verified.
TEST_F(OneDeadline, TheVerifyAfterAWriteEndsInItsBound) {
    form->CheckBoxVerify->setChecked(true);
    tuneSession(*form->engine, [](Session::Options& o) { o.waitBoundMs = 1500; });
    const QByteArray image = randomBytes(4096, 4);
    asker.files = {writeFile(QStringLiteral("image.bin"), image)};
    QObject::connect(form->engine, &Session::logLine, form.get(), [&](const QString& l) {
        if (l.startsWith(QStringLiteral("Ok ")))
            device->setFaults(resetLoop(200));
    });
    form->BtnWrFromFile->click();
    ASSERT_TRUE(ended(QStringLiteral("Нет связи "))) << mainLog().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(ownLines().last(), QStringLiteral("Нет связи 4096 byte"));
    EXPECT_FALSE(logHasPrefix(QStringLiteral("Verify ")));
    EXPECT_EQ(chip(), image);
}

// A stream that stops short, after which the programmer says "O","B" every 200 ms: the quiet
// time never runs out, but the stream's bound does; the beats are never saved as the chip.
TEST_F(OneDeadline, AStreamThatTricklesOnEndsUnsaved) {
    chipsim::Faults shortStream;
    shortStream.streamShortBy = 300;
    device->setFaults(shortStream);
    fillChipRandomly(5);
    form->BtnReadInFile->click();  // returns once the stream has begun
    ASSERT_TRUE(SessionProbe(form->engine).inReadFile());
    device->setFaults(resetLoop(200, shortStream));
    ASSERT_TRUE(ended(QStringLiteral("the stream came too slowly: "))) << mainLog().join(QLatin1Char('\n')).toStdString();
    const QStringList own = ownLines();
    ASSERT_GE(own.size(), 2);
    EXPECT_TRUE(own[own.size() - 2].startsWith(QStringLiteral("Нет связи 3"))) << own[own.size() - 2].toStdString();
    EXPECT_TRUE(own.last().endsWith(QStringLiteral(" s at 57600 baud"))) << own.last().toStdString();
    EXPECT_FALSE(exists(out));
    EXPECT_TRUE(noneRefused());
}

// A stream that runs on past the chip, then "O","B" every 20 ms: the watch for what runs on
// ends, says so, and gives the window back.
TEST_F(OneDeadline, TheWatchAfterAStreamEndsWhenItTricklesOn) {
    chipsim::Faults longStream;
    longStream.streamExtraBytes = 100;
    device->setFaults(longStream);
    const QByteArray image = fillChipRandomly(6);
    form->BtnReadInFile->click();
    ASSERT_TRUE(SessionProbe(form->engine).inReadFile());
    device->setFaults(resetLoop(20, longStream));
    // Ended by the trickle, "at least"; by a quiet moment, should the window stall that long.
    ASSERT_TRUE(ended(QStringLiteral("the programmer sent "))) << mainLog().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(ownLines().last().endsWith(QStringLiteral(" bytes more than 4096: its size is not 4096")))
        << ownLines().last().toStdString();
    EXPECT_EQ(readFile(out), image.left(4096));
    EXPECT_TRUE(noneRefused());
}

}  // namespace
