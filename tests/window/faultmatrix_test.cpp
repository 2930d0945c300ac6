// SPDX-License-Identifier: GPL-3.0-or-later
// Every chip operation against every way the device can misbehave, end to end over a pty.
// Whatever the fault, afterwards: the operation has returned, the controls are back, Break is
// up, no file claims to be the chip unless it is, an earlier file survives a failed read, no
// report is false; and once the fault is gone (the device plugged in again if it vanished),
// the same operation succeeds.
#include <QElapsedTimer>
#include <QLineEdit>

#include "engine/core/session.h"
#include "transfer_fixture.h"
#include "support/sessionprobe.h"

namespace {

enum class Op { Write, Stream, ReadBytes, ReadByte, Size, Break };

struct FaultCase {
    const char* name;
    std::function<void(chipsim::Faults&)> set;
};

const char* opName(Op op) {
    switch (op) {
    case Op::Write: return "Write";
    case Op::Stream: return "Stream";
    case Op::ReadBytes: return "ReadBytes";
    case Op::ReadByte: return "ReadByte";
    case Op::Size: return "Size";
    case Op::Break: return "Break";
    }
    return "?";
}

const std::vector<FaultCase>& faultCases() {
    static const std::vector<FaultCase> cases = {
        {"None", [](chipsim::Faults&) {}},
        {"BadCheckSporadic", [](chipsim::Faults& f) { f.badCheck = {5, 0, 0}; }},
        {"BadCheckTenInARow", [](chipsim::Faults& f) { f.badCheck = {0, 3, 10}; }},
        {"LostReply", [](chipsim::Faults& f) { f.lostReply = {0, 3, 1}; }},
        {"SingleByteReplies", [](chipsim::Faults& f) { f.splitReplyGapMs = 0; }},
        {"GarbageBeforeReplies", [](chipsim::Faults& f) {
             f.garbage = {0x55, 0xAA};
             f.garbageOn = {4, 0, 0};
         }},
        {"RestartMidOperation", [](chipsim::Faults& f) { f.restartOn = {0, 4, 1}; }},
        {"ShortReply", [](chipsim::Faults& f) {
             f.shortReplyBytes = 1;
             f.shortReplyOn = {0, 3, 1};
         }},
        {"WrongReply", [](chipsim::Faults& f) {
             f.wrongReply = {'X', 'O', '\r'};
             f.wrongReplyOn = {0, 3, 1};
         }},
        {"StreamStopsShort", [](chipsim::Faults& f) { f.streamShortBy = 1000; }},
        {"StreamRunsLong", [](chipsim::Faults& f) { f.streamExtraBytes = 1000; }},
        {"Flood", [](chipsim::Faults& f) {
             f.floodBytes = 4u << 20;
             f.floodOn = 2;
         }},
        {"VanishOnAFrame", [](chipsim::Faults& f) { f.vanishAfterFrames = 4; }},
        {"VanishInAStream", [](chipsim::Faults& f) { f.vanishAfterStreamBytes = 1000; }},
    };
    return cases;
}

constexpr uint32_t kChip = 4096;
constexpr uint32_t kAddress = 16;

class FaultMatrix : public TransferTest, public ::testing::WithParamInterface<std::tuple<Op, size_t>> {
protected:
    void SetUp() override {
        TransferTest::SetUp();
        tuneSession(*form->engine, [&](Session::Options& o) { o.verifyAfterWrite = true; });
        tuneSession(*form->engine, [&](Session::Options& o) { o.waitBoundMs = 300; });  // a lost reply is given up on soon
        tuneSession(*form->engine, [&](Session::Options& o) { o.streamQuietMs = 300; });
        useSize(kChip);
        image_ = fillChipRandomly(77).left(int(kChip));
        content_ = randomBytes(int(kChip), 78);
        out_ = files.filePath(QStringLiteral("chip.bin"));
        QFile old(out_);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }

    // Runs the operation as the operator would and waits until it has ended.
    void run(Op op) {
        form->Memo1->clear();
        asker.errors.clear();
        switch (op) {
        case Op::Write:
            device->fill(0xFF);
            asker.files = {writeFile(QStringLiteral("image.bin"), content_)};
            form->BtnWrFromFile->click();
            break;
        case Op::Stream:
            asker.files = {out_};
            form->BtnReadInFile->click();
            // A stream that runs on is drained first.
            EXPECT_TRUE(runUntil([&] { return !SessionProbe(form->engine).inReadFile() && !SessionProbe(form->engine).draining(); }, 10000))
                << "the stream never ended";
            break;
        case Op::ReadBytes:
            asker.files = {out_};
            form->BtnReadBytes->click();
            break;
        case Op::ReadByte:
            form->Edit10->setText(QString::number(kAddress));
            form->Button3->click();
            settle();
            break;
        case Op::Size:
            form->BitBtn1->click();
            settle();
            break;
        case Op::Break:
            form->SpBtnBreak->click();
            settle();
            break;
        }
        // What comes soon has come; a flood may run on for a while yet.
        runUntil([this] { return quiet(); }, 50);
    }

