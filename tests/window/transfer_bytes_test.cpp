// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the chip address by address into a file, end to end against the simulated programmer.
#include <algorithm>

#include <QElapsedTimer>
#include <QLineEdit>

#include "engine/files/compare.h"
#include "engine/core/session.h"
#include "support/paintlog.h"
#include "transfer_fixture.h"
#include "support/sessionprobe.h"

namespace {

const QString kByBytes = QStringLiteral("Читать по байтно");

QString attempt(int n) { return QStringLiteral("ErrCrc NewSend Attempt %1").arg(n); }

struct BytesCase {
    const char* name;
    chipsim::Faults faults;
    int faultyAddresses = 0;  // the faults apply to this many addresses only (0: to all)
    bool breakDown = false;   // Break left down by an earlier stream
    uint32_t baud = 0;        // the line paced like a wire at this rate (0: as fast as it goes)
};

// Every nth read answer ends after "O","R" (or after "O"): its byte never comes.
chipsim::Faults cutEvery(uint32_t n, uint32_t keep = 2) {
    chipsim::Faults f;
    f.shortReplyBytes = keep;
    f.shortReplyOn = {n, 0, 0};
    return f;
}

// On a paced line the bytes of a reply come one byte time apart, and a wait sleeps until a
// reply's worth has come: what comes short still has to be seen.
constexpr uint32_t kPaced = 460800;

class TransferReadBytes : public TransferTest, public ::testing::WithParamInterface<BytesCase> {};

TEST_P(TransferReadBytes, FileIsTheChipImage) {
    const BytesCase& c = GetParam();
    useSize(4096);
    const QByteArray image = fillChipRandomly(21).left(4096);
    device->setFaults(c.faults);
    if (c.faultyAddresses)
        atProgress(c.faultyAddresses, [this] { device->setFaults({}); });
    if (c.baud) {
        device->setBaud(c.baud);
        form->ComPort1->setBaudRate(TBaudRate::brCustom);
        form->ComPort1->setCustomBaudRate(int32_t(c.baud));
    }
    form->SpBtnBreak->setChecked(c.breakDown);
    form->Memo1->clear();
    const QString path = files.filePath(QStringLiteral("bytes.bin"));
    asker.files = {path};

    form->BtnReadBytes->click();

    EXPECT_EQ(readFile(path), image);
    // Every address in turn; a refused read (a rejected check byte, an answer cut short)
    // goes again unchanged.
    const std::vector<Received> got = received();
    uint32_t address = 0;
    int rejected = 0;
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].frame, chipsim::makeFrame(4, address)) << "frame " << i + 1;
        if (i + 1 < got.size() && got[i + 1].frame == got[i].frame)
            ++rejected;
        else
            ++address;
    }
    EXPECT_EQ(address, 4096u);
    if (c.faults.badCheck.every || c.faults.shortReplyBytes)
        EXPECT_GT(rejected, 0);

    QStringList log{kByBytes};
    for (int i = 0; i < rejected; ++i)
        log << attempt(1);
    log << saved(path, 4096);
    EXPECT_EQ(mainLog(), log);
    EXPECT_EQ(filesLeft(), QStringList{QStringLiteral("bytes.bin")});
    EXPECT_EQ(form->ProgressBar1->value(), 4096) << "the bar is not reset at the end";
    EXPECT_EQ(form->LbCountTxByte->text(), QStringLiteral("4096"));
    EXPECT_FALSE(form->SpBtnBreak->isChecked());
    EXPECT_FALSE(SessionProbe(form->engine).inTransfer());
    EXPECT_TRUE(noneRefused());
    EXPECT_TRUE(asker.errors.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Transfer, TransferReadBytes,
                         ::testing::Values(BytesCase{"Chip4096", {}},
                                           BytesCase{"SingleByteReplies", split(1), 300},
                                           BytesCase{"SingleByteRepliesNoGap", split(0)},
                                           BytesCase{"BadCheckEveryFifthFrame", badEvery(5)},
                                           BytesCase{"ReadAnswerCutEveryHundredthFrame", cutEvery(100)},
                                           BytesCase{"BreakLeftDownIsPutUp", {}, 0, true},
                                           BytesCase{"Paced", {}, 0, false, kPaced},
                                           BytesCase{"PacedAnswerCutToTwoEveryHundredthFrame", cutEvery(100), 0, false, kPaced},
                                           BytesCase{"PacedAnswerCutToOneEveryHundredthFrame", cutEvery(100, 1), 0, false, kPaced},
                                           BytesCase{"PacedSingleByteReplies", split(1), 300, false, kPaced}),
                         [](const auto& info) { return std::string(info.param.name); });

