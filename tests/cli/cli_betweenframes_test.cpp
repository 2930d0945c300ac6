// SPDX-License-Identifier: GPL-3.0-or-later
// chipflash-cli turns no event loop between two frames of a transfer: a signal that comes
// after a frame's reply and before the next frame is acted on there all the same, before that
// frame goes out. The signal is raised from the point between the frames itself, so that it
// lands exactly there on every run; the session and the command line's Break are the real ones,
// on the simulated programmer's pty.
#include <signal.h>

#include <QByteArray>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "cli/interrupt.h"
#include "support/bytes.h"
#include "support/devicesession.h"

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

    std::unique_ptr<Interrupt> interrupt = std::make_unique<Interrupt>();
};

TEST_P(CliBetweenFrames, ASignalBetweenTwoFramesEndsTheTransferBeforeTheNext) {
    const BetweenCase& c = GetParam();
    Session& s = *session;
    ASSERT_TRUE(s.selectChipSize(kChip));
    interrupt->setOnInterrupt([&] { s.abortAll(); });
    int between = 0;
    Session::Options o = s.options();
    o.betweenFrames = [&] {
        // The first pass comes before the transfer's first frame.
        if (++between == kFramesBefore + 1)
            ::raise(SIGTERM);
        interrupt->actNow();
    };
    s.setOptions(o);

    const QByteArray image = randomBytes(int(kChip), 91);
    QTemporaryDir dir;
    bool ok = true;
    if (c.code == 2)
        ok = s.writeImage(image, dir.filePath(QStringLiteral("image.bin"))).ok();
    else
        ok = s.readAgreed(dir.filePath(QStringLiteral("out.bin")), Session::ChipRead::ByBytes).ok();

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

INSTANTIATE_TEST_SUITE_P(Cli, CliBetweenFrames,
                         ::testing::Values(BetweenCase{"Write", 2, kFramesBefore * 8},
                                           BetweenCase{"ReadBytes", 4, kFramesBefore}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
