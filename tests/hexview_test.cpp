// SPDX-License-Identifier: GPL-3.0-or-later
// The hex view: its rows and differences as text, and the window driven by its keys.
#include <span>

#include <QAccessible>
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "engine/images.h"
#include "hexview/hexrows.h"
#include "hexview/hexview.h"
#include "hexview/tformhex.h"
#include "log/tformlog.h"
#include "support/scriptedasker.h"

using namespace hexrows;

namespace {

// Checks hex rows first as plain functions on byte arrays, then through a real window. The HexRows
// tests need no widget; the HexWindow tests start from a form already showing a 4096-byte chip
// image, send it keys or trigger its actions, and read back the current row, the labels and the
// accessible text. Files pass through a temporary directory, and a scripted asker supplies file
// names and collects errors where a user would meet dialogs.
QByteArray bytes(std::initializer_list<int> v) {
    QByteArray b;
    for (int x : v)
        b.append(char(x));
    return b;
}

// The value wraps every 256 bytes, so byte 0x1C0 holds 0xC0 and a long image repeats the same
// sixteen rows.
QByteArray counting(int n) {
    QByteArray b(n, 0);
    for (int i = 0; i < n; ++i)
        b[i] = char(i);
    return b;
}

// A failed ASSERT leaves only this helper, and the calling test runs on. The file is closed when f
// goes out of scope, so the data can be read as soon as the call returns.
void writeFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

}  // namespace

TEST(HexRows, ARowIsTheAddressTheBytesAndTheirText) {
    const QByteArray image = counting(16) + QByteArray("AB\xC0\xFF", 4);
    EXPECT_EQ(rowText(image, 0),
              QStringLiteral("000000   00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F  ................"));
    // The last row stops where the image does; its text is code page 1251.
    EXPECT_EQ(rowText(image, 1),
              QStringLiteral("000010   41 42 C0 FF                                      ABАя            "));
    // Four bytes fill a quarter of the row, yet padding brings it to full length, which keeps the
    // text column in place.
    EXPECT_EQ(rowText(image, 1).size(), kRowLength);
    // Or ASCII, as an English reader reads bytes.
    EXPECT_EQ(rowText(image, 1, nullptr, ByteText::Ascii),
              QStringLiteral("000010   41 42 C0 FF                                      AB..            "));
}

TEST(HexRows, DifferencesAreMarkedWithoutColour) {
    const QByteArray chip = QByteArray(32, '\xFF');
    QByteArray file = chip;
    file[1] = 0;
    file[2] = 0;
    file[31] = 0x12;
    // The spans only point into the arrays, so chip and file must stay alive and unchanged while a
    // span on them is in use.
    auto span = [](const QByteArray& b) { return std::span(reinterpret_cast<const uint8_t*>(b.constData()), size_t(b.size())); };
    const Comparison d(span(chip), span(file));
    // Bytes 1 and 2 touch and form one range; byte 31 stands alone as the second.
    ASSERT_EQ(d.ranges().size(), 2u);
    EXPECT_TRUE(rowDiffers(d, 0));
    EXPECT_TRUE(rowDiffers(d, 1));
    // One star after the address marks the row, and one follows each differing byte. The bytes
    // shown are those of the chip, FF, not the zeros of the file.
    EXPECT_EQ(rowText(chip, 0, &d).left(18), QStringLiteral("000000 * FF FF*FF*"));
    EXPECT_EQ(rowText(chip, 1, &d).mid(hexColumn(15), 3), QStringLiteral("FF*"));
    // Both ends of a range are inclusive: 1 to 2 is two bytes, and a single byte has the same
    // start and end.
    EXPECT_EQ(rangeText(d.ranges()[0]), QStringLiteral("0x000001–0x000002  2 bytes"));
    EXPECT_EQ(rangeText(d.ranges()[1]), QStringLiteral("0x00001F–0x00001F  1 byte"));
}

TEST(HexRows, AddressesAsTheEditBoxesTakeThem) {
    struct Case { const char* text; std::optional<uint32_t> address; };
    // The limit is the image size, so 4096 is already refused. Decimal 4080 and hex 0FF0 are the
    // same address, the start of the last row; a leading space and a bare x are accepted too.
    const Case cases[] = {{"4080", 4080}, {"$0FF0", 0xFF0}, {"0xff0", 0xFF0}, {" x10", 0x10},
                          {"4096", std::nullopt}, {"-1", std::nullopt}, {"", std::nullopt}, {"ten", std::nullopt}};
    for (const Case& c : cases)
        EXPECT_EQ(parseAddress(QString::fromLatin1(c.text), 4096), c.address) << c.text;
}