// Ways the read ends before the chip does; the file is not saved in any of them, and what was
// read is kept beside it.
using Stop = EarlyStop;

struct EarlyEnd {
    const char* name;
    Stop stop;
    uint32_t count;              // addresses read
    QStringList tail;            // the main log's last lines, the device's answers left out
    std::vector<uint8_t> codes;  // what the device received, by command code
};

class TransferReadBytesEarlyEnd : public TransferTest, public ::testing::WithParamInterface<EarlyEnd> {};

TEST_P(TransferReadBytesEarlyEnd, StopsAtTheAddressAndKeepsWhatWasRead) {
    const EarlyEnd& c = GetParam();
    useSize(4096);
    const QByteArray image = fillChipRandomly(22).left(4096);
    // The reset is frame 1, the read of address N frame N + 2.
    const chipsim::Faults f = arrangeEarlyStop(c.stop, c.count + 1, int(c.count));
    device->setFaults(f);
    form->Memo1->clear();
    const QString path = files.filePath(QStringLiteral("bytes.bin"));
    asker.files = {path};

    form->BtnReadBytesClick();
    settle();

    const QString kept = QStringLiteral("bytes.bin.partial-%1-of-4096").arg(hexAddress(c.count));
    QStringList tail = c.tail;
    if (c.count > 0)
        tail << QStringLiteral("The first %1 bytes (up to %2) are kept in %3: read byte by byte into the same file "
                               "again to go on from there")
                    .arg(c.count)
                    .arg(hexAddress(c.count), files.filePath(kept));
    const QStringList own = ownLines();
    EXPECT_EQ(own.mid(own.size() - tail.size()), tail);
    EXPECT_EQ(codes(), c.codes);
    // A read that brought no byte keeps nothing.
    EXPECT_EQ(filesLeft(), c.count > 0 ? QStringList{kept} : QStringList{});
    EXPECT_EQ(readFile(files.filePath(kept)), image.left(int(c.count)));
    EXPECT_FALSE(logHasPrefix(QStringLiteral("Save to File ")));
    EXPECT_EQ(form->engine->countByte(), c.count);
    EXPECT_EQ(form->ProgressBar1->value(), int(c.count));
    EXPECT_FALSE(form->SpBtnBreak->isChecked());
    EXPECT_FALSE(SessionProbe(form->engine).inTransfer());
    EXPECT_TRUE(noneRefused());
    EXPECT_TRUE(asker.errors.isEmpty());
}

std::vector<EarlyEnd> earlyEnds() {
    const uint8_t R = 255, A = 4;
    auto tenFailed = [](int at) {
        QStringList lines;
        for (int i = 1; i <= 10; ++i)
            lines << attempt(i);
        return lines << QStringLiteral("Break подрят 10 ErrCrc%1 byte").arg(at);
    };
    auto reads = [](size_t n) { return std::vector<uint8_t>(n, 4); };
    auto then = [](std::vector<uint8_t> v, std::initializer_list<uint8_t> more) {
        v.insert(v.end(), more);
        return v;
    };
    return {
        {"TenFailedSends", Stop::TenRejectedSends, 10, tenFailed(10), reads(20)},
        // A random chip is not saved as zeros: no answer brought a byte.
        {"EveryAnswerCut", Stop::EveryAnswerCut, 0, tenFailed(0), reads(10)},
        {"NoReply", Stop::NoReply, 5, {QStringLiteral("Нет связи 5 byte")}, reads(6)},
        {"BreakBetweenAddresses", Stop::BreakBetweenFrames, 100, {QStringLiteral("Break 100 byte")},
         then(reads(100), {R, A})},
        {"BreakDuringAWait", Stop::BreakDuringAWait, 100, {QStringLiteral("Break 100 byte")},
         then(reads(101), {R})},
    };
}

