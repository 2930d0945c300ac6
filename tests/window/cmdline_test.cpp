// SPDX-License-Identifier: GPL-3.0-or-later
// The window program's command line: what it prints and how it ends when it must not open the
// window, and the port and chip size it starts the window on.
#include <QComboBox>
#include <QFile>
#include <QProcess>
#include <QPushButton>

#include <gtest/gtest.h>

#include "app/cmdline.h"
#include "chipflash_version.h"
#include "platform/core/serialline.h"
#include "support/formfixture.h"
#include "support/rawpty.h"

namespace {

struct Outcome {
    bool finished = false;
    int status = -1;
    QString out, err;
};

// offscreen: a display the program could open its window on; otherwise no environment at all,
// as in a bare terminal or a cron job.
Outcome runChipflash(const QStringList& args, bool offscreen) {
    QProcessEnvironment env;
    if (offscreen)
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(CHIPFLASH_PATH), args);
    Outcome o;
    // A window, once open, would keep the program running until this gives up.
    o.finished = p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit;
    if (!o.finished) {
        p.kill();
        p.waitForFinished();
    }
    o.status = p.exitCode();
    o.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    o.err = QString::fromLocal8Bit(p.readAllStandardError());
    return o;
}

TEST(ChipflashProgram, EndsWithoutAWindowWhereItMust) {
    struct Case {
        const char* name;
        QStringList args;
        bool offscreen;
        int status;
        QStringList outHas, errHas;
    } cases[] = {
        {"version without a display", {"--version"}, false, 0, {"chipflash " CHIPFLASH_VERSION "\n"}, {}},
        {"help without a display", {"--help"}, false, 0, {"Usage: chipflash", "--port <path>", "--size <size>", "--version"}, {}},
        // A control by the caption the window shows in the language asked for, the original beside it.
        {"help in the original texts", {"--help", "--lang", "ru"}, false, 0, {" \"Setting\"."}, {}},
        {"help in English", {"--help", "--lang", "en"}, false, 0, {"\"Settings\" (\"Setting\")."}, {}},
        {"unknown option", {"--bogus"}, true, 2, {}, {"bogus", "chipflash --help"}},
        {"Qt's help of its own options", {"--help-all"}, true, 2, {}, {"help-all"}},
        {"size not in the list", {"--size", "3000"}, true, 2, {}, {"3000", "32Kbit", "4KB"}},
        {"size above the largest chip", {"--size", "8Mbit"}, true, 2, {}, {"8Mbit"}},
        {"size in bits or bytes?", {"--size", "32K"}, true, 2, {},
         {"--size: 32K could be 32 Kbit (4096 bytes) or 32 KB (32768 bytes): write 32Kbit or 32KB.\n"}},
        {"size without a value", {"--size"}, true, 2, {}, {"size"}},
        {"port without a name", {"--port", ""}, true, 2, {}, {"--port"}},
        {"stray argument", {"chip.bin"}, true, 2, {}, {"chip.bin"}},
        {"no display", {}, false, 1, {}, {"display"}},
        {"no display, good options", {"--port", "/dev/ttyUSB0", "--size", "32Kbit"}, false, 1, {}, {"display"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome o = runChipflash(c.args, c.offscreen);
        ASSERT_TRUE(o.finished) << "still running: a window opened";
        EXPECT_EQ(o.status, c.status) << o.err.toStdString();
        for (const QString& s : c.outHas)
            EXPECT_TRUE(o.out.contains(s)) << s.toStdString() << " not in: " << o.out.toStdString();
        for (const QString& s : c.errHas)
            EXPECT_TRUE(o.err.contains(s)) << s.toStdString() << " not in: " << o.err.toStdString();
        if (c.status == 0)
            EXPECT_EQ(o.err, QString());
        else
            EXPECT_EQ(o.out, QString());
    }
}

// A display that is named but does not answer: a plain message and status 1, not Qt's abort.
TEST(ChipflashProgram, SaysSoWhenTheDisplayDoesNotAnswer) {
    QProcessEnvironment env;
    env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":87"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(CHIPFLASH_PATH), QStringList());
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 1);
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    EXPECT_EQ(err, QStringLiteral("chipflash: the display :87 (DISPLAY) does not answer: no window can be opened there.\n"));
    // In English, as an English operator reads it.
    env.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(CHIPFLASH_PATH), {QStringLiteral("--lang"), QStringLiteral("en")});
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitCode(), 1);
}

