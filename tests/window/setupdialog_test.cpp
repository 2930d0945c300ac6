// SPDX-License-Identifier: GPL-3.0-or-later
#include <memory>
#include <ostream>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QTemporaryDir>

#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include "engine/settings/portsettings.h"
#include "window/setupdialog.h"
#include "platform/core/errors.h"
#include "platform/core/tcomport.h"
#include "support/scriptedasker.h"
#include "support/scriptedline.h"

namespace {

// Puts the setup dialog in front of a scripted operator and checks what it offers and what OK or
// Cancel does to the port. The callback in asker.onDialog gets the live dialog, finds its lists by
// object name, picks entries by text and presses a button, whose outcome it returns. The port sits
// on a ScriptedLine that records each opening and configuration, so tests compare what reached the
// line as well as the port's settings. Further fixtures vary the port name and supply a folder of
// device links.
QComboBox* combo(QDialog& d, const char* name) {
    auto* c = d.findChild<QComboBox*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

QStringList items(const QComboBox* c) {
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out << c->itemText(i);
    return out;
}

// Picks an entry the way the operator does: by its text.
void pick(QDialog& d, const char* name, const QString& text) {
    QComboBox* c = combo(d, name);
    // findText matches the whole text and its case by default, so "com2" would not find "COM2".
    const int i = c->findText(text);
    // ASSERT ends pick alone; the callback that called it goes on to press its button.
    ASSERT_GE(i, 0) << name << " has no " << text.toStdString();
    c->setCurrentIndex(i);
}

// The next widget Tab moves to: labels and the frame take no focus.
QWidget* nextTabStop(QWidget* w) {
    // Steps at least once, so the starting widget is not its own answer unless the circular chain
    // leads back to it.
    do
        w = w->nextInFocusChain();
    while (!(w->focusPolicy() & Qt::TabFocus));
    return w;
}

// Clicks the button with exactly this caption and reports whether the dialog ended as accepted, so
// "Cancel" gives false. An unknown caption fails the test without stopping it and counts as not
// accepted.
bool press(QDialog& d, const QString& caption) {
    for (auto* b : d.findChildren<QPushButton*>())
        if (b->text() == caption) {
            b->click();
            return d.result() == QDialog::Accepted;
        }
    ADD_FAILURE() << "no button " << caption.toStdString();
    return false;
}

class SetupDialogTest : public ::testing::Test {
protected:
    // The port owns the line and the raw pointer only looks into it. Members are initialised in
    // declaration order, so line has to stay declared before port, which is built from it.
    SetupDialogTest() : line(new ScriptedLine), port(std::unique_ptr<Line>(line)) {}

    void show(const QStringList& ports = {"COM1", "COM2", "COM3"}) {
        showSetupDialog(port, asker, nullptr, ports);
    }

    ScriptedLine* line;
    TComPort port;
    ScriptedAsker asker;
};

TEST_F(SetupDialogTest, ShowsEveryChoiceWithTheCurrentSelected) {
    port.setPort("com10");
    port.setBaudRate(TBaudRate::br115200);
    port.setParity(TParityBits::prMark);
    port.setStopBits(TStopBits::sbTwoStopBits);
    port.setDataBits(TDataBits::dbSeven);
    port.setFlowControl(TFlowControl::fcSoftware);
    asker.onDialog = [](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Setup");
        auto* group = d.findChild<QGroupBox*>();
        EXPECT_EQ(group->title(), " Settings ");

        // The two arrays run in parallel, and the index is also the expected form row and the
        // place in the Tab order.
        const char* names[] = {"ComboPort",   "ComboBaudRate", "ComboDataBits",
                               "ComboStopBits", "ComboParity", "ComboFlowControl"};
        const QStringList labels = {"Port",      "Baud rate", "Data bits",
                                    "Stop bits", "Parity",    "Flow control"};
        auto* form = qobject_cast<QFormLayout*>(group->layout());
        // This has to be an EXPECT: ASSERT returns without a value, which does not compile in a
        // callback that returns bool.
        EXPECT_NE(form, nullptr);
        for (int i = 0; i < 6; ++i) {
            QComboBox* c = combo(d, names[i]);
            EXPECT_FALSE(c->isEditable()) << names[i];
            auto* label = qobject_cast<QLabel*>(form->labelForField(c));
            EXPECT_EQ(label ? label->text() : QString(), labels[i]);
            int row = -1;
            form->getWidgetPosition(c, &row, nullptr);
            EXPECT_EQ(row, i) << names[i];
        }

        // The order ignores case and goes character by character, not by number: COM10 comes
        // before COM2 because 1 sorts before 2.
        EXPECT_EQ(items(combo(d, "ComboPort")), QStringList({"com1", "COM10", "COM2"}));
        EXPECT_EQ(items(combo(d, "ComboBaudRate")), baudRateTexts());
        EXPECT_EQ(items(combo(d, "ComboDataBits")), QStringList({"5", "6", "7", "8"}));
        EXPECT_EQ(items(combo(d, "ComboStopBits")), QStringList({"1", "1.5", "2"}));
        EXPECT_EQ(items(combo(d, "ComboParity")),
                  QStringList({"None", "Odd", "Even", "Mark", "Space"}));
        EXPECT_EQ(items(combo(d, "ComboFlowControl")),
                  QStringList({"Hardware", "Software", "None", "Custom"}));

        // The port was set as "com10"; the selected entry shows the spelling of the list.
        EXPECT_EQ(combo(d, "ComboPort")->currentText(), "COM10");
        EXPECT_EQ(combo(d, "ComboBaudRate")->currentText(), "115200");
        EXPECT_EQ(combo(d, "ComboDataBits")->currentText(), "7");
        EXPECT_EQ(combo(d, "ComboStopBits")->currentText(), "2");
        EXPECT_EQ(combo(d, "ComboParity")->currentText(), "Mark");
        EXPECT_EQ(combo(d, "ComboFlowControl")->currentText(), "Software");

        // Enter means OK; Tab runs down the lists, then OK, then Cancel.
        QPushButton* ok = d.findChild<QPushButton*>("ButtonOK");
        QPushButton* cancel = d.findChild<QPushButton*>("ButtonCancel");
        EXPECT_EQ(ok->text(), "OK");
        EXPECT_EQ(cancel->text(), "Cancel");
        EXPECT_TRUE(ok->isDefault());
        QWidget* w = combo(d, names[0]);
        // Starts from the first list, so five steps reach the other five and leave w on the last
        // one for the button checks.
        for (int i = 1; i < 6; ++i) {
            w = nextTabStop(w);
            EXPECT_EQ(w, combo(d, names[i])) << names[i];
        }
        EXPECT_EQ(nextTabStop(w), ok);
        EXPECT_EQ(nextTabStop(ok), cancel);
        return false;
    };
    showSetupDialog(port, asker, nullptr, {"COM2", "COM10", "com1"});
    // Proves that the callback ran; without it all the checks inside could be skipped unnoticed.
    EXPECT_EQ(asker.dialogs, 1);
}

TEST_F(SetupDialogTest, OkAppliesEveryList) {
    asker.onDialog = [](QDialog& d) {
        pick(d, "ComboPort", "COM2");
        pick(d, "ComboBaudRate", "Custom");
        pick(d, "ComboDataBits", "5");
        pick(d, "ComboStopBits", "1.5");
        pick(d, "ComboParity", "Space");
        pick(d, "ComboFlowControl", "Hardware");
        return press(d, "OK");
    };
    show();
    // Opened only after the dialog, so the line's record of the opening carries every choice made
    // while the port was closed.
    port.open();

    ComSettings expected;
    expected.Port = "COM2";
    expected.BaudRate = TBaudRate::brCustom;
    expected.DataBits = TDataBits::dbFive;
    expected.StopBits = TStopBits::sbOne5StopBits;
    expected.Parity = TParityBits::prSpace;
    // set() turns the one summary value into the separate flow fields, which the comparison below
    // covers as well.
    expected.FlowControl.set(TFlowControl::fcHardware);
    ASSERT_EQ(line->opened.size(), 1u);
    EXPECT_EQ(line->opened.back(), expected);
}

// Same device, new speed: the open line is re-configured once, never closed.
TEST_F(SetupDialogTest, OkOnOpenPortReconfiguresWithoutClosing) {
    port.open();
    asker.onDialog = [](QDialog& d) {
        pick(d, "ComboBaudRate", "115200");
        pick(d, "ComboParity", "Even");
        return press(d, "OK");
    };
    show();
    EXPECT_EQ(line->closes, 0);
    // Two lists were changed but one configuration is expected: the changes are gathered and reach
    // the line together.
    ASSERT_EQ(line->configured.size(), 1u);
    EXPECT_EQ(line->configured.back().bitsPerSecond(), 115200);
    EXPECT_EQ(line->configured.back().Parity, TParityBits::prEven);
    EXPECT_TRUE(port.connected());
}

TEST_F(SetupDialogTest, CancelAppliesNothing) {
    port.open();
    // A copy of all settings, so a change to any of them would show, not just to the three lists
    // touched.
    const ComSettings before = port.settings();
    asker.onDialog = [](QDialog& d) {
        pick(d, "ComboPort", "COM3");
        pick(d, "ComboBaudRate", "300");
        pick(d, "ComboFlowControl", "Software");
        return press(d, "Cancel");
    };
    show();
    EXPECT_EQ(port.settings(), before);
    EXPECT_TRUE(line->configured.empty());
    EXPECT_EQ(line->closes, 0);
}

// One row of the port table: the port's name before the dialog, the entry shown as selected, and
// the name after OK. For "/dev/pts/3" the entry reads "/dev/pts/3 (not found)", while OK keeps the
// bare path. The row's name ends up in the test's name, so it must be unique and made of letters
// and digits.
struct PortPickCase {
    const char* name;
    const char* current;
    const char* shown;   // the Port list's selected text; "" for none
    const char* afterOk;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PortPickCase; without it a failing row would be printed as raw bytes.
void PrintTo(const PortPickCase& c, std::ostream* os) { *os << c.name; }

class SetupDialogPort : public SetupDialogTest,
                        public ::testing::WithParamInterface<PortPickCase> {};

// The port in use is always the one selected, listed or not, and OK keeps it.
TEST_P(SetupDialogPort, SelectionAndNameAfterOk) {
    const PortPickCase& c = GetParam();
    port.setPort(c.current);
    QStringList listed;
    // A start value no row expects: if the dialog never came up, the row with the empty name would
    // otherwise pass.
    QString shown = "<none>";
    asker.onDialog = [&](QDialog& d) {
        listed = items(combo(d, "ComboPort"));
        shown = combo(d, "ComboPort")->currentText();
        return press(d, "OK");
    };
    show({"COM2", "com10", "COM1"});
    EXPECT_EQ(shown, c.shown);
    const QStringList system = {"COM1", "com10", "COM2"};
    // An entry that is not among the system's ports is expected after the sorted ones: "/dev/pts/3
    // (not found)" makes a fourth, while "com10" is already there and leaves three. The test of
    // the first character keeps the empty name from adding a blank entry.
    EXPECT_EQ(listed, *c.shown && !system.contains(c.shown) ? system + QStringList{c.shown} : system);
    EXPECT_EQ(port.settings().Port, c.afterOk);
}

INSTANTIATE_TEST_SUITE_P(
    SetupDialog, SetupDialogPort,
    ::testing::Values(PortPickCase{"ExactMatch", "COM2", "COM2", "COM2"},
                      PortPickCase{"CaseOnlyMatchTakesListedCase", "COM10", "com10", "com10"},
                      PortPickCase{"Pty", "/dev/pts/3", "/dev/pts/3 (not found)", "/dev/pts/3"},
                      PortPickCase{"UnpluggedById", "/dev/serial/by-id/usb-FTDI_A1-if00-port0",
                                   "/dev/serial/by-id/usb-FTDI_A1-if00-port0 (not found)",
                                   "/dev/serial/by-id/usb-FTDI_A1-if00-port0"},
                      PortPickCase{"EmptyNameNoMatch", "", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SetupDialogTest, NoPortsPresentKeepsName) {
    asker.onDialog = [](QDialog& d) {
        // With no ports at all the list still holds the current name, marked as not found. The
        // mark belongs to the entry's text only; the name read back after OK is plain COM1.
        EXPECT_EQ(items(combo(d, "ComboPort")), QStringList{"COM1 (not found)"});
        pick(d, "ComboBaudRate", "2400");
        return press(d, "OK");
    };
    show({});
    EXPECT_EQ(port.settings().Port, "COM1");
    EXPECT_EQ(port.settings().BaudRate, TBaudRate::br2400);
}

// udev's names for USB serial devices, as the operator's /dev/serial/by-id holds them.
class SetupDialogById : public SetupDialogTest {
protected:
    // Builds a small device tree in a temporary folder, with plain files in place of devices.
    // ttyUSB0 gets two links and ttyUSB1 one; the other two cover a device missing from the list
    // passed in and a target that does not exist.
    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(dev.filePath("serial/by-id")));
        for (const char* device : {"ttyUSB0", "ttyUSB1", "ttyACM0"}) {
            QFile f(dev.filePath(device));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        link("usb-FTDI_FT232R_B2-if00-port0", "../../ttyUSB0");
        link("usb-FTDI_FT232R_A1-if00-port0", "../../ttyUSB1");
        link("usb-Prolific_C3-if00-port0", "../../ttyUSB0");
        link("usb-Arduino_D4-if00", "../../ttyACM0");  // a device the system does not list
        link("usb-Gone_E5-if00-port0", "../../ttyUSB9");  // leads nowhere
    }
    void link(const char* name, const char* target) {
        // The target is relative to the folder of the link: from serial/by-id, "../../ttyUSB0"
        // climbs to the top of the temporary folder.
        ASSERT_TRUE(QFile::link(QString::fromLatin1(target), byId(name)));
    }
    QString byId(const char* name) const {
        return dev.filePath(QStringLiteral("serial/by-id/") + QString::fromLatin1(name));
    }
    // The ports are passed out of order on purpose of the sorting check, and the last argument
    // puts the temporary folder in place of the system's link folder.
    void showById() { showSetupDialog(port, asker, nullptr, {"ttyUSB1", "ttyS0", "ttyUSB0"}, dev.filePath("serial/by-id")); }

    QTemporaryDir dev;
};

TEST_F(SetupDialogById, LinksAreOfferedBesideTheirDevice) {
    port.setPort(byId("usb-FTDI_FT232R_A1-if00-port0"));
    QStringList listed;
    QString shown;
    asker.onDialog = [&](QDialog& d) {
        listed = items(combo(d, "ComboPort"));
        shown = combo(d, "ComboPort")->currentText();
        return press(d, "Cancel");
    };
    showById();
    // Each device is followed by its links in name order, so ttyUSB0 brings B2 and then C3 before
    // ttyUSB1 appears. The link to ttyACM0, which is not in the list, comes last, and the one to
    // the missing ttyUSB9 is left out.
    EXPECT_EQ(listed, QStringList({"ttyS0", "ttyUSB0", byId("usb-FTDI_FT232R_B2-if00-port0"),
                                   byId("usb-Prolific_C3-if00-port0"), "ttyUSB1",
                                   byId("usb-FTDI_FT232R_A1-if00-port0"), byId("usb-Arduino_D4-if00")}));
    EXPECT_EQ(shown, byId("usb-FTDI_FT232R_A1-if00-port0"));
}

TEST_F(SetupDialogById, ALinkPickedIsThePortByItsOwnPath) {
    asker.onDialog = [&](QDialog& d) {
        pick(d, "ComboPort", byId("usb-Prolific_C3-if00-port0"));
        return press(d, "OK");
    };
    showById();
    // The path of the link is kept and not resolved to ttyUSB0, so the setting follows the adapter
    // when the system numbers its devices differently.
    EXPECT_EQ(port.settings().Port, byId("usb-Prolific_C3-if00-port0"));
}

// Wherever the main window is, the dialog comes up in the middle of the screen.
TEST_F(SetupDialogTest, OpensCentredOnTheScreen) {
    QWidget owner;
    // Close to the top left corner, so the middle of the owner and the middle of the screen are
    // clearly apart.
    owner.setGeometry(10, 10, 200, 150);
    owner.show();
    QPoint centre, screenCentre;
    asker.onDialog = [&](QDialog& d) {
        d.show();
        // Lets the pending show and move events run before the frame is measured.
        QCoreApplication::processEvents();
        centre = d.frameGeometry().center();
        screenCentre = d.screen()->availableGeometry().center();
        return press(d, "Cancel");
    };
    showSetupDialog(port, asker, &owner, {"COM1"});
    // Two pixels allow for halves lost when a centre is rounded to whole pixels.
    EXPECT_LE((centre - screenCentre).manhattanLength(), 2)
        << centre.x() << "," << centre.y() << " vs " << screenCentre.x() << "," << screenCentre.y();
    // Rules out a dialog centred on its owner, which the first check alone would accept if both
    // centres were to meet.
    EXPECT_GT((centre - owner.frameGeometry().center()).manhattanLength(), 50);
}

// Flow settings no summary describes show as "Custom" and survive OK untouched.
TEST_F(SetupDialogTest, CustomFlowKeepsTheLineSettings) {
    TComFlowControl fc;
    fc.ControlRTS = TRTSFlowControl::rtsToggle;
    fc.ControlDTR = TDTRFlowControl::dtrHandshake;
    fc.OutDSRFlow = true;
    fc.XonXoffOut = true;
    port.setFlowControlSettings(fc);
    asker.onDialog = [](QDialog& d) {
        EXPECT_EQ(combo(d, "ComboFlowControl")->currentText(), "Custom");
        pick(d, "ComboBaudRate", "38400");
        return press(d, "OK");
    };
    show();
    port.open();
    // Compares every flow field, so a "Custom" entry written back as some summary would show up
    // here.
    EXPECT_EQ(line->opened.back().FlowControl, fc);
    EXPECT_EQ(line->opened.back().bitsPerSecond(), 38400);
}

// The new device does not open: the error reaches the caller and the later lists stay unapplied.
TEST_F(SetupDialogTest, FailedPortChangeStopsTheRest) {
    port.open();
    // Set once the port is already open, so it is the opening of COM3 during OK that fails.
    line->failOpen = "Unable to open com port (win error code: 2)";
    asker.onDialog = [](QDialog& d) {
        pick(d, "ComboPort", "COM3");
        pick(d, "ComboBaudRate", "110");
        pick(d, "ComboParity", "Odd");
        return press(d, "OK");
    };
    EXPECT_THROW(show(), EComPort);
    EXPECT_FALSE(port.connected());
    // The port list is applied first: the new name is already in place when opening fails, while
    // speed and parity still have their start values.
    EXPECT_EQ(port.settings().Port, "COM3");
    EXPECT_EQ(port.settings().BaudRate, TBaudRate::br57600);
    EXPECT_EQ(port.settings().Parity, TParityBits::prNone);

    // The batch was closed: a later change on a reopened port is applied at once.
    line->failOpen.clear();
    port.open();
    port.setParity(TParityBits::prEven);
    // Nothing was configured before this point, so an empty record would mean the parity change
    // was held back; back() must not be called on it.
    ASSERT_FALSE(line->configured.empty());
    EXPECT_EQ(line->configured.back().Parity, TParityBits::prEven);
}

}  // namespace
