// SPDX-License-Identifier: GPL-3.0-or-later
// chipflash-cli: the protocol session in a core application, for terminals and scripts.
#include <unistd.h>

#include <cstdio>

#include <QCoreApplication>
#include <QProcessEnvironment>

#include "chipflash_version.h"
#include "cli/arguments.h"
#include "cli/console.h"
#include "cli/interrupt.h"
#include "cli/record.h"
#include "cli/runner.h"
#include "engine/settings/portsettings.h"
#include "engine/core/session.h"
#include "platform/core/errors.h"
#include "platform/core/language.h"
#include "platform/core/serialline.h"
#include "platform/core/tcomport.h"

namespace {

// The line speeds the settings list, by their number; any other is a custom one.
void setBaud(TComPort& port, int32_t bps) {
    const QStringList& texts = baudRateTexts();
    for (int i = 0; i < texts.size(); ++i)
        if (texts[i] == QString::number(bps)) {
            port.setBaudRate(TBaudRate(i));
            return;
        }
    port.setBaudRate(TBaudRate::brCustom);
    port.setCustomBaudRate(bps);
}

// A command line that cannot run: the reason on stderr, and with --json its record on stdout.
int usageError(const QString& reason, bool json, const QString& command = {}) {
    std::fprintf(stderr, "chipflash-cli: %s\n%s\n", reason.toUtf8().constData(),
                 QCoreApplication::translate("Cli", "(try chipflash-cli --help)").toUtf8().constData());
    if (json) {
        Record r;
        r.command = command;
        r.outcome = RunOutcome::Usage;
        r.message = reason;
        std::fputs(r.json().constData(), stdout);
        std::fputc('\n', stdout);
    }
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // Qt's own event loop: GLib's does the same here with more work a pass, and a command line
    // has nothing that needs GLib's. A QT_NO_GLIB set by the caller is left as it is.
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", "1");
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("chipflash"));
    QCoreApplication::setApplicationVersion(QStringLiteral(CHIPFLASH_VERSION));
    // From the start to the end: no signal may end the program with the port open (its lock
    // left behind, the programmer in the middle of a write), nor a reader that went away.
    Interrupt interrupt;

    // The language before anything is said: the locale's unless --lang names one. Not the
    // window's choice in Setup: a script sees the same words whoever set up the window.
    loadLanguage(chooseLanguage(languageAsked(QCoreApplication::arguments()).value_or(QString()), QString(),
                                QProcessEnvironment::systemEnvironment(), availableLanguages()));
    const Parsed parsed = parseArguments(QCoreApplication::arguments());
    switch (parsed.outcome) {
    case Parsed::Outcome::Help:
        std::fputs(helpText(settingsFilePath()).toUtf8().constData(), stdout);
        return 0;
    case Parsed::Outcome::Version:
        std::fputs("chipflash-cli " CHIPFLASH_VERSION "\n", stdout);
        return 0;
    case Parsed::Outcome::Error:
        return usageError(parsed.error, jsonAsked(QCoreApplication::arguments()));
    case Parsed::Outcome::Run:
        break;
    }
    const Arguments& args = parsed.args;
    // Erasing a chip is asked of a person; a script says so itself.
    if (args.command == Command::Program && !args.yes && !isatty(STDIN_FILENO))
        return usageError(
            QCoreApplication::translate("chipflash-cli", "program erases the chip: give --yes, or run it on a terminal to be asked"),
            args.json, QLatin1String(commandName(args.command)));
    Console console(isatty(STDERR_FILENO) && !args.quiet);

    Session session(std::make_unique<SerialLine>());
    TComPort& port = session.comPort();
    // The window's settings, so that both front ends talk to the same programmer.
    try {
        loadPortSettings(port, settingsFilePath());
    } catch (const EChipflash& e) {
        console.err(QStringLiteral("chipflash-cli: %1: %2").arg(settingsFilePath(), e.message()));
    }
    if (args.port)
        port.setPort(*args.port);
    if (args.baud)
        setBaud(port, *args.baud);
    return runCommand(args, session, console, interrupt);
}
