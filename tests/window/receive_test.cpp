// SPDX-License-Identifier: GPL-3.0-or-later
// The receive handler: traffic lines, decoding, reply capture and the chip stream.
#include <functional>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include "engine/core/session.h"
#include "platform/core/tcomport.h"
#include "support/formfixture.h"
#include "support/sessionprobe.h"

namespace {

class Receive : public FormTest {
protected:
    void SetUp() override {
        FormTest::SetUp();
        form->ComPort1->open();
    }
    // A reply shorter than three bytes is taken once the line has stayed quiet for a moment.
    void deliver(std::initializer_list<QByteArray> batches) {
        for (const QByteArray& b : batches)
            scripted->queue(b);
        pump();
        // Until the pause has taken a short reply as it is: how long that takes is the
        // machine's business, so the time is only a safety net.
        runWhile([this] { return SessionProbe(*form->engine).replyPending(); });
    }
    // Until the watch after a whole stream is over and what comes is a reply again.
    void awaitStreamWatch() {
        runWhile([this] { return SessionProbe(form->engine).draining(); });
    }
    void runWhile(const std::function<bool()>& busy) {
        QElapsedTimer t;
        t.start();
        while (busy() && t.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        EXPECT_FALSE(busy()) << "it never ended";
    }
    // Batches that follow each other as a reply's pieces do.
    void deliverNow(const QByteArray& batch) {
        scripted->queue(batch);
        pump();
    }
    QString path(const char* name) const { return files.filePath(QLatin1String(name)); }
    static QByteArray readAll(const QString& p) {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(Receive, EachBatchIsOneTrafficLineAndIdleRepliesAreReported) {
    struct Case {
        QByteArray batch;
        const char* traffic;
        const char* report;  // nullptr: nothing in the main log
    } cases[] = {
        {"OR\r", "OR\"13\"    0x4F 0x52 0x0D   count 3", "Read byte 13   [0x0D]   [\u240D]"},
        {"E", "E    0x45   count 1", "Error crc"},
        {"OR" + bytes({65}), "ORA    0x4F 0x52 0x41   count 3", "Read byte 65   [0x41]   [A]"},
        {"De\rxyz", "De\"13\"xyz    0x44 0x65 0x0D 0x78 0x79 0x7A   count 6", "reset mega"},
        {"Dx", "Dx    0x44 0x78   count 2", nullptr},
        {"O", "O    0x4F   count 1", nullptr},
        {"OB\r", "OB\"13\"    0x4F 0x42 0x0D   count 3", "Receive Break B"},
        {"OT\r", "OT\"13\"    0x4F 0x54 0x0D   count 3", "Test OK"},
        {"OO\r", "OO\"13\"    0x4F 0x4F 0x0D   count 3", "OK"},
        {bytes({0}), "\"0\"    0x00   count 1", nullptr},
        {bytes({0xD4, 0x98}), "Ф\xc2\x98    0xD4 0x98   count 2", nullptr},
    };
    for (const Case& c : cases) {
        form->Memo1->clear();
        formLog->Memo1->clear();
        deliver({c.batch});
        EXPECT_EQ(traffic(), QStringList{QString::fromUtf8(c.traffic)});
        EXPECT_EQ(mainLog(), c.report ? QStringList{QString::fromUtf8(c.report)} : QStringList{}) << c.traffic;
        EXPECT_EQ(SessionProbe(form->engine).rxCh(), uint8_t(c.batch[0]));
    }
}

TEST_F(Receive, CountsEventsNotBytes) {
    deliver({"OO\r", "Er\r", "OO\r", "O"});
    EXPECT_EQ(form->engine->countRx(), 4u);
    EXPECT_EQ(mainLog(), (QStringList{"OK", "Error crc", "OK"}));
}

TEST_F(Receive, BurstOfMoreThanABatchIsReadAsBatchesInOneEvent) {
    QByteArray burst(3000, 'Z');
    burst[0] = 'E';
    deliver({burst});
    const QStringList t = traffic();
    ASSERT_EQ(t.size(), 3);
    EXPECT_TRUE(t[0].endsWith(QStringLiteral("count 1025")));
    EXPECT_TRUE(t[1].endsWith(QStringLiteral("count 1025")));
    EXPECT_TRUE(t[2].endsWith(QStringLiteral("count 950")));
    EXPECT_EQ(form->engine->countRx(), 1u);
    // Each batch is decoded on its own: the latest one decides RxCh.
    EXPECT_EQ(mainLog(), QStringList{QStringLiteral("Error crc")});
    EXPECT_EQ(SessionProbe(form->engine).rxCh(), 'Z');
}

TEST_F(Receive, TransferCaptureTakesTheWholeReplyHoweverSplit) {
    SessionProbe(form->engine).InTransfer() = true;
    const std::vector<std::vector<QByteArray>> splits = {
        {"0xL"}, {"0x", "L"}, {"0", "x", "L"}, {"0", "xL"}};
    for (const auto& split : splits) {
        SessionProbe(form->engine).RxCh() = '_';
        SessionProbe(form->engine).RxData() = 0;
        for (size_t i = 0; i < split.size(); ++i) {
            deliverNow(split[i]);
            if (i + 1 < split.size())
                EXPECT_EQ(SessionProbe(form->engine).rxCh(), '_') << "an incomplete reply is no reply yet";
        }
        EXPECT_EQ(SessionProbe(form->engine).rxCh(), '0');
        EXPECT_EQ(SessionProbe(form->engine).rxData(), 'L');
    }
    EXPECT_TRUE(mainLog().isEmpty());
    EXPECT_EQ(traffic().size(), 8);
}

TEST_F(Receive, StreamStoresWholeBatchesAndSavesOnceTheChipIsIn) {
    const QString file = path("chip.bin");
    SessionProbe(form->engine).SaveDialog1FileName() = file;
    SessionProbe(form->engine).ChipSize() = 4096;
    SessionProbe(form->engine).CountByte() = 4090;
    SessionProbe(form->engine).RxCh() = 'q';
    SessionProbe(form->engine).InReadFile() = true;
    QByteArray tail;
    for (int i = 0; i < 16; ++i)
        tail.append(char(0xA0 + i));
    deliver({tail});
    EXPECT_FALSE(SessionProbe(form->engine).inReadFile());
    // The image is the chip's 4096 bytes: what ran past them is not the chip.
    EXPECT_EQ(form->engine->countByte(), 4096u);
    EXPECT_EQ(SessionProbe(form->engine).rxCh(), 'q');  // chip data is never a reply
    EXPECT_EQ(mainLog(), QStringList{QStringLiteral("Save to File ") + file + QStringLiteral(" Size 4096")});
    const QByteArray saved = readAll(file);
    ASSERT_EQ(saved.size(), 4096);
    EXPECT_EQ(saved.right(6), tail.left(6));
    EXPECT_EQ(saved.left(4090), QByteArray(4090, '\0'));

    // A stream that ran on is drained until the line is quiet; then bytes are replies again.
    deliver({"more"});
    EXPECT_EQ(SessionProbe(form->engine).rxCh(), 'q');
    EXPECT_TRUE(form->engine->busy());
    QTest::qWait(form->engine->options().drainQuietMs + 100);
    EXPECT_EQ(lastLine(), QStringLiteral("the programmer sent 14 bytes more than 4096: its size is not 4096"));
    EXPECT_FALSE(form->engine->busy());
    deliver({"OO\r"});
    EXPECT_EQ(lastLine(), QStringLiteral("OK"));
    EXPECT_EQ(SessionProbe(form->engine).rxCh(), 'O');
}

TEST_F(Receive, StreamNeverRunsPastTheBuffer) {
    const QString file = path("full.bin");
    SessionProbe(form->engine).SaveDialog1FileName() = file;
    SessionProbe(form->engine).CountByte() = 524280;
    SessionProbe(form->engine).InReadFile() = true;
    deliver({QByteArray(16, char(0x5A))});
    EXPECT_EQ(form->engine->countByte(), 524288u);
    EXPECT_EQ(readAll(file).size(), 524288);
    EXPECT_EQ(lastLine(), QStringLiteral("Save to File ") + file + QStringLiteral(" Size 524288"));
}

TEST_F(Receive, FailedSaveShowsTheErrorKeepsTheDataAndReceivingGoesOn) {
    QFile blocker(path("not-a-folder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    SessionProbe(form->engine).SaveDialog1FileName() = path("not-a-folder/chip.bin");
    SessionProbe(form->engine).ChipSize() = 4096;
    SessionProbe(form->engine).CountByte() = 4093;
    SessionProbe(form->engine).InReadFile() = true;
    deliver({"abc"});
    ASSERT_EQ(asker.errors.size(), 1);
    EXPECT_TRUE(asker.errors[0].startsWith(QStringLiteral("Cannot save "))) << asker.errors[0].toStdString();
    EXPECT_FALSE(SessionProbe(form->engine).inReadFile());
    EXPECT_EQ(form->engine->countByte(), 4096u);
    EXPECT_EQ(SessionProbe(form->engine).readBuf()[4095], 'c');
    EXPECT_TRUE(mainLog().isEmpty());

    awaitStreamWatch();
    deliver({"OT\r"});
    EXPECT_EQ(mainLog(), QStringList{QStringLiteral("Test OK")});
}

TEST_F(Receive, FailedSaveLeavesAnEarlierFileWhole) {
    // A save that cannot complete must not leave the old image truncated.
    const QString file = path("old.bin");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(100, 'x'));
    }
    QDir(files.path()).mkdir(QStringLiteral("locked"));
    SessionProbe(form->engine).SaveDialog1FileName() = file + QStringLiteral("/");  // a name no file can have
    SessionProbe(form->engine).ChipSize() = 4096;
    SessionProbe(form->engine).CountByte() = 4095;
    SessionProbe(form->engine).InReadFile() = true;
    deliver({"z"});
    EXPECT_EQ(asker.errors.size(), 1);
    EXPECT_EQ(readAll(file), QByteArray(100, 'x'));
}

}  // namespace
