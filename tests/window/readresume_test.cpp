// SPDX-License-Identifier: GPL-3.0-or-later
// A long byte-by-byte read is never lost: what it read is kept beside its file, and the same
// read goes on from there, in the window and in chipflash-cli, end to end against the
// simulated programmer, which is unplugged at random addresses and plugged in again (a new
// device on a new pty, the same chip).
#include <signal.h>

#include <optional>
#include <random>

#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include "engine/files/compare.h"
#include "engine/core/session.h"
#include "support/clifixture.h"
#include "transfer_fixture.h"

namespace {

const QString kChip = QStringLiteral("chip.bin");

// The partial file of a read into `target` in `dir`, as its name gives it.
struct Kept {
    QString name;
    int pass = 1;
    uint32_t address = 0;
    uint32_t chipSize = 0;
};

std::vector<Kept> keptFiles(const QString& dir, const QString& target) {
    static const QRegularExpression form(QStringLiteral("^(.*)\\.partial-(?:read(\\d+)-)?0x([0-9A-F]{6})-of-(\\d+)$"));
    std::vector<Kept> out;
    for (const QString& name : QDir(dir).entryList(QDir::Files | QDir::Hidden)) {
        const QRegularExpressionMatch m = form.match(name);
        if (m.hasMatch() && m.captured(1) == target)
            out.push_back({name, m.captured(2).isEmpty() ? 1 : m.captured(2).toInt(), m.captured(3).toUInt(nullptr, 16),
                           m.captured(4).toUInt()});
    }
    return out;
}

// What a partial file must hold: the whole reads before its own, then its own up to its address.
QByteArray keptBytes(const Kept& k, const QByteArray& image) {
    return (k.pass > 1 ? image : QByteArray()) + image.left(int(k.address));
}

// Frames left to the end of a read that has come this far: where to unplug the programmer
// so that it goes away before the read is whole.
uint32_t framesLeft(const std::optional<Kept>& k, int passes, uint32_t size) {
    const int pass = k ? k->pass : 1;
    return uint32_t(passes - pass) * size + (size - (k ? k->address : 0));
}

class ReadResume : public TransferTest {
protected:
    static constexpr uint32_t kSize = 4096;

    void SetUp() override {
        TransferTest::SetUp();
        useSize(kSize);
        image = fillChipRandomly(31).left(int(kSize));
        out = files.filePath(kChip);
    }

    void readTwice(bool on) {
        if (form->CheckBoxReadTwice->isChecked() != on)
            form->CheckBoxReadTwice->click();
        ASSERT_EQ(form->engine->options().readPasses, on ? 2 : 1);
    }

    // The programmer that went away plugged in again: a new port, the same chip.
    void replug() {
        device->stop();
        device = std::make_unique<chipsim::PtyDevice>();
        device->start();
        device->withEngine([](chipsim::Engine& e) { e.setChipSize(kSize); });
        device->setMemory(0, std::span(reinterpret_cast<const uint8_t*>(image.constData()), size_t(image.size())));
        form->ComPort1->setPort(QString::fromStdString(device->slavePath()));
    }

    std::optional<Kept> kept() const {
        const std::vector<Kept> k = keptFiles(files.path(), kChip);
        EXPECT_LE(k.size(), 1u) << "one partial file at a time";
        return k.empty() ? std::nullopt : std::optional<Kept>(k.front());
    }

    void writeKept(const QString& name, const QByteArray& content) { writeFile(name, content); }

