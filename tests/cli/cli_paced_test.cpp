// SPDX-License-Identifier: GPL-3.0-or-later
// chipflash-cli on a line paced like a wire, where a reply's bytes come one byte time apart
// and its wait sleeps until a reply's worth has come: replies cut short, split, with a stray
// byte in front, and the chip's stream (a length no multiple of three) still give exactly the
// chip, or put exactly the image on it.
#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include "sim/ptydevice.h"
#include "support/bytes.h"
#include "support/clifixture.h"

namespace {

constexpr uint32_t kChip = 4096;
constexpr uint32_t kBaud = 460800;

enum class Check { FileIsChip, ChipIsImage, LastLine };

struct PacedCase {
    const char* name;
    chipsim::Faults faults;
    QByteArray ack;     // the programmer's acknowledgement, when not "OO\r"
    QStringList args;   // after --port, --baud and --size 32Kbit; FILE: a file in the files folder
    Check check;
    QString lastLine;   // for Check::LastLine
    // A stray byte puts every reply after it a byte late until a pause comes between two:
    // whether one comes before ten tries in a row have failed is the line's timing. Either
    // way no byte is made up: the file is the chip, or the part kept is the chip's first part.
    bool mayGiveUp = false;
};

chipsim::Faults split(int ms) {
    chipsim::Faults f;
    f.splitReplyGapMs = ms;
    return f;
}

chipsim::Faults cut(uint32_t bytes) {
    chipsim::Faults f;
    f.shortReplyBytes = bytes;
    f.shortReplyOn = {100, 0, 0};
    return f;
}

chipsim::Faults stray() {
    chipsim::Faults f;
    f.garbage = {0x55};
    f.garbageOn = {100, 0, 0};
    return f;
}

chipsim::Faults glued(uint32_t bytes) {
    chipsim::Faults f;
    f.streamGlueBytes = bytes;
    return f;
}

class CliPaced : public CliFixture, public ::testing::WithParamInterface<PacedCase> {};

TEST_P(CliPaced, TheFileIsTheChipAndTheChipTheImage) {
    const PacedCase& c = GetParam();
    start(kChip, c.faults, kBaud);
    if (!c.ack.isEmpty()) {
        const std::vector<uint8_t> a(c.ack.begin(), c.ack.end());
        device->withEngine([&](chipsim::Engine& e) { e.setWords({a, {'O', 'B', '\r'}}); });
    }
    // A write only clears bits: the chip it is to hold the image comes erased.
    QByteArray chipBefore = randomBytes(int(kChip), 31);
    chipBefore[0x10] = 0x41;
    if (c.check == Check::ChipIsImage)
        chipBefore.fill(char(0xFF));
    setChip(chipBefore);
    const QByteArray image = randomBytes(int(kChip), 32);
    writeFile(QStringLiteral("image.bin"), image);
    QStringList args = QStringList{QStringLiteral("--port"), port, QStringLiteral("--baud"), QString::number(kBaud),
                                   QStringLiteral("--size"), QStringLiteral("32Kbit")} +
                       c.args;
    args.replaceInStrings(QStringLiteral("FILE"), path(QStringLiteral("out.bin")));
    args.replaceInStrings(QStringLiteral("IMAGE"), path(QStringLiteral("image.bin")));

    const CliOutput r = runCli(args);

    const QStringList kept = QDir(files.path()).entryList({QStringLiteral("out.bin.partial-*")}, QDir::Files);
    if (c.mayGiveUp && r.exit == 1 && kept.size() == 1) {
        EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("out.bin"))));
        const QByteArray part = readFile(path(kept[0]));
        EXPECT_GT(part.size(), 0);
        EXPECT_EQ(part, chipBefore.left(part.size()));
        return;
    }
    EXPECT_EQ(r.exit, 0) << r.err.toStdString() << r.out.toStdString();
    switch (c.check) {
    case Check::FileIsChip:
        EXPECT_EQ(readFile(path(QStringLiteral("out.bin"))), chipBefore);
        break;
    case Check::ChipIsImage:
        EXPECT_EQ(chip(), image);
        break;
    case Check::LastLine:
        EXPECT_EQ(QString::fromUtf8(r.out).trimmed().split(QLatin1Char('\n')).last(), c.lastLine) << r.out.toStdString();
        break;
    }
}

// Frames 1 and 2 are the reset and the size; every hundredth from there is a read.
const QStringList kReadBytes{QStringLiteral("read-bytes"), QStringLiteral("FILE")};
const QStringList kRead{QStringLiteral("read"), QStringLiteral("FILE")};

INSTANTIATE_TEST_SUITE_P(
    Cli, CliPaced,
    ::testing::Values(
        PacedCase{"ReadBytes", {}, {}, kReadBytes, Check::FileIsChip, {}},
        PacedCase{"ReadBytesEveryHundredthCutToTwo", cut(2), {}, kReadBytes, Check::FileIsChip, {}},
        PacedCase{"ReadBytesEveryHundredthCutToOne", cut(1), {}, kReadBytes, Check::FileIsChip, {}},
        PacedCase{"ReadBytesAStrayByteBeforeEveryHundredth", stray(), {}, kReadBytes, Check::FileIsChip, {}, true},
        // Bytes further apart than the wait's turn of the event loop, and yet within a reply's pause.
        PacedCase{"ReadByteSplit30Ms", split(30), {}, {QStringLiteral("read-byte"), QStringLiteral("0x10")},
                  Check::LastLine, QStringLiteral("Read byte 65   [0x41]   [A]")},
        PacedCase{"WriteSplit1Ms", split(1), {}, {QStringLiteral("--no-verify"), QStringLiteral("write"), QStringLiteral("IMAGE")},
                  Check::ChipIsImage, {}},
        PacedCase{"WriteAndVerify", {}, {}, {QStringLiteral("write"), QStringLiteral("IMAGE")}, Check::ChipIsImage, {}},
        PacedCase{"Stream", {}, {}, kRead, Check::FileIsChip, {}},
        PacedCase{"StreamGluedToItsAcknowledgement", glued(2), {}, kRead, Check::FileIsChip, {}},
        PacedCase{"StreamAcknowledgedWithOAlone", {}, QByteArray("O"), kRead, Check::FileIsChip, {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
