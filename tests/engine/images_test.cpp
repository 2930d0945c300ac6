// SPDX-License-Identifier: GPL-3.0-or-later
// Chip image files on fed text: what each good input gives, where each bad one is refused, and
// that what is saved reads back as the same bytes.
#include <random>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "engine/files/images.h"
#include "support/bytes.h"

namespace {

// Bytes are written as lower-case hex pairs with a blank between them, inside quotes: 0xCA 0xFE
// comes out as "ca fe" and an empty array as "".
void PrintTo(const QByteArray& a, std::ostream* os) { *os << '"' << a.toHex(' ').toStdString() << '"'; }

// Stands for erased flash in the expected images: a gap before a record must come back as 0xFF, so
// a record at 0x0010 has ff(16) in front of its data.
QByteArray ff(int n) { return QByteArray(n, char(0xFF)); }
// A row has either an image and no refusal, or a refusal and an image that is not looked at. The
// fields with defaults stand last, so a good row for the 4096-byte chip can stop after its image.
struct TextCase {
    const char* name;
    ImageFormat format;
    QByteArray text;
    QByteArray image;     // what it gives...
    QString refusal = {}; // ...or the reason it is refused, its line first
    // Addresses from 0 to chipSize - 1 are taken, so with 4096 a record at 0x0FFF passes and one
    // at 0x1000 is refused. Rows that reach 0x10000 and should be taken must give a larger chip.
    uint32_t chipSize = 4096;
};

class ImageText : public ::testing::TestWithParam<TextCase> {};

TEST_P(ImageText, GivesTheImageOrRefusesWithTheLine) {
    const TextCase& c = GetParam();
    // Kept in a lambda so that one call serves both kinds of row: in a good row an exception
    // leaves the test body and fails it, while a refused row makes the call inside the try.
    auto parse = [&] {
        return c.format == ImageFormat::IntelHex ? parseIntelHex(c.text, c.chipSize) : parseSRecord(c.text, c.chipSize);
    };
    if (c.refusal.isEmpty()) {
        EXPECT_EQ(parse(), c.image);
        return;
    }
    try {
        parse();
        // Reached only when no exception came; FAIL records the failure and returns from the test.
        FAIL() << "taken: " << c.text.toStdString();
    } catch (const EImageError& e) {
        EXPECT_EQ(e.message(), c.refusal);
        EXPECT_EQ(e.line(), c.refusal.section(QLatin1Char(' '), 1, 1).section(QLatin1Char(':'), 0, 0).toInt());
    }
}

const ImageFormat H = ImageFormat::IntelHex, S = ImageFormat::SRecord;
const QByteArray kEof = ":00000001FF\n";

// An Intel HEX checksum makes all bytes add up to 0 modulo 256: 04+01+02+03+04 is 0x0E, hence F2.
// An S-record's is the ones' complement, and its count covers address, data and checksum:
// 07+01+02+03+04 is 0x11, hence EE. A linear base of 0001 means 0x10000; a segment of 1000 is
// shifted by four bits, so offset 0005 lands on 0x10005. S108000001020304EE has a wrong checksum
// as well as a wrong count and is refused for the count, so the length has to be checked first.
INSTANTIATE_TEST_SUITE_P(
    Table, ImageText,
    ::testing::Values(
        // --- Intel HEX ---
        TextCase{"hex_data_and_end", H, ":0400000001020304F2\n" + kEof, QByteArray("\x01\x02\x03\x04")},
        TextCase{"hex_gap_before_a_record_is_erased", H, ":02001000AABB89\n" + kEof, ff(16) + "\xAA\xBB"},
        TextCase{"hex_extended_linear_address", H, ":020000040001F9\n:02000000CAFE36\n" + kEof,
                 ff(0x10000) + "\xCA\xFE", {}, 131072},
        TextCase{"hex_extended_segment_address", H, ":020000021000EC\n:0100050011E9\n" + kEof,
                 ff(0x10005) + "\x11", {}, 131072},
        TextCase{"hex_crlf_lower_case_blank_lines_and_dos_end", H,
                 "\r\n:0400000001020304f2\r\n\r\n:00000001ff\r\n\x1A", QByteArray("\x01\x02\x03\x04")},
        TextCase{"hex_after_a_byte_order_mark", H, "\xEF\xBB\xBF:0400000001020304F2\n" + kEof,
                 QByteArray("\x01\x02\x03\x04")},
        TextCase{"hex_start_addresses_are_left_aside", H,
                 ":0400000500000100F6\n:0400000300000000F9\n:0400000001020304F2\n" + kEof,
                 QByteArray("\x01\x02\x03\x04")},
        TextCase{"hex_last_byte_of_the_chip", H, ":010FFF005A97\n" + kEof, ff(4095) + "\x5A"},
        TextCase{"hex_no_data_is_an_empty_image", H, kEof, QByteArray("")},
        TextCase{"hex_end_without_line_end", H, ":0400000001020304F2\n:00000001FF", QByteArray("\x01\x02\x03\x04")},
        TextCase{"hex_bad_checksum", H, ":0400000001020304F2\n:0400000001020304F3\n" + kEof, {},
                 QStringLiteral("line 2: bad checksum")},
        TextCase{"hex_not_a_hex_digit", H, ":04000000010G0304F2\n" + kEof, {},
                 QStringLiteral("line 1: not an Intel HEX record")},
        TextCase{"hex_odd_digit_count", H, ":0400000001020304F\n" + kEof, {},
                 QStringLiteral("line 1: not an Intel HEX record")},
        TextCase{"hex_no_colon_before_the_end", H, "\n0400000001020304F2\n" + kEof, {},
                 QStringLiteral("line 2: not an Intel HEX record")},
        TextCase{"hex_too_short", H, ":00000001\n", {}, QStringLiteral("line 1: not an Intel HEX record")},
        TextCase{"hex_count_does_not_match", H, ":0500000001020304F1\n" + kEof, {},
                 QStringLiteral("line 1: the record's length does not match its byte count")},
        TextCase{"hex_unknown_type", H, ":00000006FA\n" + kEof, {},
                 QStringLiteral("line 1: record type 06 is not supported")},
        TextCase{"hex_segment_record_of_the_wrong_length", H, ":0100000201FC\n" + kEof, {},
                 QStringLiteral("line 1: the record's length does not suit its type")},
        TextCase{"hex_record_past_the_chip", H, ":0400000001020304F2\n:0110000001EE\n" + kEof, {},
                 QStringLiteral("line 2: the record at 0x001000 lies beyond the chip (4096 bytes)")},
        TextCase{"hex_record_running_past_the_chip", H, ":040FFE0001020304E5\n" + kEof, {},
                 QStringLiteral("line 1: the record at 0x000FFE lies beyond the chip (4096 bytes)")},
        TextCase{"hex_extended_address_past_the_chip", H, ":020000040001F9\n:02000000CAFE36\n" + kEof, {},
                 QStringLiteral("line 2: the record at 0x010000 lies beyond the chip (65536 bytes)"), 65536},
        TextCase{"hex_two_records_for_one_byte", H, ":0400000001020304F2\n:020002000909EA\n" + kEof, {},
                 QStringLiteral("line 2: the record at 0x000002 overlaps an earlier one")},
        TextCase{"hex_cut_off_before_its_end", H, ":0400000001020304F2\n", {},
                 QStringLiteral("line 2: the end record is missing")},
        TextCase{"hex_empty_text", H, "", {}, QStringLiteral("line 1: the end record is missing")},
        TextCase{"hex_data_after_the_end", H, kEof + ":0400000001020304F2\n", {},
                 QStringLiteral("line 2: data after the end record")},
        TextCase{"hex_a_line_no_record_is_as_long_as", H, ":" + QByteArray(5000, '0') + "\n" + kEof, {},
                 QStringLiteral("line 1: not an Intel HEX record")},
        TextCase{"hex_binary_bytes", H, QByteArray("\x00\x01\xFF:\n", 5) + kEof, {},
                 QStringLiteral("line 1: not an Intel HEX record")},

        // --- S-record ---
        TextCase{"srec_header_data_count_end", S, "S0050000686929\nS107000001020304EE\nS5030001FB\nS9030000FC\n",
                 QByteArray("\x01\x02\x03\x04")},
        TextCase{"srec_24_and_32_bit_addresses", S, "S205010000AB4E\nS30600010001CD2A\nS804000000FB\n",
                 ff(0x10000) + "\xAB\xCD", {}, 131072},
        TextCase{"srec_32_bit_end", S, "S107000001020304EE\nS70500000000FA\n", QByteArray("\x01\x02\x03\x04")},
        TextCase{"srec_without_header_or_count", S, "S10400207764\nS9030000FC\n", ff(0x20) + "\x77"},
        TextCase{"srec_24_bit_count", S, "S107000001020304EE\nS604000001FA\nS9030000FC\n",
                 QByteArray("\x01\x02\x03\x04")},
        TextCase{"srec_lower_case_s_is_no_record", S, "s107000001020304ee\r\nS9030000fc\r\n", {},
                 QStringLiteral("line 1: not an S-record")},
        TextCase{"srec_lower_case_digits", S, "S107000001020304ee\r\nS9030000fc\r\n", QByteArray("\x01\x02\x03\x04")},
        TextCase{"srec_no_data_is_an_empty_image", S, "S0050000686929\nS9030000FC\n", QByteArray("")},
        TextCase{"srec_bad_checksum", S, "S0050000686929\nS107000001020304EF\nS9030000FC\n", {},
                 QStringLiteral("line 2: bad checksum")},
        TextCase{"srec_count_does_not_match", S, "S108000001020304EE\nS9030000FC\n", {},
                 QStringLiteral("line 1: the record's length does not match its byte count")},
        TextCase{"srec_count_record_disagrees", S, "S107000001020304EE\nS5030002FA\nS9030000FC\n", {},
                 QStringLiteral("line 2: the count record says 2 data records, 1 came before it")},
        TextCase{"srec_reserved_type", S, "S4030000FC\nS9030000FC\n", {},
                 QStringLiteral("line 1: record type S4 is not supported")},
        TextCase{"srec_end_with_data", S, "S904000001FA\n", {},
                 QStringLiteral("line 1: the record's length does not suit its type")},
        TextCase{"srec_record_past_the_chip", S, "S104100001EA\nS9030000FC\n", {},
                 QStringLiteral("line 1: the record at 0x001000 lies beyond the chip (4096 bytes)")},
        TextCase{"srec_not_a_record", S, "S107000001020304EE\n:0400000001020304F2\nS9030000FC\n", {},
                 QStringLiteral("line 2: not an S-record")},
        TextCase{"srec_cut_off_before_its_end", S, "S0050000686929\nS107000001020304EE\n", {},
                 QStringLiteral("line 3: the end record is missing")},
        TextCase{"srec_data_after_the_end", S, "S9030000FC\nS107000001020304EE\n", {},
                 QStringLiteral("line 2: data after the end record")},
        TextCase{"srec_two_records_for_one_byte", S, "S107000001020304EE\nS107000001020304EE\nS9030000FC\n", {},
                 QStringLiteral("line 2: the record at 0x000000 overlaps an earlier one")}),
    [](const auto& info) { return std::string(info.param.name); });

// The text a save writes, as any other tool would read it.
TEST(ImageSave, WritesTheRecordsOtherToolsRead) {
    const QByteArray three("\x01\x02\x03");
    // The type 04 record is written even when the upper address is 0. The checksums are 02+04 =
    // 06, hence FA, and 03+01+02+03 = 09, hence F7. The text is compared whole, so letter case,
    // record order and line ends are fixed here too.
    EXPECT_EQ(intelHexText(three.constData(), 3), QByteArray(":020000040000FA\n:03000000010203F7\n:00000001FF\n"));
    // The header's count 0C stands for 2 address bytes, 9 data bytes and the checksum. The S5
    // record carries the number of data records, here 0001; the header is not counted.
    EXPECT_EQ(sRecordText(three.constData(), 3),
              QByteArray("S00C000063686970666C61736841\nS1060000010203F3\nS5030001FB\nS9030000FC\n"));

    // Past 64 KiB: a type 04 record where the next 64 KiB begins; S2 records and S8 for the
    // 24-bit addresses; records as long as asked.
    const QByteArray big = randomBytes(0x10010, 3);
    // With 32 bytes to a record the first 64 KiB takes 0x10000 / 32 = 2048 data records; the
    // remaining 16 bytes follow the second address record.
    const QByteArray hex = intelHexText(big.constData(), big.size(), 32);
    const QList<QByteArray> hexLines = hex.split('\n');
    // Index 0 is the first type 04 record, so the data begins at index 1 with count 0x20, address
    // 0000 and type 00. value() gives an empty array for an absent line, so a text that is too
    // short fails the comparison and does not stop the program.
    EXPECT_EQ(hexLines.value(1).left(9), QByteArray(":20000000"));
    // The colon, two digits of count, four of address, two of type and two of checksum make 11;
    // the 32 data bytes add 64 digits.
    EXPECT_EQ(hexLines.value(1).size(), 11 + 64);
    // One address record and 2048 data records come first, which puts the second address record at
    // index 2049.
    EXPECT_EQ(hexLines.value(1 + 0x10000 / 32), QByteArray(":020000040001F9"));
    EXPECT_EQ(hex.count(":02000004"), 2);
    const QByteArray srec = sRecordText(big.constData(), big.size());
    // Count 0x14 is 3 address bytes, 16 data bytes and the checksum. The line feed can be asked
    // for because the header comes before the first data record.
    EXPECT_TRUE(srec.contains("\nS2140000"));
    // The address width is one for the whole image: even the records below 0x10000 are S2 when the
    // image runs past that address.
    EXPECT_FALSE(srec.contains("\nS1"));
    // 0x10010 bytes at 16 to a record make 0x1001 records, and 03+10+01 is 0x14, hence EB.
    EXPECT_TRUE(srec.endsWith("S5031001EB\nS804000000FB\n"));  // 0x1001 records
}

struct RoundTrip {
    const char* name;
    ImageFormat format;
    // Only the writer is told this; the parser has to take the length from each record's count.
    int recordBytes;
};

class ImageRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

// Whatever the chip holds, erased bytes and 0x00 included, a save reads back the same.
TEST_P(ImageRoundTrip, SavedImageReadsBackTheSame) {
    const RoundTrip& c = GetParam();
    // 70000 bytes run past 0x10000, so both formats have to write addresses wider than 16 bits.
    QByteArray mixed = randomBytes(70000, 11);
    // This run covers many whole records of 16 or 32 bytes. A writer that left them out would
    // still pass here, since the parser fills gaps with 0xFF; the wholly erased images below are
    // what would show it.
    mixed.replace(100, 3000, ff(3000));
    mixed.replace(40000, 500, QByteArray(500, '\0'));
    // Erased images need their 0xFF bytes written out: a parsed image ends at the last byte a
    // record gave, so erased bytes left out at the end would come back as a shorter image. The
    // empty image has to give a text that parses to nothing without being refused.
    for (const QByteArray& image : {QByteArray(), QByteArray("\xFF"), randomBytes(4096, 1), mixed,
                                    randomBytes(524288, 2), ff(524288)}) {
        const QByteArray text = c.format == ImageFormat::IntelHex
                                    ? intelHexText(image.constData(), image.size(), c.recordBytes)
                                    : sRecordText(image.constData(), image.size(), "image.s19", c.recordBytes);
        // The largest images are as long as the chip size given here, so their last record ends on
        // the chip's last address.
        const QByteArray back = c.format == ImageFormat::IntelHex ? parseIntelHex(text, 524288) : parseSRecord(text, 524288);
        EXPECT_EQ(back.size(), image.size());
        // Compared as a bool, because EXPECT_EQ would print both arrays on a failure, up to 512
        // KiB each.
        EXPECT_TRUE(back == image) << image.size() << " bytes";
        // The cut at 4096 bytes may fall inside a record; the complete lines before it have to be
        // enough.
        EXPECT_EQ(imageFormatByContent(text.left(4096)), c.format);
    }
}

// The names become part of the test names, where gtest takes only letters, digits and underscores
// and no two alike.
INSTANTIATE_TEST_SUITE_P(Formats, ImageRoundTrip,
                         ::testing::Values(RoundTrip{"IntelHex16", ImageFormat::IntelHex, 16},
                                           RoundTrip{"IntelHex32", ImageFormat::IntelHex, 32},
                                           RoundTrip{"SRecord16", ImageFormat::SRecord, 16},
                                           RoundTrip{"SRecord32", ImageFormat::SRecord, 32}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ImageFormatChoice, ByNameByExtensionAndByContent) {
    EXPECT_EQ(imageFormatByName(QStringLiteral("raw")), ImageFormat::Raw);
    EXPECT_EQ(imageFormatByName(QStringLiteral("ihex")), ImageFormat::IntelHex);
    EXPECT_EQ(imageFormatByName(QStringLiteral("srec")), ImageFormat::SRecord);
    // "hex" is a file extension and not a format name, so it gives nothing and not IntelHex.
    EXPECT_EQ(imageFormatByName(QStringLiteral("hex")), std::nullopt);
    // Goes from name to format and back, so the two functions have to agree on the spelling.
    for (const char* name : {"raw", "ihex", "srec"})
        EXPECT_EQ(imageFormatName(*imageFormatByName(QLatin1String(name))), QLatin1String(name));

    // Only the last extension counts, in either letter case, and a folder's name does not:
    // chip.hex.bin is Raw and hex/chip is Auto. Auto means that the name decides nothing, which is
    // kept apart from Raw.
    const struct {
        const char* path;
        ImageFormat format;
    } byName[] = {
        {"a/chip.hex", H}, {"chip.HEX", H}, {"chip.ihx", H},  {"chip.s19", S},   {"chip.s28", S},
        {"chip.S37", S},   {"chip.srec", S}, {"chip.mot", S},  {"chip.bin", ImageFormat::Raw},
        {"chip.rom", ImageFormat::Raw}, {"chip", ImageFormat::Auto}, {"chip.txt", ImageFormat::Auto},
        {"hex/chip", ImageFormat::Auto}, {"chip.hex.bin", ImageFormat::Raw},
    };
    for (const auto& c : byName)
        EXPECT_EQ(imageFormatByExtension(QLatin1String(c.path)), c.format) << c.path;

    // A format is recognised from complete lines that are records with a right checksum, all of
    // one format. An unfinished last line proves nothing and does no harm, unless it holds a byte
    // that is no text, such as 0x80. The other heads come out as Raw, the empty one too.
    const struct {
        const char* name;
        QByteArray head;
        ImageFormat format;
    } byContent[] = {
        {"hex", ":0400000001020304F2\n" + kEof, H},
        {"hex, the head cut in a line", ":0400000001020304F2\r\n:04000000010203", H},
        {"srec", "S0050000686929\nS107000001020304EE\n", S},
        {"srec after a byte order mark", "\xEF\xBB\xBFS0050000686929\nS107000001020304EE\n", S},
        {"a first line cut off is no proof", ":0400000001020304F2", ImageFormat::Raw},
        {"a bad checksum is no proof", ":0400000001020304F3\n" + kEof, ImageFormat::Raw},
        {"the two mixed", ":0400000001020304F2\nS107000001020304EE\n", ImageFormat::Raw},
        {"a binary byte", ":0400000001020304F2\n\x80", ImageFormat::Raw},
        {"a text that is no image", "hello\n", ImageFormat::Raw},
        {"erased bytes", ff(4096), ImageFormat::Raw},
        {"nothing", "", ImageFormat::Raw},
    };
    for (const auto& c : byContent)
        EXPECT_EQ(imageFormatByContent(c.head), c.format) << c.name;
}

class ImageFiles : public ::testing::Test {
protected:
    // The file is closed when f goes out of scope, before the caller loads it. A name used twice
    // in one test is simply overwritten, since WriteOnly truncates.
    QString file(const QString& name, const QByteArray& content) {
        const QString path = dir.filePath(name);
        QFile f(path);
        // EXPECT and not ASSERT, because a fatal gtest assertion returns without a value and does
        // not compile in a function that returns one.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path;
    }
    // The refusal's text, or "" when the file was taken.
    static QString refusal(const QString& path, uint32_t chipSize, ImageFormat format = ImageFormat::Auto) {
        // The handler has to get EImageError as well: the refusal of past.s28 with its line number
        // comes through here, and the same call is caught as EImageError further down. An
        // exception of another kind goes on to the test and fails it.
        try {
            loadImage(path, chipSize, format);
            return QString();
        } catch (const EInOutError& e) {
            return e.message();
        }
    }
    // gtest makes a new fixture for each test, so each one starts with an empty folder, which is
    // removed with its contents afterwards.
    QTemporaryDir dir;
};

// The extension decides, raw when it names no format, as a save to that name does; an
// explicit format overrides. What a raw file looks like is said, never acted on.
TEST_F(ImageFiles, FormatByExtensionAndAnExplicitOneOverrides) {
    const QByteArray hexText = ":0400000001020304F2\n" + kEof;
    const QByteArray srecText = "S107000001020304EE\nS9030000FC\n";
    const QByteArray four("\x01\x02\x03\x04");
    const ImageFormat R = ImageFormat::Raw, Auto = ImageFormat::Auto;
    const struct {
        const char* name;
        QByteArray content;
        ImageFormat asked;
        QByteArray image;
        ImageFormat readAs;
        // Differs from Raw only where no format was asked for and the name led to raw. The row
        // "image.hex2" holds Intel HEX text but asks for raw, so it stays Raw.
        ImageFormat looksLike = ImageFormat::Raw;
    } cases[] = {
        {"image.hex", hexText, Auto, four, H},
        {"image.dat", hexText, Auto, hexText, R, H},
        {"image", srecText, Auto, srecText, R, S},
        {"image.txt", hexText, Auto, hexText, R, H},
        {"image.bin", hexText, Auto, hexText, R, H},
        {"image.hex2", hexText, R, hexText, R},
        {"image.txt", hexText, R, hexText, R},
        {"dump.hex", QByteArray("\x00\x01\x02", 3), R, QByteArray("\x00\x01\x02", 3), R},
        {"image.s19", hexText, H, four, H},
        {"blob", QByteArray("\x00\xFF\x10", 3), Auto, QByteArray("\x00\xFF\x10", 3), R},
    };
    for (const auto& c : cases) {
        const QString path = file(QLatin1String(c.name), c.content);
        const Image image = loadImage(path, 4096, c.asked);
        EXPECT_EQ(image.bytes, c.image) << c.name;
        EXPECT_EQ(image.format, c.readAs) << c.name;
        EXPECT_EQ(image.looksLike, c.looksLike) << c.name;
        // The note is for a file taken as raw by its name while its content is record text; even
        // image.bin gets one, whose extension does name raw. A format asked for outright gives no
        // note, since the choice was then made on purpose.
        const QString note = rawImageNote(path, image);
        if (c.looksLike == H)
            EXPECT_EQ(note.toStdString(), QStringLiteral("%1 looks like Intel HEX text, but by its name it is raw bytes and is taken "
                                                         "as such (a .hex name, or chipflash-cli --format ihex, reads it as Intel HEX)")
                                              .arg(path).toStdString());
        else if (c.looksLike == S)
            EXPECT_TRUE(note.endsWith(QStringLiteral("(a .s19 name, or chipflash-cli --format srec, reads it as S-record)"))) << c.name;
        else
            EXPECT_TRUE(note.isEmpty()) << c.name;
    }
}

// Refused with what the operator needs to mend it: both sizes, the line, the address.
TEST_F(ImageFiles, WhatCannotGoOnTheChipIsRefused) {
    const QString big = file(QStringLiteral("big.bin"), QByteArray());
    // 1.5 GB that the disk does not hold: a refusal that read it would take that much memory.
    ASSERT_TRUE(QFile(big).resize(1536LL * 1024 * 1024));
    EXPECT_EQ(refusal(big, 524288), big + QStringLiteral(" is larger than the chip: 1610612736 bytes, the chip 524288"));
    // Asking for raw outright must not get round the size limit, nor change the message.
    EXPECT_EQ(refusal(big, 524288, ImageFormat::Raw), refusal(big, 524288));

    // 4097 bytes are refused and 4096 are taken, which sets the limit exactly at the chip size.
    const QString over = file(QStringLiteral("over.rom"), ff(4097));
    EXPECT_EQ(refusal(over, 4096), over + QStringLiteral(" is larger than the chip: 4097 bytes, the chip 4096"));
    EXPECT_EQ(refusal(file(QStringLiteral("fits.rom"), ff(4096)), 4096), QString());
    const QString empty = file(QStringLiteral("empty.bin"), QByteArray());
    EXPECT_EQ(refusal(empty, 4096), empty + QStringLiteral(" is empty"));
    // The parser gives an empty image for this same text without complaint; it is loadImage that
    // refuses a file with nothing to write.
    const QString noData = file(QStringLiteral("nodata.hex"), kEof);
    EXPECT_EQ(refusal(noData, 4096), noData + QStringLiteral(" holds no data record"));
    const QString past = file(QStringLiteral("past.s28"), "S0050000686929\nS104100001EA\nS9030000FC\n");
    EXPECT_EQ(refusal(past, 4096),
              QStringLiteral("Cannot read %1: line 2: the record at 0x001000 lies beyond the chip (4096 bytes)").arg(past));
    // A name from outside stays on its line.
    const QString broken = file(QStringLiteral("two\nlines.bin"), ff(4097));
    // The line feed in the name is shown as the visible sign ␊, so the refusal remains a single
    // line.
    EXPECT_EQ(refusal(broken, 4096),
              dir.filePath(QString::fromUtf8("two␊lines.bin")) + QStringLiteral(" is larger than the chip: 4097 bytes, the chip 4096"));
    const QString missing = dir.filePath(QStringLiteral("missing.hex"));
    EXPECT_EQ(refusal(missing, 4096), QStringLiteral("Cannot open %1: No such file or directory").arg(missing));
    try {
        // The same file again, for the fields behind the message: line and address as numbers, and
        // the detail, which is not part of message().
        loadImage(past, 4096);
    } catch (const EImageError& e) {
        EXPECT_EQ(e.line(), 2);
        EXPECT_EQ(e.address(), 0x1000);
        EXPECT_EQ(e.detail(), QStringLiteral("Nothing was sent to the programmer."));
    }
}

TEST_F(ImageFiles, SaveByExtensionOrAsAskedReadsBackTheSame) {
    // As long as the chip size given to loadImage below, so the image just fits.
    const QByteArray chip = randomBytes(8192, 4);
    // The names must differ from one another, because the count of files at the end expects one
    // for each row. The row raw.hex shows that a format asked for wins over an extension that
    // names another.
    const struct {
        const char* name;
        ImageFormat asked;
        ImageFormat written;
    } cases[] = {
        {"chip.hex", ImageFormat::Auto, H},         {"chip.mot", ImageFormat::Auto, S},
        {"chip.bin", ImageFormat::Auto, ImageFormat::Raw}, {"chip", ImageFormat::Auto, ImageFormat::Raw},
        {"chip.dump", ImageFormat::Auto, ImageFormat::Raw}, {"chip.bin2", H, H},
        {"chip.hex2", S, S},                         {"raw.hex", ImageFormat::Raw, ImageFormat::Raw},
    };
    for (const auto& c : cases) {
        const QString path = dir.filePath(QLatin1String(c.name));
        // The answer is the format that will really be written, so a request for Auto has to be
        // settled here: with no known extension it becomes Raw.
        EXPECT_EQ(saveFormatFor(path, c.asked), c.written) << c.name;
        saveImage(path, chip.constData(), chip.size(), c.asked);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        // Two characters are enough to tell the texts apart: Intel HEX starts with its address
        // record, S-record with its header.
        if (c.written == ImageFormat::Raw)
            EXPECT_TRUE(text == chip) << c.name;
        else
            EXPECT_EQ(text.left(2), c.written == H ? QByteArray(":0") : QByteArray("S0")) << c.name;
        // Loaded with the request it was saved with. Under Auto, raw.hex would be parsed as Intel
        // HEX because of its name.
        const Image back = loadImage(path, 8192, c.asked);
        EXPECT_TRUE(back.bytes == chip) << c.name;
        EXPECT_EQ(back.format, c.written) << c.name;
    }
    // Hidden files are counted too, since a temporary may have a name with a leading dot.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), int(std::size(cases)))
        << "no temporary left";
}

}  // namespace
