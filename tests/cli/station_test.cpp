// SPDX-License-Identifier: GPL-3.0-or-later
// The station of the README: the same image programmed on every programmer plugged in, one
// chipflash-cli each, all at once under GNU parallel, and the JSON lines collected in a file.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "engine/files/checksum.h"
#include "sim/ptydevice.h"
#include "support/bytes.h"

namespace {

QByteArray memoryOf(const chipsim::PtyDevice& d) {
    const auto m = d.memory();
    return QByteArray(reinterpret_cast<const char*>(m.data()), int(m.size()));
}

// Four programmers with an old image each; the third holds a chip smaller than the size
// chosen, which no write can make hold the image.
TEST(Station, FourProgrammersAtOnceUnderGnuParallelEachWithItsRecord) {
    const QString parallel = QStandardPaths::findExecutable(QStringLiteral("parallel"));
    if (parallel.isEmpty())
        GTEST_SKIP() << "GNU parallel is missing (Debian package parallel; scripts/setup installs it)";

    QTemporaryDir dir;
    const QDir byId(dir.filePath(QStringLiteral("by-id")));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("by-id")));
    constexpr int kFaulty = 2;
    std::vector<std::unique_ptr<chipsim::PtyDevice>> devices;
    QStringList ports;
    for (int i = 0; i < 4; ++i) {
        chipsim::Options o;
        o.chipSize = 8192;
        if (i == kFaulty)
            o.faults.realSize = 4096;
        devices.push_back(std::make_unique<chipsim::PtyDevice>(o));
        const QByteArray old = randomBytes(8192, 100 + unsigned(i));
        devices.back()->setMemory(0, std::span(reinterpret_cast<const uint8_t*>(old.constData()), size_t(old.size())));
        devices.back()->start();
        // As udev names an adapter by its serial number: the name stays whatever the order of plugging.
        const QString link = byId.filePath(QStringLiteral("usb-chipsim_Programmer_P%1-if00-port0").arg(i + 1));
        ASSERT_TRUE(QFile::link(QString::fromStdString(devices.back()->slavePath()), link));
        ports << link;
    }
    const QByteArray image = randomBytes(8192, 99);
    {
        QFile f(dir.filePath(QStringLiteral("image.bin")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(image);
    }

    // The README's line, on 64 Kbit chips, with this folder for /dev/serial/by-id.
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PATH"), QFileInfo(QStringLiteral(CHIPFLASH_CLI_PATH)).path() + QLatin1Char(':') +
                                           env.value(QStringLiteral("PATH")));
    env.insert(QStringLiteral("HOME"), dir.path());  // parallel keeps its own files there
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path());
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(dir.path());
    p.start(QStringLiteral("bash"),
            {QStringLiteral("-c"), QStringLiteral("parallel --jobs 0 chipflash-cli --json --quiet --port {} --size 64Kbit "
                                                  "program --yes image.bin ::: %1/* > results.jsonl")
                                       .arg(byId.path())});
    ASSERT_TRUE(p.waitForFinished(120000));
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_EQ(p.exitCode(), 1) << "parallel's status: how many programmers failed\n" << err.toStdString();

    QFile results(dir.filePath(QStringLiteral("results.jsonl")));
    ASSERT_TRUE(results.open(QIODevice::ReadOnly));
    std::map<QString, QJsonObject> byPort;
    for (const QByteArray& line : results.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        QJsonParseError e;
        const QJsonObject o = QJsonDocument::fromJson(line, &e).object();
        ASSERT_EQ(e.error, QJsonParseError::NoError) << line.toStdString();
        byPort[o.value(QStringLiteral("port")).toString()] = o;
    }
    ASSERT_EQ(byPort.size(), 4u) << "one record a programmer";

    const QString crc = QStringLiteral("%1").arg(crc32(reinterpret_cast<const uint8_t*>(image.constData()), 8192), 8, 16,
                                                 QLatin1Char('0'));
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const QString& port = ports[i];
        ASSERT_EQ(byPort.count(port), 1u) << port.toStdString();
        const QJsonObject& r = byPort[port];
        EXPECT_EQ(r.value(QStringLiteral("command")).toString(), QStringLiteral("program"));
        EXPECT_EQ(r.value(QStringLiteral("bytes")).toInt(), 8192);
        EXPECT_EQ(r.value(QStringLiteral("crc32")).toString(), crc) << "the image written";
        if (i == kFaulty) {
            EXPECT_EQ(r.value(QStringLiteral("outcome")).toString(), QStringLiteral("mismatch"));
            EXPECT_EQ(r.value(QStringLiteral("exit")).toInt(), 1);
            EXPECT_EQ(r.value(QStringLiteral("message")).toString(),
                      QStringLiteral("Program FAILED at the verify: The chip repeats itself every 4096 bytes: it is "
                                     "smaller than the chosen size (8192 bytes)."));
            EXPECT_FALSE(r.value(QStringLiteral("ranges")).toArray().isEmpty());
            EXPECT_NE(memoryOf(*devices[size_t(i)]), image);
            // The one that failed says why beside the records, for the person at the station.
            EXPECT_TRUE(err.contains(r.value(QStringLiteral("message")).toString())) << err.toStdString();
        } else {
            EXPECT_EQ(r.value(QStringLiteral("outcome")).toString(), QStringLiteral("ok"));
            EXPECT_EQ(r.value(QStringLiteral("exit")).toInt(), 0);
            EXPECT_EQ(r.value(QStringLiteral("ranges")).toArray(), QJsonArray());
            EXPECT_EQ(memoryOf(*devices[size_t(i)]), image);
        }
    }
}

}  // namespace
