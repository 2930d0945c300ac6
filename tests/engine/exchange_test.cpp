// SPDX-License-Identifier: GPL-3.0-or-later
// Waiting for replies and sending a block again, over a scripted line.
#include <QElapsedTimer>
#include <QTimer>

#include "engine/sessionfixture.h"
#include "support/sessionprobe.h"

namespace {

const QString kNoLink = QStringLiteral("Нет связи 1024 byte");
const QString kBreak = QStringLiteral("Break 1024 byte");
const QString kReceiveBreak = QStringLiteral("Receive Break B");
QString attempt(int n) { return QStringLiteral("ErrCrc NewSend Attempt %1").arg(n); }
const char* const kBoth = "both rejects and accepts it";
const char* const kInFront = "has bytes in front of a rejection";
QString unclear(const char* bytes, const char* what) {
    return QStringLiteral("The answer to the block at 0x000400 (%1) %2: the chip may or may not hold it. Stop write: "
                          "erase the chip and write again")
        .arg(QLatin1String(bytes), QLatin1String(what));
}

struct ExchangeCase {
    const char* name;
    // The batches the device sends after each write (one list per write; none after the last).
    std::vector<std::vector<QByteArray>> replies;
    bool breakDown = false;          // Break is down before the call
    bool breakWithReply = false;     // a click on Break lands in the same pass as the first reply
    bool expected;
    QStringList log;
    int writes;
    bool inTransferAfter = true;
    bool breakDownAfter = false;
};

std::vector<ExchangeCase> cases() {
    QStringList nineE, tenE;
    for (int i = 1; i <= 9; ++i)
        nineE << attempt(i);
    tenE = nineE;
    tenE << attempt(10) << QStringLiteral("Break подрят 10 ErrCrc1024 byte");
    std::vector<QByteArray> e = {"Er\r"};
    std::vector<std::vector<QByteArray>> nineEthenO(9, e), tenEs(10, e);
    nineEthenO.push_back({"OO\r"});
    const QString refused = QStringLiteral("Сообщение: Превышено число байт >524288. Stop write. 1024 byte");
    return {
        {"accepted at once", {{"OO\r"}}, false, false, true, {}, 1},
        {"the acknowledgment with L accepts", {{"OOL"}}, false, false, true, {}, 1},
        // Only a rejected check byte sends the block again: any other reply accepts it, as the
        // device may already have placed it and a block frame carries no address.
        {"a reply that is no acknowledgment accepts the block", {{"Zq\r"}}, false, false, true, {}, 1},
        {"O with another second byte accepts it", {{"OxL"}}, false, false, true, {}, 1},
        {"0 without L accepts it", {{"0x?"}}, false, false, true, {}, 1},
        {"0 with L as second byte accepts it", {{"0L\r"}}, false, false, true, {}, 1},
        {"a stray byte before the reply accepts it", {{"\x55OO\r"}}, false, false, true, {}, 1},
        {"a reply cut short is taken after a pause and accepts it", {{"O"}}, false, false, true, {}, 1},
        {"a rejection cut short sends the block again", {{"E"}, {"OO\r"}}, false, false, true, {attempt(1)}, 2},
        {"ten cut-off rejections give up", std::vector<std::vector<QByteArray>>(10, {"E"}), false, false, false, tenE, 10, false},
        {"a restart ends the write at once", {{"De\r"}}, false, false, false,
         {QStringLiteral("reset mega"), kBreak}, 1, false},
        {"a restart split in two ends it too", {{"D", "e\r"}}, false, false, false,
         {QStringLiteral("reset mega"), kBreak}, 1, false},
        {"refusal in one batch", {{"0xL"}}, false, false, false, {refused}, 1, false},
        {"refusal split in three", {{"0", "x", "L"}}, false, false, false, {refused}, 1, false},
        {"reply split in single bytes", {{"O", "O", "\r"}}, false, false, true, {}, 1},
        // A block frame has no address: an answer that says the block was refused and also that
        // it was placed, or that has bytes in front of its refusal, can be acted on neither way.
        {"a rejection and an acceptance in one pass stop the write", {{"Er\r", "OO\r"}}, false, false, false,
         {unclear("45 72 0D 4F 4F 0D", kBoth)}, 1, false},
        {"a stray E in front of an acceptance stops it", {{"EOO\r"}}, false, false, false,
         {unclear("45 4F 4F 0D", kBoth)}, 1, false},
        {"a stray E in front of an acceptance split from it", {{"E", "OO\r"}}, false, false, false,
         {unclear("45 4F 4F 0D", kBoth)}, 1, false},
        {"a stray byte in front of a rejection stops it", {{"\x55" "Er\r"}}, false, false, false,
         {unclear("55 45 72 0D", kInFront)}, 1, false},
        {"an acceptance then a rejection stops it", {{"OO\rEr\r"}}, false, false, false,
         {unclear("4F 4F 0D 45 72 0D", kInFront)}, 1, false},
        {"a clean rejection of its own words still sends again", {{"Ex\r"}, {"OO\r"}}, false, false, true, {attempt(1)}, 2},
        // "O","B" is the answer to a reset: the programmer's write pointer is back at 0.
        {"the reset's answer ends the write", {{"OB\r"}}, false, false, false, {kReceiveBreak, kBreak}, 1, false},
        {"the reset's answer behind a stray byte ends it too", {{"\x55" "OB\r"}}, false, false, false,
         {kReceiveBreak, kBreak}, 1, false},
        {"nine E then O", nineEthenO, false, false, true, nineE, 10},
        {"ten E give up", tenEs, false, false, false, tenE, 10, false},
        {"no reply", {{}}, false, false, false, {kNoLink}, 1},
        // Break's reset has gone out: the block would land at address 0, so it is not sent.
        {"break already down", {{"OO\r"}}, true, false, false, {kBreak}, 0},
        {"reply and break in one pass", {{"OO\r"}}, false, true, false, {kBreak}, 1},
    };
}

// Every wait runs both ways: sleeping in the event loop (the window), and reading the port
// itself (the command line). Both must come to the same lines, writes and state.
void waitWay(Session& s, bool readsPort) {
    tuneSession(s, [&](Session::Options& o) { o.waitReadsPort = readsPort; });
}
std::string wayName(bool readsPort) { return readsPort ? "ReadsPort" : "EventLoop"; }

class Exchange : public SessionTest, public ::testing::WithParamInterface<std::tuple<ExchangeCase, bool>> {};

TEST_P(Exchange, WriteByteOutcome) {
    const ExchangeCase& c = std::get<0>(GetParam());
    waitWay(*session, std::get<1>(GetParam()));
    tuneSession(*session, [&](Session::Options& o) { o.waitBoundMs = 300; });  // longer than the pause after a reply cut short
    SessionProbe(*session).CountByte() = 1024;
    SessionProbe(*session).InTransfer() = true;
    SessionProbe(*session).Tx() = {0x3A, 2, 1, 2, 3, 4, 5, 6, 7, 8, 0, 0x0D};
    SessionProbe(*session).new_crc_tx();
    const Frame block = SessionProbe(*session).Tx();
    size_t n = 0;
    scripted->onWrite = [&](const QByteArray&) {
        const size_t i = n++;
        if (i < c.replies.size())
            for (const QByteArray& b : c.replies[i])
                scripted->queue(b);
        if (c.breakWithReply && i == 0)
            QTimer::singleShot(0, session.get(), [&] { session->setCancelAsked(true); });
    };
    session->setCancelAsked(c.breakDown);

    EXPECT_EQ(SessionProbe(*session).WriteByte(), c.expected);
    EXPECT_EQ(log, c.log);
    ASSERT_EQ(int(scripted->writes.size()), c.writes);
    for (const QByteArray& w : scripted->writes)
        EXPECT_EQ(w, frameBytes(block)) << "a resend is the block's own frame";
    EXPECT_EQ(SessionProbe(*session).inTransfer(), c.inTransferAfter);
    EXPECT_EQ(session->cancelAsked(), c.breakDownAfter);
}

INSTANTIATE_TEST_SUITE_P(Table, Exchange, ::testing::Combine(::testing::ValuesIn(cases()), ::testing::Bool()),
                         [](const auto& info) {
                             std::string s = std::get<0>(info.param).name;
                             for (char& ch : s)
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return s + "_" + wayName(std::get<1>(info.param));
                         });

// What comes for a block after its answer was taken, before the next block goes out, still
// belongs to it: a reset's answer there, or a rejection behind the acceptance, and the next
// block is not sent.
TEST_F(SessionTest, WhatComesAfterABlocksAnswerStopsTheNextBlock) {
    for (const auto& [late, lines] : std::vector<std::pair<QByteArray, QStringList>>{
             {"OB\r", {kReceiveBreak, kBreak}},
             {"Er\r", {unclear("4F 4F 0D 45 72 0D", kInFront)}},
         }) {
        SetUp();  // a fresh session for each
        log.clear();
        SessionProbe(*session).CountByte() = 1024;
        SessionProbe(*session).InTransfer() = true;
        SessionProbe(*session).Tx() = {0x3A, 2, 1, 2, 3, 4, 5, 6, 7, 8, 0, 0x0D};
        SessionProbe(*session).new_crc_tx();
        scripted->onWrite = [&](const QByteArray&) { scripted->queue("OO\r"); };
        ASSERT_TRUE(SessionProbe(*session).WriteByte());
        scripted->onWrite = {};
        scripted->queue(late);
        settle();
        EXPECT_FALSE(SessionProbe(*session).WriteByte());
        EXPECT_EQ(scripted->writes.size(), 1u) << "no second block";
        EXPECT_EQ(log, lines);
        EXPECT_FALSE(SessionProbe(*session).inTransfer());
    }
}

class Wait : public SessionTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        waitWay(*session, GetParam());
    }
};

