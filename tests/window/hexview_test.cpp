// SPDX-License-Identifier: GPL-3.0-or-later
// The hex view: its rows and differences as text, and the window driven by its keys.
#include <span>

#include <QAccessible>
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusBar>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "engine/files/checksum.h"
#include "engine/files/images.h"
#include "hexview/hexrows.h"
#include "hexview/hexview.h"
#include "hexview/tformhex.h"
#include "log/tformlog.h"
#include "support/scriptedasker.h"

using namespace hexrows;

// Ranges as the operator reads them when a test fails.
void PrintTo(const ImageEdit::Range& r, std::ostream* os) { *os << "{0x" << std::hex << r.at << ", " << std::dec << r.count << "}"; }

namespace {

QByteArray bytes(std::initializer_list<int> v) {
    QByteArray b;
    for (int x : v)
        b.append(char(x));
    return b;
}

QByteArray counting(int n) {
    QByteArray b(n, 0);
    for (int i = 0; i < n; ++i)
        b[i] = char(i);
    return b;
}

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
    EXPECT_EQ(rowText(image, 1).size(), kRowLength);
    // Or ASCII, as an English reader reads bytes.
    EXPECT_EQ(rowText(image, 1, nullptr, ByteText::Ascii),
              QStringLiteral("000010   41 42 C0 FF                                      AB..            "));
}

TEST(HexRows, DifferencesAndChangesAreMarkedWithoutColour) {
    const QByteArray chip = QByteArray(32, '\xFF');
    QByteArray file = chip;
    file[1] = 0;
    file[2] = 0;
    file[31] = 0x12;
    auto span = [](const QByteArray& b) { return std::span(reinterpret_cast<const uint8_t*>(b.constData()), size_t(b.size())); };
    const Comparison d(span(chip), span(file));
    ASSERT_EQ(d.ranges().size(), 2u);
    EXPECT_TRUE(rowDiffers(d, 0));
    EXPECT_TRUE(rowDiffers(d, 1));
    EXPECT_EQ(rowText(chip, 0, &d).left(18), QStringLiteral("000000 * FF FF*FF*"));
    EXPECT_EQ(rowText(chip, 1, &d).mid(hexColumn(15), 3), QStringLiteral("FF*"));
    EXPECT_EQ(rangeText(d.ranges()[0]), QStringLiteral("0x000001–0x000002  2 bytes"));
    EXPECT_EQ(rangeText(d.ranges()[1]), QStringLiteral("0x00001F–0x00001F  1 byte"));

    // Changed since opened: "+"; changed and differing: "#", the row's mark too.
    QByteArray now = chip;
    now[0] = 0x11;
    now[2] = 0x22;
    now[20] = 0x33;
    EXPECT_EQ(rowText(now, 0, &d, ByteText::Cp1251, &chip).left(18), QStringLiteral("000000 # 11+FF*22#"));
    EXPECT_EQ(rowText(now, 1, nullptr, ByteText::Cp1251, &chip).left(24), QStringLiteral("000010 + FF FF FF FF 33+"));
    EXPECT_EQ(rowText(chip, 1, nullptr, ByteText::Cp1251, &chip).left(9), QStringLiteral("000010   "));
}