INSTANTIATE_TEST_SUITE_P(Transfer, TransferReadBytesEarlyEnd, ::testing::ValuesIn(earlyEnds()),
                         [](const auto& info) { return std::string(info.param.name); });

class TransferBytes : public TransferTest {};

// The size list stays live during the read: a size below the count ends the read at the next
// end test, and the file holds what was read by then.
TEST_F(TransferBytes, TheSizeCannotChangeUnderTheRead) {
    useSize(8192);
    const QByteArray image = fillChipRandomly(23).left(8192);
    const QString path = files.filePath(QStringLiteral("bytes.bin"));
    asker.files = {path};
    const QString shown = form->ComboBox1->currentText();
    atProgress(5000, [this, shown] {
        QTimer::singleShot(0, form.get(), [this, shown] {
            form->ComboBox1->setCurrentIndex(7);
            emit form->ComboBox1->activated(7);
            EXPECT_EQ(form->ComboBox1->currentText(), shown) << "the list shows the size in force";
        });
    });
    form->Memo1->clear();
    form->BtnReadBytesClick();
    EXPECT_EQ(readFile(path), image);
    EXPECT_EQ(mainLog(), (QStringList{QStringLiteral("Читать по байтно"), saved(path, 8192)}));
    EXPECT_EQ(device->stats().framesReceived, 8192u);
}

}  // namespace

namespace {

// What the operator sees while a fast read runs over the port: the counter and the bar are
// painted as it goes, about once a tick, not only when it has ended.
TEST_F(TransferBytes, TheCounterAndTheBarAreSeenToMoveDuringTheRead) {
    useSize(4096);
    fillChipRandomly(24);
    form->show();
    pump(20);
    PaintLog counterLog(form->LbCountTxByte, [this] { return form->LbCountTxByte->text(); });
    PaintLog barLog(form->ProgressBar1, [this] { return QString::number(form->ProgressBar1->value()); });
    const QStringList& counter = counterLog.painted;
    const QStringList& bar = barLog.painted;
    asker.files = {files.filePath(QStringLiteral("bytes.bin"))};
    QElapsedTimer clock;
    clock.start();
    form->BtnReadBytesClick();
    const qint64 ms = clock.elapsed();
    runUntil([&] { return counter.value(counter.size() - 1) == QStringLiteral("4096") &&
                          bar.value(bar.size() - 1) == QStringLiteral("4096"); });

    auto during = [](const QStringList& painted) {
        return std::count_if(painted.begin(), painted.end(), [](const QString& v) {
            return v.toInt() > 0 && v.toInt() < 4096;
        });
    };
    // A read of a few hundred milliseconds shows a count on most of the window's ticks (half
    // at least, for a loaded machine), and not only now and then.
    const qint64 ticks = ms / TForm1::kTransferTickMs;
    EXPECT_GE(during(counter), ticks / 2) << ms << " ms: " << counter.join(QLatin1Char(' ')).toStdString();
    EXPECT_GE(during(bar), ticks / 2) << ms << " ms: " << bar.join(QLatin1Char(' ')).toStdString();
    EXPECT_LE(counter.size(), ticks + 8);
    EXPECT_EQ(counter.value(counter.size() - 1), QStringLiteral("4096"));
    EXPECT_EQ(bar.value(bar.size() - 1), QStringLiteral("4096"));
}

// While a read runs its waits sleep until a reply's worth has come. Once it has ended, what the
// programmer says is shown as it comes, however short, and not kept back for a wait that
// never comes.
TEST_F(TransferBytes, AShortAnswerJustAfterAReadIsShownInTheTrafficLog) {
    useSize(4096);
    const QByteArray image = fillChipRandomly(25).left(4096);
    device->setBaud(kPaced);
    const QString path = files.filePath(QStringLiteral("bytes.bin"));
    asker.files = {path};
    form->BtnReadBytesClick();
    ASSERT_EQ(readFile(path), image);

    device->setFaults(cutEvery(1, 1));
    formLog->Memo1->clear();
    form->Edit10->setText(QStringLiteral("16"));
    form->Button3->click();
    EXPECT_TRUE(runUntil([&] { return traffic().contains(QStringLiteral("O    0x4F   count 1")); }))
        << traffic().join(QLatin1Char('\n')).toStdString();
    settle();
}

}  // namespace
