// SPDX-License-Identifier: GPL-3.0-or-later
// The hex view as the place a chip image is mended and written, end to end over the pty: a chip
// read, a byte and a range changed, a string found and changed, the result programmed; the
// chip holds exactly what the view showed. In both languages, from the keyboard alone.
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTest>

#include "engine/core/session.h"
#include "hexview/hexview.h"
#include "hexview/tformhex.h"
#include "platform/core/language.h"
#include "transfer_fixture.h"

namespace {

class HexChip : public TransferTest {
protected:
    void SetUp() override {
        TransferTest::SetUp();
        form->show();
        ASSERT_TRUE(activate(form.get()));
    }
    // The operator's keys go where the focus is, in the window that is active.
    QWidget* focused() const {
        QWidget* w = QApplication::focusWidget();
        return w ? w : QApplication::activeWindow();
    }
    void press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(focused(), key, mods); }
    void type(const QString& text) {
        for (QChar c : text)
            QTest::sendKeyEvent(QTest::Click, focused(), Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    bool activate(QWidget* w) {
        w->activateWindow();
        return QTest::qWaitFor([w] { return QApplication::activeWindow() == w; });
    }
    void goTo(const QString& address) {
        press(Qt::Key_G, Qt::ControlModifier);
        type(address);
        press(Qt::Key_Return);
    }
    // The main window's Alt key for reading the chip into a file, the file named in its dialog.
    void readChip(const QString& path) {
        ASSERT_TRUE(activate(form.get()));
        asker.files = {path};
        press(Qt::Key_R, Qt::AltModifier);
        ASSERT_TRUE(runUntil([&] { return !form->engine->busy() && logHasPrefix(QStringLiteral("Save to File ")); }))
            << mainLog().join(QLatin1Char('\n')).toStdString();
    }
    // The hex view opened by its Alt key in the main window.
    TFormHex* openHexView() {
        press(Qt::Key_X, Qt::AltModifier);
        // A button's key clicks it as the mouse would, a moment later.
        EXPECT_TRUE(runUntil([this] { return form->FormHex != nullptr; }));
        if (!form->FormHex || !activate(form->FormHex))
            return nullptr;
        return form->FormHex;
    }
    const QByteArray& shown() const { return form->FormHex->View1->image(); }
    QString hexMessage() const { return form->FormHex->statusBar()->currentMessage(); }
};

class HexChipInLanguage : public HexChip, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        ASSERT_TRUE(loadLanguage(QLatin1String(GetParam())));
        HexChip::SetUp();
    }
    void TearDown() override {
        HexChip::TearDown();
        loadLanguage(QString());
    }
};

TEST_P(HexChipInLanguage, AChipReadMendedAndProgrammedHoldsWhatTheViewShows) {
    useSize(4096);
    QByteArray old = fillChipRandomly(4).left(4096);
    old.replace(0x200, 11, "Serial:0001");
    device->setMemory(0x200, std::span(reinterpret_cast<const uint8_t*>("Serial:0001"), 11));
    readChip(files.filePath(QStringLiteral("chip.bin")));
    TFormHex* hex = openHexView();
    ASSERT_NE(hex, nullptr);
    ASSERT_EQ(shown(), old);
    ASSERT_TRUE(hex->View1->hasFocus());

    QByteArray expect = old;
    // A byte, in hex.
    goTo(QStringLiteral("0x10"));
    type(QStringLiteral("a5"));
    expect[0x10] = char(0xA5);
    // A range, selected with Shift and filled with a byte typed into the fill box.
    goTo(QStringLiteral("0x800"));
    for (int i = 0; i < 3; ++i)
        press(Qt::Key_Down, Qt::ShiftModifier);
    asker.onDialog = [this](QDialog& d) {
        d.show();
        if (!activate(&d))
            return false;
        type(QStringLiteral("00"));
        press(Qt::Key_Return);
        return d.result() == QDialog::Accepted;
    };
    press(Qt::Key_E, Qt::ControlModifier);
    asker.onDialog = nullptr;
    ASSERT_TRUE(activate(hex));
    expect.replace(0x800, 49, QByteArray(49, '\0'));
    // A string found from the start, in the text column, and typed over there.
    press(Qt::Key_T, Qt::ControlModifier);
    press(Qt::Key_Home, Qt::ControlModifier);
    press(Qt::Key_F, Qt::ControlModifier);
    type(QStringLiteral("Serial:"));
    press(Qt::Key_Return);
    ASSERT_EQ(hex->View1->selection(), (ImageEdit::Range{0x200, 7}));
    for (int i = 0; i < 9; ++i)
        press(Qt::Key_Right);
    type(QStringLiteral("42"));
    expect.replace(0x209, 2, "42");
    ASSERT_EQ(shown(), expect);
    int changed = 0;
    for (int i = 0; i < expect.size(); ++i)
        changed += expect[i] != old[i];
    EXPECT_EQ(hex->LabelStatus->text().toStdString(),
              QStringLiteral("Chip image (read into chip.bin), 4096 bytes; %1 bytes changed, not saved").arg(changed).toStdString());

    // While the chip is written, a key changes nothing in the view.
    atProgress(800, [this] {
        QTest::sendKeyEvent(QTest::Click, form->FormHex->View1, Qt::Key_unknown, QStringLiteral("7"), Qt::NoModifier);
    });
    asker.answers = {true};
    form->Memo1->clear();
    press(Qt::Key_P, Qt::ControlModifier);
    ASSERT_TRUE(runUntil([&] { return logHasPrefix(QStringLiteral("Program ")); }, 30000))
        << mainLog().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(asker.questions,
              QStringList{QStringLiteral(
                  "Program|Erase the chip and program it with chip image (read into chip.bin), changed in the hex view?")});
    EXPECT_EQ(asker.defaults, std::vector{Asker::Default::No}) << "Enter alone erases nothing";
    const QString verdict = QStringLiteral("Program OK 4096 byte: erased, blank, written and verified");
    EXPECT_EQ(mainLog().last(), verdict);
    EXPECT_EQ(chip().left(4096), expect) << "the chip holds what the view showed";
    EXPECT_EQ(shown(), expect);
    EXPECT_EQ(hexMessage(), verdict);
    EXPECT_TRUE(asker.errors.isEmpty()) << asker.errors.join(QLatin1Char('\n')).toStdString();
    // The view takes keys again once the chip is written.
    type(QStringLiteral("7"));
    EXPECT_NE(shown(), expect);
}

