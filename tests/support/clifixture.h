// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// chipflash-cli as a script runs it: a process of its own on the pty of the simulated
// programmer, in a files folder and with a configuration folder of its own, read by its output,
// its files, its exit status and the frames the device got.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "sim/ptydevice.h"
#include "support/framerecorder.h"

// What a run left: its exit status (-1 when it did not end normally) and both outputs.
struct CliOutput {
    int exit = -1;
    QByteArray out;
    QString err;
};

// An 8 KB chip, erased but for three bytes: what the tables of commands start from.
inline QByteArray threeBytes() {
    QByteArray c(8192, char(0xFF));
    c[0x10] = 0x41;
    c[0x1234] = 0x5A;
    c[0x1FFF] = 0x00;
    return c;
}

class CliFixture : public ::testing::Test {
protected:
    void TearDown() override {
        if (device)
            device->stop();
    }

    // A programmer plugged in anew: a chip of this size, these faults, and the line paced at
    // `baud` (0: as fast as the pty goes). What it takes in is recorded from its first frame.
    void start(uint32_t chipSize, chipsim::Faults faults = {}, uint32_t baud = 0) {
        if (device)
            device->stop();
        chipsim::Options o;
        o.chipSize = chipSize;
        o.faults = faults;
        device = std::make_unique<chipsim::PtyDevice>(o, baud);
        frames_.listen(*device);
        device->start();
        port = QString::fromStdString(device->slavePath());
    }

    // Runs chipflash-cli in the files folder, with the configuration folder (no comport.ini
    // unless a test writes one) and the locale below. stderrTo: a terminal for stderr instead
    // of a pipe; during: what happens while it runs.
    CliOutput runCli(const QStringList& args, const QString& stderrTo = {},
                     const std::function<void(QProcess&)>& during = {}, int timeoutMs = 180000) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        for (const QString& k : {QStringLiteral("LC_ALL"), QStringLiteral("LC_MESSAGES"), QStringLiteral("LANG"),
                                 QStringLiteral("LANGUAGE")})
            env.remove(k);
        for (const QString& k : locale.keys())
            env.insert(k, locale.value(k));
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(files.path());
        if (!stderrTo.isEmpty())
            p.setStandardErrorFile(stderrTo);
        if (childSetup)
            p.setChildProcessModifier(childSetup);
        p.start(QStringLiteral(CHIPFLASH_CLI_PATH), args);
        EXPECT_TRUE(p.waitForStarted(5000));
        if (during)
            during(p);
        EXPECT_TRUE(p.waitForFinished(timeoutMs)) << args.join(QLatin1Char(' ')).toStdString();
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
                QString::fromUtf8(p.readAllStandardError())};
    }

    std::vector<uint8_t> codes() const { return frames_.codes(); }
    const FrameRecorder& frames() const { return frames_; }
    QByteArray chip() const {
        const auto m = device->memory();
        return QByteArray(reinterpret_cast<const char*>(m.data()), int(m.size()));
    }
    void setChip(const QByteArray& a) {
        device->setMemory(0, std::span(reinterpret_cast<const uint8_t*>(a.constData()), size_t(a.size())));
    }
    QString path(const QString& name) const { return files.filePath(name); }
    void writeFile(const QString& name, const QByteArray& content) {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    static QByteArray readFile(const QString& p) {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir config, files;
    // The C locale, where what the program prints is what scripts have always read; LANGUAGE
    // asks for English, which the C locale does not heed.
    QProcessEnvironment locale = [] {
        QProcessEnvironment e;
        e.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
        e.insert(QStringLiteral("LANGUAGE"), QStringLiteral("en"));
        return e;
    }();
    std::unique_ptr<chipsim::PtyDevice> device;
    QString port;
    // Runs in the child before chipflash-cli starts (another user, a limit, another stdin).
    std::function<void()> childSetup;

private:
    FrameRecorder frames_;
};
