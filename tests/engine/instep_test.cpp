// SPDX-License-Identifier: GPL-3.0-or-later
// Getting in step with the programmer before an operation, over a scripted line: what waits in
// the input, and the answer to the reset that marks where this operation's replies begin.
#include <limits>
#include <tuple>

#include "engine/core/frame.h"
#include "engine/sessionfixture.h"
#include "support/sessionprobe.h"

namespace {

QByteArray resetFrame() {
    Frame f{};
    addressFrame(f, 0, 255, 0);
    return frameBytes(f);
}

struct StepCase {
    const char* name;
    bool owed;
    QByteArray waiting;                 // in the input before the call, never looked at
    std::vector<QByteArray> afterReset;  // what the device sends once the reset is out
    bool expected;
    int resets;                           // reset frames written
    QStringList log;
};

std::vector<StepCase> stepCases() {
    // The wait outlasts the notice: the log says what it waits for, then that it gave up.
    const QStringList noLink{QStringLiteral("Waiting for the programmer"), QStringLiteral("Нет связи 0 byte")};
    return {
        {"nothing owed, nothing waiting: no frame", false, {}, {}, true, 0, {}},
        {"nothing owed: what waits is dropped unread", false, "OR\x41junk", {}, true, 0, {}},
        {"owed: the late answer and then the reset's", true, {}, {"OO\r", "OB\r"}, true, 1, {}},
        {"the late answer shares the reset's batch", true, {}, {"OO\rOB\r"}, true, 1, {}},
        {"a broken-off stream before it, in no threes", true, {}, {QByteArray(1001, 'x') + "OB\r"}, true, 1, {}},
        {"an earlier reset's answer first, then this one's", true, "OB\r", {"OB\r"}, true, 1, {}},
        {"the answer split between batches", true, {}, {"O", "B", "\r"}, true, 1, {}},
        {"no answer: no link", true, {}, {}, false, 1, noLink},
        {"something after the answer: it was not the last", true, {}, {"OB\rOO\r"}, false, 1, noLink},
        {"the reset answered in other words", true, {}, {"OO\r", "OK"}, true, 1, {}},
        {"an answer that is none is named, not waited out", true, {}, {"Er\r"}, false, 1,
         {QStringLiteral("The programmer answered the reset \"Er\u240D\" (0x45 0x72 0x0D), not \"O\"")}},
    };
}

// Every case runs both ways: the wait sleeping in the event loop (the window), and reading the
// port itself (the command line).
class StepIn : public SessionTest, public ::testing::WithParamInterface<std::tuple<StepCase, bool>> {};

TEST_P(StepIn, ThrowsAwayWhatCameBeforeAndWaitsForTheResetsAnswer) {
    const StepCase& c = std::get<0>(GetParam());
    tuneSession(*session, [&](Session::Options& o) {
        o.waitBoundMs = 600;
        o.waitReadsPort = std::get<1>(GetParam());
    });
    if (c.owed)
        session->answerMayBeOwed();
    if (!c.waiting.isEmpty())
        scripted->queue(c.waiting);
    scripted->onWrite = [&](const QByteArray& w) {
        if (w == resetFrame())
            for (const QByteArray& b : c.afterReset)
                scripted->queue(b);
    };

    EXPECT_EQ(session->inStep().ok(), c.expected);
    EXPECT_EQ(log, c.log);
    EXPECT_EQ(int(scripted->writes.size()), c.resets);
    for (const QByteArray& w : scripted->writes)
        EXPECT_EQ(w, resetFrame());
    EXPECT_EQ(SessionProbe(*session).answerOwed(), !c.expected);
    // Nothing that came before is left to answer the operation's own frame.
    settle();
    EXPECT_TRUE(log == c.log) << "a stale reply reported after the call";
    if (c.expected) {
        tuneSession(*session, [&](Session::Options& o) { o.waitBoundMs = 100; });
        EXPECT_FALSE(SessionProbe(*session).Wait_Reply());
    }
    EXPECT_GE(traffic.size(), int(!c.waiting.isEmpty()) + int(c.afterReset.size() > 0));
}

INSTANTIATE_TEST_SUITE_P(Table, StepIn, ::testing::Combine(::testing::ValuesIn(stepCases()), ::testing::Bool()),
                         [](const auto& info) {
                             std::string s = std::get<0>(info.param).name;
                             for (char& ch : s)
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return s + (std::get<1>(info.param) ? "_ReadsPort" : "_EventLoop");
                         });

// A frame whose answer never came (a wait that gave up) is still owed; a reply cut short pays
// off nothing, as its rest may still come; a whole one does.
TEST_F(StepIn, WhatIsOwedFollowsTheFramesAndTheirAnswers) {
    tuneSession(*session, [&](Session::Options& o) { o.waitBoundMs = 100; });
    session->readByteCommand(0, 0);
    EXPECT_TRUE(SessionProbe(*session).answerOwed());
    scripted->queue("OR\x41");
    settle();
    EXPECT_FALSE(SessionProbe(*session).answerOwed());

    session->readByteCommand(0, 0);
    EXPECT_FALSE(SessionProbe(*session).Wait_Reply());
    EXPECT_TRUE(SessionProbe(*session).answerOwed()) << "a wait that gave up";
    scripted->queue("OR\x41");
    settle();
    EXPECT_FALSE(SessionProbe(*session).answerOwed());

    session->readByteCommand(0, 0);
    scripted->queue("O");
    // Taken as it stands after the pause: an "O" with nothing after it.
    runUntil([&] { return SessionProbe(*session).replyBytes() == QByteArray("O"); });
    EXPECT_EQ(SessionProbe(*session).rxCh(), 'O');
    EXPECT_TRUE(SessionProbe(*session).answerOwed()) << "a reply cut short";
}

// The pause after which a short reply is taken as it stands, at the fastest rate the settings
// take: no overflow, and a pause still there.
TEST_F(StepIn, AReplyCutShortAtTheHighestRateIsTakenAfterThePause) {
    session->comPort().setCustomBaudRate(std::numeric_limits<int32_t>::max());
    session->comPort().setBaudRate(TBaudRate::brCustom);
    ASSERT_EQ(session->comPort().settings().bitsPerSecond(), std::numeric_limits<int32_t>::max());
    QElapsedTimer t;
    t.start();
    scripted->queue("O");
    while (SessionProbe(*session).rxCh() != 'O' && t.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(SessionProbe(*session).rxCh(), 'O');
    EXPECT_GE(t.elapsed(), 45);
    EXPECT_LT(t.elapsed(), 1000);
}

}  // namespace