TEST_P(Wait, AReplyThatCameBeforeTheCallDoesNotEndIt) {
    tuneSession(*session, [&](Session::Options& o) { o.waitBoundMs = 100; });
    scripted->queue("OO\r");
    settle();
    EXPECT_EQ(SessionProbe(*session).rxCh(), 'O');
    EXPECT_FALSE(SessionProbe(*session).Wait_Reply());
    EXPECT_EQ(log.value(log.size() - 1), QStringLiteral("Нет связи 0 byte"));
    EXPECT_EQ(SessionProbe(*session).rxCh(), '_');
}

TEST_P(Wait, StreamBytesNeverEndAWait) {
    tuneSession(*session, [&](Session::Options& o) { o.waitBoundMs = 100; });
    SessionProbe(*session).InReadFile() = true;
    SessionProbe(*session).ChipSize() = 524288;
    QTimer::singleShot(0, session.get(), [&] { scripted->queue("OO\r"); });
    EXPECT_FALSE(SessionProbe(*session).Wait_Reply());
    EXPECT_EQ(session->countByte(), 3u);
    EXPECT_EQ(log.value(log.size() - 1), QStringLiteral("Нет связи 3 byte"));
}

// Break ends any wait at once, whether a transfer runs or not, and comes back up.
TEST_P(Wait, BreakWithNoTransferRunningEndsTheWait) {
    QTimer::singleShot(0, session.get(), [&] { session->cancel(); });
    QTimer::singleShot(20, session.get(), [&] { scripted->queue("OB\r"); });
    EXPECT_FALSE(SessionProbe(*session).Wait_Reply());
    EXPECT_FALSE(session->cancelAsked());
    EXPECT_EQ(log, QStringList{QStringLiteral("Break 0 byte")});
    // The click sent a reset frame of its own, and the reply to it is reported.
    ASSERT_EQ(scripted->writes.size(), 1u);
    EXPECT_EQ(scripted->writes[0], bytes({0x3A, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0xC5, 0x0D}));
    runUntil([&] { return log.value(log.size() - 1) == QStringLiteral("Receive Break B"); });
    EXPECT_EQ(log.value(log.size() - 1), QStringLiteral("Receive Break B"));
}

