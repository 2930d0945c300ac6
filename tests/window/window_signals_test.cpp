// SPDX-License-Identifier: GPL-3.0-or-later
// The window program ended by a signal while it works the chip: the programmer gets its reset
// frame, nothing is saved, the port's lock goes, and the program ends with status 1. The
// program runs as a process on the pty of the simulated programmer, the operator played by
// its driver (tests/driver).
#include <signal.h>

#include <algorithm>
#include <mutex>
#include <random>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include "sim/ptydevice.h"
#include "support/framerecorder.h"
#include "support/bytes.h"

namespace {

const QString kWindowRun = QStringLiteral(CHIPFLASH_WINDOWRUN_PATH);
constexpr uint32_t kChip = 65536;

// The process has its handler for sig in place (the kernel's mask of caught signals says so).
bool catches(qint64 pid, int sig) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (sig - 1)) & 1;
    return false;
}

struct Outcome {
    bool exited = false;  // by itself, not killed by the signal
    int status = -1;
    QStringList log;      // the main log
    QStringList errors;   // the error boxes
};

class WindowSignal : public ::testing::Test {
protected:
    void SetUp() override {
        chipsim::Options o;
        o.chipSize = kChip;
        device = std::make_unique<chipsim::PtyDevice>(o, 115200);  // some 10 s for either transfer
        frames_.listen(*device);
        device->start();
        port = QString::fromStdString(device->slavePath());
        QFile f(files.filePath(QStringLiteral("image.bin")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(image);
    }
    void TearDown() override { device->stop(); }

    // Clicks button, and once the device has got `frames` frames of code `code`, sends the
    // signals, `gapUs` apart.
    Outcome run(const QString& button, const QString& file, uint8_t code, size_t frames, std::vector<int> sigs,
                int gapUs = 0) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.start(kWindowRun, {QStringLiteral("--port"), port, QStringLiteral("--size"), QString::number(kChip), button,
                             files.filePath(file)});
        EXPECT_TRUE(p.waitForStarted(5000));
        QElapsedTimer t;
        t.start();
        while (count(code) < frames && t.elapsed() < 20000)
            QThread::msleep(5);
        EXPECT_GE(count(code), frames);
        if (code == 5)
            QThread::msleep(500);  // into the stream
        for (size_t i = 0; i < sigs.size(); ++i) {
            if (i && gapUs)
                QThread::usleep(gapUs);
            ::kill(pid_t(p.processId()), sigs[i]);
        }
        EXPECT_TRUE(p.waitForFinished(20000));
        Outcome o;
        o.exited = p.exitStatus() == QProcess::NormalExit;
        o.status = p.exitCode();
        for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1String("log: ")))
                o.log << line.mid(5);
            else if (line.startsWith(QLatin1String("error: ")))
                o.errors << line.mid(7);
        }
        return o;
    }

    std::vector<uint8_t> codes() const { return frames_.codes(); }
    size_t count(uint8_t code) const {
        const std::vector<uint8_t> got = codes();
        return size_t(std::count(got.begin(), got.end(), code));
    }
    // The reset frame came after the transfer began, and the last of all.
    void expectResetAfter(uint8_t code) { frames_.expectResetAfter(*device, code); }
    bool lockFileLeft() const {
        const QString name = QStringLiteral("LCK..") + port.mid(5).replace(QLatin1Char('/'), QLatin1Char('_'));
        for (const QString& dir : {QStringLiteral("/var/lock"), QStringLiteral("/run/lock"), QDir::tempPath()})
            if (QFileInfo::exists(dir + QLatin1Char('/') + name))
                return true;
        return false;
    }
    QStringList filesLeft() const { return QDir(files.path()).entryList(QDir::Files | QDir::Hidden); }
    QByteArray chip() const {
        const auto m = device->memory();
        return QByteArray(reinterpret_cast<const char*>(m.data()), int(m.size()));
    }

    std::unique_ptr<chipsim::PtyDevice> device;
    QString port;
    QTemporaryDir config, files;
    const QByteArray image = randomBytes(int(kChip), 81);

private:
    FrameRecorder frames_;
};

struct SignalCase {
    const char* name;
    std::vector<int> sent;
    int gapUs;
    const char* button;
    uint8_t code;
};

