// SPDX-License-Identifier: GPL-3.0-or-later
// chipflash-cli as a script runs it: a process on the pty of the simulated programmer, read
// by its output, its files, its exit status and the frames the device got.
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <mutex>
#include <optional>
#include <random>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include "chipflash_version.h"
#include "engine/files/checksum.h"
#include "engine/files/images.h"
#include "platform/core/errors.h"
#include "platform/core/serialline.h"
#include "platform/core/tcomport.h"
#include "sim/ptydevice.h"
#include "support/clifixture.h"
#include "support/rawpty.h"
#include "support/bytes.h"

namespace {

const QString kCli = QStringLiteral(CHIPFLASH_CLI_PATH);

QString checksumOf(const QByteArray& a) {
    return QStringLiteral("Checksum %1 byte  CRC-32 %2  SHA-256 %3")
        .arg(a.size())
        .arg(crc32(reinterpret_cast<const uint8_t*>(a.constData()), size_t(a.size())), 8, 16, QLatin1Char('0'))
        .arg(QString::fromLatin1(QCryptographicHash::hash(a, QCryptographicHash::Sha256).toHex()));
}

QString hex(uint32_t v, int digits) {
    return QStringLiteral("0x") + QStringLiteral("%1").arg(v, digits, 16, QLatin1Char('0')).toUpper();
}

struct Result {
    int exit = -1;
    QStringList out;  // stdout, line by line
    QString err;
};

class Cli : public CliFixture {
protected:
    void SetUp() override { start(8192); }

    Result run(const QStringList& args, const QString& stderrTo = {}, const std::function<void(QProcess&)>& during = {},
               int timeoutMs = 180000) {
        const CliOutput o = runCli(args, stderrTo, during, timeoutMs);
        Result r;
        r.exit = o.exit;
        QString out = QString::fromUtf8(o.out);
        if (out.endsWith(QLatin1Char('\n')))
            out.chop(1);
        if (!out.isEmpty())
            r.out = out.split(QLatin1Char('\n'));
        r.err = o.err;
        return r;
    }
    QStringList onPort(const QStringList& args) const { return QStringList{QStringLiteral("--port"), port} + args; }

    QStringList filesLeft() const { return QDir(files.path()).entryList(QDir::Files | QDir::Hidden); }
    // Beside these files, what a read-bytes into out.bin that ended early kept: the chip's
    // first bytes, under a name that says how many and of which chip size.
    void expectKeptBeside(const QStringList& others, uint32_t chipSize) {
        QStringList left = filesLeft();
        for (const QString& o : others)
            EXPECT_TRUE(left.removeOne(o)) << o.toStdString();
        ASSERT_EQ(left.size(), 1) << left.join(QLatin1Char(' ')).toStdString();
        static const QRegularExpression name(QStringLiteral("^out\\.bin\\.partial-0x([0-9A-F]{6})-of-(\\d+)$"));
        const QRegularExpressionMatch m = name.match(left[0]);
        ASSERT_TRUE(m.hasMatch()) << left[0].toStdString();
        EXPECT_EQ(m.captured(2).toUInt(), chipSize);
        const int address = m.captured(1).toInt(nullptr, 16);
        EXPECT_GT(address, 0);
        EXPECT_EQ(readFile(path(left[0])), chip().left(address));
    }
};

// A programmer that does not answer, as chipflash-cli names it.
const QString kNoAnswer = QStringLiteral("chipflash-cli: no answer from the programmer on %1 at 57600 baud: check the port, "
                                         "the baud rate, and that the programmer is connected and powered (no reply within 3 s)\n");

// --- every subcommand on an 8 KB chip that is erased but for three bytes ---

struct Case {
    const char* name;
    QStringList args;            // after --port; "FILE" is image.bin in the files folder
    QByteArray file;             // written to image.bin first, unless null
    bool erased = false;         // the chip is all 0xFF, not the three bytes
    int exit = 0;
    QStringList out;             // "{SUM}": the checksum line of the chip
    std::vector<uint8_t> codes;  // what the device got, by command code
    std::function<void(QByteArray& chip)> after = {};  // how the chip changes
    bool saved = false;          // image.bin is the chip image afterwards
};

const QString kSize8K = QStringLiteral("New size 8192 Byte  65536 bit");
// --size is told to the programmer before a transfer, and its answer shown.
const QStringList kSizeTold{kSize8K, QStringLiteral("OK"), QStringLiteral("Size 8192 Byte sent to the programmer")};

QString frameLine(uint8_t code, uint32_t address, uint8_t data) {
    const auto f = chipsim::makeFrame(code, address, data);
    QString s = QStringLiteral("write ") + QString::number(f[1]);
    for (int i = 2; i <= 10; ++i)
        s += QLatin1Char(' ') + QString::number(f[i]);
    return s + QStringLiteral("crc ; 12 Byte");
}

std::vector<Case> cases() {
    const QString size = QStringLiteral("--size"), s64 = QStringLiteral("64Kbit"), FILE = QStringLiteral("FILE");
    const QString readIn = QStringLiteral("Read in File"), ok = QStringLiteral("OK");
    QByteArray off = threeBytes();
    off[0x1234] = char(0xA5);
    return {
        {"read", {size, s64, QStringLiteral("read"), FILE}, {}, false, 0,
         kSizeTold + QStringList{readIn, ok, QStringLiteral("Save to File FILE Size 8192"), QStringLiteral("{SUM}")}, {7, 5}, {}, true},
        {"read_bytes", {size, s64, QStringLiteral("read-bytes"), FILE}, {}, false, 0,
         kSizeTold + QStringList{QStringLiteral("Читать по байтно"), QStringLiteral("Save to File FILE Size 8192"), QStringLiteral("{SUM}")},
         [] {
             std::vector<uint8_t> c(8193, 4);
             c[0] = 7;
             return c;
         }(), {}, true},
        {"verify_matches", {size, QStringLiteral("8KiB"), QStringLiteral("verify"), FILE}, threeBytes(), false, 0,
         kSizeTold + QStringList{readIn, ok, QStringLiteral("Verify OK 8192 byte")}, {7, 5}},
        {"verify_differs", {size, s64, QStringLiteral("verify"), FILE}, off, false, 1,
         kSizeTold + QStringList{readIn, ok, QStringLiteral("Verify FAILED at 0x001234: chip 0x5A, file 0xA5; 1 byte differs"),
          QStringLiteral("Differing ranges: 0x001234 (1 byte)"),
          QStringLiteral("1 byte with bits set that the file has clear (first at 0x001234: chip 0x5A, file 0xA5): a bad "
                         "cell, a bad contact or a wrong chip size.")},
         {7, 5}},
        {"blank_check_erased", {size, s64, QStringLiteral("blank-check")}, {}, true, 0,
         kSizeTold + QStringList{readIn, ok, QStringLiteral("Blank 8192 byte")}, {7, 5}},
        {"blank_check_used", {size, QStringLiteral("64kbit"), QStringLiteral("blank-check")}, {}, false, 1,
         kSizeTold + QStringList{readIn, ok, QStringLiteral("Not blank at 0x000010: 0x41; 3 bytes not blank")}, {7, 5}},
        {"erase", {QStringLiteral("erase")}, {}, false, 0, {ok}, {8}, [](QByteArray& c) { c.fill(char(0xFF)); }},
        {"erase_sector", {QStringLiteral("erase-sector"), QStringLiteral("$1000")}, {}, false, 0, {ok}, {9},
         [](QByteArray& c) { c[0x1234] = c[0x1FFF] = char(0xFF); }},
        // A speed the settings do not list is a custom one; a pty takes any.
        {"read_byte", {QStringLiteral("--baud"), QStringLiteral("250000"), QStringLiteral("read-byte"), QStringLiteral("0x10")}, {}, false, 0,
         {QStringLiteral("Read byte 65   [0x41]   [A]")}, {4}},
        // A flash byte only loses bits: 0x4F over 0x5A leaves 0x4A, and the read-back says so.
        {"write_byte_over_data", {QStringLiteral("write-byte"), QStringLiteral("4660"), QStringLiteral("x4F")}, {}, false, 1,
         {frameLine(3, 0x1234, 0x4F), ok, QStringLiteral("Read byte 74   [0x4A]   [J]"),
          QStringLiteral("Verify FAILED at 0x001234: chip 0x4A, written 0x4F; the byte was not erased: erase its sector first")},
         {3, 4}, [](QByteArray& c) { c[0x1234] = 0x4A; }},
        {"write_byte_erased", {QStringLiteral("write-byte"), QStringLiteral("0x100"), QStringLiteral("0x5A")}, {}, false, 0,
         {frameLine(3, 0x100, 0x5A), ok, QStringLiteral("Read byte 90   [0x5A]   [Z]"), QStringLiteral("Verify OK 0x000100 holds 0x5A")},
         {3, 4}, [](QByteArray& c) { c[0x100] = 0x5A; }},
        {"write_byte_no_verify", {QStringLiteral("write-byte"), QStringLiteral("--no-verify"), QStringLiteral("4660"), QStringLiteral("x0F")}, {}, false, 0,
         {frameLine(3, 0x1234, 0x0F), ok}, {3}, [](QByteArray& c) { c[0x1234] = 0x0A; }},
        {"set_size", {size, QStringLiteral("32Kbit"), QStringLiteral("set-size")}, {}, false, 0,
         {QStringLiteral("New size 4096 Byte  32768 bit"), ok}, {7}, [](QByteArray& c) { c = c.left(4096); }},
        {"send_self_test", {QStringLiteral("send"), QStringLiteral("0")}, {}, false, 0,
         {frameLine(0, 0, 0), QStringLiteral("Test OK"), QStringLiteral("Reply 0x4F 0x54 0x0D: \"OT\"")}, {0}},
        // An answer the program has no word for is still the command's output.
        {"send_unknown_code", {QStringLiteral("send"), QStringLiteral("99")}, {}, false, 0,
         {frameLine(99, 0, 0), QStringLiteral("Reply 0x4F 0x3F 0x0D: \"O?\"")}, {99}},
        {"send_read_frame", {QStringLiteral("send"), QStringLiteral("4"), QStringLiteral("16")}, {}, false, 0,
         {frameLine(4, 0x10, 0), QStringLiteral("Read byte 65   [0x41]   [A]"), QStringLiteral("Reply 0x4F 0x52 0x41: \"OR\"")}, {4}},
        {"write_no_verify", {QStringLiteral("write"), QStringLiteral("--no-verify"), FILE}, QByteArray(8, '\0'), false, 0,
         {QStringLiteral("Receive Break B"), QStringLiteral("Size 8"),
          QStringLiteral("The image is 8 bytes, the chip 524288: the rest of the chip is left as it is"),
          QStringLiteral("Ok 8 Byte  64 bit"), checksumOf(QByteArray(8, '\0'))},
         {255, 2}, [](QByteArray& c) { c.replace(0, 8, QByteArray(8, '\0')); }},
    };
}

class CliCommand : public Cli, public ::testing::WithParamInterface<Case> {};

TEST_P(CliCommand, OutputFilesAndExitStatus) {
    const Case& c = GetParam();
    QByteArray before = c.erased ? QByteArray(8192, char(0xFF)) : threeBytes();
    setChip(before);
    const QString image = path(QStringLiteral("image.bin"));
    if (!c.file.isNull())
        writeFile(QStringLiteral("image.bin"), c.file);
    QStringList args = c.args;
    args.replaceInStrings(QStringLiteral("FILE"), image);

    const Result r = run(onPort(args));

    QStringList out = c.out;
    out.replaceInStrings(QStringLiteral("FILE"), image);
    out.replaceInStrings(QStringLiteral("{SUM}"), checksumOf(before));
    EXPECT_EQ(r.out, out);
    EXPECT_EQ(r.exit, c.exit);
    // A failed check says so on stdout, as the session's own line; no progress line goes where
    // stderr is no terminal.
    EXPECT_EQ(r.err, QString());
    // Every run opens with the reset frame: an earlier run may have left an answer on its way.
    std::vector<uint8_t> sent{255};
    sent.insert(sent.end(), c.codes.begin(), c.codes.end());
    EXPECT_EQ(codes(), sent);
    QByteArray expected = before;
    if (c.after)
        c.after(expected);
    EXPECT_EQ(chip(), expected);
    if (c.saved)
        EXPECT_EQ(readFile(image), before);
    EXPECT_EQ(filesLeft(), c.saved || !c.file.isNull() ? QStringList{QStringLiteral("image.bin")} : QStringList{});
}

INSTANTIATE_TEST_SUITE_P(Table, CliCommand, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// --- a whole 4 Mbit chip written, then read back and compared ---

class CliWrite : public Cli, public ::testing::WithParamInterface<bool> {};

TEST_P(CliWrite, FourMbitImageIsVerifiedAfterTheWrite) {
    const bool overOldData = GetParam();
    start(524288);
    const QByteArray old = overOldData ? randomBytes(524288, 51) : QByteArray(524288, char(0xFF));
    setChip(old);
    const QByteArray image = randomBytes(524288, 52);
    writeFile(QStringLiteral("image.bin"), image);

    const Result r = run(onPort({QStringLiteral("write"), QStringLiteral("image.bin")}));

    // Programming only clears bits: over old data the chip holds old AND image.
    QByteArray now = image;
    int first = -1, differ = 0;
    for (int i = 0; i < image.size(); ++i) {
        now[i] = char(uint8_t(old[i]) & uint8_t(image[i]));
        if (now[i] != image[i] && first < 0)
            first = i;
        differ += now[i] != image[i];
    }
    ASSERT_EQ(chip(), now);
    const QString verdict =
        first < 0 ? QStringLiteral("Verify OK 524288 byte")
                  : QStringLiteral("Verify FAILED at %1: chip %2, file %3; %4 bytes differ")
                        .arg(hex(uint32_t(first), 6), hex(uint8_t(now[first]), 2), hex(uint8_t(image[first]), 2))
                        .arg(differ);
    EXPECT_EQ(r.out.mid(0, 7), (QStringList{QStringLiteral("Receive Break B"), QStringLiteral("Size 524288"),
                                            QStringLiteral("Ok 524288 Byte  4194304 bit"), checksumOf(image),
                                            QStringLiteral("Read in File"), QStringLiteral("OK"), verdict}));
    // Over old data, where the differences lie and what they point to.
    if (overOldData) {
        ASSERT_EQ(r.out.size(), 9);
        EXPECT_TRUE(r.out[7].startsWith(QStringLiteral("Differing ranges: 0x000000-"))) << r.out[7].toStdString();
        EXPECT_TRUE(r.out[8].contains(QStringLiteral("the chip was not erased before the write?"))) << r.out[8].toStdString();
    } else {
        EXPECT_EQ(r.out.size(), 7);
    }
    EXPECT_EQ(r.exit, overOldData ? 1 : 0);
    EXPECT_EQ(r.err, QString());
    const std::vector<uint8_t> got = codes();
    ASSERT_EQ(got.size(), 2 + 524288 / 8 + 1);
    EXPECT_EQ(got[0], 255) << "the run's opening reset";
    EXPECT_EQ(got[1], 255) << "the write's own";
    EXPECT_EQ(got.back(), 5);
}

INSTANTIATE_TEST_SUITE_P(Cli, CliWrite, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "OverOldData" : "OnAnErasedChip"); });

