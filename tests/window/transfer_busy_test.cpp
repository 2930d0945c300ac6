// SPDX-License-Identifier: GPL-3.0-or-later
// While a transfer, a stream or a wait runs: the controls that would start another chip
// operation are refused, and closing the window ends what runs before it goes.
#include <QLineEdit>

#include "engine/core/session.h"
#include "platform/core/tcomport.h"
#include "platform/core/serialline.h"
#include "platform/gui/tcomled.h"
#include "support/rawpty.h"
#include "transfer_fixture.h"

namespace {

// The moments at which the controls are tried: a write waiting for a block's answer, a write
// waiting for its opening reset, a read by address, and a stream that has stalled.
enum class Op { Write, WriteResetWait, ReadBytes, Stream };

// The name becomes the last part of the test's name, so it must be unique and made of letters and
// digits.
struct BusyCase {
    const char* name;
    Op op;
};

// Each case brings an operation to a point where it is waiting, calls poke() there, then lets it
// finish or ends it with Break. The device's list of received frames shows whether anything
// slipped in between.
class TransferBusy : public TransferTest, public ::testing::WithParamInterface<BusyCase> {
protected:
    // The operator tries everything that is refused, and types into the frame boxes.
    void poke() {
        // poke() mostly runs from a timer; the test checks this flag at its end, so that a timer
        // that never fired cannot pass unnoticed.
        poked = true;
        EXPECT_TRUE(allRefused());
        // These stay usable during a transfer: Break has to be, and the boxes may be edited
        // because the running transfer must not depend on them.
        for (QWidget* w : std::initializer_list<QWidget*>{form->SpBtnBreak, form->SpeedButton1, form->Button1,
                                                           form->ComboBox1, form->Edit[1], form->Edit10})
            EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
        const auto dirs = asker.fileDirs.size();
        const int dialogs = asker.dialogs;
        const auto questions = asker.questions.size();
        const uint32_t count = form->engine->countByte();

        // New values in the frame boxes; the Write case later checks that the repeated block does
        // not pick them up.
        form->Edit[1]->setText(QStringLiteral("3"));
        form->Edit[5]->setText(QStringLiteral("99"));
        // click() on a disabled button does nothing, so this covers only the disabled state. The
        // direct calls below get past it and need the handlers themselves to refuse.
        for (QWidget* w : refusedControls())
            if (auto* b = qobject_cast<QAbstractButton*>(w))
                b->click();
        form->ComLed1->click();
        form->BtnSendClick();
        for (QPushButton* b : {form->Button3, form->Button4, form->BtnEraseSector, form->BtnEraseChip})
            form->Button3Click(b);
        form->BtnWrFromFileClick();
        form->BtnReadInFileClick();
        form->BtnReadBytesClick();
        form->BitBtn1Click();
        form->Button2Click();
        form->ComLed1DblClick();
        emit form->LbCountTxByte->doubleClicked();

        EXPECT_EQ(asker.fileDirs.size(), dirs);
        EXPECT_EQ(asker.dialogs, dialogs);
        EXPECT_EQ(asker.questions.size(), questions);
        EXPECT_EQ(form->engine->countByte(), count) << "the counter is not reset under a running transfer";
        EXPECT_TRUE(form->ComPort1->connected());
        EXPECT_FALSE(logHasPrefix(QStringLiteral("write ")));
    }
    bool poked = false;
};

TEST_P(TransferBusy, RefusedControlsDoNothingAndTheTransferGoesOn) {
    const BusyCase& c = GetParam();
    useSize(4096);
    const QByteArray image = fillChipRandomly(31).left(4096);
    const QByteArray content = randomBytes(64, 32);
    const QString in = writeFile(QStringLiteral("image.bin"), content);
    const QString out = files.filePath(QStringLiteral("out.bin"));
    // The click handlers for writing and reading by address return only when the transfer is over,
    // so anything done meanwhile has to come from a timer set beforehand.
    const auto later = [this](auto f) { QTimer::singleShot(100, form.get(), f); };

    switch (c.op) {
    case Op::Write: {
        // Block 3 is refused once, its answer late: the boxes change before it is sent again.
        asker.files = {in};
        device->fill(0xFF);
        // 16 bytes are two blocks of 8. With the reset as frame 1, block 3 is frame 4, the one
        // refused here. poke() comes after 100 ms, inside the 300 ms the answer is held back.
        atProgress(16, [&, this] {
            chipsim::Faults f;
            f.badCheck = {0, 4, 1};
            f.replyDelayMs = 300;
            device->setFaults(f);
            later([this] {
                device->setFaults({});
                poke();
            });
        });
        form->BtnWrFromFileClick();
        EXPECT_EQ(lastLine(), QStringLiteral("Ok 64 Byte  512 bit"));
        EXPECT_EQ(chip().left(64), content);
        const std::vector<Received> got = received();
        // One reset, eight blocks for 64 bytes and one repeat.
        ASSERT_EQ(got.size(), 10u);
        EXPECT_EQ(got[4].frame, got[3].frame) << "sent again as it was";
        EXPECT_EQ(codes(), (std::vector<uint8_t>{255, 2, 2, 2, 2, 2, 2, 2, 2, 2}));
        break;
    }
    case Op::WriteResetWait: {
        // The reset is never answered: Break ends that wait at once, and nothing is written.
        asker.files = {in};
        device->fill(0xFF);
        chipsim::Faults f;
        // Frame 1 is the reset that opens the write.
        f.lostReply = {0, 1, 1};
        device->setFaults(f);
        later([this] {
            poke();
            form->SpBtnBreak->click();
        });
        form->BtnWrFromFileClick();
        EXPECT_EQ(lastLine(), QStringLiteral("Break 0 byte"));
        EXPECT_FALSE(form->SpBtnBreak->isChecked());
        settle();
        EXPECT_EQ(chip().left(64), QByteArray(64, char(0xFF)));
        // The second 255 is the reset sent on Break; no block (code 2) went out.
        EXPECT_EQ(codes(), (std::vector<uint8_t>{255, 255}));
        break;
    }
    case Op::ReadBytes: {
        asker.files = {out};
        atProgress(10, [&, this] {
            chipsim::Faults f;
            // No reset comes first here: address N is frame N + 1, so frame 11 reads address 10.
            f.badCheck = {0, 11, 1};
            f.replyDelayMs = 300;
            device->setFaults(f);
            later([this] {
                device->setFaults({});
                poke();
            });
        });
        form->BtnReadBytesClick();
        EXPECT_EQ(lastLine(), saved(out, 4096));
        EXPECT_EQ(readFile(out), image);
        const std::vector<Received> got = received();
        // 4096 addresses and one repeat; got[10] is the refused frame and got[11] its repeat.
        ASSERT_EQ(got.size(), 4097u);
        EXPECT_EQ(got[11].frame, chipsim::makeFrame(4, 10)) << "sent again as it was";
        break;
    }
    case Op::Stream: {
        chipsim::Faults f;
        // The stream stops at 4096 - 10 = 4086 bytes and never completes, which keeps it running
        // for as long as the test needs. The click returns while it runs, so poke() is called
        // directly.
        f.streamShortBy = 10;
        device->setFaults(f);
        asker.files = {out};
        form->BtnReadInFileClick();
        ASSERT_TRUE(runUntil([&] { return form->engine->countByte() == 4086; }));
        poke();
        form->SpBtnBreak->click();
        settle();
        // 5 starts the stream, 255 is the reset sent on Break.
        EXPECT_EQ(codes(), (std::vector<uint8_t>{5, 255}));
        EXPECT_FALSE(exists(out));
        break;
    }
    }
    settle();
    EXPECT_TRUE(poked);
    EXPECT_TRUE(noneRefused());
    EXPECT_TRUE(asker.errors.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Transfer, TransferBusy,
                         ::testing::Values(BusyCase{"WriteFromFile", Op::Write},
                                           BusyCase{"WaitForTheResetOfAWrite", Op::WriteResetWait},
                                           BusyCase{"ReadBytes", Op::ReadBytes},
                                           BusyCase{"Stream", Op::Stream}),
                         [](const auto& info) { return std::string(info.param.name); });

// Closing the window while something runs: it ends as Break would, nothing is saved, no error
// box comes, and the port is closed when the window goes.
enum class Running { WriteBetweenBlocks, WriteWait, ReadBytes, Stream, StreamAnswerWait };

struct CloseCase {
    const char* name;
    Running running;
    QString breakLine;  // the wait's report, if a wait was running
};

// Each case closes the window at a different point of an operation, then checks that the port is
// shut, no file is saved and no success line is logged.
class TransferClose : public TransferTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(TransferClose, EndsTheOperationThenCloses) {
    const CloseCase& c = GetParam();
    useSize(4096);
    fillChipRandomly(41);
    // The test waits for the window to become invisible; one never shown would meet that at once.
    form->show();
    const QString in = writeFile(QStringLiteral("image.bin"), randomBytes(64, 42));
    const QString out = files.filePath(QStringLiteral("out.bin"));
    // The close runs from the event loop, as an operator's would, and not inside the progress
    // callback that asks for it.
    const auto closeSoon = [this](int ms) {
        QTimer::singleShot(ms, form.get(), [this] { form->close(); });
    };
    chipsim::Faults f;
    switch (c.running) {
    case Running::WriteBetweenBlocks:
        asker.files = {in};
        atProgress(16, [&] { closeSoon(0); });
        form->BtnWrFromFileClick();
        break;
    case Running::WriteWait:
        asker.files = {in};
        // Frame 4 is block 3, after the reset and two blocks. Its answer never comes, so the close
        // at 100 ms falls into that wait, with 16 bytes done.
        f.lostReply = {0, 4, 1};
        device->setFaults(f);
        atProgress(16, [&] { closeSoon(100); });
        form->BtnWrFromFileClick();
        break;
    case Running::ReadBytes:
        asker.files = {out};
        atProgress(100, [&] { closeSoon(0); });
        form->BtnReadBytesClick();
        break;
    case Running::Stream:
        asker.files = {out};
        f.streamShortBy = 10;
        device->setFaults(f);
        form->BtnReadInFileClick();
        ASSERT_TRUE(runUntil([&] { return form->engine->countByte() == 4086; }));
        form->close();
        break;
    case Running::StreamAnswerWait:
        asker.files = {out};
        f.lostReply = {0, 1, 1};
        // Short by the whole 4096 bytes: neither an answer nor data arrives, so the count stays 0.
        // With no progress to hook on to, the close is timed before the click.
        f.streamShortBy = 4096;
        device->setFaults(f);
        closeSoon(100);
        form->BtnReadInFileClick();
        break;
    }
    // The window may go only after the operation has unwound, so its closing is awaited.
    ASSERT_TRUE(runUntil([&] { return !form->isVisible(); }, 3000));

    EXPECT_FALSE(form->ComPort1->connected());
    EXPECT_TRUE(asker.errors.isEmpty());
    EXPECT_FALSE(exists(out));
    EXPECT_FALSE(logHasPrefix(QStringLiteral("Save to File ")));
    EXPECT_FALSE(logHasPrefix(QStringLiteral("Ok ")));
    if (!c.breakLine.isEmpty())
        EXPECT_TRUE(logHas(c.breakLine));
    EXPECT_FALSE(form->busy());
}

INSTANTIATE_TEST_SUITE_P(
    Transfer, TransferClose,
    ::testing::Values(CloseCase{"WriteBetweenBlocks", Running::WriteBetweenBlocks, QStringLiteral("Break 16 byte")},
                      CloseCase{"WriteWaitingForABlock", Running::WriteWait, QStringLiteral("Break 16 byte")},
                      CloseCase{"ReadBytes", Running::ReadBytes, QStringLiteral("Break 100 byte")},
                      CloseCase{"Stream", Running::Stream, QString()},
                      CloseCase{"WaitingForTheStream", Running::StreamAnswerWait, QStringLiteral("Break 0 byte")}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

class TransferLostDevice : public DeviceTest {};

// The programmer unplugged in the middle of a read: the port closes, the wait ends at once
// instead of running to its bound, the LED goes out and nothing is saved.
TEST_F(TransferLostDevice, AWaitEndsWhenThePortCloses) {
    // Nothing answers on this pty, so the read stays waiting at address 0 until the pty is
    // destroyed.
    auto pty = std::make_unique<RawPty>();
    make(std::make_unique<SerialLine>());
    form->ComPort1->setPort(pty->slavePath());
    const QString out = files.filePath(QStringLiteral("lost.bin"));
    asker.files = {out};
    // The timer holds pty by reference and has to fire while the click below is still waiting.
    QTimer::singleShot(50, form.get(), [&] { pty.reset(); });
    form->BtnReadBytesClick();
    EXPECT_EQ(lastLine(), QStringLiteral("Нет связи 0 byte"));
    EXPECT_FALSE(form->ComPort1->connected());
    EXPECT_FALSE(form->ComLed1->lit());
    EXPECT_FALSE(QFile::exists(out));
}

}  // namespace