TEST(HexRows, AddressesAsTheEditBoxesTakeThem) {
    struct Case { const char* text; std::optional<uint32_t> address; };
    const Case cases[] = {{"4080", 4080}, {"$0FF0", 0xFF0}, {"0xff0", 0xFF0}, {" x10", 0x10},
                          {"4096", std::nullopt}, {"-1", std::nullopt}, {"", std::nullopt}, {"ten", std::nullopt}};
    for (const Case& c : cases)
        EXPECT_EQ(parseAddress(QString::fromLatin1(c.text), 4096), c.address) << c.text;
}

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
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        form->View1->setFocus();
    }

    QString path(const char* name) const { return dir.filePath(QLatin1String(name)); }
    QString accessibleRow() const {
        return QAccessible::queryAccessibleInterface(form->View1)->text(QAccessible::Value);
    }
    QAccessibleTextInterface* accessibleText() const {
        return QAccessible::queryAccessibleInterface(form->View1)->textInterface();
    }

    // The operator's keys go where the focus is, as they would.
    QWidget* focused() const {
        QWidget* w = QApplication::focusWidget();
        return w ? w : form.get();
    }
    void press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(focused(), key, mods); }
    // Characters beyond Latin-1 as well, each a key that types it.
    void type(const QString& text) {
        for (QChar c : text)
            QTest::sendKeyEvent(QTest::Click, focused(), Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    void goTo(const char* address) {
        press(Qt::Key_G, Qt::ControlModifier);
        type(QLatin1String(address));
        press(Qt::Key_Return);
        ASSERT_TRUE(form->View1->hasFocus());
    }
    uint8_t at(qint64 a) const { return uint8_t(form->View1->image()[a]); }
    // What the status bar says for a moment, as text a failure shows.
    std::string message() const { return form->statusBar()->currentMessage().toStdString(); }
    // Where the middle of a byte is drawn, in the hex column or the text column.
    QPoint pointOf(qint64 a, bool text = false) const {
        const qreal cw = QFontMetricsF(form->View1->font()).horizontalAdvance(QLatin1Char('0'));
        const int h = form->View1->fontMetrics().height();
        const int i = int(a % kBytesPerRow);
        const qreal x = 4 + (text ? textColumn(i) + 0.5 : hexColumn(i) + 1) * cw;
        return QPoint(int(x), int((a / kBytesPerRow - form->View1->topRow()) * h + h / 2));
    }
    // The fill dialog answered from the keyboard: the byte typed over what it offers, Enter.
    void fillWith(const char* byte) {
        asker.onDialog = [byte](QDialog& d) {
            d.show();
            d.activateWindow();
            EXPECT_TRUE(QTest::qWaitFor([&d] { return QApplication::activeWindow() == &d; }));
            QWidget* box = QApplication::focusWidget();
            EXPECT_EQ(box ? box->objectName() : QString(), QStringLiteral("EditFillByte"));
            QTest::keyClicks(box, QLatin1String(byte));
            QTest::keyClick(box, Qt::Key_Return);
            return d.result() == QDialog::Accepted;
        };
        press(Qt::Key_E, Qt::ControlModifier);
        asker.onDialog = nullptr;
        // The window the dialog was over has the keys again, as the window manager gives them back.
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == form.get(); }));
    }

    QTemporaryDir dir;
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
    EXPECT_EQ(form->LabelOther->text(), QStringLiteral("file.bin: FF FF FF FF FF 00 00 FF FF FF FF FF FF FF FF FF"));
    EXPECT_FALSE(form->nextDifference());  // nothing after the last
    QTest::keyClick(form.get(), Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(form->View1->currentRow(), 144);
    QTest::keyClick(form->View1, Qt::Key_Up);
    EXPECT_EQ(accessibleRow().left(6), QStringLiteral("0008F0"));
}

TEST_F(HexWindow, GoToAddressTakesTheEditBoxFormsAndRefusesOthers) {
    QTest::keyClick(form.get(), Qt::Key_G, Qt::ControlModifier);
    EXPECT_TRUE(form->EditAddress->hasFocus());
    QTest::keyClicks(form->EditAddress, QStringLiteral("$0A00"));
    QTest::keyClick(form->EditAddress, Qt::Key_Return);
    EXPECT_EQ(form->View1->currentRow(), 0xA0);
    EXPECT_TRUE(form->View1->hasFocus());
    EXPECT_FALSE(form->goToAddress(QStringLiteral("4096")));  // past the image
    EXPECT_FALSE(form->goToAddress(QStringLiteral("abc")));
    EXPECT_EQ(form->View1->currentRow(), 0xA0);
    EXPECT_TRUE(form->goToAddress(QStringLiteral("16")));
    EXPECT_EQ(form->View1->currentRow(), 1);
}

