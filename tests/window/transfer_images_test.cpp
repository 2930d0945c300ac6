// SPDX-License-Identifier: GPL-3.0-or-later
// Chip images in every format through the window, end to end against the simulated programmer:
// what the chip holds after a write, what a read saves, and what is refused before a frame.
#include "engine/files/images.h"
#include "engine/core/session.h"
#include "transfer_fixture.h"

namespace {

// Records written here, not by the program, so the program's reader meets a writer it does
// not share code with.
QByteArray ihexRecord(int type, int offset, const QByteArray& data) {
    QByteArray b;
    b.append(char(data.size()));
    b.append(char(offset >> 8));
    b.append(char(offset));
    b.append(char(type));
    b.append(data);
    int sum = 0;
    for (const char c : b)
        sum += uint8_t(c);
    b.append(char(-sum));
    return ':' + b.toHex().toUpper() + "\r\n";
}
QByteArray srecRecord(int type, uint32_t address, int width, const QByteArray& data) {
    QByteArray b;
    b.append(char(width + data.size() + 1));
    for (int i = width - 1; i >= 0; --i)
        b.append(char(address >> (8 * i)));
    b.append(data);
    int sum = 0;
    for (const char c : b)
        sum += uint8_t(c);
    b.append(char(~sum));
    return 'S' + QByteArray::number(type) + b.toHex().toUpper() + '\n';
}

// Two pieces with an untouched gap between them, the second ending short of a whole block:
// the image runs from 0 to 0x1103, the gap erased.
const QByteArray kLow = QByteArray("\x00\x11\x22\x33\x44\x55\x66\x77\x88\x99", 10);
const QByteArray kHigh = QByteArray("\xA5\x5A\x0F", 3);
constexpr int kHighAt = 0x1100;

QByteArray imageBytes() {
    QByteArray a(kHighAt + kHigh.size(), char(0xFF));
    a.replace(0, kLow.size(), kLow);
    a.replace(kHighAt, kHigh.size(), kHigh);
    return a;
}

struct FormatCase {
    const char* name;
    QString file;
    QByteArray content;
    QString readInto;  // where the chip is read back to
};

class TransferImages : public TransferTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(TransferImages, ChipHoldsTheImageAndReadsBackInTheSameFormat) {
    const FormatCase& c = GetParam();
    useSize(8192);
    form->Memo1->clear();
    const QByteArray old = fillChipRandomly(21).left(8192);
    const QString path = writeFile(c.file, c.content.isNull() ? imageBytes() : c.content);
    const int n = imageBytes().size();
    asker.files = {path};

    form->BtnWrFromFile->click();

    EXPECT_TRUE(asker.errors.isEmpty()) << asker.errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(ownLines(), (QStringList{QStringLiteral("Size %1").arg(n),
                                       QStringLiteral("The image is %1 bytes, the chip 8192: the rest of the chip is "
                                                      "left as it is").arg(n),
                                       QStringLiteral("Ok %1 Byte  %2 bit").arg(n).arg(n * 8)}));
    // The blocks from address 0 to the last byte given, gaps as 0xFF; flash only clears bits,
    // and past the image the chip keeps what it held.
    const QByteArray bytes = imageBytes();
    QByteArray expected = old;
    for (int i = 0; i < n; ++i)
        expected[i] = char(uint8_t(old[i]) & uint8_t(bytes[i]));
    EXPECT_EQ(chip().left(8192), expected);
    size_t blocks = 0;
    for (const Received& r : received())
        blocks += r.frame[1] == 2;
    EXPECT_EQ(blocks, size_t((n + 7) / 8));

