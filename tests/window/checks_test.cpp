// SPDX-License-Identifier: GPL-3.0-or-later
// The chip checks in the window: the Verify box after a write, "Verify file", "Blank check",
// the checksum line after every image, and the rate panel, end to end against chipsim.
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QRegularExpression>

#include "engine/files/checksum.h"
#include "hexview/hexview.h"
#include "hexview/tformhex.h"
#include "engine/core/session.h"
#include "platform/core/inifile.h"
#include "transfer_fixture.h"

namespace {

// The lines as the operator reads them in the window, from a CRC-32 whose check value has its
// own test and Qt's SHA-256: the size and CRC-32, then the SHA-256 on a line of its own.
QStringList checksumOf(const QByteArray& a) {
    // Both sums are in lower-case hex. The CRC is padded to eight digits, so 0x1a2b would read
    // 00001a2b and leading zeros are not lost.
    return {QStringLiteral("Checksum %1 byte  CRC-32 %2")
                .arg(a.size())
                .arg(crc32(reinterpret_cast<const uint8_t*>(a.constData()), size_t(a.size())), 8, 16, QLatin1Char('0')),
            QStringLiteral("SHA-256 ") + QString::fromLatin1(QCryptographicHash::hash(a, QCryptographicHash::Sha256).toHex())};
}

// The prefix is joined after toUpper(), so its x stays small while the digits are capitals:
// hex(0x800, 6) gives 0x000800. The width is a minimum; a longer value is not cut.
QString hex(uint32_t v, int digits) {
    return QStringLiteral("0x") + QStringLiteral("%1").arg(v, digits, 16, QLatin1Char('0')).toUpper();
}

class WindowChecks : public TransferTest {
protected:
    // Ticks the box after the base SetUp, so these tests do not depend on the state it leaves the
    // form in.
    void SetUp() override {
        TransferTest::SetUp();
        form->CheckBoxVerify->setChecked(true);
    }
    // Everything the main log shows, the checksum lines included.
    QStringList fullLog() const { return form->mainLog(); }
};

// One row is a full-size image on an erased chip, the other a small one on a chip still holding
// data; the flag picks the outcome the test must see.
struct VerifyCase {
    const char* name;
    uint32_t size;
    bool overOldData;  // the chip holds random data from before, not erased
};

class VerifyAfterWrite : public WindowChecks, public ::testing::WithParamInterface<VerifyCase> {};

TEST_P(VerifyAfterWrite, TheChipIsReadBackAndComparedWithTheFile) {
    const VerifyCase& c = GetParam();
    useSize(c.size);
    // Keeps a copy of what the chip holds before the write, cut to the chosen size. The erased
    // chip is all 0xFF, which leaves an image unchanged when ANDed with it, so one formula below
    // serves both cases.
    const QByteArray old = c.overOldData ? fillChipRandomly(41).left(int(c.size)) : QByteArray(int(c.size), char(0xFF));
    if (!c.overOldData)
        device->fill(0xFF);
    // Seeded differently from the old data (42, not 41), so the two contents are not the same
    // bytes.
    const QByteArray image = randomBytes(int(c.size), 42);
    asker.files = {writeFile(QStringLiteral("image.bin"), image)};
    // Emptied after the preparations, so the log compared below starts with the write's own first
    // line.
    form->Memo1->clear();

    form->BtnWrFromFile->click();

    // Programming only clears bits: over old data the chip holds old AND image.
    QByteArray expectChip = image;
    // Old 0x5A under image 0x0F leaves 0x0A: the bits that were already 0 cannot come back, so
    // this byte will fail the verify.
    for (int i = 0; i < image.size(); ++i)
        expectChip[i] = char(uint8_t(old[i]) & uint8_t(image[i]));
    // Fatal on purpose: the expected verdict is worked out from expectChip and would mean nothing
    // if the chip held something else.
    ASSERT_EQ(chip(), expectChip);
    QString verdict = QStringLiteral("Verify OK %1 byte").arg(c.size);
    int first = -1, differ = 0;
    for (int i = 0; i < image.size(); ++i)
        if (expectChip[i] != image[i]) {
            // Scanning upwards and setting this once keeps the lowest differing address. The
            // counter beside it counts bytes, however many bits differ in each.
            if (first < 0)
                first = i;
            ++differ;
        }
    // Replaces the OK verdict when anything differs. With the first difference at 16, chip 0x0A
    // and file 0x0F, it begins "Verify FAILED at 0x000010: chip 0x0A, file 0x0F".
    if (first >= 0)
        verdict = QStringLiteral("Verify FAILED at %1: chip %2, file %3; %4 bytes differ")
                      .arg(hex(uint32_t(first), 6), hex(uint8_t(expectChip[first]), 2), hex(uint8_t(image[first]), 2))
                      .arg(differ);
    // Guards the table itself: the row over old data must really produce a mismatch, and the
    // erased row must not, or the branches below would test the wrong thing.
    EXPECT_EQ(c.overOldData, first >= 0);
    // The first eight lines are common to both rows: three from the write, two of checksum, two
    // from the read-back, then the verdict.
    const QStringList log = fullLog();
    // The checksum takes two lines in the window: its SHA-256 has one of its own.
    EXPECT_EQ(log.mid(0, 8), (QStringList{QStringLiteral("Receive Break B"), QStringLiteral("Size %1").arg(c.size),
                                          QStringLiteral("Ok %1 Byte  %2 bit").arg(c.size).arg(uint64_t(c.size) * 8)} +
                              checksumOf(image) + QStringList{QStringLiteral("Read in File"), QStringLiteral("OK"), verdict}));
    // Over old data the ranges follow, and what they point to.
    if (c.overOldData) {
        // Eight common lines plus the ranges and the hint. The count is asserted because the next
        // lines index 8 and 9.
        ASSERT_EQ(log.size(), 10);
        EXPECT_TRUE(log[8].startsWith(QStringLiteral("Differing ranges: 0x"))) << log[8].toStdString();
        EXPECT_TRUE(log[9].contains(QStringLiteral("the chip was not erased before the write?"))) << log[9].toStdString();
    } else {
        EXPECT_EQ(log.size(), 8);
    }
    // What the chip gave is kept for the operator to look at, where it came from with it.
    const ChipImage& kept = form->engine->lastChipImage();
    EXPECT_EQ(kept.from, ChipImage::From::Verify);
    EXPECT_EQ(kept.bytes, expectChip);
    EXPECT_EQ(kept.against, image);
    // The reset, the blocks, then one stream command; nothing is saved.
    const std::vector<uint8_t> got = codes();
    // One reset, one frame for every 8 bytes, one stream command: 524288 bytes make 65536 blocks
    // and 65538 codes, 4096 bytes make 514. Asserted before front() and back() are used.
    ASSERT_EQ(got.size(), 1 + c.size / 8 + 1);
    EXPECT_EQ(got.front(), 255);
    EXPECT_EQ(got.back(), 5);
    // Only the input file may be there: the read-back is not written to disk.
    EXPECT_EQ(filesLeft(), QStringList{QStringLiteral("image.bin")});
    EXPECT_TRUE(noneRefused());
    EXPECT_TRUE(asker.errors.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Window, VerifyAfterWrite,
                         ::testing::Values(VerifyCase{"FourMbitImageOnAnErasedChip", 524288, false},
                                           VerifyCase{"OverOldData", 4096, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowChecks, VerifyFileAndBlankCheckReadTheChipAndSay) {
    useSize(4096);
    device->fill(0xFF);
    const QString zeros = writeFile(QStringLiteral("zeros.bin"), QByteArray(4096, '\0'));
    form->Memo1->clear();

    form->BtnBlankCheck->click();
    asker.files = {QString()};  // the operator cancels the dialog: nothing happens
    form->BtnVerifyFile->click();
    // Still one stream command after two clicks: the blank check sent it, the cancelled verify
    // sent none.
    EXPECT_EQ(codes(), std::vector<uint8_t>{5});
    asker.files = {zeros};
    form->BtnVerifyFile->click();
    // Changed only after the verify, which therefore still saw a chip of nothing but 0xFF. The
    // blank check that follows must find exactly these two bytes.
    device->setMemory(0x800, std::array<uint8_t, 2>{0x12, 0x34});
    form->BtnBlankCheck->click();

    // Every whole read logs this pair first, so the expected log is three pairs, each followed by
    // its result.
    const QString read = QStringLiteral("Read in File"), ok = QStringLiteral("OK");
    // All 4096 bytes differ, 0xFF against 0x00. The range names its last address, not the one
    // after it: 0x1000 bytes from 0 end at 0x000FFF. The cancelled dialog leaves no line at all.
    EXPECT_EQ(fullLog(), (QStringList{read, ok, QStringLiteral("Blank 4096 byte"), read, ok,
                                      QStringLiteral("Verify FAILED at 0x000000: chip 0xFF, file 0x00; 4096 bytes differ"),
                                      QStringLiteral("Differing ranges: 0x000000-0x000FFF (4096 bytes)"),
                                      QStringLiteral("From 0x000000 on the chip is blank (0xFF) where the file has "
                                                     "data: the write stopped early, or the chip is smaller than the "
                                                     "chosen size (4096 bytes)."),
                                      read, ok, QStringLiteral("Not blank at 0x000800: 0x12; 2 bytes not blank")}));
    // Three reads by stream: blank check, verify, blank check.
    EXPECT_EQ(codes(), (std::vector<uint8_t>{5, 5, 5}));
    EXPECT_EQ(filesLeft(), QStringList{QStringLiteral("zeros.bin")});
    EXPECT_TRUE(noneRefused());
}

TEST_F(WindowChecks, AFailedVerifyLeavesItsReadBackInTheHexView) {
    useSize(4096);
    const QByteArray held = fillChipRandomly(46).left(4096);
    // Opened before anything was read, and left open, so the later checks also show that an open
    // view is refreshed by each new read.
    form->BtnHexView->click();
    // Fatal, because the hex window is used through this pointer from here on.
    ASSERT_TRUE(form->FormHex);
    EXPECT_TRUE(form->FormHex->View1->image().isEmpty()) << "nothing read yet";

    asker.files = {writeFile(QStringLiteral("zeros.bin"), QByteArray(4096, '\0'))};
    form->BtnVerifyFile->click();
    EXPECT_EQ(form->FormHex->View1->image(), held);
    // The first 44 characters are the origin and the file's name with the comma and space after
    // them; the rest of the status text is not checked here.
    EXPECT_EQ(form->FormHex->LabelStatus->text().left(44), QStringLiteral("Chip image (read back to verify zeros.bin), "));

    // The next whole read takes its place.
    device->fill(0xFF);
    form->BtnBlankCheck->click();
    EXPECT_EQ(form->FormHex->View1->image(), QByteArray(4096, char(0xFF)));
    EXPECT_TRUE(asker.errors.isEmpty());
}

TEST_F(WindowChecks, WhileAVerifyRunsTheOperationsAreRefusedAndTheVerdictComes) {
    useSize(4096);
    // The file holds exactly what the chip holds, so the verify must pass despite the clicks made
    // while it runs.
    const QByteArray image = fillChipRandomly(43).left(4096);
    asker.files = {writeFile(QStringLiteral("image.bin"), image)};
    device->setBaud(38400);  // the stream takes about a second
    form->Memo1->clear();
    bool poked = false;
    // Set before the click that starts the verify: that click keeps an event loop running until
    // the verdict, and the timer fires in it. At ten bits a byte, 4096 bytes at 38400 baud take
    // about 1.07 s, so 300 ms falls inside the stream. The lambda may use the test's locals by
    // reference because the test is still waiting.
    QTimer::singleShot(300, form.get(), [&] {
        poked = true;
        EXPECT_TRUE(allRefused());
        // The box is a setting, not an operation, so it stays usable while the operation buttons
        // are refused.
        EXPECT_TRUE(form->CheckBoxVerify->isEnabled());
        form->BtnVerifyFile->click();
        form->BtnBlankCheck->click();
        form->BtnReadInFile->click();
    });

    form->BtnVerifyFile->click();

    // Without this, a verify that ended before the timer fired would skip the checks in the lambda
    // and the test would pass having tried nothing.
    EXPECT_TRUE(poked);
    EXPECT_TRUE(asker.files.empty());
    // One dialog, one stream command and one verdict: the three clicks during the run neither
    // asked for a file nor queued work for later.
    EXPECT_EQ(asker.fileDirs.size(), 1);
    EXPECT_EQ(codes(), std::vector<uint8_t>{5});
    EXPECT_EQ(fullLog(), (QStringList{QStringLiteral("Read in File"), QStringLiteral("OK"),
                                      QStringLiteral("Verify OK 4096 byte")}));
}

// Both reads end with the checksum line of the file they saved.
class ChecksumAfterRead : public WindowChecks, public ::testing::WithParamInterface<bool> {};

TEST_P(ChecksumAfterRead, FollowsTheSaveLine) {
    const bool byBytes = GetParam();
    useSize(4096);
    fillChipRandomly(44);
    const QString path = files.filePath(QStringLiteral("chip.bin"));
    asker.files = {path};
    form->Memo1->clear();

    (byBytes ? form->BtnReadBytes : form->BtnReadInFile)->click();
    // A read may still be running when click() returns, so the file and the log are looked at only
    // once the form is no longer busy.
    ASSERT_TRUE(runUntil([&] { return !form->busy(); }));

    // This local hides the fixture's saved() helper, which is why the call below names
    // TransferTest.
    const QByteArray saved = readFile(path);
    ASSERT_EQ(saved, chip());
    const QStringList log = fullLog();
    // Keeps the start index below from going negative when the log is too short.
    ASSERT_GE(log.size(), 3);
    // Only the tail is compared: the two reads begin with different lines but must end alike, with
    // the save line and the two checksum lines computed from the file on disk.
    EXPECT_EQ(log.mid(log.size() - 3), QStringList{TransferTest::saved(path, 4096)} + checksumOf(saved));
}

INSTANTIATE_TEST_SUITE_P(Window, ChecksumAfterRead, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "ReadBytes" : "ReadInFile"); });

TEST_F(WindowChecks, RatePanelShowsTheRateAndTimeLeftWhileAStreamRuns) {
    useSize(65536);
    // With ten bits a byte, 65536 / 23040 is about 2.8 s, long enough for the panel to change
    // several times.
    device->setBaud(230400);  // 23040 bytes a second: about three seconds for the chip
    const QString path = files.filePath(QStringLiteral("chip.bin"));
    asker.files = {path};
    QStringList shown;
    form->BtnReadInFile->click();
    // The wait's predicate doubles as a sampler: every time it is polled it stores the panel's
    // text if that is not empty and differs from the last one, and it ends the wait when the form
    // is idle.
    ASSERT_TRUE(runUntil([&] {
        const QString t = form->StatusPanel1->text();
        if (!t.isEmpty() && (shown.isEmpty() || shown.last() != t))
            shown << t;
        return !form->busy();
    }));
    EXPECT_TRUE(form->StatusPanel1->text().isEmpty()) << "the panel is cleared when the stream has ended";
    // Minutes and the tens of seconds are fixed at 0, so an estimate of ten seconds or more does
    // not match and fails the test.
    const QRegularExpression shape(QStringLiteral("^(\\d+\\.\\d) KB/s  0:0(\\d) left$"));
    int good = 0;
    for (const QString& t : shown) {
        const QRegularExpressionMatch m = shape.match(t);
        ASSERT_TRUE(m.hasMatch()) << t.toStdString();
        const double rate = m.captured(1).toDouble();
        // 23040 / 1024 is 22.5 KB/s. Half to twice that is accepted, 11.25 to 45, since the
        // measured rate varies with the machine's load.
        EXPECT_GT(rate, 22.5 / 2) << t.toStdString();
        EXPECT_LT(rate, 22.5 * 2) << t.toStdString();
        // Adds 1 for an estimate of three seconds or less. Early ones may be higher, so only one
        // such text is required in the end.
        good += m.captured(2).toInt() <= 3;
    }
    EXPECT_GE(shown.size(), 3) << "updated a few times a second";
    EXPECT_GT(good, 0);
}

// "Read twice": both read buttons read until two reads agree, and save only then.
struct ReadTwiceCase {
    const char* name;
    bool byBytes;
    bool unstable;  // bit 3 at 0x321 flips on every read
};

class ReadTwice : public WindowChecks, public ::testing::WithParamInterface<ReadTwiceCase> {};

TEST_P(ReadTwice, SavesOnlyWhatTwoReadsAgreeOn) {
    const ReadTwiceCase& c = GetParam();
    useSize(4096);
    if (c.unstable) {
        // The entry names address 0x321 and the mask 0x08, which is bit 3; the message expected
        // further down has to report the same two numbers.
        chipsim::Faults f;
        f.unstable = {{0x321, 0x08, 0}};
        device->setFaults(f);
    }
    // The chip's content as filled, which the saved file must equal when the reads agree.
    const QByteArray held = fillChipRandomly(45).left(4096);
    form->CheckBoxReadTwice->click();
    const QString path = files.filePath(QStringLiteral("chip.bin"));
    asker.files = {path};
    form->Memo1->clear();

    (c.byBytes ? form->BtnReadBytes : form->BtnReadInFile)->click();
    ASSERT_TRUE(runUntil([&] { return !form->busy(); }));

    // What a single pass logs. It is expected twice in a row below, as both passes run whether or
    // not they agree.
    const QStringList read = c.byBytes ? QStringList{QStringLiteral("Читать по байтно")}
                                       : QStringList{QStringLiteral("Read in File"), QStringLiteral("OK")};
    // The unstable chip ends in one line and no file. The steady one ends in the agreement, the
    // save line and the checksum of what was held. Only one address differs, so the message counts
    // one.
    const QStringList ending =
        c.unstable ? QStringList{QStringLiteral("Not saved: no two reads in a row agree in 2 reads; 1 address changed "
                                                "between reads (bits 0x08, first at 0x000321): a loose contact or a "
                                                "failing chip?")}
                   : QStringList{QStringLiteral("Reads 1 and 2 agree"), TransferTest::saved(path, 4096)} + checksumOf(held);
    EXPECT_EQ(fullLog(), read + read + ending);
    // Parentheses matter: this is the constructor taking a count and a value, where braces would
    // make a vector of two numbers. By bytes it is 2 * 4096 = 8192 frames of code 4, by stream two
    // of code 5.
    EXPECT_EQ(codes(), std::vector<uint8_t>(c.byBytes ? 2 * 4096 : 2, c.byBytes ? 4 : 5));
    if (c.unstable) {
        // Nothing at all may remain, so a leftover temporary file would fail this as well.
        EXPECT_TRUE(filesLeft().isEmpty());
    } else {
        EXPECT_EQ(readFile(path), held);
    }
    // Either way the last read is there to be looked at.
    EXPECT_EQ(form->engine->lastChipImage().from, ChipImage::From::Read);
    // The file name goes with the image only if it was saved; after a refusal it is empty though
    // the bytes are kept.
    EXPECT_EQ(form->engine->lastChipImage().file, c.unstable ? QString() : path);
    EXPECT_TRUE(asker.errors.isEmpty());
}

// The file is asked whether it can be saved once, before the first pass, and only the file:
// the passes save nothing, and a target that cannot be saved costs the chip no frame.
TEST_P(ReadTwice, AFileThatCannotBeSavedIsRefusedBeforeTheFirstPass) {
    const ReadTwiceCase& c = GetParam();
    useSize(4096);
    form->CheckBoxReadTwice->click();
    // The folder does not exist, so the save cannot work whatever the chip gives.
    const QString path = files.filePath(QStringLiteral("nodir/chip.bin"));
    asker.files = {path};

    (c.byBytes ? form->BtnReadBytes : form->BtnReadInFile)->click();
    ASSERT_TRUE(runUntil([&] { return !form->busy(); }));
    // Gives a frame already on its way time to arrive, so that finding no codes afterwards means
    // something.
    settle();

    // The list holds one message, not one for each pass.
    EXPECT_EQ(asker.errors, QStringList{QStringLiteral("Cannot save %1: No such file or directory.").arg(path)});
    EXPECT_TRUE(codes().empty());
}

INSTANTIATE_TEST_SUITE_P(Window, ReadTwice,
                         ::testing::Values(ReadTwiceCase{"StreamAgrees", false, false},
                                           ReadTwiceCase{"StreamUnstable", false, true},
                                           ReadTwiceCase{"ByBytesAgrees", true, false},
                                           ReadTwiceCase{"ByBytesUnstable", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The Verify box: on at first, and the operator's choice comes back in the next session,
// kept in our own section of comport.ini.
class VerifyBox : public FormTest {};

TEST_F(VerifyBox, OnAtFirstAndRememberedInItsOwnSection) {
    const QString ini = form->settingsPath();
    // Another section is written first, to show that storing the box leaves other people's entries
    // in the same file as they were.
    IniFile(ini).writeString(QStringLiteral("ComPort1"), QStringLiteral("Port"), QStringLiteral("ttyUSB0"));
    EXPECT_TRUE(form->CheckBoxVerify->isChecked());
    EXPECT_TRUE(form->engine->options().verifyAfterWrite);

    form->CheckBoxVerify->click();
    EXPECT_FALSE(form->engine->options().verifyAfterWrite);
    // Read from the file right after the click: the choice is stored at once, not when the window
    // closes.
    EXPECT_EQ(IniFile(ini).readString(QStringLiteral("chipflash"), QStringLiteral("Verify"), {}), QStringLiteral("0"));
    EXPECT_EQ(IniFile(ini).readString(QStringLiteral("ComPort1"), QStringLiteral("Port"), {}), QStringLiteral("ttyUSB0"));

    // Builds the form anew on the same settings file, which stands for the next session. The
    // engine's option is checked beside the box, since a restored tick that did not reach the
    // engine would be of no use.
    make();
    EXPECT_FALSE(form->CheckBoxVerify->isChecked());
    EXPECT_FALSE(form->engine->options().verifyAfterWrite);
    // The way back is tested as well, so a stored 0 is really overwritten and not just added once.
    form->CheckBoxVerify->click();
    EXPECT_TRUE(form->engine->options().verifyAfterWrite);
    make();
    EXPECT_TRUE(form->CheckBoxVerify->isChecked());
    EXPECT_TRUE(asker.errors.isEmpty());
}

TEST_F(VerifyBox, ReadTwiceIsOffAtFirstAndRememberedBesideVerify) {
    const QString ini = form->settingsPath();
    EXPECT_FALSE(form->CheckBoxReadTwice->isChecked());
    EXPECT_EQ(form->engine->options().readPasses, 1);

    form->CheckBoxReadTwice->click();
    // The box turns into a number of passes, 2 when ticked and 1 when not, while the file keeps it
    // as 1 or 0.
    EXPECT_EQ(form->engine->options().readPasses, 2);
    EXPECT_EQ(IniFile(ini).readString(QStringLiteral("chipflash"), QStringLiteral("ReadTwice"), {}), QStringLiteral("1"));
    make();
    EXPECT_TRUE(form->CheckBoxReadTwice->isChecked());
    EXPECT_EQ(form->engine->options().readPasses, 2);
    EXPECT_TRUE(form->CheckBoxVerify->isChecked()) << "each box has its own key";
    form->CheckBoxReadTwice->click();
    make();
    EXPECT_FALSE(form->CheckBoxReadTwice->isChecked());
    EXPECT_TRUE(asker.errors.isEmpty());
}

TEST_F(VerifyBox, AScreenReaderHearsATickedCheckBoxAndItsKey) {
    QAccessibleInterface* box = QAccessible::queryAccessibleInterface(form->CheckBoxVerify);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->role(), QAccessible::CheckBox);
    EXPECT_EQ(box->text(QAccessible::Name), QStringLiteral("Verify"));
    EXPECT_TRUE(box->state().checkable);
    EXPECT_TRUE(box->state().checked);
    // A ticked box is checked but not pressed, unlike the Break button, which reports both while
    // it is down.
    EXPECT_FALSE(box->state().pressed);
    QAccessibleActionInterface* actions = box->actionInterface();
    ASSERT_TRUE(actions);
    // Compared in the platform's own spelling of Alt+V, so the test does not depend on how a
    // desktop writes the modifier.
    EXPECT_EQ(actions->keyBindingsForAction(QAccessibleActionInterface::toggleAction()),
              QStringList{QKeySequence(Qt::ALT | Qt::Key_V).toString(QKeySequence::NativeText)});
    form->CheckBoxVerify->click();
    EXPECT_FALSE(box->state().checked);
}

TEST_F(VerifyBox, TheNewControlsTakeFreeSpaceAtAnySizeAndComeAfterLogByTab) {
    QWidget* chain[] = {form->Button1, form->CheckBoxVerify, form->BtnVerifyFile, form->BtnBlankCheck};
    for (size_t i = 1; i < std::size(chain); ++i) {
        // Labels and other widgets without focus also sit in Qt's focus chain. They are stepped
        // over, as Tab would do, until one that takes focus is found.
        QWidget* next = chain[i - 1]->nextInFocusChain();
        while (next->focusPolicy() == Qt::NoFocus)
            next = next->nextInFocusChain();
        EXPECT_EQ(next, chain[i]) << next->objectName().toStdString();
    }
    form->show();
    // Besides small, middle and large there is a narrow tall and a wide low window, so controls
    // that move with only one edge are tried against those that move with the other.
    for (const QSize size : {QSize(454, 525), QSize(554, 625), QSize(1000, 900), QSize(454, 800), QSize(900, 525)}) {
        form->resize(size);
        // Lets the resize be handled before any geometry is read.
        pump();
        for (QWidget* mine : std::initializer_list<QWidget*>{form->CheckBoxVerify, form->BtnVerifyFile, form->BtnBlankCheck}) {
            QWidget* area = mine->parentWidget();  // the client area the controls sit on
            EXPECT_TRUE(area->rect().contains(mine->geometry())) << mine->objectName().toStdString();
            // Direct children only: their geometry is given in the same parent's coordinates as
            // that of the control under test. Deeper ones are placed relative to another widget
            // and could not be compared.
            for (QWidget* other : area->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                // A hidden widget covers nothing, so its rectangle may overlap. This works only
                // because the form was shown above; before that no child counts as visible.
                if (other == mine || !other->isVisible())
                    continue;
                EXPECT_FALSE(mine->geometry().intersects(other->geometry()))
                    << mine->objectName().toStdString() << " meets " << other->objectName().toStdString() << " at "
                    << size.width() << "x" << size.height();
            }
        }
    }
}

}  // namespace