INSTANTIATE_TEST_SUITE_P(Languages, HexChipInLanguage, ::testing::Values("", "en"),
                         [](const auto& info) { return std::string(*info.param ? "English" : "Original"); });

// A file opened in the hex view, a byte changed, and the result written over an erased chip
// with the read-back on: it is compared with what was written, not with the file.
TEST_F(HexChip, TheEditedImageIsWrittenOverAnErasedChipAfterTheQuestion) {
    useSize(4096);
    const QByteArray image = randomBytes(3000, 7);
    const QString path = writeFile(QStringLiteral("image.bin"), image);
    if (!form->CheckBoxVerify->isChecked())
        form->CheckBoxVerify->click();
    TFormHex* hex = openHexView();
    ASSERT_NE(hex, nullptr);
    asker.files = {path};
    press(Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(shown(), image);
    goTo(QStringLiteral("2999"));
    type(QStringLiteral("3c"));
    QByteArray expect = image;
    expect[2999] = 0x3C;

    asker.answers = {false};
    press(Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier);
    settle();
    EXPECT_TRUE(codes().empty()) << "No sends nothing";
    asker.answers = {true};
    press(Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(runUntil([&] { return logHasPrefix(QStringLiteral("Verify ")); }, 30000))
        << mainLog().join(QLatin1Char('\n')).toStdString();
    const QString question =
        QStringLiteral("Write|Write image.bin, changed in the hex view to the chip without erasing it first?");
    EXPECT_EQ(asker.questions, (QStringList{question, question}));
    EXPECT_EQ(asker.defaults, (std::vector{Asker::Default::No, Asker::Default::No}));
    EXPECT_EQ(chip().left(4096), expect + QByteArray(4096 - 3000, char(0xFF)));
    EXPECT_TRUE(logHas(QStringLiteral("Verify OK 3000 byte"))) << mainLog().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(hexMessage(), QStringLiteral("Verify OK 3000 byte"));
    EXPECT_EQ(form->LabelFileName->text(), QStringLiteral("image.bin, changed in the hex view"));
    EXPECT_TRUE(asker.errors.isEmpty()) << asker.errors.join(QLatin1Char('\n')).toStdString();
}

// An image the chip cannot take is refused before the question and any frame, whichever way
// it is to be written.
TEST_F(HexChip, AnImageLargerThanTheChipIsRefusedBeforeTheQuestion) {
    useSize(4096);
    const QByteArray before = fillChipRandomly(2);
    const QString path = writeFile(QStringLiteral("big.bin"), randomBytes(8192, 3));
    TFormHex* hex = openHexView();
    ASSERT_NE(hex, nullptr);
    ASSERT_TRUE(hex->openFile(path));
    for (const QKeyCombination key : {Qt::CTRL | Qt::Key_P, Qt::CTRL | Qt::SHIFT | Qt::Key_W}) {
        asker.errors.clear();
        QTest::keyClick(focused(), key.key(), key.keyboardModifiers());
        settle();
        ASSERT_EQ(asker.errors.size(), 1);
        EXPECT_EQ(asker.errors[0].toStdString(), (path + QStringLiteral(" is larger than the chip: 8192 bytes, the chip 4096.")).toStdString());
    }
    EXPECT_TRUE(asker.questions.isEmpty());
    EXPECT_TRUE(codes().empty());
    EXPECT_EQ(chip(), before);
}

// Closing the main window would take the hex view with it: what it holds unsaved is asked for.
TEST_F(HexChip, ClosingTheProgramAsksForTheHexViewsUnsavedChanges) {
    TFormHex* hex = openHexView();
    ASSERT_NE(hex, nullptr);
    ASSERT_TRUE(hex->openFile(writeFile(QStringLiteral("a.bin"), QByteArray(16, 'a'))));
    type(QStringLiteral("00"));
    asker.answers = {false};
    EXPECT_FALSE(form->close());
    ASSERT_EQ(asker.questions.size(), 1);
    EXPECT_EQ(asker.questions[0],
              QStringLiteral("Hex view|The image in the hex view (a.bin) has changes that were not saved. Throw them away?"));
    EXPECT_EQ(asker.defaults, std::vector{Asker::Default::No}) << "Enter alone loses no edit";
    asker.answers = {true};
    EXPECT_TRUE(form->close());
}

}  // namespace
