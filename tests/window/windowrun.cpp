// SPDX-License-Identifier: GPL-3.0-or-later
// The window program as app/main.cpp runs it, with the operator played from the command line,
// for tests that send it signals and read its exit status:
//   windowrun [--port P] [--size S] BUTTON FILE
// BUTTON (write, read or read-bytes) is clicked once the event loop runs, and its file dialog
// is answered with FILE. When the program ends, the main log goes to stdout ("log: " lines)
// and every error box after it ("error: " lines).
#include <cstdio>

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QStandardPaths>

#include "app/cmdline.h"
#include "app/windowsignals.h"
#include "window/form1.h"
#include "log/tformlog.h"
#include "platform/core/serialline.h"
#include "platform/gui/platformchoice.h"
#include "support/scriptedasker.h"

int main(int argc, char** argv) {
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const QString file = args.takeLast();
    const QString button = args.takeLast();
    const StartOptions options = parseCommandLine(args);
    if (options.action != StartOptions::Action::Run) {
        std::fputs(options.text.toLocal8Bit().constData(), stderr);
        return 2;
    }

    PlatformChoice choice(argc, argv);
    QApplication app(argc, argv);
    choice.made();
    QApplication::setApplicationName(QStringLiteral("chipflash"));
    const QString configDir =
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
            .filePath(QStringLiteral("chipflash"));
    ScriptedAsker asker;
    asker.files = {file};
    TForm1 form1(std::make_unique<SerialLine>(), asker, configDir);
    TFormLog formLog;
    form1.setFormLog(&formLog);
    applyStartOptions(form1, options);
    WindowSignals stopOnSignal(form1);
    form1.show();
    QPushButton* clicked = button == QLatin1String("write") ? form1.BtnWrFromFile
                           : button == QLatin1String("read") ? form1.BtnReadInFile
                                                             : form1.BtnReadBytes;
    QMetaObject::invokeMethod(clicked, &QPushButton::click, Qt::QueuedConnection);
    const int status = app.exec();

    for (const QString& line : form1.mainLog())
        std::printf("log: %s\n", line.toUtf8().constData());
    for (const QString& text : asker.errors)
        std::printf("error: %s\n", text.toUtf8().constData());
    return stopOnSignal.exitStatus(status);
}