    QByteArray image;
    QString out;
};

struct VanishCase {
    const char* name;
    bool readTwice;
    unsigned seed;
};

class ReadResumeVanishing : public ReadResume, public ::testing::WithParamInterface<VanishCase> {};

// Unplugged three times at random addresses, the read goes on each time from where it
// stopped (the window asks), and the file is the chip, as a read never broken gives it.
TEST_P(ReadResumeVanishing, TheFileIsTheChipAsIfNeverBroken) {
    const VanishCase& c = GetParam();
    readTwice(c.readTwice);
    const int passes = c.readTwice ? 2 : 1;
    std::mt19937 rng(c.seed);
    std::optional<Kept> before;
    bool inTheSecondRead = false;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // Beyond the reset and the bytes read again to check the chip, and short of the end.
        const uint32_t left = framesLeft(before, passes, kSize);
        chipsim::Faults f;
        f.vanishAfterFrames = std::uniform_int_distribution<uint32_t>(20, left / 2 + 20)(rng);
        device->setFaults(f);
        asker.files = {out};
        form->BtnReadBytes->click();
        ASSERT_TRUE(device->vanished());
        EXPECT_FALSE(form->ComPort1->connected());
        EXPECT_TRUE(asker.errors.isEmpty()) << asker.errors.join(QLatin1Char('\n')).toStdString();

        EXPECT_EQ(asker.questions.size(), round) << "asked each time there was something to go on from";
        const std::optional<Kept> k = kept();
        ASSERT_TRUE(k);
        EXPECT_EQ(k->chipSize, kSize);
        EXPECT_EQ(readFile(files.filePath(k->name)), keptBytes(*k, image));
        if (before)
            EXPECT_TRUE(k->pass > before->pass || k->address > before->address) << "it went on";
        const QString where = QStringLiteral("(up to %1)").arg(hexAddress(k->address));
        EXPECT_EQ(lastLine(), (k->pass == 1 ? QStringLiteral("The first %1 bytes %2 are kept in %3: ")
                                            : QStringLiteral("Read 1, and the first %1 bytes of read 2 %2, are kept in %3: "))
                                      .arg(k->address)
                                      .arg(where, files.filePath(k->name)) +
                                  QStringLiteral("read byte by byte into the same file again to go on from there"));
        EXPECT_FALSE(exists(out));
        inTheSecondRead |= k->pass == 2;
        before = k;
        replug();
    }
    if (c.readTwice)
        EXPECT_TRUE(inTheSecondRead) << "the seed unplugs it in the second read too";

    asker.files = {out};
    form->Memo1->clear();
    form->BtnReadBytes->click();
    ASSERT_EQ(asker.questions.size(), 3);
    EXPECT_TRUE(asker.questions.back().startsWith(QStringLiteral("По байтно|An earlier byte-by-byte read into chip.bin")))
        << asker.questions.back().toStdString();
    EXPECT_EQ(readFile(out), image);
    EXPECT_EQ(lastLine(), saved(out, kSize));
    if (c.readTwice)
        EXPECT_TRUE(logHas(QStringLiteral("Reads 1 and 2 agree")));
    EXPECT_EQ(filesLeft(), QStringList{kChip}) << "a whole read removes what was kept";
    EXPECT_TRUE(noneRefused());
}

INSTANTIATE_TEST_SUITE_P(Window, ReadResumeVanishing,
                         ::testing::Values(VanishCase{"ReadOnce", false, 7}, VanishCase{"ReadTwice", true, 8}),
                         [](const auto& info) { return std::string(info.param.name); });

// A crash or a power cut takes no more than an eighth of the chip with it: what was read is on
// disk at every eighth, the first read whole as soon as the second begins.
TEST_F(ReadResume, WhatWasReadIsOnDiskAtEveryEighthOfTheChip) {
    for (const bool twice : {false, true}) {
        SCOPED_TRACE(twice);
        readTwice(twice);
        QFile::remove(out);
        struct Seen {
            uint32_t step;
            Kept kept;
        };
        const std::vector<Seen> expect =
            twice ? std::vector<Seen>{{1024, {QString(), 1, 1024, kSize}},
                                      {kSize + 1, {QString(), 2, 0, kSize}},
                                      {kSize + 513, {QString(), 2, 512, kSize}}}
                  : std::vector<Seen>{{511, {QString(), 0, 0, 0}}, {513, {QString(), 1, 512, kSize}},
                                      {3584, {QString(), 1, 3584, kSize}}};
        uint32_t steps = 0;
        std::vector<std::optional<Kept>> seen;
        std::vector<QByteArray> held;
        const QMetaObject::Connection watch = QObject::connect(form->engine, &Session::countChanged, form.get(), [&] {
            ++steps;
            for (const Seen& s : expect)
                if (s.step == steps) {
                    seen.push_back(kept());
                    held.push_back(seen.back() ? readFile(files.filePath(seen.back()->name)) : QByteArray());
                }
        });
        asker.files = {out};
        form->BtnReadBytes->click();
        QObject::disconnect(watch);
        ASSERT_EQ(seen.size(), expect.size());
        for (size_t i = 0; i < expect.size(); ++i) {
            SCOPED_TRACE(expect[i].step);
            if (expect[i].kept.pass == 0) {
                EXPECT_FALSE(seen[i]) << "nothing before the first eighth";
                continue;
            }
            ASSERT_TRUE(seen[i]);
            EXPECT_EQ(seen[i]->pass, expect[i].kept.pass);
            EXPECT_EQ(seen[i]->address, expect[i].kept.address);
            EXPECT_EQ(held[i], keptBytes(*seen[i], image));
        }
        EXPECT_EQ(readFile(out), image);
        EXPECT_EQ(filesLeft(), QStringList{kChip});
    }
}

