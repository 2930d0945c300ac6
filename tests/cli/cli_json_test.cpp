// SPDX-License-Identifier: GPL-3.0-or-later
// chipflash-cli --json as a production line reads it: the one line on stdout parsed, for every
// command when it succeeds and for every kind of failure, against the simulated programmer
// on a pty and its faults.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <functional>

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include "chipflash_version.h"
#include "engine/files/checksum.h"
#include "sim/ptydevice.h"
#include "support/bytes.h"
#include "support/clifixture.h"
#include "support/rawpty.h"

namespace {

// Every field a record has, whatever the command: the interface scripts are built on.
const QStringList kFields{
    QStringLiteral("version"), QStringLiteral("command"), QStringLiteral("port"), QStringLiteral("chip_size"),
    QStringLiteral("file"), QStringLiteral("format"), QStringLiteral("file2"), QStringLiteral("format2"),
    QStringLiteral("address"), QStringLiteral("value"), QStringLiteral("reply"), QStringLiteral("bytes"),
    QStringLiteral("crc32"), QStringLiteral("sha256"), QStringLiteral("outcome"), QStringLiteral("exit"),
    QStringLiteral("message"), QStringLiteral("ranges"), QStringLiteral("differing"), QStringLiteral("seconds")};

// Eight lowercase hex digits, padded with zeros on the left, since the record's crc32 is compared
// as text: a CRC of 0x1a2b has to come out as 00001a2b.
QString crcOf(const QByteArray& a) {
    return QStringLiteral("%1").arg(crc32(reinterpret_cast<const uint8_t*>(a.constData()), size_t(a.size())), 8, 16,
                                    QLatin1Char('0'));
}
// toHex() gives 64 lowercase digits, so the record has to use lowercase as well to compare equal.
QString shaOf(const QByteArray& a) {
    return QString::fromLatin1(QCryptographicHash::hash(a, QCryptographicHash::Sha256).toHex());
}

// Each test gets a new simulated programmer from SetUp() and runs the real command against it as a
// separate process. A test that needs faults, another chip size or a paced line calls start()
// again before it sets the chip or uses the port.
class CliJson : public CliFixture {
protected:
    // 8192 bytes is the 64Kbit that most commands here pass as --size, so whole-chip reads and
    // checks report 8192 bytes.
    void SetUp() override { start(8192); }

    // chipflash-cli in the files folder, in the C locale, with a configuration of its own.
    CliOutput run(const QStringList& args, const std::function<void(QProcess&)>& during = {}) {
        // during is given the running process, so that a test can act on it before it ends, as the
        // signal test does; by default it is empty.
        return runCli(args, {}, during);
    }

    // Standard output is the record, one line, and nothing else; it has every field.
    static QJsonObject record(const CliOutput& r) {
        // Ending in a newline and holding exactly one means exactly one line: a progress line, a
        // second record or indented JSON would each add another newline and fail here.
        EXPECT_TRUE(r.out.endsWith('\n') && r.out.count('\n') == 1) << r.out.toStdString();
        // A function that returns a value cannot use gtest's ASSERT macros, so the checks go on
        // after a parse error. The object is then empty, and the field checks below fail too
        // instead of crashing.
        QJsonParseError e;
        const QJsonDocument doc = QJsonDocument::fromJson(r.out, &e);
        EXPECT_EQ(e.error, QJsonParseError::NoError) << e.errorString().toStdString() << ": " << r.out.toStdString();
        const QJsonObject o = doc.object();
        for (const QString& f : kFields)
            EXPECT_TRUE(o.contains(f)) << f.toStdString();
        // With every name in kFields found above, an equal size means that there is no field
        // besides them. A field added to the record must therefore be added to kFields too.
        EXPECT_EQ(o.size(), kFields.size()) << r.out.toStdString();
        EXPECT_EQ(o.value(QStringLiteral("version")).toString(), QStringLiteral(CHIPFLASH_VERSION));
        // The default of -1 keeps a missing or non-numeric exit from being read as 0, which would
        // look like success. The seconds below use -1 for the same reason: it fails the check for
        // at least 0.
        EXPECT_EQ(o.value(QStringLiteral("exit")).toInt(-1), r.exit);
        EXPECT_GE(o.value(QStringLiteral("seconds")).toDouble(-1), 0.0);
        return o;
    }

