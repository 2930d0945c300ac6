// SPDX-License-Identifier: GPL-3.0-or-later
// The error box: the message the program has always shown, and under it what the operator can
// do about it.
#include <cerrno>
#include <cstring>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "platform/core/errors.h"
#include "platform/core/serialline.h"
#include "platform/core/tcomport.h"
#include "platform/gui/asker.h"
#include "platform/gui/guard.h"
#include "platform/gui/tcomled.h"
#include "support/formfixture.h"

namespace {

struct BoxSeen {
    QString title, text, informative;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
    QStringList markup;  // the texts on view that are taken for markup rather than shown as they are
};

// Runs f, which opens a modal box, reads the box as the operator sees it and presses its OK.
BoxSeen readBox(const std::function<void()>& f) {
    BoxSeen seen;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        poll.stop();
        seen = {box->windowTitle(), box->text(), box->informativeText(), box->icon(),
                int(box->buttons().size()), {}};
        for (const QLabel* label : box->findChildren<QLabel*>())
            if (!label->text().isEmpty() && label->textFormat() != Qt::PlainText)
                seen.markup << label->text();
        QAbstractButton* close = box->button(QMessageBox::Ok);
        (close ? close : box->button(QMessageBox::No))->click();
    });
    poll.start(10);
    f();
    return seen;
}

TEST(ErrorBoxDetail, GuardShowsTheMessageAndItsDetailUnderIt) {
    QtAsker asker;
    const BoxSeen seen = readBox([&] {
        runGuarded(asker, nullptr, [] {
            throw EComPort(QStringLiteral("Unable to open com port (win error code: 2)"),
                           QStringLiteral("/dev/ttyUSB0: No such file or directory\nIs the programmer plugged in?"));
        });
    });
    EXPECT_EQ(seen.title, QApplication::applicationName());
    EXPECT_EQ(seen.text, "Unable to open com port (win error code: 2)");
    EXPECT_EQ(seen.informative, "/dev/ttyUSB0: No such file or directory\nIs the programmer plugged in?");
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    EXPECT_EQ(seen.buttons, 1);
}

// A port name from comport.ini, a file name, the system's words: shown as they are, not as
// a heading or a link.
TEST(ErrorBoxDetail, TextFromOutsideIsShownAsItIs) {
    QtAsker asker;
    const QString port = QStringLiteral("<h1>COM1</h1>");
    BoxSeen seen = readBox([&] {
        runGuarded(asker, nullptr, [&] {
            throw EComPort(QStringLiteral("Unable to open com port (win error code: 2)"),
                           port + QStringLiteral(": No such file or directory\n<a href=\"x\">Setup</a>"));
        });
    });
    EXPECT_EQ(seen.informative, port + QStringLiteral(": No such file or directory\n<a href=\"x\">Setup</a>"));
    EXPECT_EQ(seen.markup, QStringList{});
    seen = readBox([&] { runGuarded(asker, nullptr, [&] { throw EInOutError(QStringLiteral("Cannot open <b>x</b>.bin: Is a directory")); }); });
    EXPECT_EQ(seen.text, "Cannot open <b>x</b>.bin: Is a directory.");
    EXPECT_EQ(seen.markup, QStringList{});
    seen = readBox([&] { asker.yesNo(nullptr, QStringLiteral("<i>Sure?</i>"), QStringLiteral("caption"), Asker::Default::Yes); });
    EXPECT_EQ(seen.markup, QStringList{});
}

TEST(ErrorBoxDetail, AnErrorWithoutDetailShowsTheMessageAlone) {
    QtAsker asker;
    const BoxSeen seen =
        readBox([&] { runGuarded(asker, nullptr, [] { throw EConvertError(QStringLiteral("'x' is not a valid integer value")); }); });
    EXPECT_EQ(seen.text, "'x' is not a valid integer value.");
    EXPECT_EQ(seen.informative, "");
}

// The operator answers a yes/no box from the keyboard: Enter takes the default, Escape is No.
TEST(YesNoBox, EnterTakesTheDefaultAndEscapeAnswersNo) {
    struct Case {
        Asker::Default byDefault;
        int key;
        bool answer;
    } cases[] = {
        {Asker::Default::Yes, Qt::Key_Return, true},
        {Asker::Default::Yes, Qt::Key_Escape, false},
        {Asker::Default::No, Qt::Key_Return, false},
        {Asker::Default::No, Qt::Key_Escape, false},
    };
    QtAsker asker;
    for (const Case& c : cases) {
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                poll.stop();
                QTest::keyClick(box, Qt::Key(c.key));
            }
        });
        poll.start(10);
        EXPECT_EQ(asker.yesNo(nullptr, QStringLiteral("Sure?"), QStringLiteral("caption"), c.byDefault), c.answer)
            << int(c.byDefault) << " " << c.key;
    }
}

// The window's LED on a device that is not there: the box says what it always said, and why.
using ErrorBoxDetailWindow = FormTest;

TEST_F(ErrorBoxDetailWindow, OpeningAMissingDeviceShowsWhereItLookedAndWhatToDo) {
    make(std::make_unique<SerialLine>());
    form->ComPort1->setPort(QStringLiteral("/dev/chipflash-missing"));
    form->ComLed1->click();
    EXPECT_EQ(asker.errors, QStringList{"Unable to open com port (win error code: 2)"});
    EXPECT_EQ(asker.details,
              QStringList{QStringLiteral("/dev/chipflash-missing: ") + QString::fromLocal8Bit(std::strerror(ENOENT)) +
                          QStringLiteral("\nIs the programmer plugged in? Check the port in Setup.")});
    EXPECT_FALSE(form->ComPort1->connected());
}

}  // namespace