// What is kept is used only for the read it belongs to, and only with the operator's word; a
// chip that does not hold what was kept is not gone on with.
struct NotUsedCase {
    const char* name;
    QString kept;        // the partial file's name
    int keptSize;        // its length (the chip's first bytes; pass 2: the chip, then those)
    bool otherChip;      // its bytes are not this chip's
    bool answer;         // the operator's answer, when asked
    QString line;        // the line that says why it is not used ("%1": its path)
    bool asked;
    bool readsTheChip;   // the read goes on (from the start) and saves the chip
    bool keptStays;      // the partial file is still there afterwards
};

class ReadResumeNotUsed : public ReadResume, public ::testing::WithParamInterface<NotUsedCase> {};

TEST_P(ReadResumeNotUsed, SaysWhyAndLeavesWhatIsNotItsOwn) {
    const NotUsedCase& c = GetParam();
    QByteArray content = c.keptSize > int(kSize) ? image + image.left(c.keptSize - int(kSize)) : image.left(c.keptSize);
    if (c.otherChip)
        content = randomBytes(c.keptSize, 99);
    writeKept(c.kept, content);
    asker.answers = {c.answer};
    asker.files = {out};
    form->Memo1->clear();
    form->BtnReadBytes->click();
    settle();

    EXPECT_EQ(asker.questions.size(), c.asked ? 1 : 0);
    const QString line = c.line.contains(QLatin1String("%1")) ? c.line.arg(files.filePath(c.kept)) : c.line;
    EXPECT_TRUE(logHasPrefix(line)) << mainLog().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(asker.errors.isEmpty());
    EXPECT_EQ(readFile(out), c.readsTheChip ? image : QByteArray());
    EXPECT_EQ(exists(files.filePath(c.kept)), c.keptStays);
    if (c.keptStays)
        EXPECT_EQ(readFile(files.filePath(c.kept)), content) << "left as it was";
    const std::vector<Received> got = received();
    std::optional<uint32_t> firstRead;
    for (const Received& r : got)
        if (r.frame[1] == 4 && !firstRead)
            firstRead = uint32_t(r.frame[2]) | uint32_t(r.frame[3]) << 8 | uint32_t(r.frame[4]) << 16;
    if (c.readsTheChip)
        EXPECT_EQ(firstRead, 0u) << "read from the start";
    EXPECT_TRUE(noneRefused());
}