class WindowSignalTable : public WindowSignal, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(WindowSignalTable, EndsWhatRunsAsClosingDoesThenQuits) {
    const SignalCase& c = GetParam();
    const QString button = QLatin1String(c.button);
    const QString file = button == QLatin1String("write") ? QStringLiteral("image.bin") : QStringLiteral("out.bin");
    const Outcome o = run(button, file, c.code, c.code == 5 ? 1 : 50, c.sent, c.gapUs);

    EXPECT_TRUE(o.exited) << "ended by the program, not by the signal";
    EXPECT_EQ(o.status, 1);
    EXPECT_TRUE(o.errors.isEmpty()) << o.errors.join(QLatin1Char('\n')).toStdString();
    expectResetAfter(c.code);
    EXPECT_FALSE(std::any_of(o.log.begin(), o.log.end(), [](const QString& l) {
        return l.startsWith(QLatin1String("Save to File ")) || l.startsWith(QLatin1String("Ok "));
    })) << o.log.join(QLatin1Char('\n')).toStdString();
    if (c.code != 5) {
        // The wait that saw the request says where it ended (the device's late answers may follow).
        EXPECT_EQ(std::count_if(o.log.begin(), o.log.end(),
                                [](const QString& l) { return l.startsWith(QLatin1String("Break ")); }),
                  1)
            << o.log.join(QLatin1Char('\n')).toStdString();
    }
    if (c.code == 2) {
        // Every block the device got is in its place, and nothing lies beyond them.
        const int blocks = int(count(2));
        const QByteArray now = chip();
        EXPECT_LT(blocks, int(kChip / 8));
        EXPECT_EQ(now.left(blocks * 8), image.left(blocks * 8));
        EXPECT_EQ(now.mid(blocks * 8), QByteArray(int(kChip) - blocks * 8, char(0xFF)));
    }
    // Nothing saved under the file's name; a byte-by-byte read keeps the chip's first bytes
    // beside it, under a name that says how many.
    QStringList left = filesLeft();
    if (c.code == 4) {
        const QStringList kept = left.filter(QStringLiteral("out.bin.partial-"));
        ASSERT_EQ(kept.size(), 1) << left.join(QLatin1Char(' ')).toStdString();
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("^out\\.bin\\.partial-0x([0-9A-F]{6})-of-%1$").arg(kChip)).match(kept[0]);
        ASSERT_TRUE(m.hasMatch()) << kept[0].toStdString();
        QFile f(files.filePath(kept[0]));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), chip().left(m.captured(1).toInt(nullptr, 16)));
        left.removeOne(kept[0]);
    }
    EXPECT_EQ(left, QStringList{QStringLiteral("image.bin")}) << "nothing saved, not even in part";
    EXPECT_FALSE(lockFileLeft());
}

INSTANTIATE_TEST_SUITE_P(
    Window, WindowSignalTable,
    ::testing::Values(SignalCase{"WriteSIGTERM", {SIGTERM}, 0, "write", 2},
                      SignalCase{"WriteSIGHUP", {SIGHUP}, 0, "write", 2},
                      SignalCase{"WriteSIGINT", {SIGINT}, 0, "write", 2},
                      SignalCase{"WriteTwoSIGINTs", {SIGINT, SIGINT}, 0, "write", 2},
                      SignalCase{"WriteTwoSIGINTsApart", {SIGINT, SIGINT}, 300, "write", 2},
                      SignalCase{"ReadBytesSIGTERM", {SIGTERM}, 0, "read-bytes", 4},
                      SignalCase{"ReadBytesSIGHUP", {SIGHUP}, 0, "read-bytes", 4},
                      SignalCase{"StreamSIGTERM", {SIGTERM}, 0, "read", 5},
                      SignalCase{"StreamSIGINT", {SIGINT}, 0, "read", 5}),
    [](const auto& info) { return std::string(info.param.name); });

// The program itself, with nothing running: a signal closes the window and ends it with 1.
TEST(ChipflashProgramSignal, AnIdleWindowQuitsWithStatus1) {
    for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(sig);
        QTemporaryDir config;
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral(CHIPFLASH_PATH), {});
        ASSERT_TRUE(p.waitForStarted(5000));
        QElapsedTimer t;
        t.start();
        while (!catches(p.processId(), sig) && t.elapsed() < 10000)
            QThread::msleep(10);
        ::kill(pid_t(p.processId()), sig);
        ASSERT_TRUE(p.waitForFinished(10000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 1);
    }
}

}  // namespace