// The window takes every size chipflash-cli takes: one parser serves both.
TEST(ChipSizeOption, TheWindowTakesWhatTheCommandLineToolTakes) {
    const struct {
        const char* text;
        uint32_t bytes;
    } cases[] = {{"512Kbit", 65536}, {"4 Mbit", 524288}, {"64kbit", 8192}, {"1Mbit", 131072}, {"32768", 32768},
                   {"32KB", 32768}, {"4KiB", 4096}};
    for (const auto& c : cases) {
        const StartOptions o = parseCommandLine({QStringLiteral("chipflash"), QStringLiteral("--size"),
                                                 QString::fromLatin1(c.text)});
        ASSERT_EQ(o.action, StartOptions::Action::Run) << c.text << ": " << o.text.toStdString();
        EXPECT_EQ(o.size, c.bytes) << c.text;
    }
}

// The window on a real pty, started with a comport.ini of the operator's.
class WindowStart : public FormTest {
protected:
    void start(const QStringList& args, const QString& iniPort = QStringLiteral("/dev/ttyS0")) {
        ini = "[ComPort1]\nPort=" + iniPort.toLocal8Bit() +
              "\nBaudRate=57600\nStopBits=1\nDataBits=8\nParity=None\nFlowControl=None\n";
        QFile file(config.filePath(QStringLiteral("comport.ini")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ini);
        file.close();
        make(std::make_unique<SerialLine>());
        const StartOptions options = parseCommandLine(QStringList{QStringLiteral("chipflash")} + args);
        ASSERT_EQ(options.action, StartOptions::Action::Run) << options.text.toStdString();
        applyStartOptions(*form, options);
    }
    QByteArray iniNow() const {
        QFile ini(config.filePath(QStringLiteral("comport.ini")));
        return ini.open(QIODevice::ReadOnly) ? ini.readAll() : QByteArray();
    }
    QByteArray ini;
    RawPty pty;
};

TEST_F(WindowStart, PortAndSizeReachTheProgrammerAndTheIniStaysAsItWas) {
    start({QStringLiteral("--port"), pty.slavePath(), QStringLiteral("--size"), QStringLiteral("4KB")});
    EXPECT_EQ(lastLine(), QStringLiteral("New size 4096 Byte  32768 bit"));
    form->BitBtn1->click();  // "Записать в прог."
    const QByteArray frame = pty.read(12);
    ASSERT_EQ(frame.size(), 12);
    EXPECT_EQ(frame.mid(1, 4), bytes({7, 0x00, 0x10, 0x00}));  // code 7, size 4096 from the low byte up
    form->close();
    EXPECT_EQ(iniNow(), ini);
}

TEST_F(WindowStart, ByteCountPicksTheSameEntryAsItsName) {
    start({QStringLiteral("--size"), QStringLiteral("262144")});
    EXPECT_EQ(lastLine(), QStringLiteral("New size 262144 Byte  2097152 bit"));
    EXPECT_EQ(form->ComboBox1->currentText(), QStringLiteral("2 Mbit"));
}

TEST_F(WindowStart, NothingGivenKeepsTheIniPortAndTheUsualSize) {
    start({}, pty.slavePath());
    EXPECT_EQ(mainLog(), QStringList());
    EXPECT_EQ(form->ComboBox1->currentText(), QStringLiteral("4 Mbit"));
    form->BitBtn1->click();
    EXPECT_EQ(pty.read(12).mid(1, 4), bytes({7, 0x00, 0x00, 0x08}));  // 524288
}

}  // namespace