INSTANTIATE_TEST_SUITE_P(
    Window, ReadResumeNotUsed,
    ::testing::Values(
        NotUsedCase{"AnotherChipSize", QStringLiteral("chip.bin.partial-0x000400-of-8192"), 1024, false, true,
                    QStringLiteral("%1 was kept by a read of a 8192-byte chip, not of this 4096-byte one: not used, and "
                                   "left as it is"),
                    false, true, true},
        NotUsedCase{"ShorterThanItsName", QStringLiteral("chip.bin.partial-0x000400-of-4096"), 1000, false, true,
                    QStringLiteral("%1 holds 1000 bytes, not the 1024 its name says: not used"), false, true, false},
        NotUsedCase{"ASecondReadForASingleRead", QStringLiteral("chip.bin.partial-read2-0x000010-of-4096"), 4096 + 16,
                    false, true,
                    QStringLiteral("%1 was kept by a read that reads until two reads agree (Read twice): not used by a "
                                   "single read, and left as it is"),
                    false, true, true},
        NotUsedCase{"AnotherChip", QStringLiteral("chip.bin.partial-0x000400-of-4096"), 1024, true, true,
                    QStringLiteral("Not gone on from 0x000400: the chip holds "), true, false, true},
        NotUsedCase{"TheOperatorSaysNo", QStringLiteral("chip.bin.partial-0x000400-of-4096"), 1024, false, false,
                    QStringLiteral("Читать по байтно"), true, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The line for another chip names the byte that differs and where; logHas cannot.
TEST_F(ReadResume, AnotherChipIsNamedByTheByteThatDiffers) {
    QByteArray content = image.left(1024);
    content[1023] = char(~content[1023]);
    writeKept(QStringLiteral("chip.bin.partial-0x000400-of-4096"), content);
    asker.files = {out};
    form->Memo1->clear();
    form->BtnReadBytes->click();
    EXPECT_EQ(lastLine(), QStringLiteral("Not gone on from 0x000400: the chip holds %1 at 0x0003FF, the kept read %2. "
                                         "Another chip, or one that changed? %3 is left as it is; a read from the start "
                                         "replaces it")
                              .arg(hexByte(uint8_t(image[1023])), hexByte(uint8_t(content[1023])),
                                   files.filePath(QStringLiteral("chip.bin.partial-0x000400-of-4096"))));
    EXPECT_FALSE(exists(out));
}

// --- chipflash-cli ---

struct CliResult {
    int exit = -1;
    QStringList out;
    QString err;
};

class CliResume : public CliFixture {
protected:
    static constexpr uint32_t kSize = 8192;

    void SetUp() override { plugIn(); }

    void plugIn(chipsim::Faults faults = {}) {
        start(kSize, faults);
        setChip(image);
    }

    CliResult run(const QStringList& args, const std::function<void(QProcess&)>& during = {}) {
        const CliOutput o =
            runCli(QStringList{QStringLiteral("--port"), port, QStringLiteral("--size"), QString::number(kSize)} + args, {},
                   during, 120000);
        return {o.exit, QString::fromUtf8(o.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts), o.err};
    }

    std::optional<Kept> kept() const {
        const std::vector<Kept> k = keptFiles(files.path(), kChip);
        EXPECT_LE(k.size(), 1u);
        return k.empty() ? std::nullopt : std::optional<Kept>(k.front());
    }
    QByteArray saved() const {
        QFile f(files.filePath(kChip));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QStringList filesLeft() const { return QDir(files.path()).entryList(QDir::Files | QDir::Hidden); }

    const QByteArray image = randomBytes(int(kSize), 41);
};

class CliResumeVanishing : public CliResume, public ::testing::WithParamInterface<VanishCase> {};

TEST_P(CliResumeVanishing, TheFileIsTheChipAsIfNeverBroken) {
    const VanishCase& c = GetParam();
    const int passes = c.readTwice ? 2 : 1;
    const QStringList read{QStringLiteral("--passes"), QString::number(passes), QStringLiteral("read-bytes"),
                           QStringLiteral("--resume"), kChip};
    std::mt19937 rng(c.seed);
    std::optional<Kept> before;
    bool inTheSecondRead = false;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        chipsim::Faults f;
        f.vanishAfterFrames = std::uniform_int_distribution<uint32_t>(20, framesLeft(before, passes, kSize) / 2 + 20)(rng);
        plugIn(f);
        const CliResult r = run(read);
        EXPECT_EQ(r.exit, 1);
        ASSERT_TRUE(device->vanished());
        EXPECT_EQ(r.out.contains(QStringLiteral("Nothing kept to go on from: reading from the start")), round == 0);
        const std::optional<Kept> k = kept();
        ASSERT_TRUE(k);
        EXPECT_EQ(k->chipSize, kSize);
        QFile f2(files.filePath(k->name));
        ASSERT_TRUE(f2.open(QIODevice::ReadOnly));
        EXPECT_EQ(f2.readAll(), keptBytes(*k, image));
        if (before) {
            EXPECT_TRUE(k->pass > before->pass || k->address > before->address) << "it went on";
            EXPECT_TRUE(r.out.join(QLatin1Char('\n')).contains(QStringLiteral("Going on "))) << r.out.join(QLatin1Char('\n')).toStdString();
        }
        EXPECT_TRUE(r.out.last().endsWith(QStringLiteral(
            "are kept in %1: read-bytes --resume into the same file, on the same size, goes on from there").arg(k->name)))
            << r.out.last().toStdString();
        inTheSecondRead |= k->pass == 2;
        before = k;
    }
    if (c.readTwice)
        EXPECT_TRUE(inTheSecondRead) << "the seed unplugs it in the second read too";
    plugIn();
    const CliResult r = run(read);
    EXPECT_EQ(r.exit, 0) << r.err.toStdString();
    EXPECT_EQ(saved(), image);
    EXPECT_EQ(filesLeft(), QStringList{kChip});
}

INSTANTIATE_TEST_SUITE_P(Cli, CliResumeVanishing,
                         ::testing::Values(VanishCase{"ReadOnce", false, 5}, VanishCase{"ReadTwice", true, 8}),
                         [](const auto& info) { return std::string(info.param.name); });

// A run killed outright (no signal handler runs) has what it read on disk up to the last
// eighth of the chip, and --resume goes on from there.
TEST_F(CliResume, AKilledReadGoesOnFromItsLastKeep) {
    device->setBaud(115200);  // 8192 addresses take some 10 s
    const CliResult killed = run({QStringLiteral("read-bytes"), kChip}, [&](QProcess& p) {
        QElapsedTimer t;
        t.start();
        while (keptFiles(files.path(), kChip).empty() && t.elapsed() < 60000)
            QThread::msleep(5);
        ::kill(pid_t(p.processId()), SIGKILL);
    });
    EXPECT_EQ(killed.exit, -1);
    const std::optional<Kept> k = kept();
    ASSERT_TRUE(k);
    EXPECT_EQ(k->address % (kSize / 8), 0u);
    QFile f(files.filePath(k->name));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), image.left(int(k->address)));

    device->setBaud(0);
    device->endExclusiveUse();  // what the last close of a real port does for a killed program
    const CliResult r = run({QStringLiteral("read-bytes"), QStringLiteral("--resume"), kChip});
    EXPECT_EQ(r.exit, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("Going on from %1 with the bytes kept in %2").arg(hexAddress(k->address), k->name)))
        << r.out.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(saved(), image);
    EXPECT_EQ(filesLeft(), QStringList{kChip});
}

