// SPDX-License-Identifier: GPL-3.0-or-later
// The main window as the operator finds it, its counters, the LED, "Clear", "Log" and closing.
#include <cstdlib>

#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "engine/core/session.h"
#include "platform/gui/asker.h"
#include "platform/core/serialline.h"
#include "platform/gui/tcomled.h"
#include "platform/core/tcomport.h"
#include "support/formfixture.h"
#include "support/sessionprobe.h"

namespace {

// Drives the main window through its own widgets and checks captions, geometry, painting, log
// lines and port state. The tests share the fixture's form, traffic log window, scripted line and
// asker: bytes queued on the line are looked for in the main log or traffic list after pump(), and
// error texts and questions are read back from the asker. Tests of painting compare pixels with a
// plain Qt widget given the same state. Counters reach the display only on a timer tick, so those
// checks wait for one. A test that needs a real serial device calls make() again with another line
// before it touches the port.
class MainWindow : public FormTest {};

// Whether two widgets look the same, within a step of rounding in each channel.
bool looksTheSame(QWidget* a, QWidget* b) {
    // One pixel format for both grabs, so that the channel comparison below works on like values
    // and alpha plays no part.
    const QImage x = a->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage y = b->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Must come before the loop, which uses the bounds of x to index y as well.
    if (x.size() != y.size())
        return false;
    for (int r = 0; r < x.height(); ++r)
        for (int c = 0; c < x.width(); ++c) {
            // A channel may differ by 1: 200 against 201 passes, 200 against 202 does not.
            const QRgb p = x.pixel(c, r), q = y.pixel(c, r);
            if (std::abs(qRed(p) - qRed(q)) > 1 || std::abs(qGreen(p) - qGreen(q)) > 1 ||
                std::abs(qBlue(p) - qBlue(q)) > 1)
                return false;
        }
    return true;
}

TEST_F(MainWindow, StartsWithTheDesignCaptionsAndPlaces) {
    EXPECT_EQ(form->windowTitle(), QStringLiteral("chipflash"));
    EXPECT_EQ(form->size(), QSize(454, 525));
    EXPECT_EQ(form->LbCountTxByte->text(), QStringLiteral("LbCountTxByte"));
    EXPECT_EQ(form->LbCrc->text(), QStringLiteral("Crc"));
    EXPECT_EQ(form->Button2->text(), QStringLiteral(" Setting"));
    EXPECT_EQ(form->BtnReadBytes->toolTip(), QStringLiteral("Читать"));
    EXPECT_EQ(form->Label2->text(), QStringLiteral("A") + QStringLiteral("дрес"));
    EXPECT_EQ(form->ComboBox1->currentText(), QStringLiteral("4 Mbit"));
    // The text above is shown with no item selected, so code that asks for the index finds -1
    // although the box reads "4 Mbit".
    EXPECT_EQ(form->ComboBox1->currentIndex(), -1);
    EXPECT_EQ(form->ComboBox1->itemText(7), QStringLiteral("32   Kbit"));
    // isHidden() tells that the label itself is hidden; isVisible() would also be false merely
    // because its window is not on screen.
    EXPECT_TRUE(form->Label4->isHidden());
    EXPECT_TRUE(form->LabelFileName->isHidden());
    EXPECT_TRUE(form->SpBtnBreak->isCheckable());
    EXPECT_EQ(form->ProgressBar1->maximum(), 100);
    for (int i = 1; i <= 9; ++i)
        EXPECT_EQ(form->Edit[i]->text(), QStringLiteral("0"));
    EXPECT_EQ(form->Edit[1]->palette().color(QPalette::Base), QColor(206, 255, 206));
    EXPECT_EQ(form->Edit[9]->palette().color(QPalette::Base), QColor(210, 233, 255));
    EXPECT_EQ(form->Edit[9]->geometry(), QRect(308, 424, 33, 21));
    EXPECT_EQ(form->BtnWrFromFile->geometry(), QRect(340, 48, 109, 25));
    EXPECT_EQ(form->Memo1->geometry(), QRect(12, 8, 317, 291));
    EXPECT_EQ(form->StatusPanel0->width(), 50);
    // pixelSize() is -1 for a font set in points, so this also checks that the font is sized in
    // pixels, independent of the screen's resolution.
    EXPECT_EQ(form->font().pixelSize(), 11);
    EXPECT_FALSE(form->ComLed1->lit());
    EXPECT_FALSE(formLog->isVisible());
    EXPECT_EQ(formLog->windowTitle(), QStringLiteral("Traffic log"));
    EXPECT_EQ(formLog->objectName(), QStringLiteral("FormLog"));
}

TEST_F(MainWindow, TabOrderFollowsTheDesign) {
    QWidget* expected[] = {form->BtnWrFromFile, form->Button2, form->Memo1, form->Edit[1], form->Edit[2],
                           form->Edit[3], form->Edit[4], form->Edit[5], form->Edit[6], form->Edit[7],
                           form->Edit[8], form->Edit[9], form->BtnSend, form->Edit10, form->Edit11,
                           form->Button3, form->Button4, form->BtnReadInFile, form->BtnReadBytes,
                           form->ComboBox1, form->BitBtn1, form->BtnEraseSector, form->BtnEraseChip,
                           form->Button1};
    // Each control is checked against the one before it, so the first entry serves only as a
    // starting point, and what follows the last is not checked.
    for (size_t i = 1; i < std::size(expected); ++i) {
        // Controls without keyboard focus and a combo box's own line edit are passed over.
        auto skip = [&](QWidget* w) {
            return w && (w->focusPolicy() == Qt::NoFocus || w->parentWidget() == form->ComboBox1);
        };
        QWidget* next = expected[i - 1]->nextInFocusChain();
        // The focus chain is a ring and would lead on through passed-over widgets. The walk stops
        // at the first that takes focus, so an extra focusable control between two expected ones
        // fails the test.
        while (skip(next))
            next = next->nextInFocusChain();
        EXPECT_EQ(next, expected[i]) << "after " << expected[i - 1]->objectName().toStdString();
    }
}

TEST_F(MainWindow, ControlsKeepTheirAnchorsWhenResized) {
    form->show();
    // 100 more than the design size of 454 x 525 each way. Memo1 takes up all of it, from 317 x
    // 291 to 417 x 391, with its corner still at 12, 8.
    form->resize(554, 625);
    pump();
    EXPECT_EQ(form->Memo1->geometry(), QRect(12, 8, 417, 391));
    EXPECT_EQ(form->Button2->geometry(), QRect(472, 8, 57, 25));
    EXPECT_EQ(form->BtnSend->geometry(), QRect(352, 522, 75, 25));
    EXPECT_EQ(form->ProgressBar1->geometry(), QRect(12, 556, 527, 17));
    EXPECT_EQ(form->SpeedButton1->geometry(), QRect(12, 410, 45, 22));
}

TEST_F(MainWindow, TimerShowsTheCountersAndDoubleClicksResetThem) {
    // The counters are written straight into the session, so no transfer is needed and the numbers
    // are known.
    SessionProbe(form->engine).CountByte() = 150;
    SessionProbe(form->engine).CountRx() = 7;
    QSignalSpy tick(form->Timer1, &QTimer::timeout);
    // wait() returns after the timeout has been delivered to its directly connected slots, so the
    // labels are up to date when they are read.
    ASSERT_TRUE(tick.wait(2000));
    EXPECT_EQ(form->LbCountTxByte->text(), QStringLiteral("150"));
    EXPECT_EQ(form->Label4->text(), QStringLiteral("7"));
    // QProgressBar ignores a value outside its range, so 150 has to be brought down to 100 before
    // it is set; otherwise the bar would stay where it was.
    EXPECT_EQ(form->ProgressBar1->value(), 100);  // beyond the maximum: a full bar

    QTest::mouseDClick(form->LbCountTxByte, Qt::LeftButton);
    // Label4 starts hidden, so its handler is called directly instead of through a mouse event.
    form->Label4DblClick();
    EXPECT_EQ(form->LbCountTxByte->text(), QStringLiteral("150"));  // the display waits for the tick
    ASSERT_TRUE(tick.wait(2000));
    EXPECT_EQ(form->LbCountTxByte->text(), QStringLiteral("0"));
    EXPECT_EQ(form->Label4->text(), QStringLiteral("0"));
    EXPECT_EQ(form->ProgressBar1->value(), 0);
}

TEST_F(MainWindow, EmptyRangeShowsAnEmptyBarNotABusyOne) {
    // Writing a 0-byte file: the bar's range is empty, and it must not look as if work went on.
    emit form->engine->progressMaxChanged(0);
    // With minimum and maximum both 0, QProgressBar normally shows its busy indicator.
    emit form->engine->progressChanged(0);
    // The range really stays empty: the idle look has to come from the painting, not from another
    // maximum put in its place.
    EXPECT_EQ(form->ProgressBar1->maximum(), 0);
    QProgressBar idle;
    idle.setTextVisible(false);
    idle.resize(form->ProgressBar1->size());
    // The reference is an ordinary bar at 0 of 1, which a style paints as empty.
    idle.setRange(0, 1);
    idle.setValue(0);
    EXPECT_TRUE(looksTheSame(form->ProgressBar1, &idle));
}

TEST_F(MainWindow, TheBarLooksAsTheStylePaintsIt) {
    // What the bar shows must be what the style paints, at every fill, after a resize, once
    // disabled and right to left: only an empty range is drawn otherwise.
    QProgressBar* bar = form->ProgressBar1;
    QProgressBar plain;
    plain.setTextVisible(false);
    // The order matters, because the same two bars go through all cases: each one starts from the
    // size, enabled state and direction the last one left. A look kept from before the resize to
    // 200 x 23, the disabling or the switch to right to left would show up here.
    struct Case {
        QSize size;
        bool enabled;
        int value;
        Qt::LayoutDirection direction = Qt::LeftToRight;
    } cases[] = {{{427, 17}, true, 0},    {{427, 17}, true, 1},    {{427, 17}, true, 333},
                 {{427, 17}, true, 999},  {{427, 17}, true, 1000}, {{200, 23}, true, 500},
                 {{200, 23}, false, 500}, {{427, 17}, true, 700},  {{427, 17}, true, 600, Qt::RightToLeft},
                 {{427, 17}, true, 650}};
    const auto show = [&](const Case& c) {
        for (QProgressBar* b : {bar, &plain}) {
            b->resize(c.size);
            b->setEnabled(c.enabled);
            b->setLayoutDirection(c.direction);
            // The range goes before the value: with a maximum still at 100, setting 333 would be
            // ignored.
            b->setRange(0, 1000);
            b->setValue(c.value);
        }
        return looksTheSame(bar, &plain);
    };
    for (const Case& c : cases)
        EXPECT_TRUE(show(c)) << c.size.width() << "x" << c.size.height() << " enabled " << c.enabled << " at "
                             << c.value << (c.direction == Qt::RightToLeft ? " right to left" : "");
    // Every fill a read passes through, at the window's size and a short one.
    for (const QSize size : {QSize(427, 17), QSize(60, 17)})
        for (int v = 0; v <= 1000; ++v)
            ASSERT_TRUE(show({size, true, v})) << size.width() << " wide at " << v;
}

TEST_F(MainWindow, TheCounterLooksAsALabelPaintsItsNumber) {
    // The counter paints its number itself: it must look as a label with that text does, at
    // every digit, in another font, disabled, and with text that is no number.
    QWidget window;
    window.setFont(form->LbCountTxByte->font());
    TClickLabel counter(&window);
    QLabel plain(&window);
    plain.move(0, 60);
    struct Case {
        const char* text;
        int pointSize;  // 0: the window's
        bool enabled;
    } cases[] = {{"0", 0, true},           {"1234567890", 0, true}, {"4294967295", 0, true},
                 {"81", 0, false},         {"524288", 14, true},    {"7", 6, true},
                 {"12 34", 0, true},       {"-5", 0, true},         {"999999", 0, true},
                 {"1111", 0, true},        {"10101", 9, true},      {"71", 0, true}};
    for (const Case& c : cases) {
        // Starts from the window's font each time, so that 14 pt from one case does not carry over
        // to the next.
        QFont f = window.font();
        if (c.pointSize)
            f.setPointSize(c.pointSize);
        // The cast gives both list entries one type, without which the loop's braced list cannot
        // be deduced.
        for (QLabel* l : {static_cast<QLabel*>(&counter), &plain}) {
            l->setTextFormat(Qt::PlainText);
            l->setFont(f);
            l->setText(QLatin1String(c.text));
            l->setEnabled(c.enabled);
            // Comes after the font and text, since the hint depends on both. If the two labels'
            // hints differed, the grabs would differ in size and the comparison would fail.
            l->resize(l->sizeHint() + QSize(3, 4));
        }
        EXPECT_TRUE(looksTheSame(&counter, &plain)) << c.text << " at " << c.pointSize << " pt, enabled " << c.enabled;
    }
}

TEST_F(MainWindow, LedOpensAndClosesThePortWithALine) {
    form->ComLed1->click();
    EXPECT_TRUE(form->ComLed1->lit());
    form->ComLed1->click();
    EXPECT_FALSE(form->ComLed1->lit());
    EXPECT_EQ(mainLog(), (QStringList{QStringLiteral("Open COM1"), QStringLiteral("Close COM1")}));

    // Opened by an operation: no line; the LED follows and its next click closes.
    form->BtnSendClick();
    EXPECT_TRUE(form->ComLed1->lit());
    // Drops what the send logged, leaving only the line of the next click.
    form->Memo1->clear();
    // The name is changed after the port was opened as COM1, and the close line shows the new one:
    // it is not remembered from the opening.
    form->ComPort1->setPort(QStringLiteral("ttyUSB7"));
    form->ComLed1->click();
    EXPECT_EQ(mainLog(), QStringList{QStringLiteral("Close ttyUSB7")});
    EXPECT_TRUE(asker.errors.isEmpty());
}

TEST_F(MainWindow, LedOnAMissingPortShowsTheErrorAndLogsNothing) {
    // Replaces the scripted line with a real one, so that opening the port can fail in the system.
    make(std::make_unique<SerialLine>());
    form->ComPort1->setPort(missingPort());
    form->ComLed1->click();
    EXPECT_EQ(asker.errors, QStringList{QStringLiteral("Unable to open com port (win error code: 2)")});
    EXPECT_TRUE(mainLog().isEmpty());
    EXPECT_FALSE(form->ComLed1->lit());
    form->ComLed1->click();  // and tries again
    // The asker's list was not cleared, so two entries mean one error for each click.
    EXPECT_EQ(asker.errors.size(), 2);
}

TEST_F(MainWindow, ClearLogAndTheTrafficWindow) {
    scripted->open({});
    form->ComPort1->open();
    scripted->queue("OO\r");
    pump();
    EXPECT_EQ(mainLog(), QStringList{QStringLiteral("OK")});
    form->SpeedButton1->click();
    EXPECT_TRUE(mainLog().isEmpty());

    // Lines received while the traffic window was hidden are there when it is first shown.
    EXPECT_EQ(traffic().size(), 1);
    form->Button1->click();
    EXPECT_TRUE(formLog->isVisible());
    // The button only shows the window; a second click does not hide it again.
    form->Button1->click();
    EXPECT_TRUE(formLog->isVisible());
    formLog->close();
    // This reply has no carriage return and comes while the window is closed, yet it makes a
    // traffic line of its own, the second.
    scripted->queue("E");
    pump();
    form->Button1->click();
    EXPECT_EQ(traffic().size(), 2);

    formLog->ToolButton1->click();
    EXPECT_TRUE(traffic().isEmpty());
    scripted->queue("OT\r");
    pump();
    // The carriage return is part of the line: it appears as "13" in the text, as 0x0D among the
    // bytes, and as the third byte in the count.
    EXPECT_EQ(traffic(), QStringList{QStringLiteral("OT\"13\"    0x4F 0x54 0x0D   count 3")});
}

TEST_F(MainWindow, ClosingClosesThePortWithoutAQuestion) {
    form->show();
    form->ComLed1->click();
    // Without an open port here, the check after closing would pass without proving anything.
    ASSERT_TRUE(form->ComPort1->connected());
    EXPECT_TRUE(form->close());
    EXPECT_FALSE(form->ComPort1->connected());
    EXPECT_TRUE(asker.questions.isEmpty());
    EXPECT_TRUE(form->close());  // a closed port is no obstacle
}

// The last character is compared with "." (0x2E). "s" (0x73) and the Cyrillic "л" (0x43B) sort
// after it and get a full stop; ")" (0x29) sorts before it and "." is equal, so both texts stay as
// they are. An empty text has no last character and stays empty.
TEST(ErrorBox, AddsAFullStopAfterACharacterThatSortsAfterIt) {
    EXPECT_EQ(errorBoxText(QStringLiteral("Failed to load settings")), QStringLiteral("Failed to load settings."));
    EXPECT_EQ(errorBoxText(QStringLiteral("Unable to open com port (win error code: 2)")),
              QStringLiteral("Unable to open com port (win error code: 2)"));
    EXPECT_EQ(errorBoxText(QStringLiteral("Done.")), QStringLiteral("Done."));
    EXPECT_EQ(errorBoxText(QStringLiteral("Файл")), QStringLiteral("Файл."));
    EXPECT_EQ(errorBoxText(QString()), QString());
}

}  // namespace