    // What holds after any run, fault or not.
    void checkNothingFalse(Op op) {
        EXPECT_FALSE(form->engine->busy());
        EXPECT_TRUE(noneRefused());
        EXPECT_FALSE(form->SpBtnBreak->isChecked());
        const QByteArray file = readFile(out_);
        if (exists(out_) && file != QByteArray("old")) {
            EXPECT_EQ(file, image_) << "a saved file is the chip, byte for byte";
            EXPECT_TRUE(logHas(saved(out_, kChip)));
        }
        if (op == Op::Write && logHasPrefix(QStringLiteral("Verify OK ")))
            EXPECT_EQ(chip().left(int(kChip)), content_) << "a write said to match must match";
        const QString truth = QStringLiteral("Read byte %1 ").arg(uint8_t(image_[int(kAddress)]));
        for (const QString& l : mainLog())
            if (l.startsWith(QStringLiteral("Read byte ")) && op == Op::ReadByte)
                EXPECT_TRUE(l.startsWith(truth)) << l.toStdString();
        EXPECT_FALSE(logHasPrefix(QStringLiteral("Save to File ")) && file != image_);
    }

    // What the same operation shows once the device behaves.
    void checkSucceeded(Op op) {
        switch (op) {
        case Op::Write:
            EXPECT_TRUE(logHas(QStringLiteral("Verify OK 4096 byte")));
            EXPECT_EQ(chip().left(int(kChip)), content_);
            break;
        case Op::Stream:
        case Op::ReadBytes:
            EXPECT_EQ(readFile(out_), image_);
            EXPECT_EQ(lastLine().left(13), QStringLiteral("Save to File "));
            break;
        case Op::ReadByte:
            EXPECT_TRUE(logHasPrefix(QStringLiteral("Read byte %1 ").arg(uint8_t(image_[int(kAddress)]))));
            break;
        case Op::Size:
            EXPECT_TRUE(runUntil([&] { return !codes().empty() && codes().back() == 7; }, 2000));
            break;
        case Op::Break:
            EXPECT_TRUE(runUntil([&] { return logHas(QStringLiteral("Receive Break B")); }, 2000));
            EXPECT_EQ(codes().back(), 255);
            break;
        }
    }

    // A device that vanished is plugged in again: a new port, the same chip.
    void replug() {
        device->stop();
        device = std::make_unique<chipsim::PtyDevice>();
        listen();
        device->start();
        device->withEngine([](chipsim::Engine& e) { e.setChipSize(kChip); });
        device->setMemory(0, std::span(reinterpret_cast<const uint8_t*>(image_.constData()), size_t(image_.size())));
        form->ComPort1->setPort(QString::fromStdString(device->slavePath()));
    }

    QByteArray image_, content_;
    QString out_;
};

TEST_P(FaultMatrix, NothingFalseNothingStuckAndTheNextRunWorks) {
    const auto [op, faultIndex] = GetParam();
    chipsim::Faults f;
    faultCases()[faultIndex].set(f);
    device->setFaults(f);

    QElapsedTimer t;
    t.start();
    run(op);
    EXPECT_LT(t.elapsed(), 15000) << "the window answered late";
    checkNothingFalse(op);

    if (device->vanished() || !form->ComPort1->connected())
        EXPECT_FALSE(form->ComLed1->isChecked()) << "the LED tells the truth";
    if (device->vanished())
        replug();
    else
        device->setFaults({});
    // Whatever the fault left under way (a flood runs to its end) arrives and is shown.
    runUntil([this] { return quiet(); }, int(std::max<qint64>(0, 120000 - t.elapsed())));
    QFile::remove(out_);
    run(op);
    checkNothingFalse(op);
    checkSucceeded(op);
}

INSTANTIATE_TEST_SUITE_P(
    EachOpEachFault, FaultMatrix,
    ::testing::Combine(::testing::Values(Op::Write, Op::Stream, Op::ReadBytes,
                                         Op::ReadByte, Op::Size, Op::Break),
                       ::testing::Range(size_t(0), faultCases().size())),
    [](const auto& info) {
        return std::string(opName(std::get<0>(info.param))) + "_" + faultCases()[std::get<1>(info.param)].name;
    });

}  // namespace