    // How many frames with this code the programmer has taken so far; it may be called while a
    // command is still running. The codes go into a local first, so that begin() and end() belong
    // to the same list.
    size_t count(uint8_t code) const {
        const auto c = codes();
        return size_t(std::count(c.begin(), c.end(), code));
    }
};

// --- every command, and every kind of failure, as a table ---

struct Case {
    // Also the test's name in gtest's output, so it has to be unique in the table and made of
    // letters, digits and underscores.
    const char* name;
    QStringList args;   // after --json --port; "FILE" is image.bin in the files folder
    // Null and empty differ: {} is null and leaves image.bin unwritten, while an empty array that
    // is not null would write an empty file.
    QByteArray file;    // image.bin, unless null
    // The fields expected, as JSON; {FILE}, {PORT}, {CHIP_CRC}/{CHIP_SHA} (the chip as it was)
    // and {FILE_CRC}/{FILE_SHA} (image.bin) are filled in. Fields not named are not looked at.
    const char* expected;
    // Fills in a default Faults before the device is started again with it. When empty, the device
    // from SetUp() stays, without faults.
    std::function<void(chipsim::Faults&)> faults = {};
    bool erased = false;     // the chip is all 0xFF, not the three bytes
    bool noFrame = false;    // nothing reached the programmer
};

// Frames count from 1, and the run's own reset is the first. frameRun(3, 10) covers frames 3 to
// 12: in bad_answer_blocks these are ten rejections of the first block in a row, so the record
// says 0 bytes.
chipsim::FrameSet frameRun(std::uint64_t from, std::uint32_t count) { return {0, from, count}; }

// The table is built before any fixture exists, so the port, the image's path and the checksums
// cannot be known here and stand as placeholders. Unless a case is erased, the chip holds
// threeBytes(): 0x41 at 0x10, 0x5A at 0x1234 and a third byte at 0x1FFF, the rest blank. The
// addresses in the messages and ranges (16, 4660, 8191) come from these.
std::vector<Case> cases() {
    // FILE is the bare word, which the test swaps for the real path of image.bin just before the
    // run.
    const QString size = QStringLiteral("--size"), s64 = QStringLiteral("64Kbit"), FILE = QStringLiteral("FILE");
    QByteArray off = threeBytes();
    // The one byte in which this file differs from the chip: 0x1234 is 4660, where the chip has
    // 0x5A. Verify and compare must therefore name one range, 4660 to 4660, with a count of 1.
    off[0x1234] = char(0xA5);
    // As long as the chip, so program has to write every byte of it.
    const QByteArray image = randomBytes(8192, 91);
    // Two blocks of 8 bytes, far less than the chip: the write cases must report the file's 16
    // bytes and not the chip's 8192.
    const QByteArray zeros(16, '\0');
    return {
        // Success, command by command.
        {"program", {size, s64, QStringLiteral("--yes"), QStringLiteral("program"), FILE}, image,
         R"j({"command":"program","outcome":"ok","exit":0,"port":"{PORT}","chip_size":8192,"file":"{FILE}","format":"raw",
             "bytes":8192,"crc32":"{FILE_CRC}","sha256":"{FILE_SHA}","ranges":[],"differing":0,
             "message":"Program OK 8192 byte: erased, blank, written and verified"})j"},
        {"read", {size, s64, QStringLiteral("read"), QStringLiteral("out.hex")}, {},
         R"j({"command":"read","outcome":"ok","file":"out.hex","format":"ihex","bytes":8192,"crc32":"{CHIP_CRC}",
             "sha256":"{CHIP_SHA}","ranges":null,"differing":null})j"},
        {"read_bytes", {size, s64, QStringLiteral("read-bytes"), QStringLiteral("out.bin")}, {},
         R"j({"command":"read-bytes","outcome":"ok","file":"out.bin","format":"raw","bytes":8192,"crc32":"{CHIP_CRC}",
             "sha256":"{CHIP_SHA}"})j"},
        {"write", {size, s64, QStringLiteral("write"), FILE}, zeros,
         R"j({"command":"write","outcome":"ok","file":"{FILE}","format":"raw","bytes":16,"crc32":"{FILE_CRC}",
             "sha256":"{FILE_SHA}","ranges":[],"differing":0,"message":"Verify OK 16 byte"})j"},
        // Not read back: the run ends on the checksum of what the programmer took.
        {"write_unverified", {size, s64, QStringLiteral("write"), QStringLiteral("--no-verify"), FILE}, zeros,
         R"j({"command":"write","outcome":"ok","bytes":16,"crc32":"{FILE_CRC}",
             "message":"Checksum 16 byte  CRC-32 {FILE_CRC}  SHA-256 {FILE_SHA}"})j"},
        {"verify", {size, s64, QStringLiteral("verify"), FILE}, threeBytes(),
         R"j({"command":"verify","outcome":"ok","bytes":8192,"crc32":"{CHIP_CRC}","ranges":[],"differing":0,
             "message":"Verify OK 8192 byte"})j"},
        {"blank_check", {size, s64, QStringLiteral("blank-check")}, {},
         R"j({"command":"blank-check","outcome":"ok","file":null,"format":null,"bytes":8192,"crc32":"{CHIP_CRC}",
             "ranges":[],"message":"Blank 8192 byte"})j", {}, true},
        {"erase", {QStringLiteral("erase")}, {},
         R"j({"command":"erase","outcome":"ok","chip_size":524288,"bytes":0,"crc32":null,"ranges":null,"message":"OK"})j"},
        {"erase_sector", {QStringLiteral("erase-sector"), QStringLiteral("$1000")}, {},
         R"j({"command":"erase-sector","outcome":"ok","address":4096,"value":null})j"},
        {"read_byte", {QStringLiteral("read-byte"), QStringLiteral("0x10")}, {},
         R"j({"command":"read-byte","outcome":"ok","address":16,"value":65,"bytes":1,
             "message":"Read byte 65   [0x41]   [A]"})j"},
        {"write_byte", {QStringLiteral("write-byte"), QStringLiteral("0x100"), QStringLiteral("0x5A")}, {},
         R"j({"command":"write-byte","outcome":"ok","address":256,"value":90,"bytes":1,"ranges":[],
             "message":"Verify OK 0x000100 holds 0x5A"})j"},
        {"set_size", {size, QStringLiteral("32Kbit"), QStringLiteral("set-size")}, {},
         R"j({"command":"set-size","outcome":"ok","chip_size":4096,"bytes":0})j"},
        {"send", {QStringLiteral("send"), QStringLiteral("0")}, {},
         R"j({"command":"send","outcome":"ok","reply":"4f540d","message":"Reply 0x4F 0x54 0x0D: \"OT\""})j"},
        {"compare_chip", {size, s64, QStringLiteral("compare"), QStringLiteral("chip"), FILE}, threeBytes(),
         R"j({"command":"compare","outcome":"ok","file":"chip","format":null,"file2":"{FILE}","format2":"raw",
             "bytes":8192,"crc32":"{CHIP_CRC}","ranges":[],"message":"Compare OK 8192 byte"})j"},
        // Two files: no programmer, no port.
        {"compare_files", {QStringLiteral("compare"), FILE, FILE}, image,
         R"j({"command":"compare","outcome":"ok","port":null,"format":"raw","format2":"raw","bytes":0,"crc32":null,
             "ranges":[]})j", {}, false, true},

        // The programmer does not answer: not at all, or its stream stops part way.
        {"no_answer", {size, s64, QStringLiteral("read"), QStringLiteral("out.bin")}, {},
         R"j({"command":"read","outcome":"no-answer","exit":1,"bytes":0,"crc32":null,
             "message":"no answer from the programmer on {PORT} at 57600 baud: check the port, the baud rate, and that the programmer is connected and powered (no reply within 3 s)"})j",
         [](chipsim::Faults& f) { f.lostReply.every = 1; }},
        {"no_answer_stream_stops", {size, s64, QStringLiteral("verify"), FILE}, threeBytes(),
         R"j({"command":"verify","outcome":"no-answer","bytes":1000,"crc32":null,"ranges":null,
             "message":"the programmer sent 7192 bytes less than 8192"})j",
         [](chipsim::Faults& f) { f.streamShortBy = 7192; }},
        // It answers, but not as it should: a block rejected ten times, a wrong answer to an
        // erase, a reset answered with an error.
        {"bad_answer_blocks", {QStringLiteral("write"), QStringLiteral("--no-verify"), FILE}, zeros,
         R"j({"command":"write","outcome":"bad-answer","bytes":0,"crc32":null,"message":"Break подрят 10 ErrCrc0 byte"})j",
         [](chipsim::Faults& f) { f.badCheck = frameRun(3, 10); }},
        {"bad_answer_erase", {QStringLiteral("erase")}, {},
         R"j({"command":"erase","outcome":"bad-answer","message":"the programmer answered \"XO␍\" (0x58 0x4F 0x0D)"})j",
         [](chipsim::Faults& f) {
             // "XO" and a carriage return, which the message shows as a visible sign followed by
             // the three bytes in hex.
             f.wrongReply = {0x58, 0x4F, 0x0D};
             // Frame 1 is the run's reset and must be answered properly; frame 2 is the erase
             // itself.
             f.wrongReplyOn = frameRun(2, 1);
         }},
        {"bad_answer_reset", {size, s64, QStringLiteral("blank-check")}, {},
         R"j({"command":"blank-check","outcome":"bad-answer","bytes":0,
             "message":"The programmer answered the reset \"Er␍\" (0x45 0x72 0x0D), not \"O\""})j",
         [](chipsim::Faults& f) {
             // "Er" and a carriage return is how the programmer rejects a block; here it comes as
             // the answer to a reset.
             f.wrongReply = {0x45, 0x72, 0x0D};
             // The very first frame, so the run ends before anything is read and the record says 0
             // bytes.
             f.wrongReplyOn = frameRun(1, 1);
         }},
        // The chip is not what it should be.
        {"mismatch_verify", {size, s64, QStringLiteral("verify"), FILE}, off,
         R"j({"command":"verify","outcome":"mismatch","exit":1,"bytes":8192,"crc32":"{CHIP_CRC}","sha256":"{CHIP_SHA}",
             "ranges":[{"start":4660,"end":4660,"count":1}],"differing":1,
             "message":"Verify FAILED at 0x001234: chip 0x5A, file 0xA5; 1 byte differs"})j"},
        {"mismatch_blank_check", {size, s64, QStringLiteral("blank-check")}, {},
         R"j({"command":"blank-check","outcome":"mismatch","ranges":[{"start":16,"end":16,"count":1},
             {"start":4660,"end":4660,"count":1},{"start":8191,"end":8191,"count":1}],"differing":3,
             "message":"Not blank at 0x000010: 0x41; 3 bytes not blank"})j"},
        {"mismatch_compare", {size, s64, QStringLiteral("compare"), QStringLiteral("chip"), FILE}, off,
         R"j({"command":"compare","outcome":"mismatch","ranges":[{"start":4660,"end":4660,"count":1}],"differing":1,
             "message":"Compare FAILED at 0x001234: chip 0x5A, {FILE} 0xA5; 1 byte differs"})j"},
        {"mismatch_write_byte", {QStringLiteral("write-byte"), QStringLiteral("4660"), QStringLiteral("x4F")}, {},
         R"j({"command":"write-byte","outcome":"mismatch","address":4660,"value":79,"bytes":1,
             "ranges":[{"start":4660,"end":4660,"count":1}],"differing":1})j"},
        // Reads that do not agree name no ranges and save nothing.
        {"mismatch_reads", {size, s64, QStringLiteral("read"), QStringLiteral("--passes"), QStringLiteral("2"), QStringLiteral("out.bin")}, {},
         R"j({"command":"read","outcome":"mismatch","crc32":null,"ranges":null,"differing":null})j",
         [](chipsim::Faults& f) { f.unstable = {{0x100, 0x01, 0}}; }},
        // A file refused before any frame: an image larger than the chip, a folder that is not there.
        {"file_too_large", {size, s64, QStringLiteral("write"), FILE}, QByteArray(8193, 'x'),
         R"j({"command":"write","outcome":"file","exit":1,"bytes":0,"crc32":null,
             "message":"{FILE} is larger than the chip: 8193 bytes, the chip 8192"})j", {}, false, true},
        {"file_no_folder", {size, s64, QStringLiteral("read"), QStringLiteral("gone/out.bin")}, {},
         R"j({"command":"read","outcome":"file","file":"gone/out.bin"})j", {}, false, true},
        // The command line: exit 2, and the record says so.
        {"usage", {size, QStringLiteral("3Kbit"), QStringLiteral("read"), QStringLiteral("out.bin")}, {},
         R"j({"command":null,"port":null,"chip_size":null,"outcome":"usage","exit":2,
             "message":"--size: not a chip size (32Kbit .. 4Mbit, 4KB .. 512KB, or 4096 .. 524288 bytes): 3Kbit"})j", {}, false, true},
        {"usage_program_unconfirmed", {QStringLiteral("program"), FILE}, image,
         R"j({"command":"program","outcome":"usage","exit":2,
             "message":"program erases the chip: give --yes, or run it on a terminal to be asked"})j", {}, false, true},
    };
}

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of Case. With it
// a failing test prints the case's name and not a dump of the struct's bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// A value as JSON text, for messages a person can read.
std::string json(const QJsonValue& v) {
    // A QJsonDocument holds only an array or an object, so the value is wrapped in an array of one
    // and the two brackets are cut off again: [4096] becomes 4096. Strings keep their quotes, so
    // the text "1" never equals the number 1, and objects list their keys in sorted order, so the
    // order in which a range is written in the table does not matter.
    const QByteArray a = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
    return a.mid(1, a.size() - 2).toStdString();
}