TEST_P(Wait, AReplyStartingWithTheSilenceMarkIsNoReply) {
    tuneSession(*session, [&](Session::Options& o) { o.waitBoundMs = 100; });
    QTimer::singleShot(0, session.get(), [&] { scripted->queue("_x\r"); });
    EXPECT_FALSE(SessionProbe(*session).Wait_Reply());
    EXPECT_EQ(log.value(log.size() - 1), QStringLiteral("Нет связи 0 byte"));
}

}  // namespace

namespace {

// Outside waits a reply is taken whole too: split across batches, it is reported once.
TEST_F(SessionTest, IdleRepliesAreTakenWholeHoweverSplit) {
    for (const auto& pieces : std::vector<std::vector<QByteArray>>{{"OR", "A"}, {"O", "R", "A"}, {"O", "RA"}}) {
        log.clear();
        for (const QByteArray& p : pieces) {
            scripted->queue(p);
            QCoreApplication::processEvents();
        }
        settle();
        EXPECT_EQ(log, QStringList{QStringLiteral("Read byte 65   [0x41]   [A]")});
    }
    // Each piece is still a line of its own in the traffic log.
    EXPECT_EQ(traffic.size(), 7);
}

// Only the bytes a read hands over are received: a line that has fewer than it said were
// waiting adds no zero bytes to the reply or the traffic log.
TEST_F(SessionTest, OnlyTheBytesReadAreReceived) {
    scripted->shortRead = 1;
    scripted->queue("ORA");
    settle();
    EXPECT_EQ(log, QStringList{QStringLiteral("Read byte 65   [0x41]   [A]")});
    EXPECT_EQ(traffic, (QStringList{QStringLiteral("O    0x4F   count 1"), QStringLiteral("R    0x52   count 1"),
                                    QStringLiteral("A    0x41   count 1")}));
}

// A reply cut short does not hang a wait: after a short pause it is taken as it is.
TEST_P(Wait, AShortReplyEndsTheWaitAfterAPause) {
    tuneSession(*session, [&](Session::Options& o) { o.waitBoundMs = 2000; });
    QTimer::singleShot(0, session.get(), [&] { scripted->queue("E"); });
    EXPECT_TRUE(SessionProbe(*session).Wait_Reply());
    EXPECT_EQ(SessionProbe(*session).rxCh(), 'E');
    EXPECT_EQ(log, QStringList{QStringLiteral("Error crc")});
}

// The pause is counted from the reply's last byte: bytes that trickle in, each well within
// the pause after the one before, make one reply however long they take in all.
TEST_P(Wait, AReplyThatTricklesInIsTakenWhole) {
    session->comPort().setBaudRate(TBaudRate::br300);  // a pause of 50 ms and four byte times: 184 ms
    tuneSession(*session, [&](Session::Options& o) { o.waitBoundMs = 5000; });
    QTimer::singleShot(0, session.get(), [&] { scripted->queue("O"); });
    QTimer::singleShot(110, session.get(), [&] { scripted->queue("R"); });
    QTimer::singleShot(220, session.get(), [&] { scripted->queue("A"); });
    EXPECT_TRUE(SessionProbe(*session).Wait_Reply());
    EXPECT_EQ(log, QStringList{QStringLiteral("Read byte 65   [0x41]   [A]")});
}

// The stream to its end, however it ends: whole, stopped short (its quiet time), run on past
// the chip (the watch after it), the port closed under it. Both ways the wait reads it and
// keeps its pauses.
TEST_P(Wait, AStreamEndsAtItsEndOrItsPauses) {
    struct StreamCase {
        int sent;  // chip bytes the programmer sends for a chip of 4096
        bool closeInStream;  // the port closes once the stream runs, long before its quiet time
        bool ok;
        QStringList end;
    };
    for (const StreamCase& c : {
             StreamCase{4096, false, true, {QStringLiteral("Blank 4096 byte")}},
             StreamCase{4000, false, false, {QStringLiteral("Нет связи 4000 byte"), QStringLiteral("the programmer sent 96 bytes less than 4096")}},
             StreamCase{4196, false, false, {QStringLiteral("the programmer sent 100 bytes more than 4096: its size is not 4096")}},
             StreamCase{2000, true, false, {QStringLiteral("Нет связи 2000 byte")}},
         }) {
        SetUp();  // a fresh session for each
        waitWay(*session, GetParam());
        log.clear();
        SessionProbe(*session).ChipSize() = 4096;
        tuneSession(*session, [&](Session::Options& o) {
            o.streamQuietMs = c.closeInStream ? 120'000 : 200;
            o.drainQuietMs = 100;
        });
        scripted->onWrite = [&](const QByteArray& w) {
            if (w.size() > 1 && w[1] == 5) {
                scripted->queue("OO\r");
                for (int at = 0; at < c.sent; at += 1000)
                    scripted->queue(QByteArray(std::min(1000, c.sent - at), char(0xFF)));
            }
        };
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (SessionProbe(*session).inReadFile() && scripted->bytesWaiting() == 0)
                session->comPort().close();
        });
        if (c.closeInStream)
            closer.start(1);

        EXPECT_EQ(session->blankCheck().ok(), c.ok) << c.sent;
        EXPECT_EQ(log, QStringList({QStringLiteral("Read in File"), QStringLiteral("OK")}) + c.end) << c.sent;
        EXPECT_FALSE(session->busy()) << c.sent;
        EXPECT_EQ(scripted->bytesWaiting(), 0) << "every byte sent was taken in";
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, Wait, ::testing::Bool(), [](const auto& info) { return wayName(info.param); });

}  // namespace