    // Read back in the same format: the file is the chip, every byte of it.
    const QString back = files.filePath(c.readInto);
    asker.files = {back};
    form->BtnReadInFile->click();
    ASSERT_TRUE(runUntil([&] { return logHasPrefix(QStringLiteral("Save to File")); }));
    EXPECT_EQ(lastLine(), saved(back, 8192));
    const Image readBack = loadImage(back, 8192);
    EXPECT_EQ(readBack.format, imageFormatByExtension(c.readInto));
    EXPECT_TRUE(readBack.bytes == expected);
}

QByteArray hexFile() {
    return ihexRecord(4, 0, QByteArray(2, '\0')) + ihexRecord(0, kHighAt, kHigh) + ihexRecord(0, 0, kLow) +
           ihexRecord(1, 0, {});
}

INSTANTIATE_TEST_SUITE_P(
    Formats, TransferImages,
    ::testing::Values(
        FormatCase{"Raw", QStringLiteral("image.bin"), QByteArray(), QStringLiteral("back.bin")},
        // Records in any order, an extended address of 0, CRLF line ends.
        FormatCase{"IntelHex", QStringLiteral("image.hex"), hexFile(), QStringLiteral("back.hex")},
        FormatCase{"SRecord", QStringLiteral("image.s19"),
                   srecRecord(0, 0, 2, "image") + srecRecord(1, 0, 2, kLow) + srecRecord(2, kHighAt, 3, kHigh) +
                       srecRecord(5, 2, 2, {}) + srecRecord(9, 0, 2, {}),
                   QStringLiteral("back.srec")}),
    [](const auto& info) { return std::string(info.param.name); });

class TransferImageRefusal : public TransferTest {};

// A chip whose bytes happen to be Intel HEX text, read into a file whose name names no format
// and written back: the file is raw both ways, and the chip gets every byte of it back.
TEST_F(TransferImageRefusal, ARawDumpThatLooksLikeRecordsGoesBackWhole) {
    useSize(4096);
    QByteArray dump = ihexRecord(0, 0, kLow) + ihexRecord(1, 0, {});
    dump += QByteArray(4096 - dump.size(), '\n');
    device->setMemory(0, std::span(reinterpret_cast<const uint8_t*>(dump.constData()), size_t(dump.size())));
    const QString path = files.filePath(QStringLiteral("dump"));
    asker.files = {path};
    form->BtnReadInFile->click();
    ASSERT_TRUE(runUntil([&] { return logHasPrefix(QStringLiteral("Save to File ")); }));
    ASSERT_EQ(readFile(path), dump);

    device->fill(0xFF);
    form->Memo1->clear();
    asker.files = {path};
    form->BtnWrFromFile->click();

    EXPECT_EQ(chip().left(4096), dump);
    EXPECT_EQ(ownLines(), (QStringList{QStringLiteral("%1 looks like Intel HEX text, but by its name it is raw bytes and is "
                                                      "taken as such (a .hex name, or chipflash-cli --format ihex, reads it "
                                                      "as Intel HEX)").arg(path),
                                       QStringLiteral("Size 4096"), QStringLiteral("Ok 4096 Byte  32768 bit")}));
    EXPECT_TRUE(asker.errors.isEmpty());
}

// A text image that cannot be on the chip: the error box names the line and the address, and
// nothing reaches the wire, the traffic log or the chip.
TEST_F(TransferImageRefusal, ABadTextImageIsRefusedBeforeTheFirstFrame) {
    useSize(4096);
    form->Memo1->clear();
    const QByteArray before = fillChipRandomly(22);
    const struct {
        const char* file;
        QByteArray content;
        QString error;
    } cases[] = {
        {"past.hex", ihexRecord(0, 0, kLow) + ihexRecord(4, 0, QByteArray("\x00\x01", 2)) + ihexRecord(0, 0, kHigh) +
                         ihexRecord(1, 0, {}),
         QStringLiteral("Cannot read %1: line 3: the record at 0x010000 lies beyond the chip (4096 bytes)")},
        {"crc.s19", srecRecord(1, 0, 2, kLow) + "S1060000A55A0F99\n" + srecRecord(9, 0, 2, {}),
         QStringLiteral("Cannot read %1: line 2: bad checksum.")},
        {"cut.hex", ihexRecord(0, 0, kLow), QStringLiteral("Cannot read %1: line 2: the end record is missing.")},
        {"nodata.mot", srecRecord(0, 0, 2, "x") + srecRecord(9, 0, 2, {}), QStringLiteral("%1 holds no data record.")},
    };
    for (const auto& c : cases) {
        asker.errors.clear();
        asker.details.clear();
        const QString path = writeFile(QLatin1String(c.file), c.content);
        asker.files = {path};
        form->BtnWrFromFile->click();
        settle();
        EXPECT_EQ(asker.errors.join(QLatin1Char('\n')).toStdString(), c.error.arg(path).toStdString());
        EXPECT_EQ(asker.details, QStringList{QStringLiteral("Nothing was sent to the programmer.")});
    }
    EXPECT_TRUE(received().empty());
    EXPECT_TRUE(traffic().isEmpty());
    EXPECT_TRUE(mainLog().isEmpty());
    EXPECT_EQ(chip(), before);
    EXPECT_TRUE(noneRefused());
}

// Every file dialog offers the image formats and all files; the save dialog starts where the
// last file was saved, as the open dialog starts where the last one was written from.
TEST_F(TransferImageRefusal, DialogsOfferTheFormatsAndRememberTheSaveFolder) {
    useSize(4096);
    QDir(files.path()).mkpath(QStringLiteral("dumps"));
    const QString dumps = files.filePath(QStringLiteral("dumps"));
    asker.files = {dumps + QStringLiteral("/one.hex"), dumps + QStringLiteral("/two.s19"), QString(), QString(),
                   QString()};
    form->BtnReadInFile->click();
    ASSERT_TRUE(runUntil([&] { return logHasPrefix(QStringLiteral("Save to File")); }));
    form->BtnReadBytes->click();
    ASSERT_TRUE(runUntil([&] { return mainLog().count(saved(dumps + QStringLiteral("/two.s19"), 4096)) == 1; }, 60000));
    form->BtnReadInFile->click();  // cancelled
    form->BtnWrFromFile->click();  // cancelled
    form->BtnVerifyFile->click();  // cancelled

    const QString filters = QStringLiteral("Chip images (*.bin *.rom *.hex *.ihx *.s19 *.s28 *.s37 *.srec *.mot);;"
                                           "All files (*)");
    EXPECT_EQ(asker.fileFilters, QStringList(5, filters));
    EXPECT_EQ(asker.fileDirs, (QStringList{QString(), dumps + QLatin1Char('/'), dumps + QLatin1Char('/'), QString(),
                                           QString()}));
    // Each saved in the format its name asks for.
    EXPECT_EQ(loadImage(dumps + QStringLiteral("/one.hex"), 4096).format, ImageFormat::IntelHex);
    EXPECT_EQ(loadImage(dumps + QStringLiteral("/two.s19"), 4096).format, ImageFormat::SRecord);
    EXPECT_TRUE(loadImage(dumps + QStringLiteral("/one.hex"), 4096).bytes == chip().left(4096));
}

}  // namespace
