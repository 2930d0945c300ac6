// SPDX-License-Identifier: GPL-3.0-or-later
// chipflash: the main window and the traffic log window, on the port from comport.ini unless
// the command line names one.
#include <cstdio>

#include <QApplication>
#include <QDir>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include "app/cmdline.h"
#include "app/windowsignals.h"
#include "window/form1.h"
#include "log/tformlog.h"
#include "platform/gui/asker.h"
#include "platform/gui/platformchoice.h"
#include "platform/core/language.h"
#include "platform/core/serialline.h"

int main(int argc, char** argv) {
    // Parsed before QApplication exists: --help, --version and usage errors need no display.
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const QString configDir =
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
            .filePath(QStringLiteral("chipflash"));
    // The language first: the help and the errors are shown in it too.
    const QString settings = QDir(configDir).filePath(QStringLiteral("comport.ini"));
    loadLanguage(chooseLanguage(languageAsked(args).value_or(QString()), rememberedLanguage(settings),
                                QProcessEnvironment::systemEnvironment(), availableLanguages()));
    const StartOptions options = parseCommandLine(args);
    switch (options.action) {
    case StartOptions::Action::Help:
    case StartOptions::Action::Version:
        std::fputs(options.text.toLocal8Bit().constData(), stdout);
        return 0;
    case StartOptions::Action::UsageError:
        std::fputs(options.text.toLocal8Bit().constData(), stderr);
        return 2;
    case StartOptions::Action::Run:
        break;
    }
    // Qt aborts when it finds no display; a plain message is kinder to a terminal or a script.
    if (const QString problem = displayProblem(options); !problem.isEmpty()) {
        std::fputs(("chipflash: " + problem + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
        return 1;
    }

    PlatformChoice choice(argc, argv);
    QApplication app(argc, argv);
    choice.made();
    QApplication::setApplicationName(QStringLiteral("chipflash"));
    installLoadedLanguage();
    QtAsker asker;
    TForm1 form1(std::make_unique<SerialLine>(), asker, configDir);
    TFormLog formLog;
    form1.setFormLog(&formLog);
    applyStartOptions(form1, options);
    WindowSignals stopOnSignal(form1);
    form1.show();
    const int status = app.exec();
    return stopOnSignal.exitStatus(status);
}