// Every test starts with a fresh form and a chip of 256 rows: the first sixteen count from 00 to
// FF, the rest are all FF.
class HexWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        chip = QByteArray(4096, '\xFF');
        chip.replace(0, 256, counting(256));
        form = std::make_unique<TFormHex>(asker);
        form->setChipImage(chip, QStringLiteral("read in file"));
        form->showChipImage();
        form->show();
        // A fatal failure in SetUp keeps the test body from running, so no test sends keys to a
        // window that never appeared.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }

    QString path(const char* name) const { return dir.filePath(QLatin1String(name)); }
    // Asks the accessibility interface, as a screen reader does, so a test sees what would be
    // heard and not just what the view stores.
    QString accessibleRow() const {
        return QAccessible::queryAccessibleInterface(form->View1)->text(QAccessible::Value);
    }

    QTemporaryDir dir;
    // Declared before form and so destroyed after it: the form is constructed with this asker.
    ScriptedAsker asker;
    QByteArray chip;
    std::unique_ptr<TFormHex> form;
};

TEST_F(HexWindow, TheKeysGoFromDifferenceToDifferenceAndTheRowIsHeard) {
    QByteArray file = chip;
    file[0x40] = 0;           // row 4
    file[0x900] = 0;          // row 144
    file[0xFF5] = 0;          // the last row
    file[0xFF6] = 0;
    writeFile(path("file.bin"), file);
    form->compareWithFile(path("file.bin"));
    // Four changed bytes give three entries, because 0xFF5 and 0xFF6 are adjacent.
    EXPECT_EQ(form->ListDiffs->model()->rowCount(), 3);
    EXPECT_EQ(form->ListDiffs->model()->index(2, 0).data().toString(), QStringLiteral("0x000FF5–0x000FF6  2 bytes"));
    EXPECT_EQ(form->View1->currentRow(), 4);  // the first difference at once
    EXPECT_TRUE(form->LabelStatus->text().contains(QStringLiteral("4 bytes in 3 ranges differ from file.bin")));

    form->View1->setFocus();
    QTest::keyClick(form.get(), Qt::Key_F3);
    EXPECT_EQ(form->View1->currentRow(), 144);
    QTest::keyClick(form.get(), Qt::Key_F3);
    EXPECT_EQ(form->View1->currentRow(), 255);
    EXPECT_EQ(accessibleRow(), QStringLiteral("000FF0 * FF FF FF FF FF FF*FF*FF FF FF FF FF FF FF FF FF  яяяяяяяяяяяяяяяя"));
    // The label holds the file's bytes for the current row, so the two zeros appear here while the
    // row itself shows the chip's FF with stars.
    EXPECT_EQ(form->LabelOther->text(), QStringLiteral("file.bin: FF FF FF FF FF 00 00 FF FF FF FF FF FF FF FF FF"));
    EXPECT_FALSE(form->nextDifference());  // nothing after the last
    QTest::keyClick(form.get(), Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(form->View1->currentRow(), 144);
    // One row up from 144 is 143, or 0x8F, whose address is 0x8F0.
    QTest::keyClick(form->View1, Qt::Key_Up);
    EXPECT_EQ(accessibleRow().left(6), QStringLiteral("0008F0"));
}

TEST_F(HexWindow, GoToAddressTakesTheEditBoxFormsAndRefusesOthers) {
    QTest::keyClick(form.get(), Qt::Key_G, Qt::ControlModifier);
    EXPECT_TRUE(form->EditAddress->hasFocus());
    QTest::keyClicks(form->EditAddress, QStringLiteral("$0A00"));
    QTest::keyClick(form->EditAddress, Qt::Key_Return);
    // Sixteen bytes a row: address 0xA00 lies in row 0xA0. Return also hands the focus back to the
    // view.
    EXPECT_EQ(form->View1->currentRow(), 0xA0);
    EXPECT_TRUE(form->View1->hasFocus());
    EXPECT_FALSE(form->goToAddress(QStringLiteral("4096")));  // past the image
    EXPECT_FALSE(form->goToAddress(QStringLiteral("abc")));
    // Neither refused address moved the current row.
    EXPECT_EQ(form->View1->currentRow(), 0xA0);
    EXPECT_TRUE(form->goToAddress(QStringLiteral("16")));
    EXPECT_EQ(form->View1->currentRow(), 1);
}

// The text column reads bytes as the programmer's own texts do or as ASCII, one key apart; what
// is seen and what is heard change together.
TEST_F(HexWindow, TheTextColumnSwitchesBetweenCodePage1251AndAscii) {
    ASSERT_TRUE(form->goToAddress(QStringLiteral("0xC0")));
    // A lambda, so that each call reads the row afresh after a switch. It cuts out just the
    // sixteen characters of the text column.
    const auto text = [this] { return accessibleRow().mid(textColumn(0), kBytesPerRow); };
    EXPECT_TRUE(form->ActCp1251->isChecked()) << "the original texts read code page 1251";
    // Row 0xC holds C0 to CF, which are letters in code page 1251 but lie outside ASCII, so every
    // character changes with the switch.
    EXPECT_EQ(text(), QStringLiteral("АБВГДЕЖЗИЙКЛМНОП"));
    QTest::keyClick(form.get(), Qt::Key_T, Qt::ControlModifier);
    EXPECT_FALSE(form->ActCp1251->isChecked());
    EXPECT_EQ(text(), QString(kBytesPerRow, QLatin1Char('.')));
    EXPECT_EQ(form->View1->currentRowText(), rowText(chip, 0xC, nullptr, ByteText::Ascii));
    form->ActCp1251->trigger();
    EXPECT_EQ(text(), QStringLiteral("АБВГДЕЖЗИЙКЛМНОП"));
}

TEST_F(HexWindow, TheShownImageIsSavedAsItIs) {
    asker.files = {path("out.bin")};
    form->ActSave->trigger();
    QFile f(path("out.bin"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), chip);
}

TEST_F(HexWindow, AFileThatIsNoChipImageIsRefusedAndTheViewStays) {
    // One byte more than the largest image, 524288.
    writeFile(path("big.bin"), QByteArray(524289, 0));
    EXPECT_FALSE(form->openFile(path("big.bin")));
    EXPECT_FALSE(form->openFile(path("missing.bin")));
    ASSERT_EQ(asker.errors.size(), 2);
    EXPECT_TRUE(asker.errors[0].contains(QStringLiteral("524289")));
    EXPECT_TRUE(asker.errors[1].endsWith(QStringLiteral("No such file or directory")));
    // Both failed opens must leave the earlier image in place, not an empty or partly loaded one.
    EXPECT_EQ(form->View1->image(), chip);
}

TEST_F(HexWindow, AWholeChipScrollsByPagesToItsEnd) {
    const QByteArray whole = counting(524288);
    form->setChipImage(whole, QStringLiteral("read in file"));  // shown at once: the chip is shown
    // 524288 bytes at 16 a row.
    EXPECT_EQ(form->View1->rowCount(), 32768);
    form->View1->setFocus();
    QTest::keyClick(form->View1, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(form->View1->currentRow(), 32767);
    EXPECT_EQ(form->View1->topRow() + form->View1->rowsInView() - 1, 32767);
    QTest::keyClick(form->View1, Qt::Key_PageUp);
    // The page depends on the window's height, so the expected row is worked out from rowsInView
    // and not written as a number.
    EXPECT_EQ(form->View1->currentRow(), 32767 - form->View1->rowsInView());
    EXPECT_EQ(accessibleRow().left(6), QStringLiteral("%1").arg(form->View1->currentRow() * 16, 6, 16, QLatin1Char('0')).toUpper());
}

TEST_F(HexWindow, TextImagesAreShownAsTheBytesTheyHold) {
    const QByteArray image = counting(40);
    writeFile(path("image.hex"), intelHexText(image.constData(), image.size()));
    writeFile(path("image.s19"), sRecordText(image.constData(), image.size()));
    ASSERT_TRUE(form->openFile(path("image.hex")));
    EXPECT_EQ(form->View1->image(), image);
    // The name looks like a QString::arg placeholder: if the status were filled in by chained arg
    // calls, a later value could replace the %2 within the name.
    writeFile(path("%2.bin"), image.left(20));
    ASSERT_TRUE(form->openFile(path("%2.bin")));
    EXPECT_EQ(form->LabelStatus->text(), QStringLiteral("%2.bin, 20 bytes"));
    // The 20-byte file is on show now, so the 40-byte image has to be opened again before it can
    // equal image.s19.
    ASSERT_TRUE(form->openFile(path("image.hex")));
    ASSERT_TRUE(form->compareWithFile(path("image.s19")));
    EXPECT_TRUE(form->LabelStatus->text().contains(QStringLiteral("the same as image.s19")));
    asker.files = {path("again.srec")};
    form->ActSave->trigger();
    QFile f(path("again.srec"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Parsing the saved text back proves that the .srec name chose the S-record format and that no
    // byte was lost.
    EXPECT_EQ(parseSRecord(f.readAll(), 524288), image);
}

// A screen reader names every button of the two side windows, the bars' own included.
TEST_F(HexWindow, EveryButtonHasANameToBeHeardBy) {
    TFormLog log;
    log.show();
    for (QWidget* window : std::initializer_list<QWidget*>{form.get(), &log})
        for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
            QAccessibleInterface* i = QAccessible::queryAccessibleInterface(b);
            // Stops here on a missing interface, since the next check dereferences it.
            ASSERT_NE(i, nullptr);
            EXPECT_FALSE(i->text(QAccessible::Name).isEmpty()) << window->objectName().toStdString() << ": "
                                                              << b->objectName().toStdString();
        }
}