// The text column reads bytes as the programmer's own texts do or as ASCII, one key apart; what
// is seen and heard there, what may be typed and pasted into it and the text found in it change
// together.
TEST_F(HexWindow, TheTextColumnSwitchesBetweenCodePage1251AndAscii) {
    goTo("0xC0");
    const auto text = [this] { return accessibleRow().mid(textColumn(0), kBytesPerRow); };
    EXPECT_TRUE(form->ActCp1251->isChecked()) << "the original texts read code page 1251";
    EXPECT_EQ(text(), QStringLiteral("АБВГДЕЖЗИЙКЛМНОП"));
    press(Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(form->ActCp1251->isChecked());
    EXPECT_EQ(text(), QString(kBytesPerRow, QLatin1Char('.')));
    EXPECT_EQ(form->View1->currentRowText(), rowText(chip, 0xC, nullptr, ByteText::Ascii));

    // In ASCII the column takes ASCII only: a Cyrillic letter is refused, the byte kept.
    press(Qt::Key_T, Qt::ControlModifier);  // the text column
    ASSERT_TRUE(form->View1->inTextColumn());
    type(QStringLiteral("Я"));
    EXPECT_EQ(at(0xC0), 0xC0);
    EXPECT_EQ(message(), "\"Я\" is not ASCII, in which the text column shows bytes now (\"1251 text\" shows code page 1251)");
    type(QStringLiteral("Ok"));
    EXPECT_EQ(form->View1->image().mid(0xC0, 3), QByteArray("Ok\xC2"));
    EXPECT_EQ(text().left(3), QStringLiteral("Ok."));
    QApplication::clipboard()->setText(QStringLiteral("Да"));
    press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(message(), "The clipboard holds no ASCII text to paste");
    EXPECT_EQ(at(0xC2), 0xC2);
    press(Qt::Key_F, Qt::ControlModifier);
    type(QStringLiteral("kВ"));
    press(Qt::Key_Return);
    EXPECT_EQ(message(), "Nothing to find: type ASCII text (\"1251 text\" finds code page 1251)");

    // Back in code page 1251: the same bytes read as Cyrillic, typed and found so.
    form->ActCp1251->trigger();
    EXPECT_EQ(text(), QStringLiteral("OkВГДЕЖЗИЙКЛМНОП"));
    goTo("0xC3");
    type(QStringLiteral("Я"));
    EXPECT_EQ(at(0xC3), 0xDF);
    press(Qt::Key_Home, Qt::ControlModifier);
    press(Qt::Key_F, Qt::ControlModifier);
    press(Qt::Key_Return);
    EXPECT_EQ(form->View1->selection(), (ImageEdit::Range{0xC1, 2})) << message();
}

TEST_F(HexWindow, TheShownImageIsSavedAsItIs) {
    asker.files = {path("out.bin")};
    form->ActSave->trigger();
    QFile f(path("out.bin"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), chip);
}

TEST_F(HexWindow, AFileThatIsNoChipImageIsRefusedAndTheViewStays) {
    writeFile(path("big.bin"), QByteArray(524289, 0));
    EXPECT_FALSE(form->openFile(path("big.bin")));
    EXPECT_FALSE(form->openFile(path("missing.bin")));
    ASSERT_EQ(asker.errors.size(), 2);
    EXPECT_TRUE(asker.errors[0].contains(QStringLiteral("524289")));
    EXPECT_TRUE(asker.errors[1].endsWith(QStringLiteral("No such file or directory")));
    EXPECT_EQ(form->View1->image(), chip);
}

TEST_F(HexWindow, AWholeChipScrollsByPagesToItsEnd) {
    const QByteArray whole = counting(524288);
    form->setChipImage(whole, QStringLiteral("read in file"));  // shown at once: the chip is shown
    EXPECT_EQ(form->View1->rowCount(), 32768);
    form->View1->setFocus();
    QTest::keyClick(form->View1, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(form->View1->currentRow(), 32767);
    EXPECT_EQ(form->View1->topRow() + form->View1->rowsInView() - 1, 32767);
    QTest::keyClick(form->View1, Qt::Key_PageUp);
    EXPECT_EQ(form->View1->currentRow(), 32767 - form->View1->rowsInView());
    EXPECT_EQ(accessibleRow().left(6), QStringLiteral("%1").arg(form->View1->currentRow() * 16, 6, 16, QLatin1Char('0')).toUpper());
}

TEST_F(HexWindow, TextImagesAreShownAsTheBytesTheyHold) {
    const QByteArray image = counting(40);
    writeFile(path("image.hex"), intelHexText(image.constData(), image.size()));
    writeFile(path("image.s19"), sRecordText(image.constData(), image.size()));
    ASSERT_TRUE(form->openFile(path("image.hex")));
    EXPECT_EQ(form->View1->image(), image);
    writeFile(path("%2.bin"), image.left(20));
    ASSERT_TRUE(form->openFile(path("%2.bin")));
    EXPECT_EQ(form->LabelStatus->text(), QStringLiteral("%2.bin, 20 bytes"));
    ASSERT_TRUE(form->openFile(path("image.hex")));
    ASSERT_TRUE(form->compareWithFile(path("image.s19")));
    EXPECT_TRUE(form->LabelStatus->text().contains(QStringLiteral("the same as image.s19")));
    asker.files = {path("again.srec")};
    form->ActSave->trigger();
    QFile f(path("again.srec"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(parseSRecord(f.readAll(), 524288), image);
}

// Every action has a key of its own, shown in its menu entry and its tool tip, and a caption a
// screen reader says; the menus are reached from the keyboard too.
TEST_F(HexWindow, EveryActionHasItsOwnKeyShownWhereItIsOffered) {
    QStringList keys;
    int actions = 0;
    for (QAction* a : form->findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!a->objectName().startsWith(QLatin1String("Act")))
            continue;
        ++actions;
        const QString key = a->shortcut().toString(QKeySequence::NativeText);
        const std::string name = a->objectName().toStdString();
        EXPECT_FALSE(key.isEmpty()) << name;
        EXPECT_FALSE(keys.contains(key)) << name << " " << key.toStdString();
        keys << key;
        EXPECT_FALSE(a->text().isEmpty()) << name;
        EXPECT_TRUE(a->toolTip().endsWith(QStringLiteral(" (") + key + QLatin1Char(')'))) << name;
        bool inMenu = false;
        for (QObject* o : a->associatedObjects())
            inMenu |= qobject_cast<QMenu*>(o) != nullptr;
        EXPECT_TRUE(inMenu) << name;
    }
    EXPECT_EQ(actions, 22);
    for (QAction* m : form->menuBar()->actions())
        EXPECT_TRUE(m->text().contains(QLatin1Char('&'))) << m->text().toStdString() << ": no Alt key";
    press(Qt::Key_I, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->actions().contains(form->ActFind));
    menu->close();
}

// A screen reader names every button of the two side windows, the bars' own included.
TEST_F(HexWindow, EveryButtonHasANameToBeHeardBy) {
    TFormLog log;
    log.show();
    for (QWidget* window : std::initializer_list<QWidget*>{form.get(), &log})
        for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
            QAccessibleInterface* i = QAccessible::queryAccessibleInterface(b);
            ASSERT_NE(i, nullptr);
            EXPECT_FALSE(i->text(QAccessible::Name).isEmpty()) << window->objectName().toStdString() << ": "
                                                              << b->objectName().toStdString();
        }
}

// --- editing ---

TEST_F(HexWindow, TypingOverwritesInEitherColumnAndEachByteIsOneStep) {
    goTo("0x20");
    type(QStringLiteral("4f"));  // the hex column: both digits of one byte
    EXPECT_EQ(at(0x20), 0x4F);
    EXPECT_EQ(form->View1->cursor(), 0x21);
    type(QStringLiteral("a"));  // the high digit alone
    EXPECT_EQ(at(0x21), 0xA1);
    EXPECT_TRUE(form->View1->atLowDigit());
    EXPECT_EQ(accessibleText()->cursorPosition(), 2 * (kRowLength + 1) + hexColumn(1) + 1);
    type(QStringLiteral("x"));
    EXPECT_EQ(message(), "The hex column takes the digits 0 to 9 and A to F");

    press(Qt::Key_T, Qt::ControlModifier);  // the text column, the same byte
    ASSERT_TRUE(form->View1->inTextColumn());
    type(QStringLiteral("Я"));
    EXPECT_EQ(at(0x21), 0xDF);
    type(QStringLiteral("ä"));
    EXPECT_EQ(at(0x22), 0x22);
    EXPECT_EQ(message(), "\"ä\" is not in the text column's code page (1251)");
    EXPECT_EQ(form->View1->cursor(), 0x22);
    EXPECT_EQ(accessibleText()->cursorPosition(), 2 * (kRowLength + 1) + textColumn(2));

    // Changed bytes marked for the eye and the ear; the title and the status say so.
    EXPECT_EQ(accessibleRow().left(18), QStringLiteral("000020 + 4F+DF+22 "));
    EXPECT_EQ(accessibleRow().mid(textColumn(0), 3), QStringLiteral("OЯ\""));
    EXPECT_EQ(form->LabelStatus->text(), QStringLiteral("Chip image (read in file), 4096 bytes; 2 bytes changed, not saved"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Hex view: Chip image (read in file) (changed, not saved)"));

    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(at(0x21), 0xA1);
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(at(0x21), 0x21);
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(form->View1->image(), chip) << "the two digits of 0x20 went with one undo";
    EXPECT_FALSE(form->ActUndo->isEnabled());
    EXPECT_EQ(form->LabelStatus->text(), QStringLiteral("Chip image (read in file), 4096 bytes"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Hex view: Chip image (read in file)"));
    press(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(at(0x20), 0x4F);
}

TEST_F(HexWindow, ARangeSelectedByKeysOrTheMouseIsFilledAndUndoneAsOneStep) {
    goTo("0x80");
    press(Qt::Key_End, Qt::ShiftModifier);  // to the row's last byte
    ASSERT_EQ(form->View1->selection(), (ImageEdit::Range{0x80, 16}));
    int start = 0, end = 0;
    accessibleText()->selection(0, &start, &end);
    EXPECT_EQ(accessibleText()->text(start, end), QStringLiteral("80 81 82 83 84 85 86 87 88 89 8A 8B 8C 8D 8E 8F"));
    fillWith("00");
    EXPECT_EQ(form->View1->image().mid(0x80, 16), QByteArray(16, '\0'));
    EXPECT_EQ(form->View1->image().mid(0x90), chip.mid(0x90));
    EXPECT_EQ(message(), "Filled 16 bytes from 0x000080 with 0x00");

    // The mouse: pressed on a byte of the text column and dragged over five more.
    QWidget* vp = form->View1->viewport();
    QTest::mousePress(vp, Qt::LeftButton, {}, pointOf(0xA2, true));
    QMouseEvent move(QEvent::MouseMove, pointOf(0xA7, true), vp->mapToGlobal(pointOf(0xA7, true)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &move);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, pointOf(0xA7, true));
    EXPECT_TRUE(form->View1->inTextColumn());
    ASSERT_EQ(form->View1->selection(), (ImageEdit::Range{0xA2, 6}));
    fillWith("aa");
    EXPECT_EQ(form->View1->image().mid(0xA0, 10), QByteArray::fromHex("A0A1AAAAAAAAAAAAA8A9"));
    EXPECT_EQ(accessibleRow().left(18), QStringLiteral("0000A0 + A0 A1 AA+"));

    // A byte that is not one is refused, nothing filled.
    fillWith("1");
    EXPECT_EQ(asker.errors, QStringList{QStringLiteral("Not a byte in hex: 1")});
    EXPECT_EQ(form->View1->image().mid(0xA2, 6), QByteArray(6, char(0xAA)));

    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(form->View1->image().mid(0x80, 0x30), QByteArray(16, '\0') + chip.mid(0x90, 0x20));
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(form->View1->image(), chip);
    // Nothing selected: nothing filled, and the operator is told how to select.
    press(Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(asker.dialogs, 3);
    EXPECT_EQ(message(), "Select the bytes to fill first: Shift with the arrow keys, or the mouse");
}

TEST_F(HexWindow, CopiedBytesArePastedOverTheSameLengthAndNoFurther) {
    goTo("0x10");
    for (int i = 0; i < 3; ++i)
        press(Qt::Key_Right, Qt::ShiftModifier);
    press(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("10 11 12 13"));
    goTo("0x200");
    press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(form->View1->image().mid(0x1FF, 6), QByteArray::fromHex("FF10111213FF"));
    EXPECT_EQ(form->View1->selection(), (ImageEdit::Range{0x200, 4}));

    press(Qt::Key_Left, Qt::ShiftModifier);  // five selected now, from 0x1FF
    press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(message(), "The clipboard holds 4 bytes, the selection 5 bytes: a paste writes over as many bytes as it brings");
    goTo("4094");
    press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(message(), "4 bytes from 0x000FFE would run past the image's end");
    EXPECT_EQ(form->View1->image().mid(0x204), chip.mid(0x204));

    // As bytes, into the text column; text typed elsewhere, as the code page's bytes.
    goTo("0x41");
    press(Qt::Key_Right, Qt::ShiftModifier);
    press(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(QApplication::clipboard()->mimeData()->data(QStringLiteral("application/octet-stream")), QByteArray("AB"));
    press(Qt::Key_T, Qt::ControlModifier);
    goTo("0x300");
    press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(form->View1->image().mid(0x300, 2), QByteArray("AB"));
    QApplication::clipboard()->setText(QStringLiteral("Да"));
    goTo("0x310");
    press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(form->View1->image().mid(0x310, 2), QByteArray("\xC4\xE0"));
    press(Qt::Key_T, Qt::ControlModifier);
    goTo("0x320");
    press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(message(), "The clipboard holds no bytes in hex to paste");
}

TEST_F(HexWindow, FindGoesForwardAndBackInHexOrInText) {
    QByteArray image = chip;
    image.replace(0x500, 2, "\xDE\xAD");
    image.replace(0xA00, 2, "\xDE\xAD");
    image.replace(0x700, 5, "Ready");
    image.replace(0x900, 5, "\xC3\xEE\xF2\xEE\xE2");  // "Готов"
    form->setChipImage(image, QStringLiteral("read in file"));

    press(Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(form->EditFind->hasFocus());
    EXPECT_EQ(form->ComboFind->currentIndex(), 0) << "as hex, from the hex column";
    type(QStringLiteral("de ad"));
    press(Qt::Key_Return);
    EXPECT_EQ(form->View1->selection(), (ImageEdit::Range{0x500, 2}));
    EXPECT_TRUE(form->View1->hasFocus());
    EXPECT_EQ(message(), "de ad found at 0x000500");
    press(Qt::Key_F4);
    EXPECT_EQ(form->View1->selection(), (ImageEdit::Range{0xA00, 2}));
    press(Qt::Key_F4);
    EXPECT_EQ(message(), "de ad is not found after 0x000A00");
    EXPECT_EQ(form->View1->selection(), (ImageEdit::Range{0xA00, 2}));
    press(Qt::Key_F4, Qt::ShiftModifier);
    EXPECT_EQ(form->View1->selection(), (ImageEdit::Range{0x500, 2}));
    press(Qt::Key_F4, Qt::ShiftModifier);
    EXPECT_EQ(message(), "de ad is not found before 0x000500");

    // From the text column, as text: Latin and Cyrillic, as the column shows them.
    press(Qt::Key_T, Qt::ControlModifier);
    press(Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(form->ComboFind->currentIndex(), 1);
    type(QStringLiteral("Готов"));
    press(Qt::Key_Return);
    EXPECT_EQ(form->View1->selection(), (ImageEdit::Range{0x900, 5}));
    press(Qt::Key_F4, Qt::ShiftModifier);
    EXPECT_EQ(message(), "\"Готов\" is not found before 0x000900");
    press(Qt::Key_F, Qt::ControlModifier);
    type(QStringLiteral("Ready"));
    press(Qt::Key_F4, Qt::ShiftModifier);
    EXPECT_EQ(form->View1->selection(), (ImageEdit::Range{0x700, 5}));
    EXPECT_TRUE(form->View1->inTextColumn());
}

TEST_F(HexWindow, TheChecksumsOfTheImageAndOfTheSelectionFollowTheBytes) {
    auto sums = [](const QByteArray& b) {
        return QStringLiteral("CRC-32 %1  SHA-256 %2")
            .arg(crc32(reinterpret_cast<const uint8_t*>(b.constData()), size_t(b.size())), 8, 16, QLatin1Char('0'))
            .arg(QString::fromLatin1(QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex()));
    };
    press(Qt::Key_K, Qt::ControlModifier);
    ASSERT_TRUE(form->LabelSums->isVisible());
    EXPECT_EQ(form->LabelSums->text(), QStringLiteral("Image, 4096 bytes: ") + sums(chip));
    press(Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(form->LabelSums->text(), QStringLiteral("Image, 4096 bytes: %1\nSelection 0x000000–0x00000F, 16 bytes: %2")
                                           .arg(sums(chip), sums(chip.left(16))));
    press(Qt::Key_Home);
    type(QStringLiteral("77"));
    QByteArray now = chip;
    now[0] = 0x77;
    EXPECT_EQ(form->LabelSums->text(), QStringLiteral("Image, 4096 bytes: ") + sums(now));
    press(Qt::Key_K, Qt::ControlModifier);
    EXPECT_FALSE(form->LabelSums->isVisible());
}

// The bytes changed and the bytes that differ from the file compared, each marked as what it
// is; the comparison follows every change.
TEST_F(HexWindow, ChangesAndDifferencesAreMarkedApartAndTheComparisonFollows) {
    QByteArray file = chip;
    file[0x40] = 0x00;  // the chip's 0x40 differs
    file[0x41] = char(0x99);
    writeFile(path("file.bin"), file);
    ASSERT_TRUE(form->compareWithFile(path("file.bin")));
    EXPECT_EQ(accessibleRow().left(15), QStringLiteral("000040 * 40*41*"));
    goTo("0x40");
    type(QStringLiteral("00"));  // now as the file has it
    EXPECT_EQ(accessibleRow().left(15), QStringLiteral("000040 # 00+41*"));
    EXPECT_TRUE(form->LabelStatus->text().endsWith(QStringLiteral("; 1 byte changed, not saved; 1 bytes in 1 ranges differ from file.bin")))
        << form->LabelStatus->text().toStdString();
    type(QStringLiteral("55"));  // changed, and still not the file's
    EXPECT_EQ(accessibleRow().left(15), QStringLiteral("000040 # 00+55#"));
    press(Qt::Key_Left);
    type(QStringLiteral("99"));
    EXPECT_EQ(accessibleRow().left(15), QStringLiteral("000040 + 00+99+"));
    EXPECT_TRUE(form->LabelStatus->text().endsWith(QStringLiteral("; the same as file.bin")));
    EXPECT_EQ(form->ListDiffs->model()->rowCount(), 0);
    press(Qt::Key_Z, Qt::ControlModifier);
    press(Qt::Key_Z, Qt::ControlModifier);
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(accessibleRow().left(15), QStringLiteral("000040 * 40*41*"));
    EXPECT_EQ(form->ListDiffs->model()->rowCount(), 1);
}

TEST_F(HexWindow, AnEditedImageIsNotThrownAwayWithoutAQuestion) {
    type(QStringLiteral("77"));
    const QByteArray edited = form->View1->image();
    const QString question = QStringLiteral(
        "Hex view|The image in the hex view (Chip image (read in file)) has changes that were not saved. Throw them away?");
    asker.answers = {false};
    press(Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(asker.questions, QStringList{question});
    writeFile(path("other.bin"), QByteArray(64, 'x'));
    asker.answers = {false};
    asker.files = {path("other.bin")};
    press(Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(asker.questions.size(), 2);
    EXPECT_EQ(form->View1->image(), edited);

    // A newer read of the chip waits until the changes are saved or given up.
    const QByteArray newer(4096, 'n');
    form->setChipImage(newer, QStringLiteral("read into b.bin"));
    EXPECT_EQ(form->View1->image(), edited);
    EXPECT_TRUE(form->LabelStatus->text().endsWith(QStringLiteral("; a newer image was read from the chip (read into b.bin): Ctrl+L shows it")))
        << form->LabelStatus->text().toStdString();

    asker.files = {path("out.hex")};
    press(Qt::Key_S, Qt::ControlModifier);
    QFile f(path("out.hex"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(parseIntelHex(f.readAll(), 524288), edited);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Hex view: Chip image (read in file) (changed, saved to out.hex)"));
    EXPECT_TRUE(form->LabelStatus->text().startsWith(QStringLiteral("Chip image (read in file), 4096 bytes; 1 byte changed, saved to out.hex")));
    EXPECT_EQ(form->imageName(), QFileInfo(path("out.hex")).absoluteFilePath()) << "what the chip would be given is that file";
    press(Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(asker.questions.size(), 2) << "saved: nothing to lose";
    EXPECT_EQ(form->View1->image(), newer);

    // Given up when the operator says so.
    type(QStringLiteral("11"));
    asker.answers = {true};
    asker.files = {path("other.bin")};
    press(Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(asker.questions.size(), 3);
    EXPECT_EQ(form->View1->image(), QByteArray(64, 'x'));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Hex view: other.bin"));
}