// Without --resume a script reads the chip as it always did, from the start, and is told what
// it could have gone on from; a read by the stream cannot go on, and --resume says so.
TEST_F(CliResume, GoesOnOnlyWhenAskedAndNeverByTheStream) {
    {
        QFile f(files.filePath(QStringLiteral("chip.bin.partial-0x000400-of-8192")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(image.left(1024));
    }
    CliResult r = run({QStringLiteral("read"), QStringLiteral("--resume"), kChip});
    EXPECT_EQ(r.exit, 2);
    EXPECT_TRUE(r.err.contains(QStringLiteral("--resume goes with read-bytes only: a read by the stream always starts at "
                                              "address 0")))
        << r.err.toStdString();

    r = run({QStringLiteral("read-bytes"), kChip});
    EXPECT_EQ(r.exit, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("chip.bin.partial-0x000400-of-8192 keeps an earlier read that stopped at "
                                              "0x000400: --resume goes on from there; this read starts from the start and "
                                              "replaces it")))
        << r.out.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(r.out.join(QLatin1Char('\n')).contains(QStringLiteral("Going on ")));
    EXPECT_EQ(saved(), image);
    EXPECT_EQ(filesLeft(), QStringList{kChip});
    EXPECT_EQ(device->stats().framesReceived, 1 + 1 + kSize) << "the reset, the size, every address once";
}

}  // namespace