// A class of its own, so that the plain tests further down can use CliJson without a parameter.
class CliJsonCommand : public CliJson, public ::testing::WithParamInterface<Case> {};

// Sets up the chip and the file, runs the command once, then fills in the case's expected JSON and
// compares it with the record field by field.
TEST_P(CliJsonCommand, TheRecordSaysWhatWasDoneAndHowItWent) {
    const Case& c = GetParam();
    // This has to come before setChip() and before port is used: both must belong to the device
    // that the command will talk to.
    if (c.faults) {
        chipsim::Faults f;
        c.faults(f);
        start(8192, f);
    }
    // Kept for the checksums below, because the command may change the chip. {CHIP_CRC} thus means
    // the contents before the run, and the cases that write expect {FILE_CRC} instead.
    const QByteArray before = c.erased ? QByteArray(8192, char(0xFF)) : threeBytes();
    setChip(before);
    if (!c.file.isNull())
        writeFile(QStringLiteral("image.bin"), c.file);
    const QString image = path(QStringLiteral("image.bin"));
    QStringList args = c.args;
    // This replaces the word inside any argument, not just an argument equal to it, so no other
    // argument in the table may contain FILE in capitals.
    args.replaceInStrings(QStringLiteral("FILE"), image);

    // Every case is given --port, even those whose record must say null for it: comparing two
    // files uses no port, and a usage error is found before one counts.
    const CliOutput r = run(QStringList{QStringLiteral("--json"), QStringLiteral("--port"), port} + args);

    const QJsonObject got = record(r);
    // The placeholders are filled in as text before parsing, so each value must be valid inside a
    // JSON string. fromUtf8 matters because some messages are not plain ASCII.
    QString want = QString::fromUtf8(c.expected);
    want.replace(QStringLiteral("{FILE}"), image)
        .replace(QStringLiteral("{PORT}"), port)
        .replace(QStringLiteral("{CHIP_CRC}"), crcOf(before))
        .replace(QStringLiteral("{CHIP_SHA}"), shaOf(before))
        .replace(QStringLiteral("{FILE_CRC}"), crcOf(c.file))
        .replace(QStringLiteral("{FILE_SHA}"), shaOf(c.file));
    const QJsonObject expected = QJsonDocument::fromJson(want.toUtf8()).object();
    // A mistake in a case's JSON parses to an empty object; the loop below would then compare
    // nothing and the test would pass.
    ASSERT_FALSE(expected.isEmpty()) << want.toStdString();
    // EXPECT and not ASSERT, so that one run shows every field that is wrong.
    for (auto it = expected.begin(); it != expected.end(); ++it)
        EXPECT_EQ(json(got.value(it.key())), json(it.value())) << it.key().toStdString() << " in " << r.out.toStdString();
    // A case that names no exit compares the status with itself here; the successful ones are held
    // to 0 by the next check.
    EXPECT_EQ(r.exit, expected.value(QStringLiteral("exit")).toInt(r.exit));
    if (got.value(QStringLiteral("outcome")).toString() == QLatin1String("ok"))
        EXPECT_EQ(r.exit, 0);
    // The line that says how it went is the one a person reads beside the record.
    EXPECT_TRUE(r.err.contains(got.value(QStringLiteral("message")).toString())) << r.err.toStdString();
    // Not even the reset frame may have gone out: these commands are refused, or need no
    // programmer, before the line is used.
    if (c.noFrame)
        EXPECT_EQ(device->stats().framesReceived, 0u);
}