// --- image files: raw, Intel HEX, S-record ---

// A chip saved in a text format and written again to an erased chip gives the same chip;
// the text file is what other tools read.
struct FormatCase {
    const char* name;
    QString file;
    QStringList format;   // --format and its value, or none
    QByteArray starts;    // how the saved file begins
};

class CliFormat : public Cli, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(CliFormat, ReadSavesTheFormatAndWritingItBackGivesTheSameChip) {
    const FormatCase& c = GetParam();
    QByteArray original = randomBytes(8192, 61);
    original.replace(0x1000, 0x800, QByteArray(0x800, char(0xFF)));  // erased bytes are saved too
    setChip(original);
    const QStringList size{QStringLiteral("--size"), QStringLiteral("64Kbit")};
    for (const char* read : {"read", "read-bytes"}) {
        const Result r = run(onPort(size + c.format + QStringList{QLatin1String(read), c.file}));
        ASSERT_EQ(r.exit, 0) << read << r.err.toStdString();
        EXPECT_EQ(r.out.value(r.out.size() - 2), QStringLiteral("Save to File %1 Size 8192").arg(c.file));
        const QByteArray saved = readFile(path(c.file));
        EXPECT_TRUE(saved.startsWith(c.starts)) << read << ": " << saved.left(20).toStdString();
        EXPECT_EQ(loadImage(path(c.file), 8192, c.format.isEmpty() ? ImageFormat::Auto : *imageFormatByName(c.format[1])).bytes,
                  original)
            << read;
    }
    EXPECT_EQ(filesLeft(), QStringList{c.file});

    setChip(QByteArray(8192, char(0xFF)));
    const Result w = run(onPort(size + c.format + QStringList{QStringLiteral("write"), c.file}));
    EXPECT_EQ(w.exit, 0) << w.err.toStdString();
    EXPECT_EQ(chip(), original);
    EXPECT_TRUE(w.out.contains(QStringLiteral("Size 8192")));
    EXPECT_EQ(w.out.last(), QStringLiteral("Verify OK 8192 byte"));
}

