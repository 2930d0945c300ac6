// SPDX-License-Identifier: GPL-3.0-or-later
// Nothing false and nothing stuck, end to end against the simulated programmer: the device
// misbehaves, and the window still says only what is true and gives the controls back.
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

#include <QLineEdit>

#include "engine/core/session.h"
#include "transfer_fixture.h"
#include "support/sessionprobe.h"

namespace {

class Faults : public TransferTest {};

// A restart notice in the middle of a write: the device has lost its write pointer, so the
// write ends at once with what was acknowledged, and never with "Ok".
TEST_F(Faults, RestartDuringAWriteEndsItAtOnce) {
    useSize(4096);
    device->fill(0xFF);
    chipsim::Faults f;
    f.restartOn = {0, 10, 1};  // frame 10: the ninth block
    device->setFaults(f);
    asker.files = {writeFile(QStringLiteral("image.bin"), randomBytes(4096, 3))};
    form->Memo1->clear();
    form->BtnWrFromFileClick();
    EXPECT_EQ(ownLines(), (QStringList{QStringLiteral("Size 4096"), QStringLiteral("reset mega"),
                                       QStringLiteral("Break 64 byte")}));
    EXPECT_FALSE(logHasPrefix(QStringLiteral("Ok ")));
    EXPECT_FALSE(form->SpBtnBreak->isChecked());
    EXPECT_TRUE(noneRefused());
    EXPECT_EQ(form->LbCountTxByte->text(), QStringLiteral("64"));
}

// Stray bytes in front of some replies: each such reply is a failed attempt and the address is
// asked again, so the file is the chip, byte for byte.
TEST_F(Faults, StrayBytesDuringAByteByByteReadStillGiveTheChip) {
    useSize(4096);
    const QByteArray image = fillChipRandomly(9).left(4096);
    chipsim::Faults f;
    f.garbage = {0x55};
    f.garbageOn = {7, 0, 0};
    device->setFaults(f);
    const QString out = files.filePath(QStringLiteral("chip.bin"));
    asker.files = {out};
    form->BtnReadBytesClick();
    EXPECT_EQ(lastLine(), saved(out, 4096));
    EXPECT_EQ(readFile(out), image);
    EXPECT_TRUE(logHas(QStringLiteral("ErrCrc NewSend Attempt 1")));
}

// The device's answer to "Read" comes one byte at a time, quickly or slowly: it is still one
// report, however long the whole answer takes, while no byte lags the one before by the pause
// that cuts a reply short.
TEST_F(Faults, ASplitAnswerToReadIsReported) {
    fillChipRandomly(2);
    device->setMemory(16, std::vector<uint8_t>{0x41});
    form->ComPort1->setBaudRate(TBaudRate::br1200);  // that pause: 50 ms and four byte times, 84 ms
    form->Edit10->setText(QStringLiteral("16"));
    for (int gapMs : {8, 45}) {  // 45: 90 ms in all
        chipsim::Faults f;
        f.splitReplyGapMs = gapMs;
        device->setFaults(f);
        form->Memo1->clear();
        form->Button3->click();
        ASSERT_TRUE(runUntil([&] { return logHasPrefix(QStringLiteral("Read byte ")); })) << gapMs;
        settle();
        EXPECT_EQ(mainLog(), QStringList{QStringLiteral("Read byte 65   [0x41]   [A]")}) << gapMs;
    }
}

// An answer that is in the port when the operator closes it is handed over first.
TEST_F(Faults, BytesWaitingWhenThePortClosesAreDeliveredFirst) {
    device->setMemory(0, std::vector<uint8_t>{0x42});
    form->Button3->click();
    // No event processing until the answer is surely in the port.
    for (int i = 0; i < 200 && received().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    for (int i = 0; i < 2000 && !device->idle(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    form->ComLed1DblClick();
    EXPECT_EQ(mainLog(), (QStringList{QStringLiteral("Read byte 66   [0x42]   [B]"),
                                      QStringLiteral("Close ") + form->ComPort1->settings().Port}));
}

// A device slow to answer the read command: Break ends that wait at once and is up again, and
// the next read works.
TEST_F(Faults, BreakEndsTheWaitForTheStreamsAnswer) {
    useSize(4096);
    const QByteArray image = fillChipRandomly(5).left(4096);
    chipsim::Faults f;
    f.replyDelayMs = 800;
    device->setFaults(f);
    QTimer::singleShot(100, form.get(), [this] { form->SpBtnBreak->click(); });
    QElapsedTimer t;
    t.start();
    asker.files = {files.filePath(QStringLiteral("a.bin"))};
    form->Memo1->clear();
    form->BtnReadInFileClick();
    EXPECT_LT(t.elapsed(), 700);
    EXPECT_EQ(ownLines(), (QStringList{QStringLiteral("Read in File"), QStringLiteral("Break 0 byte")}));
    EXPECT_FALSE(form->SpBtnBreak->isChecked());
    EXPECT_TRUE(noneRefused());
    device->setFaults({});
    settle();  // the late answers come and are reported

    const QString b = files.filePath(QStringLiteral("b.bin"));
    asker.files = {b};
    form->BtnReadInFileClick();
    ASSERT_TRUE(runUntil([&] { return logHasPrefix(QStringLiteral("Save to File ")); }));
    EXPECT_EQ(readFile(b), image);
}

// A FIFO chosen as the image to write would block the window: it is refused with a reason.
TEST_F(Faults, AFifoIsNoImageToWrite) {
    const QString fifo = files.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    asker.files = {fifo};
    form->BtnWrFromFile->click();
    ASSERT_EQ(asker.errors.size(), 1);
    EXPECT_EQ(asker.errors[0], QStringLiteral("Cannot open %1: Not a regular file.").arg(fifo));
    EXPECT_TRUE(noneRefused());
    EXPECT_EQ(codes(), std::vector<uint8_t>{}) << "the image is read before the first frame";
}

// A full disk: the error says so in the system's words, and the earlier file is intact.
TEST_F(Faults, ASaveOnAFullDiskSaysWhy) {
    const QString dir = files.filePath(QStringLiteral("small"));
    QDir().mkpath(dir);
    if (geteuid() != 0 || mount("tmpfs", QFile::encodeName(dir).constData(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "no small file system can be mounted here (needs root)";
    struct Unmount {
        QByteArray path;
        ~Unmount() { umount2(path.constData(), MNT_DETACH); }
    } unmount{QFile::encodeName(dir)};
    const QString out = dir + QStringLiteral("/chip.bin");
    {
        QFile old(out);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    useSize(131072);
    fillChipRandomly(8);
    asker.files = {out};
    form->BtnReadInFileClick();
    ASSERT_TRUE(runUntil([&] { return !asker.errors.isEmpty(); }));
    EXPECT_EQ(asker.errors[0], QStringLiteral("Cannot save %1: No space left on device.").arg(out));
    EXPECT_FALSE(logHasPrefix(QStringLiteral("Save to File ")));
    EXPECT_EQ(readFile(out), QByteArray("old"));
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("chip.bin")});
}

}  // namespace

namespace {

// The programmer unplugged in the middle of a stream: the stream ends with how far it came,
// nothing is saved, the LED goes out and every control comes back.
TEST_F(Faults, ADeviceUnpluggedDuringAStreamEndsIt) {
    useSize(65536);
    fillChipRandomly(3);
    chipsim::Faults f;
    f.vanishAfterStreamBytes = 20000;
    device->setFaults(f);
    asker.files = {files.filePath(QStringLiteral("chip.bin"))};
    form->Memo1->clear();
    form->BtnReadInFileClick();
    ASSERT_TRUE(runUntil([&] { return !SessionProbe(form->engine).inReadFile(); }, 5000));
    EXPECT_EQ(ownLines().value(0), QStringLiteral("Read in File"));
    // The programmer streams from address 0 only: the line says what the operator can do.
    const QStringList log = mainLog();
    EXPECT_TRUE(log.value(log.size() - 2).startsWith(QStringLiteral("Нет связи "))) << log.value(log.size() - 2).toStdString();
    EXPECT_EQ(lastLine(), kStreamCannotGoOn);
    EXPECT_FALSE(form->ComPort1->connected());
    EXPECT_FALSE(form->ComLed1->isChecked());
    EXPECT_TRUE(noneRefused());
    EXPECT_TRUE(filesLeft().isEmpty());
}

// A port that drops while nothing runs says so in the main log.
TEST_F(Faults, APortThatDropsWhileIdleSaysSo) {
    form->ComLed1DblClick();
    ASSERT_TRUE(form->ComPort1->connected());
    device->vanish();
    ASSERT_TRUE(runUntil([&] { return !form->ComPort1->connected(); }, 3000));
    settle();
    EXPECT_EQ(mainLog(), (QStringList{QStringLiteral("Open ") + form->ComPort1->settings().Port,
                                      QStringLiteral("Нет связи 0 byte")}));
    EXPECT_FALSE(form->ComLed1->isChecked());
}

}  // namespace
