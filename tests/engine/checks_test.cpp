// SPDX-License-Identifier: GPL-3.0-or-later
// The chip checks of the session alone, against the simulated programmer on a pty: what the
// operator reads after a verify or a blank check, and the checksum line.
#include <functional>
#include <random>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "engine/files/checksum.h"
#include "engine/sessionfixture.h"
#include "platform/core/errors.h"
#include "support/devicesession.h"
#include "support/sessionprobe.h"
#include "support/bytes.h"

namespace {

// Pins the checksum functions to known values, then runs verifyFile and blankCheck of a session on
// a 4096-byte chip. The fixture starts the device and sets the chip size; each test after that
// loads the chip if it needs one, puts an image into the temporary folder and judges the check by
// its result, by the lines in log and by the session no longer being busy. The table cases cover
// matching and failing contents. The tests after it cover files refused before a frame reaches the
// device, and text formats.
TEST(Checksum, StandardCheckValues) {
    const QByteArray nine("123456789");
    const auto* d = reinterpret_cast<const uint8_t*>(nine.constData());
    EXPECT_EQ(crc32(d, 9), 0xCBF43926u);
    // In two parts, as a stream would give it.
    EXPECT_EQ(crc32(d + 4, 5, crc32(d, 4)), 0xCBF43926u);
    EXPECT_EQ(checksumLine(d, 9),
              QStringLiteral("Checksum 9 byte  CRC-32 cbf43926  SHA-256 "
                             "15e2b0d3c33891ebb0f1ef609ec419420c20e320ce94c65fbc8c3312448eb225"));
    // With a length of 0 the line is still complete: the CRC-32 of nothing is 0, and SHA-256 has a
    // defined digest for the empty message.
    EXPECT_EQ(checksumLine(d, 0),
              QStringLiteral("Checksum 0 byte  CRC-32 00000000  SHA-256 "
                             "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
}

constexpr uint32_t kChip = 4096;

class ChecksOnTheDevice : public DeviceSessionTest {
protected:
    // The base class's start comes first, since the lines after it dereference session. The
    // session is told the same size as the simulated chip, so a size mismatch never plays a part
    // in these tests.
    void SetUp() override {
        start(kChip);
        SessionProbe(*session).ChipSize() = kChip;
        tuneSession(*session, [&](Session::Options& o) { o.streamQuietMs = 500; });
    }
    // Writes the content as image.bin and returns its path. The QFile closes as it goes out of
    // scope, so the bytes are on disk before the caller opens the path. The open is tested with
    // EXPECT_TRUE because a fatal ASSERT cannot be used in a function that returns a value. A
    // second call in one test overwrites the first image.
    QString file(const QByteArray& content) {
        const QString path = dir.filePath(QStringLiteral("image.bin"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path;
    }

    // GoogleTest builds a new fixture for each test, so the folder starts empty; the table test
    // counts on that when it lists the files left behind.
    QTemporaryDir dir;
};

// The chip holds `chip` (4096 random bytes unless the case changes them); the check runs and
// its last line is `verdict`.
struct CheckCase {
    const char* name;
    // Called with the random chip contents and a null file, before either is used. It may change
    // both.
    std::function<void(QByteArray& chip, QByteArray& file)> arrange;  // file left null: blank check
    bool result;
    QStringList verdict;  // a failed verify: its first line, the ranges, what they point to
    // Given to the device after the chip is loaded; the default is a device without faults.
    chipsim::Faults faults = {};
    QStringList before = {};  // what the check says before it reads the chip
};

// Adds only the parameter interface, because the fixture already brings the GoogleTest base class;
// TestWithParam would bring a second one.
class Check : public ChecksOnTheDevice, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(Check, ReadsTheChipByTheStreamAndSaysHowItWent) {
    const CheckCase& c = GetParam();
    QByteArray chip = randomBytes(int(kChip), 5), image;
    c.arrange(chip, image);
    setChip(chip);
    device->setFaults(c.faults);

    // A null image, not merely an empty one, selects the blank check, so a case picks its check by
    // whether arrange assigns the file.
    const bool result = (image.isNull() ? session->blankCheck() : session->verifyFile(file(image))).ok();

    EXPECT_EQ(result, c.result);
    // The whole log is compared, so an extra, missing or reordered line fails too. For the
    // 1000-byte file it is four lines: the note on the length, the two lines of the read, then the
    // verdict.
    EXPECT_EQ(log, (c.before + QStringList{QStringLiteral("Read in File"), QStringLiteral("OK")} + c.verdict));
    // A check reads into memory only: the one file in the folder is the image compared with.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              image.isNull() ? QStringList{} : QStringList{QStringLiteral("image.bin")});
    // Holds for the failing cases as well: a check that ends badly must still release the session.
    EXPECT_FALSE(session->busy());
}

QByteArray blank() { return QByteArray(int(kChip), char(0xFF)); }

INSTANTIATE_TEST_SUITE_P(
    Table, Check,
    ::testing::Values(
        CheckCase{"the chip matches", [](QByteArray& chip, QByteArray& file) { file = chip; }, true,
                  {QStringLiteral("Verify OK 4096 byte")}},
        CheckCase{"a shorter file matches its length",
                  [](QByteArray& chip, QByteArray& file) { file = chip.left(1000); }, true,
                  {QStringLiteral("Verify OK 1000 byte")}, {},
                  {QStringLiteral("The image is 1000 bytes, the chip 4096: the rest of the chip is not compared")}},
        CheckCase{"one byte differs",
                  [](QByteArray& chip, QByteArray& file) {
                      // The copy is taken before either side changes. QByteArray detaches on
                      // writing, so the two assignments below touch separate buffers and leave
                      // exactly one difference.
                      file = chip;
                      chip[0x10] = char(0xFE);
                      file[0x10] = char(0x12);
                  },
                  false,
                  {QStringLiteral("Verify FAILED at 0x000010: chip 0xFE, file 0x12; 1 byte differs"),
                   QStringLiteral("Differing ranges: 0x000010 (1 byte)"),
                   QStringLiteral("1 byte with bits set that the file has clear (first at 0x000010: chip 0xFE, file "
                                  "0x12): a bad cell, a bad contact or a wrong chip size.")}},
        CheckCase{"a run differs: the first address and the count",
                  [](QByteArray& chip, QByteArray& file) {
                      chip = blank();
                      file = blank();
                      // The run covers 0xABC to 0xAE0, 37 bytes. The cast keeps the low byte, 0xBC
                      // to 0xE0, which is never 0xFF, so each byte differs from the blank chip.
                      for (int i = 0xABC; i < 0xABC + 37; ++i)
                          file[i] = char(i);
                  },
                  false,
                  {QStringLiteral("Verify FAILED at 0x000ABC: chip 0xFF, file 0xBC; 37 bytes differ"),
                   QStringLiteral("Differing ranges: 0x000ABC-0x000AE0 (37 bytes)"),
                   QStringLiteral("From 0x000ABC on the chip is blank (0xFF) where the file has data: the write "
                                  "stopped early, or the chip is smaller than the chosen size (4096 bytes).")}},
        CheckCase{"the last byte lacks bits",
                  [](QByteArray& chip, QByteArray& file) {
                      // Cleared before the copy, so the random old value of this byte cannot
                      // matter: the chip has 0x00, the file 0x01, and the difference sits on the
                      // last address, 0xFFF.
                      chip[4095] = 0;
                      file = chip;
                      file[4095] = 1;
                  },
                  false,
                  {QStringLiteral("Verify FAILED at 0x000FFF: chip 0x00, file 0x01; 1 byte differs"),
                   QStringLiteral("Differing ranges: 0x000FFF (1 byte)"),
                   QStringLiteral("Every differing byte lacks only bits that the file has set: the chip was not "
                                  "erased before the write? Program it (erase, then write), or erase it and write "
                                  "again.")}},
        CheckCase{"a chip that stops streaming fails the verify",
                  [](QByteArray& chip, QByteArray& file) { file = chip; }, false,
                  {QStringLiteral("Нет связи 4086 byte"), QStringLiteral("the programmer sent 10 bytes less than 4096")}, [] {
                      // The contents match, so only the short stream can fail this case: 4096 - 10
                      // = 4086 bytes, the number in the expected line.
                      chipsim::Faults f;
                      f.streamShortBy = 10;
                      return f;
                  }()},
        CheckCase{"an erased chip is blank", [](QByteArray& chip, QByteArray&) { chip = blank(); }, true,
                  {QStringLiteral("Blank 4096 byte")}},
        CheckCase{"one programmed byte",
                  [](QByteArray& chip, QByteArray&) {
                      // The file parameter is left alone and stays null, which makes this a blank
                      // check.
                      chip = blank();
                      chip[0x123] = 0;
                  },
                  false, {QStringLiteral("Not blank at 0x000123: 0x00; 1 byte not blank")}},
        CheckCase{"a programmed chip: the first byte and the count",
                  [](QByteArray& chip, QByteArray&) {
                      chip = blank();
                      // From 96 (0x60) to 4095 there are 4000 bytes. The mask keeps the top bit
                      // clear, so none of them can be 0xFF and pass for blank.
                      for (int i = 96; i < 4096; ++i)
                          chip[i] = char(i & 0x7F);
                  },
                  false, {QStringLiteral("Not blank at 0x000060: 0x60; 4000 bytes not blank")}}),
    [](const auto& info) {
        // GoogleTest takes only letters, digits and underscores in a parameter name, so the spaces
        // and colons are replaced. Two case names must still differ after that.
        std::string n = info.param.name;
        for (char& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    });

// A missing file and a folder given as a file both raise EInOutError. The frame count of 0 shows
// that the file is opened before the programmer is spoken to.
TEST_F(ChecksOnTheDevice, AFileThatCannotBeReadCostsNoChipRead) {
    EXPECT_THROW(session->verifyFile(dir.filePath(QStringLiteral("missing.bin"))), EInOutError);
    EXPECT_THROW(session->verifyFile(dir.path()), EInOutError);
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(device->stats().framesReceived, 0u);
    EXPECT_FALSE(session->busy());
}

// A file that cannot be on the chip is refused before the chip is read: larger than the chip
// (both sizes named), empty, or with a record past its end.
TEST_F(ChecksOnTheDevice, AFileThatDoesNotFitTheChipCostsNoChipRead) {
    const QByteArray chip = randomBytes(int(kChip), 5);
    setChip(chip);
    const QString path = dir.filePath(QStringLiteral("image.bin"));
    // The first image is the chip's own contents plus 4 bytes, so only its length, 4100, can
    // refuse it. The HEX record holds one byte at 0x1000, or 4096, the first address past the
    // chip's last, 0xFFF.
    const struct {
        const char* name;
        QByteArray content;
        QString message;
    } cases[] = {
        {"image.bin", chip + "xxxx", path + QStringLiteral(" is larger than the chip: 4100 bytes, the chip 4096")},
        {"image.bin", QByteArray(), path + QStringLiteral(" is empty")},
        {"image.hex", ":0110000001EE\n:00000001FF\n",
         QStringLiteral("Cannot read %1: line 1: the record at 0x001000 lies beyond the chip (4096 bytes)")
             .arg(dir.filePath(QStringLiteral("image.hex")))},
    };
    for (const auto& c : cases) {
        const QString p = dir.filePath(QLatin1String(c.name));
        QFile f(p);
        // Truncate matters for the second case, which reuses image.bin and needs it to be empty.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.content);
        // Closed by hand so that the content is flushed before verifyFile reads it.
        f.close();
        // Caught by hand instead of with EXPECT_THROW, since the message is compared too.
        try {
            session->verifyFile(p);
            ADD_FAILURE() << c.name << " was compared";
        } catch (const EInOutError& e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(device->stats().framesReceived, 0u);
    EXPECT_FALSE(session->busy());
}

// An Intel HEX or S-record image is compared as the bytes it stands for, gaps erased.
TEST_F(ChecksOnTheDevice, TextImagesAreComparedAsTheirBytes) {
    QByteArray chip(int(kChip), char(0xFF));
    chip.replace(0, 4, QByteArray("\x01\x02\x03\x04"));
    // With this byte the images same.hex and same.srec are 0x21 bytes long, with erased bytes from
    // 4 to 0x1F. In gap.hex the 0x77 sits at 0x21 instead, so 0x20 and 0x21 both differ.
    chip[0x20] = 0x77;
    setChip(chip);
    const struct {
        const char* name;
        QByteArray content;
        bool same;
    } cases[] = {
        {"same.hex", ":0400000001020304F2\n:010020007768\n:00000001FF\n", true},
        {"same.srec", "S107000001020304EE\nS10400207764\nS9030000FC\n", true},
        {"other.s19", "S107000001020304EE\nS9030000FC\n", true},  // 4 bytes only
        {"gap.hex", ":0400000001020304F2\n:010021007767\n:00000001FF\n", false},
    };
    for (const auto& c : cases) {
        // The index into the log below counts from the start of this one verify.
        log.clear();
        const QString p = dir.filePath(QLatin1String(c.name));
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.content);
        f.close();
        EXPECT_EQ(session->verifyFile(p).ok(), c.same) << c.name;
        EXPECT_EQ(log.value(3), c.same ? QStringLiteral("Verify OK %1 byte").arg(qsizetype(c.name[0] == 'o' ? 4 : 0x21))
                                       : QStringLiteral("Verify FAILED at 0x000020: chip 0x77, file 0xFF; 2 bytes differ"))
            << c.name;
    }
}

}  // namespace