INSTANTIATE_TEST_SUITE_P(
    Cli, CliFormat,
    ::testing::Values(FormatCase{"IntelHexByExtension", QStringLiteral("chip.hex"), {}, ":020000040000FA\n:10000000"},
                      FormatCase{"SRecordByExtension", QStringLiteral("chip.s28"), {}, "S00B0000636869702E733238"},
                      FormatCase{"IntelHexAsked", QStringLiteral("chip.img"), {QStringLiteral("--format"), QStringLiteral("ihex")},
                                 ":020000040000FA\n"},
                      FormatCase{"SRecordAsked", QStringLiteral("chip.dump"), {QStringLiteral("--format"), QStringLiteral("srec")},
                                 "S00C0000636869702E64756D70"},
                      FormatCase{"RawAskedOverTheExtension", QStringLiteral("chip.hex"),
                                 {QStringLiteral("--format"), QStringLiteral("raw")}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// What cannot go on the chip is refused before the first frame, and the exit status says so.
TEST_F(Cli, AnImageThatDoesNotFitIsRefusedBeforeAnyFrame) {
    const QByteArray before = randomBytes(8192, 62);
    setChip(before);
    writeFile(QStringLiteral("big.bin"), QByteArray(8193, 'x'));
    writeFile(QStringLiteral("empty.bin"), QByteArray());
    writeFile(QStringLiteral("past.hex"), ":0400000001020304F2\n:0120000001DE\n:00000001FF\n");
    writeFile(QStringLiteral("bad.s19"), "S107000001020304EF\nS9030000FC\n");
    const struct {
        const char* file;
        QString error;
    } cases[] = {
        {"big.bin", QStringLiteral("big.bin is larger than the chip: 8193 bytes, the chip 8192")},
        {"empty.bin", QStringLiteral("empty.bin is empty")},
        {"past.hex", QStringLiteral("Cannot read past.hex: line 2: the record at 0x002000 lies beyond the chip (8192 bytes)")},
        {"bad.s19", QStringLiteral("Cannot read bad.s19: line 1: bad checksum")},
    };
    for (const auto& c : cases)
        for (const char* command : {"write", "verify"}) {
            const Result r = run(onPort({QStringLiteral("--size"), QStringLiteral("64Kbit"), QLatin1String(command),
                                         QLatin1String(c.file)}));
            EXPECT_EQ(r.exit, 1) << command << " " << c.file;
            EXPECT_EQ(r.err, QStringLiteral("chipflash-cli: %1\n  Nothing was sent to the programmer.\n").arg(c.error))
                << command;
        }
    EXPECT_TRUE(codes().empty()) << "no frame went out";
    EXPECT_EQ(chip(), before);
}

// --- a failed verify says where and why; compare says the same of any two images ---

struct VerdictCase {
    const char* name;
    uint32_t realSize;  // the chip in the socket; 0: as large as the size chosen
    bool erased;        // the chip before the write
    QString verdict;    // the report's last line
};

class CliVerdict : public Cli, public ::testing::WithParamInterface<VerdictCase> {};

TEST_P(CliVerdict, AFailedVerifyNamesTheRangesAndWhatTheyPointTo) {
    const VerdictCase& c = GetParam();
    chipsim::Faults f;
    f.realSize = c.realSize;
    start(8192, f);
    const QByteArray old = c.erased ? QByteArray(8192, char(0xFF)) : randomBytes(8192, 71);
    setChip(old);
    const QByteArray image = randomBytes(8192, 72);
    writeFile(QStringLiteral("image.bin"), image);

    const Result r = run(onPort({QStringLiteral("--size"), QStringLiteral("64Kbit"), QStringLiteral("write"), QStringLiteral("image.bin")}));

    EXPECT_EQ(r.exit, 1);
    EXPECT_EQ(r.err, QString());
    // The write's lines, the read-back's, then the report: the first line as ever, the ranges,
    // the verdict.
    ASSERT_EQ(r.out.size(), 12) << r.out.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(r.out.mid(0, 3), kSizeTold);
    // What the chip holds now, as the programmer wrote it: over old data, or twice over the
    // same cells of a chip half the size.
    QByteArray now(8192, char(0xFF));
    const int real = c.realSize ? int(c.realSize) : 8192;
    for (int i = 0; i < 8192; ++i)
        now[i % real] = char(uint8_t(now[i % real]) & uint8_t(old[i % real]) & uint8_t(image[i]));
    for (int i = real; i < 8192; ++i)
        now[i] = now[i % real];
    int first = 0, differ = 0;
    while (now[first] == image[first])
        ++first;
    for (int i = 0; i < 8192; ++i)
        differ += now[i] != image[i];
    EXPECT_EQ(r.out[9], QStringLiteral("Verify FAILED at %1: chip %2, file %3; %4 bytes differ")
                            .arg(hex(uint32_t(first), 6), hex(uint8_t(now[first]), 2), hex(uint8_t(image[first]), 2))
                            .arg(differ));
    EXPECT_TRUE(r.out[10].startsWith(QStringLiteral("Differing ranges: 0x"))) << r.out[10].toStdString();
    EXPECT_EQ(r.out[11], c.verdict);

    // compare says the same of the chip and the file, the chip named as such.
    const Result again = run(onPort({QStringLiteral("--size"), QStringLiteral("64Kbit"), QStringLiteral("compare"),
                                     QStringLiteral("image.bin"), QStringLiteral("chip")}));
    EXPECT_EQ(again.exit, 1);
    ASSERT_EQ(again.out.size(), 8) << again.out.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(again.out[5], QString(r.out[9])
                                .replace(QStringLiteral("Verify FAILED at"), QStringLiteral("Compare FAILED at"))
                                .replace(QStringLiteral(", file "), QStringLiteral(", image.bin ")));
    EXPECT_EQ(again.out.mid(6), r.out.mid(10));
    EXPECT_EQ(codes().back(), 5) << "the chip read by the stream";
}

INSTANTIATE_TEST_SUITE_P(
    Cli, CliVerdict,
    ::testing::Values(
        VerdictCase{"NotErased", 0, false,
                    QStringLiteral("Every differing byte lacks only bits that the file has set: the chip was not erased "
                                   "before the write? Program it (erase, then write), or erase it and write again.")},
        VerdictCase{"ChipSmallerThanTheSizeChosen", 4096, true,
                    QStringLiteral("The chip repeats itself every 4096 bytes: it is smaller than the chosen size (8192 bytes).")}),
    [](const auto& info) { return std::string(info.param.name); });

// --- a read proved by reading again ---

struct PassesCase {
    const char* name;
    QStringList args;  // after --port --size 64Kbit; FILE: out.bin in the files folder
    std::vector<chipsim::Faults::Unstable> unstable;
    int exit;
    QStringList out;  // FILE, {SUM}: the checksum line of the chip
    std::vector<uint8_t> codes;
};

class CliPasses : public Cli, public ::testing::WithParamInterface<PassesCase> {};

TEST_P(CliPasses, TheFileIsSavedOnlyWhenTwoReadsInARowAgree) {
    const PassesCase& c = GetParam();
    chipsim::Faults f;
    f.unstable = c.unstable;
    start(8192, f);
    setChip(threeBytes());
    const QString out = path(QStringLiteral("out.bin"));
    QStringList args = QStringList{QStringLiteral("--size"), QStringLiteral("64Kbit")} + c.args;
    args.replaceInStrings(QStringLiteral("FILE"), out);

    const Result r = run(onPort(args));

    QStringList expected = c.out;
    if (!expected.isEmpty() && expected.first() == kSize8K)
        expected = kSizeTold + expected.mid(1);
    expected.replaceInStrings(QStringLiteral("FILE"), out);
    expected.replaceInStrings(QStringLiteral("{SUM}"), checksumOf(threeBytes()));
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(r.exit, c.exit);
    EXPECT_EQ(r.err, QString());
    std::vector<uint8_t> sent{255, 7};  // every run opens in step with the programmer, then --size
    sent.insert(sent.end(), c.codes.begin(), c.codes.end());
    EXPECT_EQ(codes(), sent);
    EXPECT_EQ(chip(), threeBytes()) << "reading changes nothing";
    if (c.exit == 0)
        EXPECT_EQ(readFile(out), threeBytes());
    else
        EXPECT_TRUE(filesLeft().isEmpty()) << "nothing saved, not even in part";
}

std::vector<PassesCase> passesCases() {
    const QString readIn = QStringLiteral("Read in File"), ok = QStringLiteral("OK"),
                  bytes = QStringLiteral("Читать по байтно"), saved = QStringLiteral("Save to File FILE Size 8192"),
                  sum = QStringLiteral("{SUM}");
    const QStringList stream{QStringLiteral("read"), QStringLiteral("--passes")},
        byBytes{QStringLiteral("read-bytes"), QStringLiteral("--passes")};
    auto frames = [](std::initializer_list<std::pair<uint8_t, int>> runs) {
        std::vector<uint8_t> v;
        for (const auto& [code, n] : runs)
            v.insert(v.end(), size_t(n), code);
        return v;
    };
    return {
        {"StreamReadTwice", stream + QStringList{QStringLiteral("2"), QStringLiteral("FILE")}, {}, 0,
         {kSize8K, readIn, ok, readIn, ok, QStringLiteral("Reads 1 and 2 agree"), saved, sum}, {5, 5}},
        // Bit 2 at 0x10 and bits 7 and 0 at 0x1234 flip on every read.
        {"StreamNeverAgrees", stream + QStringList{QStringLiteral("3"), QStringLiteral("FILE")},
         {{0x10, 0x04, 0}, {0x1234, 0x81, 0}}, 1,
         {kSize8K, readIn, ok, readIn, ok, QStringLiteral("Reads 1 and 2 differ at 2 addresses: reading again"), readIn, ok,
          QStringLiteral("Not saved: no two reads in a row agree in 3 reads; 2 addresses changed between reads (bits "
                         "0x85, first at 0x000010): a loose contact or a failing chip?")},
         {5, 5, 5}},
        // A contact that settles after the first read: the second and third agree.
        {"BytesSettle", byBytes + QStringList{QStringLiteral("3"), QStringLiteral("FILE")}, {{0x20, 0x80, 1}}, 0,
         {kSize8K, bytes, bytes, QStringLiteral("Reads 1 and 2 differ at 1 address: reading again"), bytes,
          QStringLiteral("Reads 2 and 3 agree"), saved, sum},
         frames({{4, 3 * 8192}})},
        {"BytesNeverAgree", byBytes + QStringList{QStringLiteral("2"), QStringLiteral("FILE")}, {{0x1FFF, 0x01, 0}}, 1,
         {kSize8K, bytes, bytes,
          QStringLiteral("Not saved: no two reads in a row agree in 2 reads; 1 address changed between reads (bits "
                         "0x01, first at 0x001FFF): a loose contact or a failing chip?")},
         frames({{4, 2 * 8192}})},
        // One pass is the read as it always was.
        {"OnePass", stream + QStringList{QStringLiteral("1"), QStringLiteral("FILE")}, {}, 0,
         {kSize8K, readIn, ok, saved, sum}, {5}},
    };
}

INSTANTIATE_TEST_SUITE_P(Cli, CliPasses, ::testing::ValuesIn(passesCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// --- compare: two files, no programmer needed ---

TEST_F(Cli, CompareTwoFilesSaysWhereTheyDifferAndShowsTheRowsSideBySide) {
    QByteArray a(40, '\0'), b(40, '\0');
    for (int i = 0; i < 40; ++i)
        a[i] = b[i] = char(0x30 + i);
    b[0x11] = char(0x7F);
    b[0x25] = char(0x7F);
    writeFile(QStringLiteral("a.bin"), a);
    writeFile(QStringLiteral("b.bin"), b);
    writeFile(QStringLiteral("short.bin"), a.left(30));

    Result r = run({QStringLiteral("compare"), QStringLiteral("--hex"), QStringLiteral("a.bin"), QStringLiteral("b.bin")});
    EXPECT_EQ(r.exit, 1);
    EXPECT_EQ(r.out,
              (QStringList{
                  QStringLiteral("Compare FAILED at 0x000011: a.bin 0x41, b.bin 0x7F; 2 bytes differ"),
                  QStringLiteral("Differing ranges: 0x000011 (1 byte), 0x000025 (1 byte)"),
                  QStringLiteral("Every differing byte of a.bin lacks only bits that b.bin has set."),
                  QStringLiteral("address   a.bin                                            | b.bin"),
                  QStringLiteral("0x000010  40 41*42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F | 40 7F*42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F"),
                  QStringLiteral("0x000020  50 51 52 53 54 55*56 57                         | 50 51 52 53 54 7F*56 57"),
              }));
    EXPECT_EQ(r.err, QString());

    r = run({QStringLiteral("compare"), QStringLiteral("a.bin"), QStringLiteral("a.bin")});
    EXPECT_EQ(r.exit, 0);
    EXPECT_EQ(r.out, QStringList{QStringLiteral("Compare OK 40 byte")});

    // A text image is compared as the bytes it holds, by its extension or as --format says.
    writeFile(QStringLiteral("a.hex"), intelHexText(a.constData(), a.size()));
    writeFile(QStringLiteral("a.txt"), sRecordText(a.constData(), a.size()));
    r = run({QStringLiteral("compare"), QStringLiteral("a.hex"), QStringLiteral("a.bin")});
    EXPECT_EQ(r.out, QStringList{QStringLiteral("Compare OK 40 byte")}) << r.err.toStdString();
    r = run({QStringLiteral("compare"), QStringLiteral("--format"), QStringLiteral("srec"), QStringLiteral("a.txt"),
             QStringLiteral("a.hex")});
    EXPECT_EQ(r.exit, 1) << "--format names every file's format: a.hex is no S-record";

    // Two files must be as long as each other; --quiet says it on stderr, first line first.
    r = run({QStringLiteral("--quiet"), QStringLiteral("compare"), QStringLiteral("short.bin"), QStringLiteral("b.bin")});
    EXPECT_EQ(r.exit, 1);
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_EQ(r.err, QStringLiteral("Compare FAILED at 0x000011: short.bin 0x41, b.bin 0x7F; 1 byte differs; "
                                    "b.bin has 40 bytes, short.bin 30 bytes\n"
                                    "Differing ranges: 0x000011 (1 byte)\n"
                                    "Every differing byte of short.bin lacks only bits that b.bin has set.\n"));

    r = run({QStringLiteral("compare"), QStringLiteral("a.bin"), QStringLiteral("missing.bin")});
    EXPECT_EQ(r.exit, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("missing.bin"))) << r.err.toStdString();
    EXPECT_EQ(device->stats().framesReceived, 0u) << "two files need no programmer";
}

// --- Ctrl+C while a transfer runs ---

struct InterruptCase {
    const char* name;
    QStringList args;
    uint8_t transferCode;
};

class CliInterrupt : public Cli, public ::testing::WithParamInterface<InterruptCase> {};

TEST_P(CliInterrupt, ResetsTheDeviceSavesNothingAndExits1) {
    const InterruptCase& c = GetParam();
    start(524288);
    setChip(randomBytes(524288, 61));
    writeFile(QStringLiteral("image.bin"), randomBytes(524288, 62));
    device->setBaud(115200);  // the stream takes some 45 s, the frames as they always do
    RawPty tty;
    QByteArray progress;

    const Result r = run(onPort(c.args), tty.slavePath(), [&](QProcess& p) {
        QElapsedTimer t;
        t.start();
        while (!progress.contains('%') && t.elapsed() < 20000)
            progress += tty.read(1, 100);
        ::kill(pid_t(p.processId()), SIGINT);
    });
    const QString shown = QString::fromUtf8(progress + tty.read(1 << 20, 300));

    EXPECT_EQ(r.exit, 1);
    EXPECT_TRUE(shown.endsWith(QStringLiteral("\r\x1b[Kchipflash-cli: interrupted; the programmer was sent the reset frame\n")))
        << shown.toStdString();
    // The progress line on the terminal: percent, bytes of the chip, rate.
    EXPECT_TRUE(shown.contains(QRegularExpression(QStringLiteral("\r +\\d+%  \\d+/524288 byte  \\d+(\\.\\d)? K?B/s"))))
        << shown.toStdString();
    frames().expectResetAfter(*device, c.transferCode);
    const std::vector<uint8_t> got = codes();
    EXPECT_EQ(std::count(got.begin(), got.end(), 5), c.transferCode == 5) << "no read-back after a broken write";
    // Nothing saved under the file's name; a byte-by-byte read keeps what it read beside it.
    if (c.transferCode == 4)
        expectKeptBeside({QStringLiteral("image.bin")}, 524288);
    else
        EXPECT_EQ(filesLeft(), QStringList{QStringLiteral("image.bin")}) << "nothing saved, not even in part";
}

INSTANTIATE_TEST_SUITE_P(
    Cli, CliInterrupt,
    ::testing::Values(InterruptCase{"Stream", {QStringLiteral("read"), QStringLiteral("out.bin")}, 5},
                      InterruptCase{"ByteByByte", {QStringLiteral("read-bytes"), QStringLiteral("out.bin")}, 4},
                      InterruptCase{"Write", {QStringLiteral("write"), QStringLiteral("image.bin")}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// --- every run in step with the programmer: no answer left by an earlier run counts ---

// A chip erase sent by hand is not waited out (the send waits 3 s, the erase takes 5): the next
// run's read waits for it and saves the erased chip, not the erase's "OO" in front of it.
TEST_F(Cli, AReadAfterAnEraseThatWasNotWaitedOutSavesTheChip) {
    setChip(threeBytes());
    device->withEngine([](chipsim::Engine& e) { e.setEraseTimes(5000, 0); });
    Result r = run(onPort({QStringLiteral("send"), QStringLiteral("8")}));
    EXPECT_EQ(r.exit, 1);
    EXPECT_EQ(r.err, kNoAnswer.arg(port));

    r = run(onPort({QStringLiteral("--size"), QStringLiteral("64Kbit"), QStringLiteral("read"), QStringLiteral("out.bin")}));
    EXPECT_EQ(r.exit, 0) << r.err.toStdString();
    EXPECT_EQ(readFile(path(QStringLiteral("out.bin"))), QByteArray(8192, char(0xFF)));
    EXPECT_TRUE(r.out.contains(QStringLiteral("Waiting for the programmer"))) << r.out.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("Save to File out.bin Size 8192"))) << r.out.join(QLatin1Char(0x7C)).toStdString();
}

// A read whose answer came too late for its run is not the answer of the next run's read.
// A byte read from the chip is shown, not played to the terminal: a line feed or an escape
// stays inside its line.
TEST_F(Cli, AReadByteThatIsAControlCharacterStaysOnItsLine) {
    QByteArray c = threeBytes();
    c[0x20] = 0x0A;
    c[0x21] = 0x1B;
    setChip(c);
    Result r = run(onPort({QStringLiteral("read-byte"), QStringLiteral("0x20")}));
    EXPECT_EQ(r.exit, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.value(r.out.size() - 1), QStringLiteral("Read byte 10   [0x0A]   [␊]")) << r.out.join(QLatin1Char('|')).toStdString();
    r = run(onPort({QStringLiteral("read-byte"), QStringLiteral("0x21")}));
    EXPECT_EQ(r.out.value(r.out.size() - 1), QStringLiteral("Read byte 27   [0x1B]   [␛]"));
}

TEST_F(Cli, ALateAnswerIsNotTheNextRunsAnswer) {
    chipsim::Faults late;
    late.replyDelayMs = 3500;
    late.replyDelayOn = {0, 2, 1};  // the first run's read; its opening reset is answered at once
    start(8192, late);
    setChip(threeBytes());
    Result r = run(onPort({QStringLiteral("read-byte"), QStringLiteral("0x10")}));
    EXPECT_EQ(r.exit, 1);
    EXPECT_EQ(r.err, kNoAnswer.arg(port));

    r = run(onPort({QStringLiteral("read-byte"), QStringLiteral("0x1234")}));
    EXPECT_EQ(r.exit, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.value(r.out.size() - 1), QStringLiteral("Read byte 90   [0x5A]   [Z]")) << r.out.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(r.out.join(QLatin1Char('|')).contains(QStringLiteral("Read byte 65"))) << "the first run's answer";
}

// --- a read answer cut short after "O","R" is a failed try, never a byte ---

struct CutCase {
    const char* name;
    QStringList args;           // after --port --size 32K; "FILE": chip.bin in the files folder
    chipsim::FrameSet cut;      // the frames whose answer ends after two bytes (1: the opening reset)
    int exit;
    QStringList tail;           // stdout's last lines; "{SUM}": the chip's checksum line
    QString err;                // what stderr holds
    bool saved = false;         // chip.bin is the chip afterwards; else there is no chip.bin
    uint8_t chipAfter = 0x41;   // what address 0x10 holds afterwards
};

const QString kCutRead = QStringLiteral("The answer to the read was cut short: its byte did not come");

class CliCutAnswer : public Cli, public ::testing::WithParamInterface<CutCase> {};

TEST_P(CliCutAnswer, IsSentAgainAndNoByteIsMadeUp) {
    const CutCase& c = GetParam();
    chipsim::Faults f;
    f.shortReplyBytes = 2;
    f.shortReplyOn = c.cut;
    start(4096, f);
    QByteArray before = randomBytes(4096, 91);
    before[0x10] = 0x41;
    setChip(before);
    QStringList args = QStringList{QStringLiteral("--size"), QStringLiteral("32Kbit")} + c.args;
    args.replaceInStrings(QStringLiteral("FILE"), path(QStringLiteral("chip.bin")));

    const Result r = run(onPort(args));

    QStringList tail = c.tail;
    tail.replaceInStrings(QStringLiteral("FILE"), path(QStringLiteral("chip.bin")));
    tail.replaceInStrings(QStringLiteral("{SUM}"), checksumOf(before));
    EXPECT_EQ(r.out.mid(r.out.size() - tail.size()), tail) << r.out.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(r.exit, c.exit);
    EXPECT_EQ(r.err, c.err);
    for (const QString& line : r.out)
        EXPECT_FALSE(line.startsWith(QStringLiteral("Read byte 0 "))) << "a byte that never came";
    if (c.saved)
        EXPECT_EQ(readFile(path(QStringLiteral("chip.bin"))), before);
    else
        EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("chip.bin"))));
    EXPECT_EQ(uint8_t(chip()[0x10]), c.chipAfter);
}

std::vector<CutCase> cutCases() {
    const QString FILE = QStringLiteral("FILE");
    const QString readA = QStringLiteral("Read byte 65   [0x41]   [A]");
    QStringList tenCut, tenAttempts;
    for (int i = 1; i <= 10; ++i) {
        tenCut << kCutRead;
        tenAttempts << QStringLiteral("ErrCrc NewSend Attempt %1").arg(i);
    }
    return {
        // Frames 1 and 2 are the reset and the size; every hundredth from there is a read.
        {"read_bytes_every_hundredth", {QStringLiteral("read-bytes"), FILE}, {100, 0, 0}, 0,
         {QStringLiteral("Save to File FILE Size 4096"), QStringLiteral("{SUM}")}, {}, true},
        {"read_bytes_every_answer", {QStringLiteral("read-bytes"), FILE}, {1, 0, 0}, 1,
         tenAttempts << QStringLiteral("Break подрят 10 ErrCrc0 byte"), {}},
        {"read_byte_first_answer", {QStringLiteral("read-byte"), QStringLiteral("0x10")}, {0, 2, 1}, 0, {kCutRead, readA}, {}},
        {"read_byte_every_answer", {QStringLiteral("read-byte"), QStringLiteral("0x10")}, {1, 0, 0}, 1, tenCut,
         QStringLiteral("chipflash-cli: the programmer's answer to the read was cut short 10 times: no byte came\n")},
        // Frame 3 is the read-back after the write.
        {"write_byte_read_back", {QStringLiteral("write-byte"), QStringLiteral("0x10"), QStringLiteral("0x01")}, {0, 3, 1}, 0,
         {kCutRead, QStringLiteral("Read byte 1   [0x01]   [␁]"), QStringLiteral("Verify OK 0x000010 holds 0x01")}, {},
         false, 0x01},
    };
}

INSTANTIATE_TEST_SUITE_P(Cli, CliCutAnswer, ::testing::ValuesIn(cutCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Ctrl+C in the middle of a write, then an erase, then a write: the erase reports how it went,
// and the write sends every block once.
TEST_F(Cli, AfterAWriteEndedByCtrlCTheNextRunsAreInStep) {
    start(524288);
    writeFile(QStringLiteral("image.bin"), randomBytes(524288, 71));
    device->setBaud(115200);
    RawPty tty;
    Result r = run(onPort({QStringLiteral("write"), QStringLiteral("image.bin")}), tty.slavePath(), [&](QProcess& p) {
        QByteArray progress;
        QElapsedTimer t;
        t.start();
        while (!progress.contains('%') && t.elapsed() < 20000)
            progress += tty.read(1, 100);
        ::kill(pid_t(p.processId()), SIGINT);
    });
    ASSERT_EQ(r.exit, 1);

    r = run(onPort({QStringLiteral("erase")}));
    EXPECT_EQ(r.exit, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.value(r.out.size() - 1), QStringLiteral("OK"));
    EXPECT_EQ(chip(), QByteArray(524288, char(0xFF)));

    const QByteArray small = randomBytes(4096, 72);
    writeFile(QStringLiteral("small.bin"), small);
    const size_t before = codes().size();
    r = run(onPort({QStringLiteral("write"), QStringLiteral("--no-verify"), QStringLiteral("small.bin")}));
    EXPECT_EQ(r.exit, 0) << r.err.toStdString();
    EXPECT_FALSE(r.out.join(QLatin1Char('|')).contains(QStringLiteral("ErrCrc"))) << r.out.join(QLatin1Char('|')).toStdString();
    const std::vector<uint8_t> all = codes();
    const std::vector<uint8_t> third(all.begin() + long(before), all.end());
    std::vector<uint8_t> expected{255, 255};
    expected.insert(expected.end(), 4096 / 8, 2);
    EXPECT_EQ(third, expected);
    const QByteArray now = chip();
    EXPECT_EQ(now.left(4096), small);
    EXPECT_EQ(now.mid(4096), QByteArray(524288 - 4096, char(0xFF)));
}

// --- a signal, a second Ctrl+C, a reader that went away: each ends what runs as Break does ---

// QSerialPort's lock file for a port, in any of the folders it may use.
bool lockFileLeft(const QString& port) {
    QString name = port;
    if (name.startsWith(QLatin1String("/dev/")))
        name = name.mid(5);
    name = QStringLiteral("LCK..") + name.replace(QLatin1Char('/'), QLatin1Char('_'));
    for (const QString& dir : {QStringLiteral("/var/lock"), QStringLiteral("/run/lock"), QDir::tempPath()})
        if (QFileInfo::exists(dir + QLatin1Char('/') + name))
            return true;
    return false;
}

const QString kInterrupted = QStringLiteral("chipflash-cli: interrupted; the programmer was sent the reset frame\n");

struct SignalCase {
    const char* name;
    int signal;
    QStringList args;  // "image.bin" holds a 64 KB image
    uint8_t transferCode;
};

class CliSignal : public Cli, public ::testing::WithParamInterface<SignalCase> {
protected:
    void SetUp() override {
        start(65536);
        device->setBaud(115200);  // some 10 s for either transfer
        setChip(QByteArray(65536, char(0xFF)));
        writeFile(QStringLiteral("image.bin"), image);
    }
    size_t count(uint8_t code) const {
        const std::vector<uint8_t> got = codes();
        return size_t(std::count(got.begin(), got.end(), code));
    }
    // Waits until the transfer is well under way.
    void awaitFrames(uint8_t code, size_t n) {
        QElapsedTimer t;
        t.start();
        while (count(code) < n && t.elapsed() < 20000)
            QThread::msleep(5);
    }
    // What a write that ended at some block left on an erased chip: a run of the image, then 0xFF.
    void expectChipIsAPrefixOfTheImage() {
        const QByteArray now = chip();
        const int blocks = int(count(2));
        EXPECT_LT(blocks, 8192) << "the write was ended";
        EXPECT_EQ(now.left(blocks * 8), image.left(blocks * 8));
        EXPECT_EQ(now.mid(blocks * 8), QByteArray(65536 - blocks * 8, char(0xFF)));
    }
    void expectResetAfter(uint8_t code) { frames().expectResetAfter(*device, code); }

    const QByteArray image = randomBytes(65536, 71);
};

TEST_P(CliSignal, EndsTheTransferAsCtrlCDoes) {
    const SignalCase& c = GetParam();
    const Result r = run(onPort(c.args), {}, [&](QProcess& p) {
        awaitFrames(c.transferCode, c.transferCode == 5 ? 1 : 50);
        if (c.transferCode == 5)
            QThread::msleep(500);  // into the stream
        ::kill(pid_t(p.processId()), c.signal);
    });

    EXPECT_EQ(r.exit, 1) << "ended by the program, not by the signal";
    EXPECT_EQ(r.err, kInterrupted);
    expectResetAfter(c.transferCode);
    if (c.transferCode == 2)
        expectChipIsAPrefixOfTheImage();
    EXPECT_EQ(count(5), c.transferCode == 5 ? 1u : 0u) << "no read-back after a broken write";
    if (c.transferCode == 4)
        expectKeptBeside({QStringLiteral("image.bin")}, 65536);
    else
        EXPECT_EQ(filesLeft(), QStringList{QStringLiteral("image.bin")}) << "nothing saved, not even in part";
    EXPECT_FALSE(lockFileLeft(port));
}

INSTANTIATE_TEST_SUITE_P(
    Cli, CliSignal,
    ::testing::Values(
        SignalCase{"WriteSIGINT", SIGINT, {QStringLiteral("write"), QStringLiteral("image.bin")}, 2},
        SignalCase{"WriteSIGTERM", SIGTERM, {QStringLiteral("write"), QStringLiteral("image.bin")}, 2},
        SignalCase{"WriteSIGHUP", SIGHUP, {QStringLiteral("write"), QStringLiteral("image.bin")}, 2},
        SignalCase{"ReadBytesSIGTERM", SIGTERM, {QStringLiteral("--size"), QStringLiteral("512Kbit"), QStringLiteral("read-bytes"), QStringLiteral("out.bin")}, 4},
        SignalCase{"ReadBytesSIGHUP", SIGHUP, {QStringLiteral("--size"), QStringLiteral("512Kbit"), QStringLiteral("read-bytes"), QStringLiteral("out.bin")}, 4},
        SignalCase{"StreamSIGHUP", SIGHUP, {QStringLiteral("--size"), QStringLiteral("512Kbit"), QStringLiteral("read"), QStringLiteral("out.bin")}, 5}),
    [](const auto& info) { return std::string(info.param.name); });

// The second Ctrl+C comes at every moment of the first one's handling, the reset frame's
// sending included: none of them ends the program before that frame is out.
TEST_F(CliSignal, ASecondCtrlCRightBehindTheFirstDoesNotKillTheWrite) {
    for (int gapUs = 0; gapUs <= 2000; gapUs += 100) {
        SCOPED_TRACE(gapUs);
        SetUp();
        const Result r = run(onPort({QStringLiteral("write"), QStringLiteral("image.bin")}), {}, [&](QProcess& p) {
            awaitFrames(2, 20);
            ::kill(pid_t(p.processId()), SIGINT);
            if (gapUs)
                ::usleep(useconds_t(gapUs));
            ::kill(pid_t(p.processId()), SIGINT);
        });
        EXPECT_EQ(r.exit, 1);
        EXPECT_EQ(r.err, kInterrupted);
        expectResetAfter(2);
        EXPECT_FALSE(lockFileLeft(port));
        if (HasFailure())
            break;
    }
}

// `chipflash-cli write image.bin | head -1`, with the reader gone before the first line: that
// line's failed write ends the write as Ctrl+C would, at the block it has come to.
TEST_F(CliSignal, AClosedStandardOutputEndsTheWriteAsCtrlCDoes) {
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    ::close(fds[0]);
    const int writeEnd = fds[1];
    childSetup = [writeEnd] { ::dup2(writeEnd, STDOUT_FILENO); };
    const Result r = run(onPort({QStringLiteral("write"), QStringLiteral("image.bin")}));
    ::close(writeEnd);

    EXPECT_EQ(r.exit, 1) << "ended by the program, not by SIGPIPE";
    EXPECT_EQ(r.err, QStringLiteral("chipflash-cli: standard output: Broken pipe\n") + kInterrupted);
    // Ended at its first line (the answer to its own reset, or the note that it waits for the
    // programmer), the write sends no block, as a block after the reset would be placed at
    // address 0; the reset frame is the last frame.
    const std::vector<uint8_t> got = frames().codesOnceIdle(*device);
    ASSERT_GE(got.size(), 2u);
    EXPECT_EQ(got.back(), 255);
    EXPECT_EQ(count(2), 0u);
    expectChipIsAPrefixOfTheImage();
    EXPECT_EQ(count(5), 0u) << "no read-back after a broken write";
    EXPECT_FALSE(lockFileLeft(port));
}

// --- the file a read saves into: refused before the first frame ---

struct TargetCase {
    const char* name;
    const char* target;     // in the files folder
    const char* reason;     // what the system says
    bool forRootToo = true;  // root's privilege does not lift it
};

// Each is made in the files folder: "plain.bin" a file, "sub" a folder, "ro" a folder nobody
// may write into, "golden.bin" a dump nobody may write.
const QString kLongName = QString(250, QLatin1Char('n'));  // fits, but ".name.XXXXXX" does not

class CliSaveTarget : public Cli, public ::testing::WithParamInterface<TargetCase> {
protected:
    void SetUp() override {
        Cli::SetUp();
        setChip(threeBytes());
        writeFile(QStringLiteral("plain.bin"), "plain");
        writeFile(QStringLiteral("golden.bin"), golden);
        QDir(files.path()).mkdir(QStringLiteral("sub"));
        QDir(files.path()).mkdir(QStringLiteral("ro"));
        ::chmod(QFile::encodeName(path(QStringLiteral("ro"))).constData(), 0555);
        ::chmod(QFile::encodeName(path(QStringLiteral("golden.bin"))).constData(), 0444);
        before = filesLeft();
    }
    // A user other than root, where the test runs as root: its files are that user's.
    bool becomeUser() {
        if (::geteuid() != 0)
            return true;
        const auto asNobody = [] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
                ::_exit(99);
        };
        // Asked first, quietly: chipflash-cli may sit where only root can reach it (a clone in
        // a folder only its owner may enter), and then there is nothing to test as a user.
        QProcess probe;
        probe.setChildProcessModifier(asNobody);
        probe.start(kCli, {QStringLiteral("--version")});
        if (!probe.waitForFinished(30000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
            return false;
        for (const QString& f : {files.path(), path(QStringLiteral("golden.bin")), path(QStringLiteral("ro")), config.path(), port})
            if (::chown(QFile::encodeName(f).constData(), kNobody, kNobody) != 0)
                return false;
        childSetup = asNobody;
        return true;
    }
    QString targetPath(const TargetCase& c) const {
        return path(QString::fromLatin1(c.target).replace(QStringLiteral("LONG"), kLongName));
    }

    static constexpr uid_t kNobody = 65534;
    const QByteArray golden = QByteArray("the only copy of a chip");
    QStringList before;
};

TEST_P(CliSaveTarget, IsRefusedBeforeAnyFrameWithTheSystemsReason) {
    const TargetCase& c = GetParam();
    const bool root = ::geteuid() == 0;
    for (bool asUser : {false, true}) {
        if (asUser ? !root : (root && !c.forRootToo))
            continue;  // as a user once; as root where root is refused
        SCOPED_TRACE(asUser ? "as a user" : "as the test's own user");
        if (asUser && !becomeUser())
            GTEST_SKIP() << "chipflash-cli cannot run as another user here";
        const QString target = targetPath(c);
        for (const char* command : {"read", "read-bytes"}) {
            SCOPED_TRACE(command);
            const Result r = run(onPort({QStringLiteral("--size"), QStringLiteral("64Kbit"), QLatin1String(command), target}));
            EXPECT_EQ(r.exit, 1);
            EXPECT_EQ(r.err.toStdString(),
                      QStringLiteral("chipflash-cli: Cannot save %1: %2\n").arg(target, QLatin1String(c.reason)).toStdString());
            EXPECT_EQ(r.out, QStringList{kSize8K});
            EXPECT_EQ(device->stats().framesReceived, 0u);
            EXPECT_EQ(filesLeft(), before) << "no temporary file left behind";
            EXPECT_EQ(readFile(path(QStringLiteral("golden.bin"))), golden);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cli, CliSaveTarget,
    ::testing::Values(TargetCase{"MissingFolder", "nodir/chip.bin", "No such file or directory"},
                      TargetCase{"FolderIsAFile", "plain.bin/chip.bin", "Not a directory"},
                      TargetCase{"TargetIsAFolder", "sub", "Is a directory"},
                      TargetCase{"NoRoomForTheTemporaryName", "LONG", "File name too long"},
                      TargetCase{"WriteProtectedDump", "golden.bin", "Permission denied"},
                      TargetCase{"FolderNotWritable", "ro/chip.bin", "Permission denied", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Cli, ASavedImageTakesTheOldFilesOwnerAndBitsButNoSetIdOrStickyBit) {
    setChip(threeBytes());
    writeFile(QStringLiteral("out.bin"), "old");
    const QByteArray out = QFile::encodeName(path(QStringLiteral("out.bin")));
    ASSERT_EQ(::chmod(out.constData(), 07754), 0);
    const bool root = ::geteuid() == 0;
    if (root)
        ASSERT_EQ(::chown(out.constData(), 65534, 65534), 0);

    for (const char* command : {"read", "read-bytes"}) {
        SCOPED_TRACE(command);
        const Result r = run(onPort({QStringLiteral("--size"), QStringLiteral("64Kbit"), QLatin1String(command), QStringLiteral("out.bin")}));
        EXPECT_EQ(r.exit, 0) << r.err.toStdString();
        EXPECT_EQ(readFile(path(QStringLiteral("out.bin"))), threeBytes());
        struct stat st {};
        ASSERT_EQ(::stat(out.constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0754u);
        if (root)
            EXPECT_EQ(st.st_uid, 65534u);
        ASSERT_EQ(::chmod(out.constData(), 07754), 0);
    }
}

// The disk refuses the image part way (here: a file size limit): the old file stays, and the
// temporary one goes.
// A save to a link writes the file the link names, beside it; the link stays a link.
TEST_F(Cli, ASaveToALinkWritesTheFileItNames) {
    setChip(threeBytes());
    ASSERT_TRUE(QDir(files.path()).mkdir(QStringLiteral("dumps")));
    const QString target = path(QStringLiteral("dumps/chip.bin"));
    ASSERT_TRUE(QFile::link(QStringLiteral("dumps/chip.bin"), path(QStringLiteral("latest.bin"))));
    for (const char* command : {"read", "read-bytes"}) {
        SCOPED_TRACE(command);
        writeFile(QStringLiteral("dumps/chip.bin"), "old dump");
        const Result r = run(onPort({QStringLiteral("--size"), QStringLiteral("64Kbit"), QLatin1String(command), QStringLiteral("latest.bin")}));
        EXPECT_EQ(r.exit, 0) << r.err.toStdString();
        EXPECT_EQ(readFile(target), threeBytes());
        EXPECT_TRUE(QFileInfo(path(QStringLiteral("latest.bin"))).isSymLink());
        EXPECT_EQ(QFileInfo(path(QStringLiteral("latest.bin"))).symLinkTarget(), target);
        EXPECT_EQ(filesLeft(), QStringList{QStringLiteral("latest.bin")});
        EXPECT_EQ(QDir(path(QStringLiteral("dumps"))).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("chip.bin")});
    }
}

TEST_F(Cli, ASaveThatFailsPartWayLeavesTheOldFileAndNoTemporaryOne) {
    setChip(threeBytes());
    writeFile(QStringLiteral("out.bin"), "old");
    childSetup = [] {
        ::signal(SIGXFSZ, SIG_IGN);
        const struct rlimit limit {4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    };
    for (const char* command : {"read", "read-bytes"}) {
        SCOPED_TRACE(command);
        const Result r = run(onPort({QStringLiteral("--size"), QStringLiteral("64Kbit"), QLatin1String(command), QStringLiteral("out.bin")}));
        EXPECT_EQ(r.exit, 1);
        EXPECT_TRUE(r.err.endsWith(QStringLiteral("chipflash-cli: Cannot save %1: File too large\n").arg(QStringLiteral("out.bin"))))
            << r.err.toStdString();
        EXPECT_EQ(readFile(path(QStringLiteral("out.bin"))), QByteArray("old"));
        // read-bytes kept what it read while it could, half the chip: the rest is past the limit.
        if (QLatin1String(command) == QLatin1String("read"))
            EXPECT_EQ(filesLeft(), QStringList{QStringLiteral("out.bin")});
        else
            EXPECT_EQ(filesLeft(), (QStringList{QStringLiteral("out.bin"), QStringLiteral("out.bin.partial-0x001000-of-8192")}));
    }
}

// --- the line, the settings file, a silent device, --quiet ---

TEST_F(Cli, AMissingPortFailsWithTheComponentsErrorAndThePortName) {
    const QString missing = path(QStringLiteral("no-such-port"));
    const Result r = run({QStringLiteral("--port"), missing, QStringLiteral("read"), QStringLiteral("out.bin")});
    EXPECT_EQ(r.exit, 1);
    // The component's message with the port, then what the system said, as the error box has it.
    EXPECT_TRUE(r.err.startsWith(QStringLiteral("chipflash-cli: %1: Unable to open com port (win error code: 2)\n"
                                                "  %1: No such file or directory\n").arg(missing)))
        << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_TRUE(filesLeft().isEmpty());
}

// The window holds the programmer by its by-id link; chipflash-cli, given the tty itself, is
// refused and says who holds it; and the other way round while chipflash-cli runs.
TEST_F(Cli, APortInUseUnderAnotherNameIsRefusedNamingItsHolder) {
    const QString link = path(QStringLiteral("usb-programmer-if00"));
    ASSERT_TRUE(QFile::link(port, link));
    const QString busy = QStringLiteral("Unable to open com port (win error code: 16)");
    {
        TComPort window{std::make_unique<SerialLine>()};
        window.setPort(link);
        window.open();
        const Result r = run(onPort({QStringLiteral("read-byte"), QStringLiteral("16")}));
        EXPECT_EQ(r.exit, 1);
        EXPECT_TRUE(r.err.contains(busy)) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("%1 (pid %2) holds the port.")
                                       .arg(QFileInfo(QCoreApplication::applicationFilePath()).fileName())
                                       .arg(::getpid())))
            << r.err.toStdString();
        EXPECT_TRUE(codes().empty()) << "the device heard nothing";
    }

    chipsim::Faults slow;
    slow.replyDelayMs = 2000;
    start(8192, slow);
    ASSERT_TRUE(QFile::remove(link));
    ASSERT_TRUE(QFile::link(port, link));
    std::optional<QString> refused;
    const Result r = run(onPort({QStringLiteral("read-byte"), QStringLiteral("16")}), {}, [&](QProcess& p) {
        QElapsedTimer t;
        t.start();
        while (codes().empty() && t.elapsed() < 10000)
            QThread::msleep(5);  // the device has a frame: the port is open over there
        TComPort window{std::make_unique<SerialLine>()};
        window.setPort(link);
        try {
            window.open();
        } catch (const EComPort& e) {
            refused = e.message() + QLatin1Char('\n') + e.detail();
        }
        EXPECT_TRUE(refused) << "both opened the device";
        if (refused)
            EXPECT_TRUE(refused->contains(QStringLiteral("chipflash-cli (pid %1) holds the port.").arg(p.processId())))
                << refused->toStdString();
    });
    EXPECT_EQ(r.exit, 0) << r.err.toStdString();
    TComPort after{std::make_unique<SerialLine>()};
    after.setPort(link);
    after.open();
    EXPECT_TRUE(after.connected());
}

// A line break in a file name is shown as its picture, as in a reply's bytes: every log line
// and every error stays one line, and the file is the one named.
TEST_F(Cli, AFileNameWithALineBreakStaysOnItsLine) {
    setChip(threeBytes());
    const QString name = path(QStringLiteral("chip\nimage.bin"));
    const QString shown = path(QString::fromUtf8("chip␊image.bin"));
    Result r = run(onPort({QStringLiteral("--size"), QStringLiteral("64Kbit"), QStringLiteral("read"), name}));
    EXPECT_EQ(r.exit, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("Save to File %1 Size 8192").arg(shown))) << r.out.join('|').toStdString();
    EXPECT_EQ(readFile(name), threeBytes());

    const struct {
        QStringList args;
        QString file;
    } missing[] = {
        {{QStringLiteral("write"), path(QStringLiteral("no\nsuch.bin"))}, path(QString::fromUtf8("no␊such.bin"))},
        {{QStringLiteral("verify"), path(QStringLiteral("no\rsuch.bin"))}, path(QString::fromUtf8("no␍such.bin"))},
    };
    for (const auto& c : missing) {
        r = run(onPort(c.args));
        EXPECT_EQ(r.exit, 1);
        const QString first = r.err.section(QLatin1Char('\n'), 0, 0);
        EXPECT_TRUE(first.contains(QStringLiteral("Cannot open %1: ").arg(c.file))) << r.err.toStdString();
    }
}

TEST_F(Cli, ThePortComesFromTheWindowsSettingsUnlessGiven) {
    setChip(threeBytes());
    QDir(config.path()).mkpath(QStringLiteral("chipflash"));
    QFile ini(config.filePath(QStringLiteral("chipflash/comport.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[ComPort1]\nPort=" + port.toUtf8() + "\nBaudRate=115200\n");
    ini.close();
    const QStringList readByte{QStringLiteral("read-byte"), QStringLiteral("16")};

    Result r = run(readByte);
    EXPECT_EQ(r.exit, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringList{QStringLiteral("Read byte 65   [0x41]   [A]")});

    const QString missing = path(QStringLiteral("gone"));
    r = run(QStringList{QStringLiteral("--port"), missing} + readByte);
    EXPECT_EQ(r.exit, 1);
    EXPECT_TRUE(r.err.startsWith(QStringLiteral("chipflash-cli: ") + missing + QStringLiteral(": "))) << r.err.toStdString();
    EXPECT_EQ(codes(), (std::vector<uint8_t>{255, 4}));
}

TEST_F(Cli, ASilentDeviceFailsASingleAddressCommandWithinSeconds) {
    chipsim::Faults f;
    f.lostReply.every = 1;
    start(8192, f);
    QElapsedTimer t;
    t.start();
    const Result r = run(onPort({QStringLiteral("read-byte"), QStringLiteral("0")}));
    EXPECT_LT(t.elapsed(), 10000);
    EXPECT_EQ(r.exit, 1);
    EXPECT_EQ(r.err, kNoAnswer.arg(port));
    // The run's opening reset goes unanswered: the command itself is never sent.
    EXPECT_EQ(r.out, (QStringList{QStringLiteral("Waiting for the programmer"), QStringLiteral("Нет связи 0 byte")}));
    EXPECT_EQ(codes(), std::vector<uint8_t>{255});
}

TEST_F(Cli, QuietShowsOnlyErrorsAndTheByteRead) {
    setChip(threeBytes());
    QByteArray off = threeBytes();
    off[0x1FFF] = 1;
    writeFile(QStringLiteral("image.bin"), off);
    RawPty tty;
    const QString q = QStringLiteral("--quiet"), size = QStringLiteral("--size"), s64 = QStringLiteral("64Kbit");

    Result r = run(onPort({q, size, s64, QStringLiteral("read"), QStringLiteral("out.bin")}), tty.slavePath());
    EXPECT_EQ(r.exit, 0);
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_EQ(tty.read(1, 300), QByteArray()) << "no progress, no lines";
    EXPECT_EQ(readFile(path(QStringLiteral("out.bin"))), threeBytes());

    r = run(onPort({q, size, s64, QStringLiteral("verify"), QStringLiteral("image.bin")}), tty.slavePath());
    EXPECT_EQ(r.exit, 1);
    EXPECT_TRUE(r.out.isEmpty());
    // The whole report, its first line first.
    const QByteArray report("Verify FAILED at 0x001FFF: chip 0x00, file 0x01; 1 byte differs\n"
                            "Differing ranges: 0x001FFF (1 byte)\n"
                            "Every differing byte lacks only bits that the file has set: the chip was not erased "
                            "before the write? Program it (erase, then write), or erase it and write again.\n");
    EXPECT_EQ(tty.read(int(report.size()), 2000), report);

    r = run(onPort({q, QStringLiteral("read-byte"), QStringLiteral("0x1234")}));
    EXPECT_EQ(r.exit, 0);
    EXPECT_EQ(r.out, QStringList{QStringLiteral("Read byte 90   [0x5A]   [Z]")});
}

// The locale's language, or the one --lang names; the words change, the bytes read do not.
TEST_F(Cli, SpeaksTheLocalesLanguageOrTheOneAskedFor) {
    setChip(threeBytes());
    const QStringList readBytes = {QStringLiteral("--size"), QStringLiteral("64Kbit"), QStringLiteral("read-bytes"),
                                   QStringLiteral("out.bin")};
    struct Case {
        const char* name;
        const char* lang;     // LANG, LC_ALL and LANGUAGE unset
        QStringList options;
        const char* second;   // the line after the size lines (chosen, answered, sent)
    } cases[] = {
        {"an English locale", "en_US.UTF-8", {}, "Read byte by byte"},
        {"a Russian locale", "ru_RU.UTF-8", {}, "Читать по байтно"},
        {"--lang ru over an English locale", "en_US.UTF-8", {QStringLiteral("--lang"), QStringLiteral("ru")}, "Читать по байтно"},
        {"--lang en over C", "C", {QStringLiteral("--lang=en")}, "Read byte by byte"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        locale.clear();
        locale.insert(QStringLiteral("LANG"), QLatin1String(c.lang));
        const Result r = run(onPort(c.options + readBytes));
        EXPECT_EQ(r.exit, 0) << r.err.toStdString();
        ASSERT_GE(r.out.size(), 4);
        EXPECT_EQ(r.out[3], QString::fromUtf8(c.second));
        EXPECT_EQ(readFile(path(QStringLiteral("out.bin"))), threeBytes());
    }
    // Quiet still prints the byte read, whatever the language calls it.
    locale.clear();
    locale.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
    Result r = run(onPort({QStringLiteral("--quiet"), QStringLiteral("read-byte"), QStringLiteral("0x1234")}));
    EXPECT_EQ(r.exit, 0);
    EXPECT_EQ(r.out, QStringList{QStringLiteral("Read byte 90   [0x5A]   [Z]")});
    // The byte as the language reads bytes: in English printable ASCII or ".", in the original
    // texts code page 1251.
    for (const auto& [lang, line] : {std::pair{"en_US.UTF-8", "Read byte 255   [0xFF]   [.]"},
                                     std::pair{"ru_RU.UTF-8", "Read byte 255   [0xFF]   [я]"}}) {
        locale.insert(QStringLiteral("LANG"), QLatin1String(lang));
        r = run(onPort({QStringLiteral("--quiet"), QStringLiteral("read-byte"), QStringLiteral("0x100")}));
        EXPECT_EQ(r.out, QStringList{QString::fromUtf8(line)}) << lang;
    }
    const auto framesBefore = device->stats().framesReceived;
    r = run(onPort({QStringLiteral("--lang"), QStringLiteral("xx"), QStringLiteral("erase")}));
    EXPECT_EQ(r.exit, 2);
    EXPECT_TRUE(r.err.startsWith(QStringLiteral("chipflash-cli: --lang: no translation for: xx"))) << r.err.toStdString();
    EXPECT_EQ(device->stats().framesReceived, framesBefore) << "nothing erased";
}

// --- a programmer that answers within the rules, in words other than chipsim's ---

struct Words {
    const char* name;
    QByteArray ack, resetAnswer;
};

class CliWords : public Cli, public ::testing::WithParamInterface<Words> {
protected:
    void speak(const QByteArray& ack, const QByteArray& resetAnswer) {
        const std::vector<uint8_t> a(ack.begin(), ack.end()), r(resetAnswer.begin(), resetAnswer.end());
        device->withEngine([&](chipsim::Engine& e) { e.setWords({a, r}); });
    }
};

// The reads by the stream save and check exactly the chip; the size, the erases and a byte
// written are done on any answer that begins with "O"; the reset that opens every run is
// answered in the device's words.
TEST_P(CliWords, EveryCommandTakesTheAnswersThatBeginWithO) {
    const Words& w = GetParam();
    speak(w.ack, w.resetAnswer);
    const QString readIn = QStringLiteral("Read in File"), out = path(QStringLiteral("out.bin"));
    const QStringList size{QStringLiteral("--size"), QStringLiteral("64Kbit")};
    const QString told = QStringLiteral("Size 8192 Byte sent to the programmer");
    const QByteArray image = randomBytes(8192, 91);
    setChip(image);
    writeFile(QStringLiteral("image.bin"), image);
    const auto saved = [&](const QByteArray& a) {
        return QStringList{QStringLiteral("Save to File %1 Size 8192").arg(out), checksumOf(a)};
    };
    const auto expect = [&](const QStringList& args, const QStringList& lines) {
        const Result r = run(onPort(args));
        EXPECT_EQ(r.exit, 0) << args.join(QLatin1Char(' ')).toStdString() << ": " << r.err.toStdString();
        EXPECT_EQ(r.out, lines) << args.join(QLatin1Char(' ')).toStdString();
    };

    expect(size + QStringList{QStringLiteral("read"), out}, QStringList{kSize8K, told, readIn} + saved(image));
    EXPECT_EQ(readFile(out), image);
    expect(size + QStringList{QStringLiteral("verify"), path(QStringLiteral("image.bin"))},
           {kSize8K, told, readIn, QStringLiteral("Verify OK 8192 byte")});
    const QByteArray again = randomBytes(8192, 92);
    setChip(again);
    expect(size + QStringList{QStringLiteral("--passes"), QStringLiteral("2"), QStringLiteral("read"), out},
           QStringList{kSize8K, told, readIn, readIn, QStringLiteral("Reads 1 and 2 agree")} + saved(again));
    EXPECT_EQ(readFile(out), again);

    expect({QStringLiteral("erase-sector"), QStringLiteral("0x1000")}, {});
    EXPECT_EQ(chip().mid(4096), QByteArray(4096, char(0xFF)));
    expect({QStringLiteral("erase")}, {});
    EXPECT_EQ(chip(), QByteArray(8192, char(0xFF)));
    expect(size + QStringList{QStringLiteral("blank-check")}, {kSize8K, told, readIn, QStringLiteral("Blank 8192 byte")});
    expect({QStringLiteral("write-byte"), QStringLiteral("0x10"), QStringLiteral("0x5A")},
           {frameLine(3, 0x10, 0x5A), QStringLiteral("Read byte 90   [0x5A]   [Z]"),
            QStringLiteral("Verify OK 0x000010 holds 0x5A")});
    EXPECT_EQ(uint8_t(chip()[0x10]), 0x5A);
    expect(size + QStringList{QStringLiteral("set-size")}, {kSize8K});

    // Program: its erase answered in these words too, and the chip holds the image after it.
    const QByteArray small = randomBytes(64, 93);
    writeFile(QStringLiteral("small.bin"), small);
    const Result r = run(onPort(size + QStringList{QStringLiteral("--yes"), QStringLiteral("program"), path(QStringLiteral("small.bin"))}));
    EXPECT_EQ(r.exit, 0) << r.err.toStdString();
    ASSERT_FALSE(r.out.isEmpty());
    EXPECT_EQ(r.out.last(), QStringLiteral("Program OK 64 byte: erased, blank, written and verified"));
    EXPECT_EQ(chip(), small + QByteArray(8192 - 64, char(0xFF)));
}

INSTANTIATE_TEST_SUITE_P(Table, CliWords,
                         ::testing::Values(Words{"OAlone", "O", "O"}, Words{"OK", "OK", "OK"},
                                           Words{"OAndAnyBytes", "Oz\r", QByteArray("O\0", 2)}),
                         [](const auto& info) { return std::string(info.param.name); });

// An answer that begins with no "O" fails the command and shows what came; so does an answer
// to the opening reset, at once and without the command's own frame.
TEST_F(CliWords, AnAnswerThatIsNoneIsShownWithItsBytes) {
    speak("ZZ\r", "OB\r");
    const QString zz = QStringLiteral("chipflash-cli: the programmer answered \"ZZ\u240D\" (0x5A 0x5A 0x0D)\n");
    for (const QStringList& args : {QStringList{QStringLiteral("--size"), QStringLiteral("64Kbit"), QStringLiteral("set-size")},
                                    QStringList{QStringLiteral("erase")},
                                    QStringList{QStringLiteral("erase-sector"), QStringLiteral("0")},
                                    QStringList{QStringLiteral("write-byte"), QStringLiteral("0"), QStringLiteral("0")}}) {
        const Result r = run(onPort(args));
        EXPECT_EQ(r.exit, 1) << args.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(r.err, zz) << args.join(QLatin1Char(' ')).toStdString();
    }

    speak("OO\r", "Er\r");
    const auto before = std::ptrdiff_t(codes().size());
    const Result r = run(onPort({QStringLiteral("erase")}));
    EXPECT_EQ(r.exit, 1);
    EXPECT_EQ(r.out, QStringList{QStringLiteral("The programmer answered the reset \"Er\u240D\" (0x45 0x72 0x0D), not \"O\"")});
    EXPECT_EQ(r.err, QString()) << "not taken for a programmer that does not answer";
    const std::vector<uint8_t> got = codes();
    EXPECT_EQ(std::vector<uint8_t>(got.begin() + before, got.end()), std::vector<uint8_t>{255}) << "nothing erased";
}

// --- the command line itself ---

TEST_F(Cli, BadArgumentsExit2BeforeTheDeviceHearsAnything) {
    const std::vector<QStringList> bad = {
        {},
        {QStringLiteral("frobnicate")},
        {QStringLiteral("read")},
        {QStringLiteral("read"), QStringLiteral("a.bin"), QStringLiteral("b.bin")},
        {QStringLiteral("blank-check"), QStringLiteral("now")},
        {QStringLiteral("--size"), QStringLiteral("3K"), QStringLiteral("read"), QStringLiteral("a.bin")},
        {QStringLiteral("--size"), QStringLiteral("8M"), QStringLiteral("read"), QStringLiteral("a.bin")},
        {QStringLiteral("--size"), QStringLiteral("5000"), QStringLiteral("read"), QStringLiteral("a.bin")},
        {QStringLiteral("--baud"), QStringLiteral("fast"), QStringLiteral("erase")},
        {QStringLiteral("--bogus"), QStringLiteral("erase")},
        {QStringLiteral("--no-verify"), QStringLiteral("read"), QStringLiteral("a.bin")},
        {QStringLiteral("read-byte"), QStringLiteral("zz")},
        {QStringLiteral("erase-sector"), QStringLiteral("0x1000000")},
        {QStringLiteral("write-byte"), QStringLiteral("0")},
        {QStringLiteral("write-byte"), QStringLiteral("0"), QStringLiteral("256")},
        {QStringLiteral("send")},
        {QStringLiteral("send"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
         QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9"),
         QStringLiteral("10")},
        {QStringLiteral("send"), QStringLiteral("0x100")},
        {QStringLiteral("--format"), QStringLiteral("hex"), QStringLiteral("read"), QStringLiteral("a.hex")},
        {QStringLiteral("--format"), QStringLiteral("ihex"), QStringLiteral("erase")},
        {QStringLiteral("compare"), QStringLiteral("a.bin")},
        {QStringLiteral("compare"), QStringLiteral("chip"), QStringLiteral("chip")},
        {QStringLiteral("--hex"), QStringLiteral("verify"), QStringLiteral("a.bin")},
        {QStringLiteral("--passes"), QStringLiteral("2"), QStringLiteral("verify"), QStringLiteral("a.bin")},
        {QStringLiteral("--passes"), QStringLiteral("0"), QStringLiteral("read"), QStringLiteral("a.bin")},
        {QStringLiteral("--passes"), QStringLiteral("many"), QStringLiteral("read-bytes"), QStringLiteral("a.bin")},
    };
    for (const QStringList& args : bad) {
        const Result r = run(onPort(args));
        const std::string what = args.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(r.exit, 2) << what;
        EXPECT_TRUE(r.out.isEmpty()) << what;
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("chipflash-cli: "))) << what << ": " << r.err.toStdString();
        EXPECT_TRUE(r.err.endsWith(QStringLiteral("(try chipflash-cli --help)\n"))) << what;
    }
    EXPECT_EQ(device->stats().framesReceived, 0u);
    EXPECT_TRUE(filesLeft().isEmpty());
}

// The programmer takes an address modulo its chip: one past the chip is refused, not sent to
// land on another byte.
TEST_F(Cli, AnAddressPastTheChipIsRefusedBeforeAnyFrame) {
    start(4096);
    const QByteArray before = randomBytes(4096, 93);
    setChip(before);
    struct Past {
        QStringList args;
        QString why;  // after "chipflash-cli: COMMAND: "
    };
    const QString k4 = QStringLiteral("the address %1 is past the end of the chip (4096 bytes, the last address 0x000FFF)");
    const QString k512 = QStringLiteral("the address %1 is past the end of the chip (524288 bytes, the last address 0x07FFFF)");
    const QString size = QStringLiteral("--size"), s32 = QStringLiteral("32Kbit");
    const std::vector<Past> past = {
        {{size, s32, QStringLiteral("write-byte"), QStringLiteral("0x1000"), QStringLiteral("0")}, k4.arg(QStringLiteral("0x1000"))},
        {{size, s32, QStringLiteral("read-byte"), QStringLiteral("4096")}, k4.arg(QStringLiteral("4096"))},
        {{size, s32, QStringLiteral("erase-sector"), QStringLiteral("$1000")}, k4.arg(QStringLiteral("$1000"))},
        {{QStringLiteral("erase-sector"), QStringLiteral("0x80000")}, k512.arg(QStringLiteral("0x80000"))},
    };
    for (const Past& p : past) {
        const Result r = run(onPort(p.args));
        const std::string what = p.args.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(r.exit, 2) << what;
        EXPECT_TRUE(r.out.isEmpty()) << what;
        const QString command = p.args[p.args.size() - (p.args.contains(QStringLiteral("write-byte")) ? 3 : 2)];
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("chipflash-cli: %1: %2\n").arg(command, p.why)))
            << what << ": " << r.err.toStdString();
    }
    EXPECT_EQ(device->stats().framesReceived, 0u);
    EXPECT_EQ(chip().left(4096), before);
}

// 32K is 32 Kbit to one operator and 32 KB to the next: a size that can be misread is no size.
TEST_F(Cli, ASizeInBitsOrBytesIsRefusedWithBothReadings) {
    const Result r = run(onPort({QStringLiteral("--size"), QStringLiteral("512K"), QStringLiteral("read"), QStringLiteral("a.bin")}));
    EXPECT_EQ(r.exit, 2);
    EXPECT_TRUE(r.err.startsWith(QStringLiteral("chipflash-cli: --size: 512K could be 512 Kbit (65536 bytes) or 512 KB "
                                                "(524288 bytes): write 512Kbit or 512KB\n")))
        << r.err.toStdString();
    EXPECT_EQ(device->stats().framesReceived, 0u);
    EXPECT_TRUE(filesLeft().isEmpty());
}

TEST_F(Cli, HelpNamesEveryCommandAndOptionAndVersionSaysWhich) {
    const Result help = run({QStringLiteral("--help")});
    EXPECT_EQ(help.exit, 0);
    const QString text = help.out.join(QLatin1Char('\n'));
    for (const char* word : {"read FILE", "read-bytes FILE", "write FILE", "verify FILE", "blank-check", "erase ",
                             "erase-sector ADDR", "read-byte ADDR", "write-byte ADDR VALUE", "set-size", "send B1",
                             "compare A B", "--port", "--baud", "--size", "--no-verify", "--passes N", "--hex",
                             "--format", "raw", "ihex", "srec", "--quiet", "--help", "--version",
                             "comport.ini"})
        EXPECT_TRUE(text.contains(QLatin1String(word))) << word;
    // The project's version, the one the window and the package carry.
    for (const char* option : {"--version", "-v"}) {
        const Result version = run({QLatin1String(option)});
        EXPECT_EQ(version.exit, 0);
        EXPECT_EQ(version.out, QStringList{QStringLiteral("chipflash-cli " CHIPFLASH_VERSION)});
    }
}

// --size left out: the help says what happens, and that is what goes on the wire.
TEST_F(Cli, TheSizeLeftOutIsNotSentAsTheHelpSays) {
    const QString help = run({QStringLiteral("--help")}).out.join(QLatin1Char(' ')).simplified();
    EXPECT_TRUE(help.contains(QStringLiteral("Given, it is sent to the programmer before a command that reads or writes "
                                             "the chip; left out, the size is 4Mbit and the programmer is not told (it "
                                             "keeps the size it has)")))
        << help.toStdString();

    start(524288);
    const QByteArray image = randomBytes(524288, 94);
    setChip(image);
    Result r = run(onPort({QStringLiteral("read"), QStringLiteral("out.bin")}));
    EXPECT_EQ(r.exit, 0) << r.err.toStdString();
    EXPECT_EQ(codes(), (std::vector<uint8_t>{255, 5}));
    EXPECT_EQ(readFile(path(QStringLiteral("out.bin"))), image);
    r = run(onPort({QStringLiteral("--size"), QStringLiteral("4Mbit"), QStringLiteral("read"), QStringLiteral("out.bin")}));
    EXPECT_EQ(r.exit, 0) << r.err.toStdString();
    EXPECT_EQ(codes(), (std::vector<uint8_t>{255, 5, 255, 7, 5}));
    EXPECT_TRUE(r.out.contains(QStringLiteral("Size 524288 Byte sent to the programmer")));
}

TEST(CliProgram, LoadsNoWidgetsAndNoGuiLibrary) {
    QProcess ldd;
    ldd.start(QStringLiteral("ldd"), {kCli});
    ASSERT_TRUE(ldd.waitForFinished(10000));
    const QString libs = QString::fromLocal8Bit(ldd.readAllStandardOutput());
    EXPECT_TRUE(libs.contains(QLatin1String("libQt6Core"))) << libs.toStdString();
    EXPECT_TRUE(libs.contains(QLatin1String("libQt6SerialPort"))) << libs.toStdString();
    EXPECT_FALSE(libs.contains(QLatin1String("libQt6Widgets"))) << libs.toStdString();
    EXPECT_FALSE(libs.contains(QLatin1String("libQt6Gui"))) << libs.toStdString();
}

// --- program: checks first, then erase, blank check, write, verify ---

class CliProgramming : public Cli {
protected:
    size_t count(uint8_t code) const {
        const auto c = codes();
        return size_t(std::count(c.begin(), c.end(), code));
    }
    void awaitFrames(uint8_t code, size_t n) {
        QElapsedTimer t;
        t.start();
        while (count(code) < n && t.elapsed() < 20000)
            QThread::msleep(5);
    }
    QStringList programArgs() const {
        return onPort({QStringLiteral("--size"), QStringLiteral("64Kbit"), QStringLiteral("--yes"), QStringLiteral("program"),
                       QStringLiteral("image.bin")});
    }
};

TEST_F(CliProgramming, AnUnerasedChipHoldsTheFileAfterOneStep) {
    setChip(randomBytes(8192, 81));  // an old image
    const QByteArray image = randomBytes(8192, 82);
    writeFile(QStringLiteral("image.bin"), image);

    const Result r = run(programArgs());

    EXPECT_EQ(r.exit, 0) << r.err.toStdString();
    EXPECT_EQ(chip(), image);
    ASSERT_FALSE(r.out.isEmpty());
    EXPECT_EQ(r.out.last(), QStringLiteral("Program OK 8192 byte: erased, blank, written and verified"));
    EXPECT_TRUE(r.out.contains(QStringLiteral("Blank 8192 byte")));
    EXPECT_TRUE(r.out.contains(QStringLiteral("Size 8192 Byte sent to the programmer")));
    // In step, the size, the reset that finds the programmer, the erase, the blank check, the
    // write, the verify.
    std::vector<uint8_t> expect{255, 7, 255, 8, 5, 255};
    expect.insert(expect.end(), 1024, 2);
    expect.push_back(5);
    EXPECT_EQ(codes(), expect);
}

// A chip whose bytes happen to be Intel HEX text, read into a file whose name names no format
// and programmed back: raw both ways, the note names --format, and the chip gets it all back.
TEST_F(CliProgramming, ARawDumpThatLooksLikeRecordsIsProgrammedWhole) {
    QByteArray dump = ":0100000041BE\n:00000001FF\n";
    dump += QByteArray(8192 - dump.size(), '\n');
    setChip(dump);
    Result r = run(onPort({QStringLiteral("--size"), QStringLiteral("64Kbit"), QStringLiteral("read"), QStringLiteral("dump")}));
    ASSERT_EQ(r.exit, 0) << r.err.toStdString();
    ASSERT_EQ(readFile(path(QStringLiteral("dump"))), dump);
    setChip(randomBytes(8192, 83));

    r = run(onPort({QStringLiteral("--size"), QStringLiteral("64Kbit"), QStringLiteral("--yes"), QStringLiteral("program"),
                    QStringLiteral("dump")}));

    EXPECT_EQ(r.exit, 0) << r.err.toStdString();
    EXPECT_EQ(chip(), dump);
    ASSERT_FALSE(r.out.isEmpty());
    EXPECT_TRUE(r.out.contains(QStringLiteral("dump looks like Intel HEX text, but by its name it is raw bytes and is taken "
                                              "as such (a .hex name, or chipflash-cli --format ihex, reads it as Intel HEX)")))
        << r.out.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(r.out.last(), QStringLiteral("Program OK 8192 byte: erased, blank, written and verified"));
}

struct ProgramRefusal {
    const char* name;
    int length;
    bool yes;
    int exit;
    const char* says;
};

class CliProgramRefuses : public CliProgramming, public ::testing::WithParamInterface<ProgramRefusal> {};

TEST_P(CliProgramRefuses, WithNoFrameOnTheWire) {
    const ProgramRefusal& c = GetParam();
    const QByteArray before = randomBytes(8192, 83);
    setChip(before);
    writeFile(QStringLiteral("image.bin"), randomBytes(c.length, 84));
    QStringList args = programArgs();
    if (!c.yes)
        args.removeAll(QStringLiteral("--yes"));

    const Result r = run(args);  // stdin is a pipe, no terminal

    EXPECT_EQ(r.exit, c.exit);
    EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.says))) << r.err.toStdString();
    EXPECT_TRUE(codes().empty());
    EXPECT_EQ(chip(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Files, CliProgramRefuses,
    ::testing::Values(ProgramRefusal{"Larger", 8193, true, 1, "is larger than the chip: 8193 bytes, the chip 8192"},
                      ProgramRefusal{"Empty", 0, true, 1, "is empty"},
                      ProgramRefusal{"NotConfirmedOffATerminal", 8192, false, 2, "give --yes"}),
    [](const auto& info) { return std::string(info.param.name); });

// On a terminal program asks, after its checks and before any frame; only a yes goes on.
TEST_F(CliProgramming, OnATerminalItAsksFirst) {
    const QByteArray image = randomBytes(8192, 87);
    writeFile(QStringLiteral("image.bin"), image);
    QStringList args = programArgs();
    args.removeAll(QStringLiteral("--yes"));
    for (const char* answer : {"n\n", "y\n"}) {
        SCOPED_TRACE(answer);
        const QByteArray before = randomBytes(8192, 88);
        setChip(before);
        RawPty tty;
        const std::string stdinPath = tty.slavePath().toStdString();
        childSetup = [stdinPath] {
            const int fd = ::open(stdinPath.c_str(), O_RDWR);
            ::dup2(fd, STDIN_FILENO);
        };
        tty.write(answer);
        const Result r = run(args);
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("Erase the chip and program it with image.bin? [y/N] "))) << r.err.toStdString();
        if (answer[0] == 'y') {
            EXPECT_EQ(r.exit, 0) << r.err.toStdString();
            EXPECT_EQ(chip(), image);
        } else {
            EXPECT_EQ(r.exit, 1);
            EXPECT_TRUE(r.err.contains(QStringLiteral("program: not confirmed; nothing was sent")));
            EXPECT_TRUE(codes().empty());
            EXPECT_EQ(chip(), before);
        }
    }
    childSetup = {};
}

// Ctrl+C ends Program where it is: in the erase's wait, or in the write; the reset goes out.
TEST_F(CliProgramming, CtrlCEndsItInTheEraseAndInTheWrite) {
    writeFile(QStringLiteral("image.bin"), randomBytes(8192, 85));
    device->withEngine([](chipsim::Engine& e) { e.setEraseTimes(5000, 0); });
    Result r = run(programArgs(), {}, [&](QProcess& p) {
        awaitFrames(8, 1);
        QThread::msleep(300);
        ::kill(pid_t(p.processId()), SIGINT);
    });
    EXPECT_EQ(r.exit, 1);
    EXPECT_TRUE(r.out.contains(QStringLiteral("Program FAILED at the erase: Break 0 byte"))) << r.out.join('\n').toStdString();
    // Idle once the erase that was broken off has ended and been answered.
    EXPECT_EQ(frames().codesOnceIdle(*device).back(), 255);
    EXPECT_EQ(count(2), 0u);

    device->withEngine([](chipsim::Engine& e) { e.setEraseTimes(0, 0); });
    device->setBaud(57600);  // some 3 s of blocks
    r = run(programArgs(), {}, [&](QProcess& p) {
        awaitFrames(2, 100);
        ::kill(pid_t(p.processId()), SIGINT);
    });
    EXPECT_EQ(r.exit, 1);
    ASSERT_FALSE(r.out.isEmpty());
    EXPECT_TRUE(r.out.last().startsWith(QStringLiteral("Program FAILED at the write: Break "))) << r.out.last().toStdString();
    // The paced line brings the reset to the device a moment after the program has ended.
    EXPECT_EQ(frames().codesOnceIdle(*device).back(), 255);
    EXPECT_LT(count(2), 1024u);
}

// --- the programmer's size and the tool's ---

TEST_F(CliProgramming, TheSizeIsToldUnlessNotAndAStreamOfAnotherSizeIsNamed) {
    start(524288);
    const QByteArray image = randomBytes(524288, 86);
    setChip(image);
    const QStringList read{QStringLiteral("--size"), QStringLiteral("32Kbit"), QStringLiteral("read"), QStringLiteral("out.bin")};

    Result r = run(onPort(read));
    EXPECT_EQ(r.exit, 0) << r.err.toStdString();
    EXPECT_EQ(codes(), (std::vector<uint8_t>{255, 7, 5}));
    EXPECT_EQ(device->chipSize(), 4096u);
    EXPECT_EQ(readFile(path(QStringLiteral("out.bin"))), image.left(4096));

    // Not told: the programmer streams its own size. The file is the size chosen; the run fails
    // and says what the programmer's size may be; the next command works at once.
    device->withEngine([](chipsim::Engine& e) { e.setChipSize(524288); });
    r = run(onPort(QStringList{QStringLiteral("--no-set-size")} + read));
    EXPECT_EQ(r.exit, 1);
    EXPECT_TRUE(r.out.contains(QStringLiteral("The size 4096 Byte has not been sent to the programmer since the port opened")));
    ASSERT_FALSE(r.out.isEmpty());
    EXPECT_EQ(r.out.last(), QStringLiteral("the programmer sent 520192 bytes more than 4096: is its size 524288?"));
    EXPECT_EQ(readFile(path(QStringLiteral("out.bin"))), image.left(4096));
    r = run(onPort({QStringLiteral("read-byte"), QStringLiteral("5000")}));
    EXPECT_EQ(r.exit, 0);
    EXPECT_TRUE(r.out.last().startsWith(QStringLiteral("Read byte %1 ").arg(uint8_t(image[5000]))));

    // A programmer on a smaller size stops short.
    device->withEngine([](chipsim::Engine& e) { e.setChipSize(4096); });
    QFile::remove(path(QStringLiteral("out.bin")));
    r = run(onPort({QStringLiteral("--no-set-size"), QStringLiteral("--size"), QStringLiteral("64Kbit"), QStringLiteral("read"),
                    QStringLiteral("out.bin")}));
    EXPECT_EQ(r.exit, 1);
    EXPECT_EQ(r.out.mid(r.out.size() - 2), (QStringList{QStringLiteral("Нет связи 4096 byte"),
                                                        QStringLiteral("the programmer sent 4096 bytes less than 8192: is its size 4096?")}));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("out.bin"))));
}

// A 128 Kbit chip read as 4 Mbit answers the upper addresses from the lower ones: the read
// succeeds, and its last line says what the copies may mean.
TEST_F(CliProgramming, AReadOfAChipSmallerThanTheSizeSaysItRepeats) {
    chipsim::Faults f;
    f.realSize = 16384;
    start(524288, f);
    const QByteArray chipHolds = randomBytes(16384, 87);
    setChip(chipHolds);
    const struct {
        const char* command;
        const char* size;
        int copies;
    } cases[] = {{"read", "4Mbit", 32}, {"read-bytes", "32KB", 2}};
    for (const auto& c : cases) {
        const Result r = run(onPort({QStringLiteral("--size"), QLatin1String(c.size), QLatin1String(c.command),
                                     QStringLiteral("out.bin")}));
        EXPECT_EQ(r.exit, 0) << c.command << r.err.toStdString();
        ASSERT_FALSE(r.out.isEmpty());
        EXPECT_EQ(r.out.last(), QStringLiteral("the second half is a copy of the first: is the chip 128 Kbit?")) << c.command;
        EXPECT_EQ(readFile(path(QStringLiteral("out.bin"))), chipHolds.repeated(c.copies));
    }
}

// A programmer that does not answer at all is named at the first exchange, with the port, the
// baud rate and what to check, in seconds.
TEST_F(CliProgramming, ASilentProgrammerIsNamedInSeconds) {
    chipsim::Faults silent;
    silent.lostReply.every = 1;
    start(8192, silent);
    QElapsedTimer t;
    t.start();
    const Result r = run(onPort({QStringLiteral("read"), QStringLiteral("out.bin")}));
    EXPECT_LT(t.elapsed(), 10000);
    EXPECT_EQ(r.exit, 1);
    EXPECT_EQ(r.err, kNoAnswer.arg(port));
}

}  // namespace
