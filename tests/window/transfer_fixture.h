// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The chip transfers end to end: the window on a pty, chipsim at the far end, and what the
// device received, frame by frame.
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <random>
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>

#include "engine/core/session.h"
#include "platform/gui/tcomled.h"
#include "support/devicefixture.h"
#include "support/bytes.h"
#include "support/framerecorder.h"
#include "support/sessionprobe.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

// The line after a read by the stream that ended before the chip did.
inline const QString kStreamCannotGoOn = QStringLiteral(
    "A read by the stream cannot go on from where it stopped: the programmer always streams the chip from address 0. "
    "Read it again, or byte by byte, which keeps what it read and can go on");

// The device's faults the transfer tables are made of: every reply split into single bytes
// this far apart, every nth frame answered as if its check byte were wrong, the stream's
// first bytes glued to the answer that starts it.
inline chipsim::Faults split(int gapMs) {
    chipsim::Faults f;
    f.splitReplyGapMs = gapMs;
    return f;
}
inline chipsim::Faults badEvery(uint32_t n) {
    chipsim::Faults f;
    f.badCheck.every = n;
    return f;
}
inline chipsim::Faults glued(uint32_t bytes) {
    chipsim::Faults f;
    f.streamGlueBytes = bytes;
    return f;
}

// Ways a block transfer ends before its last frame, the same for the write and the
// byte-by-byte read.
enum class EarlyStop { TenRejectedSends, EveryAnswerCut, NoReply, BreakBetweenFrames, BreakDuringAWait };

class TransferTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        // These tests follow a write frame by frame; the read-back after it has its own tests.
        form->CheckBoxVerify->setChecked(false);
        listen();
    }

    // Records what the device took in from now on; a device plugged in anew is listened to again.
    void listen() { wire_.listen(*device); }
    // Every frame the device took in, good or bad, in arrival order.
    std::vector<Received> received() const { return wire_.received(); }
    std::vector<uint8_t> codes() const { return wire_.codes(); }

    // The size list and the device agree on the chip size.
    void useSize(uint32_t size) {
        int i = 0;
        while ((TForm1::kReadBufSize >> i) > size)
            ++i;
        form->ComboBox1->setCurrentIndex(i);
        form->ComboBox1Change();
        device->withEngine([size](chipsim::Engine& e) { e.setChipSize(size); });
        SessionProbe(form->engine).sizeSetOnProgrammer(size);
        ASSERT_EQ(form->engine->chipSize(), size);
        ASSERT_EQ(device->chipSize(), size);
    }

    // Random content over the whole chip (all 524288 bytes, whatever the size).
    QByteArray fillChipRandomly(unsigned seed = 1) {
        const QByteArray a = randomBytes(int(TForm1::kReadBufSize), seed);
        device->setMemory(0, std::span(reinterpret_cast<const uint8_t*>(a.constData()), size_t(a.size())));
        return chip();
    }

    QString writeFile(const QString& name, const QByteArray& content) {
        const QString path = files.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path;
    }

    bool exists(const QString& path) const { return QFileInfo::exists(path); }
    // Nothing at all in the test folder: no file, no half-written temporary.
    QStringList filesLeft() const { return QDir(files.path()).entryList(QDir::Files | QDir::Hidden); }

    // The controls that would start another chip operation or change the line.
    std::vector<QWidget*> refusedControls() const {
        return {form->BtnSend, form->Button3, form->Button4, form->BtnEraseSector, form->BtnEraseChip,
                form->BtnWrFromFile, form->BtnReadInFile, form->BtnReadBytes, form->BitBtn1, form->Button2,
                form->ComLed1, form->BtnVerifyFile, form->BtnBlankCheck, form->BtnProgram};
    }
    bool allRefused() const {
        for (QWidget* w : refusedControls())
            if (w->isEnabled())
                return false;
        return true;
    }
    bool noneRefused() const {
        for (QWidget* w : refusedControls())
            if (!w->isEnabled())
                return false;
        return true;
    }

    // The main log without the device's answers that the receive handler reports.
    QStringList ownLines() const {
        QStringList out;
        for (const QString& l : mainLog())
            if (l != QStringLiteral("OK") && l != QStringLiteral("Receive Break B") &&
                !l.startsWith(QStringLiteral("Read byte ")))
                out << l;
        return out;
    }
    bool logHas(const QString& line) const { return mainLog().contains(line); }
    bool logHasPrefix(const QString& prefix) const {
        for (const QString& l : mainLog())
            if (l.startsWith(prefix))
                return true;
        return false;
    }

    // Runs f once, the first time the transfer's count reaches `value`: that is right after
    // the block or address that brought the count there was accepted, before the next turn's
    // event processing.
    void atProgress(int value, std::function<void()> f) {
        auto fired = std::make_shared<bool>(false);
        QObject::connect(form->engine, &Session::countChanged, form.get(),
                         [value, fired, f = std::move(f)](uint32_t v) {
                             if (int(v) == value && !*fired) {
                                 *fired = true;
                                 f();
                             }
                         });
    }
    // The operator clicks Break at the next event processing.
    void clickBreakSoon() {
        QTimer::singleShot(0, form.get(), [this] { form->SpBtnBreak->click(); });
    }

    // Sets up how a block transfer ends early: the fault strikes the device's frame number
    // `frame`, the one right after the count reached `count`; Break is clicked at that count.
    chipsim::Faults arrangeEarlyStop(EarlyStop stop, uint64_t frame, int count) {
        chipsim::Faults f;
        switch (stop) {
        case EarlyStop::TenRejectedSends:
            f.badCheck = {0, frame, 10};
            break;
        case EarlyStop::EveryAnswerCut:  // a read answer that ends after "O","R"
            f.shortReplyBytes = 2;
            f.shortReplyOn = {1, 0, 0};
            break;
        case EarlyStop::NoReply:
            f.lostReply = {0, frame, 1};
            tuneSession(*form->engine, [&](Session::Options& o) { o.waitBoundMs = 500; });
            break;
        case EarlyStop::BreakBetweenFrames:
            // The click lands while the loop processes events between two frames.
            atProgress(count, [this] { clickBreakSoon(); });
            break;
        case EarlyStop::BreakDuringAWait:
            // The reply is lost, so the wait is still on whenever the click comes.
            f.lostReply = {0, frame, 1};
            atProgress(count, [this] {
                QTimer::singleShot(100, form.get(), [this] { form->SpBtnBreak->click(); });
            });
            break;
        }
        return f;
    }

    static QString saved(const QString& path, qint64 size) {
        return QStringLiteral("Save to File ") + path + QStringLiteral(" Size ") + QString::number(size);
    }

private:
    FrameRecorder wire_;
};