INSTANTIATE_TEST_SUITE_P(Table, CliJsonCommand, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// --quiet: the record alone on stdout and nothing on stderr; a failure still says why there.
TEST_F(CliJson, QuietLeavesTheRecordAloneAndAFailuresReason) {
    // Gives the first command a known byte to read at 0x1234, and the second a chip that is not
    // blank.
    setChip(threeBytes());
    CliOutput r = run({QStringLiteral("--json"), QStringLiteral("--quiet"), QStringLiteral("--port"), port,
                 QStringLiteral("read-byte"), QStringLiteral("0x1234")});
    EXPECT_EQ(record(r).value(QStringLiteral("value")).toInt(), 0x5A);
    // Without --quiet the record's message would also be on stderr, as the table's test checks.
    EXPECT_EQ(r.err, QString());

    r = run({QStringLiteral("--json"), QStringLiteral("--quiet"), QStringLiteral("--port"), port, QStringLiteral("--size"),
             QStringLiteral("64Kbit"), QStringLiteral("blank-check")});
    EXPECT_EQ(record(r).value(QStringLiteral("outcome")).toString(), QStringLiteral("mismatch"));
    // Equality, not contains(): the reason and its newline must be all there is, with no progress
    // or other lines around it.
    EXPECT_EQ(r.err, QStringLiteral("Not blank at 0x000010: 0x41; 3 bytes not blank\n"));
}

// A signal ends a write where it is; the record says how far it came, and the chip holds that.
TEST_F(CliJson, ASignalIsInterruptedAndTheBytesSaidAreOnTheChip) {
    // The pace is what leaves time for a signal. At 115200 baud a byte takes 10 bits, so 11520
    // bytes pass in a second and the data alone needs about 5.7 s; the framing and the answers add
    // to that. At baud 0 the write could be over before the signal came.
    start(65536, {}, 115200);  // some 10 s for the write
    const QByteArray image = randomBytes(65536, 92);
    writeFile(QStringLiteral("image.bin"), image);

    const CliOutput r = run({QStringLiteral("--json"), QStringLiteral("--port"), port, QStringLiteral("--size"),
                       QStringLiteral("512Kbit"), QStringLiteral("write"), QStringLiteral("image.bin")},
                      [&](QProcess& p) {
                          // This runs in the test while the command writes. It waits until the
                          // programmer has taken 50 blocks, so the signal lands well inside the
                          // transfer; the limit of 20 s keeps a write that never gets going from
                          // hanging the test.
                          QElapsedTimer t;
                          t.start();
                          while (count(2) < 50 && t.elapsed() < 20000)
                              QThread::msleep(5);
                          ::kill(pid_t(p.processId()), SIGTERM);
                      });

    const QJsonObject got = record(r);
    // An exit status of 1, not death by the signal: the command has to catch it, send the reset
    // and still print a whole record.
    EXPECT_EQ(r.exit, 1);
    EXPECT_EQ(got.value(QStringLiteral("outcome")).toString(), QStringLiteral("interrupted"));
    EXPECT_EQ(got.value(QStringLiteral("message")).toString(),
              QStringLiteral("interrupted; the programmer was sent the reset frame"));
    EXPECT_TRUE(got.value(QStringLiteral("crc32")).isNull()) << "no image was written whole";
    const int bytes = got.value(QStringLiteral("bytes")).toInt(-1);
    // The device counts a block when it takes it, but the host may not yet have seen the answer to
    // the 50th when the signal comes. Only 49 are certain, that is 392 bytes.
    EXPECT_GE(bytes, 49 * 8);
    // Fails if the write finished before the signal, since nothing would then have been
    // interrupted.
    EXPECT_LT(bytes, 65536);
    // Only the bytes claimed are compared. The chip may hold one block more, placed by the
    // programmer but not yet acknowledged when the signal came, so nothing is asked of what
    // follows.
    EXPECT_EQ(chip().left(bytes), image.left(bytes));
}

// program's question answered no: declined, and the chip untouched.
TEST_F(CliJson, ProgramAnsweredNoIsDeclined) {
    writeFile(QStringLiteral("image.bin"), randomBytes(8192, 93));
    // Contents that an erase would destroy, so the last check can tell an untouched chip from an
    // erased one.
    setChip(threeBytes());
    // Stands in for the person's terminal. Without --yes and without a terminal on stdin, program
    // ends as a usage error and never asks.
    RawPty tty;
    // Converted here and captured by value, so that the setup code, which runs in the child
    // process, only has to make two system calls.
    const std::string stdinPath = tty.slavePath().toStdString();
    childSetup = [stdinPath] {
        // The slave side takes the place of the child's stdin, so the command finds a terminal
        // there and reads what the test writes to the master.
        const int fd = ::open(stdinPath.c_str(), O_RDWR);
        ::dup2(fd, STDIN_FILENO);
    };
    // Written before the run because run() returns only when the command has ended; the answer is
    // already waiting when the question comes.
    tty.write("n\n");
    const CliOutput r = run({QStringLiteral("--json"), QStringLiteral("--port"), port, QStringLiteral("--size"),
                       QStringLiteral("64Kbit"), QStringLiteral("program"), QStringLiteral("image.bin")});
    const QJsonObject got = record(r);
    EXPECT_EQ(r.exit, 1);
    EXPECT_EQ(got.value(QStringLiteral("outcome")).toString(), QStringLiteral("declined"));
    // The default of -1 means that the 0 must really be in the record.
    EXPECT_EQ(got.value(QStringLiteral("bytes")).toInt(-1), 0);
    // The question comes before the first frame, so a refusal leaves the programmer without even a
    // reset.
    EXPECT_EQ(device->stats().framesReceived, 0u);
    EXPECT_EQ(chip(), threeBytes());
}

// A port that is not there.
TEST_F(CliJson, APortThatCannotBeOpenedIsPort) {
    // A name in the test's own folder that nothing creates, so no real device can happen to be
    // there.
    const QString gone = files.filePath(QStringLiteral("ttyGone"));
    const CliOutput r = run({QStringLiteral("--json"), QStringLiteral("--port"), gone, QStringLiteral("erase")});
    const QJsonObject got = record(r);
    // The command line itself is well formed, so the status is 1 and not the 2 of a usage error.
    EXPECT_EQ(r.exit, 1);
    EXPECT_EQ(got.value(QStringLiteral("outcome")).toString(), QStringLiteral("port"));
    // The record names the port that was asked for even though it never opened.
    EXPECT_EQ(got.value(QStringLiteral("port")).toString(), gone);
    EXPECT_EQ(got.value(QStringLiteral("message")).toString(),
              gone + QStringLiteral(": Unable to open com port (win error code: 2)"));
}

}  // namespace
