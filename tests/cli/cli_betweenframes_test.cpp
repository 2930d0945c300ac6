// SPDX-License-Identifier: GPL-3.0-or-later
// chipflash-cli turns no event loop between two frames of a transfer, and its wait for a reply
// sleeps on the port itself: a signal that comes after a frame's reply and before the next
// frame is acted on there all the same, before that frame goes out, and one that comes while
// the wait sleeps ends the wait at once. The signal is raised from the point between the frames
// itself, or once the device has taken a frame it will not answer, so that it lands exactly
// there on every run; the session and the command line's Break are the real ones, on the
// simulated programmer's pty.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <QByteArray>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "cli/interrupt.h"
#include "support/bytes.h"
#include "support/devicesession.h"
#include "support/sessionprobe.h"

namespace {

constexpr uint32_t kChip = 4096;
constexpr int kFramesBefore = 100;  // the transfer's frames acknowledged when the signal comes

struct BetweenCase {
    const char* name;
    uint8_t code;          // the transfer's frames
    uint32_t bytesBefore;  // what those frames moved
};

class CliBetweenFrames : public DeviceSessionTest, public ::testing::WithParamInterface<BetweenCase> {
protected:
    void SetUp() override { start(kChip); }
    void TearDown() override {
        session.reset();
        interrupt.reset();  // leaves the signals ignored: the test binary goes on as it began
        for (int sig : {SIGINT, SIGTERM, SIGHUP})
            ::signal(sig, SIG_DFL);
        DeviceSessionTest::TearDown();
    }

    // The session as chipflash-cli sets it up: Break on the signals, what acts between frames,
    // the wait that reads the port and wakes for a signal.
    Session& makeSession(std::function<void()> between) {
        Session& s = *session;
        EXPECT_TRUE(s.selectChipSize(kChip));
        interrupt->setOnInterrupt([&s] { s.abortAll(); });
        Session::Options o = s.options();
        o.betweenFrames = [this, between = std::move(between)] {
            between();
            interrupt->actNow();
        };
        o.waitReadsPort = true;
        o.waitWakeFd = interrupt->wakeDescriptor();
        s.setOptions(o);
        return s;
    }
    bool transfer(Session& s, uint8_t code, const QByteArray& image, const QTemporaryDir& dir) {
        if (code == 2)
            return s.writeImage(image, dir.filePath(QStringLiteral("image.bin"))).ok();
        return s.readAgreed(dir.filePath(QStringLiteral("out.bin")), Session::ChipRead::ByBytes).ok();
    }

    std::unique_ptr<Interrupt> interrupt = std::make_unique<Interrupt>();
};

TEST_P(CliBetweenFrames, ASignalBetweenTwoFramesEndsTheTransferBeforeTheNext) {
    const BetweenCase& c = GetParam();
    int between = 0;
    Session& s = makeSession([&] {
        // The first pass comes before the transfer's first frame.
        if (++between == kFramesBefore + 1)
            ::raise(SIGTERM);
    });

    const QByteArray image = randomBytes(int(kChip), 91);
    QTemporaryDir dir;
    const bool ok = transfer(s, c.code, image, dir);

    EXPECT_FALSE(ok);
    EXPECT_TRUE(interrupt->happened());
    EXPECT_EQ(log.filter(QRegularExpression(QStringLiteral("^Break "))), QStringList{QStringLiteral("Break %1 byte").arg(c.bytesBefore)})
        << log.join(QLatin1Char('\n')).toStdString();
    const std::vector<uint8_t> got = frames.codesOnceIdle(*device);
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back(), 255) << "the reset frame is the last frame";
    if (c.code == 2) {
        // A block sent after the signal would be placed after the reset's: none went out.
        EXPECT_EQ(std::count(got.begin(), got.end(), 2), kFramesBefore);
        EXPECT_EQ(chip().left(int(c.bytesBefore)), image.left(int(c.bytesBefore)));
        EXPECT_EQ(chip().mid(int(c.bytesBefore)), QByteArray(int(kChip - c.bytesBefore), char(0xFF)));
    }
}

// The device takes frame 101 and never answers it: the signal comes while the wait sleeps on
// the port, and ends it at once, long before its bound, as Break: no frame after it but the
// reset, and the chip holds the blocks acknowledged before.
TEST_P(CliBetweenFrames, ASignalWhileTheWaitSleepsEndsItAtOnce) {
    const BetweenCase& c = GetParam();
    int between = 0;
    uint64_t silentFrame = 0;
    std::thread signaller;
    Session& s = makeSession([&] {
        if (++between != kFramesBefore + 1)
            return;
        silentFrame = device->stats().framesReceived + 1;
        chipsim::Faults f = device->faults();
        f.lostReply = {0, silentFrame, 1'000'000};
        device->setFaults(f);
        signaller = std::thread([this, silentFrame] {
            // Taken in and not answered: the host is in its wait, or about to enter it.
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while ((device->stats().framesReceived < silentFrame || !device->idle()) &&
                   std::chrono::steady_clock::now() < giveUp)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ::kill(::getpid(), SIGTERM);
        });
    });
    tuneSession(s, [](Session::Options& o) { o.waitBoundMs = 120'000; });  // only the signal can end the wait

    const QByteArray image = randomBytes(int(kChip), 92);
    QTemporaryDir dir;
    QElapsedTimer took;
    took.start();
    const bool ok = transfer(s, c.code, image, dir);
    const qint64 ms = took.elapsed();
    if (signaller.joinable())
        signaller.join();

    EXPECT_FALSE(ok);
    EXPECT_TRUE(interrupt->happened());
    EXPECT_LT(ms, 60'000) << "the wait ran on to its bound";
    EXPECT_EQ(log.filter(QRegularExpression(QStringLiteral("^(Break |Нет связи)"))),
              QStringList{QStringLiteral("Break %1 byte").arg(c.bytesBefore)})
        << log.join(QLatin1Char('\n')).toStdString();
    const std::vector<uint8_t> got = frames.codesOnceIdle(*device);
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back(), 255) << "the reset frame is the last frame";
    EXPECT_EQ(std::count(got.begin(), got.end(), c.code), kFramesBefore + 1) << "the unanswered frame was the last";
    if (c.code == 2) {
        // The unanswered block was placed; nothing after it.
        const int placed = int(c.bytesBefore) + 8;
        EXPECT_EQ(chip().left(placed), image.left(placed));
        EXPECT_EQ(chip().mid(placed), QByteArray(int(kChip) - placed, char(0xFF)));
    }
}

INSTANTIATE_TEST_SUITE_P(Cli, CliBetweenFrames,
                         ::testing::Values(BetweenCase{"Write", 2, kFramesBefore * 8},
                                           BetweenCase{"ReadBytes", 4, kFramesBefore}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
