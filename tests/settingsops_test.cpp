// SPDX-License-Identifier: GPL-3.0-or-later
// comport.ini at start, and the " Setting" dialog with storing after it.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>

#include "platform/core/tcomport.h"
#include "platform/gui/tcomsetupfrm.h"
#include "support/formfixture.h"

namespace {

// Runs the form against a settings file, a scripted serial line and scripted dialog answers. A
// test puts comport.ini in place (or leaves it out), works the form as a user would, then checks
// the settings that reached the line, the stored text or the errors shown. The fixture already
// holds a form when a test begins, so a test that needs its own file must write it first and then
// build the form again. asker.onDialog stands in for the user: true accepts the dialog, false
// cancels it.
class Settings : public FormTest {
protected:
    QString ini() const { return QDir(config.path()).filePath(QStringLiteral("comport.ini")); }
    // A file that cannot be opened gives an empty array, the same as an empty file.
    QByteArray iniText() const {
        QFile f(ini());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The ASSERT leaves this helper but not the calling test. The file is closed on return, so a
    // form built next reads the complete text.
    void writeIni(const QByteArray& text) {
        QFile f(ini());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
};

TEST_F(Settings, WindowStartsWithTheFileSettingsAndOpensWithThem) {
    writeIni("[ComPort1]\r\nPort=/dev/ttyUSB3\r\nBaudRate=115200\r\nParity=even\r\n");
    make();
    form->ComLed1DblClick();
    ASSERT_EQ(scripted->opened.size(), 1u);
    EXPECT_EQ(scripted->opened[0].Port, QStringLiteral("/dev/ttyUSB3"));
    EXPECT_EQ(scripted->opened[0].bitsPerSecond(), 115200);
    EXPECT_EQ(scripted->opened[0].Parity, TParityBits::prEven);
    EXPECT_EQ(lastLine(), QStringLiteral("Open /dev/ttyUSB3"));
}

TEST_F(Settings, NoFileMeansStartValuesAndNoFileIsMade) {
    EXPECT_EQ(form->ComPort1->settings(), ComSettings{});
    EXPECT_FALSE(QFile::exists(ini()));
}

TEST_F(Settings, CancelStillStoresTheCurrentSettings) {
    asker.onDialog = [](QDialog&) { return false; };
    form->Button2->click();
    EXPECT_EQ(asker.dialogs, 1);
    // The exact comparison pins the key order and the plain \n line ends as well as the values.
    EXPECT_EQ(iniText(), QByteArray("[ComPort1]\nPort=COM1\nBaudRate=57600\nStopBits=1\nDataBits=8\n"
                                    "Parity=None\nFlowControl=None\n"));
}

TEST_F(Settings, OkAppliesTheChoicesToAnOpenPortAndStoresThem) {
    form->ComLed1DblClick();
    asker.onDialog = [](QDialog& d) {
        auto& setup = dynamic_cast<TComSetupFrm&>(d);
        setup.comboBaudRate()->setCurrentText(QStringLiteral("115200"));
        setup.comboStopBits()->setCurrentText(QStringLiteral("2"));
        return true;
    };
    // The click runs the dialog callback above, so the choices are made before the checks below.
    form->Button2->click();
    EXPECT_TRUE(form->ComPort1->connected());
    // No close is allowed: the new settings must reach the open line through a configure call.
    EXPECT_EQ(scripted->closes, 0);
    ASSERT_FALSE(scripted->configured.empty());
    EXPECT_EQ(scripted->configured.back().bitsPerSecond(), 115200);
    EXPECT_TRUE(iniText().contains("BaudRate=115200\nStopBits=2\n"));
    EXPECT_TRUE(asker.errors.isEmpty());
}

TEST_F(Settings, AFileThatCannotBeWrittenShowsTheError) {
    // The settings folder is a plain file: nothing can be stored under it.
    QFile blocker(files.filePath(QStringLiteral("cfg")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // scripted keeps a raw pointer to the line while the form takes ownership, so it must not
    // outlive this form.
    form = std::make_unique<TForm1>(std::unique_ptr<Line>(scripted = new ScriptedLine), asker,
                                    files.filePath(QStringLiteral("cfg")));
    asker.onDialog = [](QDialog&) { return false; };
    form->Button2->click();
    EXPECT_EQ(asker.errors, QStringList{QStringLiteral("Failed to store settings.")});
    const QString cfg = files.filePath(QStringLiteral("cfg"));
    EXPECT_EQ(asker.details,
              QStringList{cfg + QStringLiteral("/comport.ini: cannot create the folder ") + cfg});
}

}  // namespace
