// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/cmdline.h"

#include <QComboBox>
#include <QCommandLineParser>

#include <dlfcn.h>

#include "window/form1.h"
#include "chipflash_version.h"
#include "engine/input/chipsize.h"
#include "platform/core/language.h"
#include "platform/core/tcomport.h"

namespace {
// The texts are read before the application object exists: marked here, translated by
// translated() from the translation loaded for the language asked for.
QString shown(const char* source) { return translated("Cmdline", source); }
// A control of the window as the operator sees it in the language loaded, with the original
// caption beside it where the two differ: "Settings" ("Setting"). A blank that only pads a
// caption is not seen, and in the help it would break the line inside the quotes.
QString control(const char* context, const char* source) {
    const QString seen = translated(context, source).trimmed(), original = QString::fromUtf8(source).trimmed();
    const QString quoted = QLatin1Char('"') + seen + QLatin1Char('"');
    return seen == original ? quoted : quoted + QStringLiteral(" (\"") + original + QStringLiteral("\")");
}
const char* const kSizes =
    QT_TRANSLATE_NOOP("Cmdline", "32Kbit 64Kbit 128Kbit 256Kbit 512Kbit 1Mbit 2Mbit 4Mbit, 4KB..512KB, or a byte "
                                 "count 4096..524288 that is a power of two");
}

StartOptions parseCommandLine(const QStringList& args) {
    StartOptions out;
    QCommandLineParser parser;
    // Qt's own options are single-dash words (-platform offscreen); ours read the same either way.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        shown(QT_TRANSLATE_NOOP("Cmdline", "Reads, writes and erases flash chips through a programmer on a serial port.")));
    // Not Qt's help option: its --help-all lists Qt's options, which need an application object.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, shown(QT_TRANSLATE_NOOP("Cmdline", "Show this help and exit.")));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     shown(QT_TRANSLATE_NOOP("Cmdline", "Show the version and exit.")));
    const QCommandLineOption port(QStringLiteral("port"),
                                  shown(QT_TRANSLATE_NOOP("Cmdline", "Start on this port (/dev/ttyUSB0, ttyUSB0) instead of "
                                                                  "the one in comport.ini; the file is not changed.")),
                                  QStringLiteral("path"));
    const QCommandLineOption size(QStringLiteral("size"),
                                  shown(QT_TRANSLATE_NOOP("Cmdline", "Start with this chip size: %1.")).arg(shown(kSizes)),
                                  QStringLiteral("size"));
    const QCommandLineOption lang(QStringLiteral("lang"),
                                  shown(QT_TRANSLATE_NOOP("Cmdline", "Show the window in this language (ru: the original "
                                                                  "texts, en: English) instead of the locale's or the one "
                                                                  "chosen in %1."))
                                      .arg(control("TForm1", QT_TRANSLATE_NOOP("TForm1", " Setting"))),
                                  QStringLiteral("language"));
    QCommandLineOption platform(QStringLiteral("platform"), QString(), QStringLiteral("name"));
    platform.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOptions({help, version, port, size, lang, platform});

    auto usageError = [&](const QString& message) {
        out.action = StartOptions::Action::UsageError;
        out.text = QStringLiteral("chipflash: ") + message + QLatin1Char('\n') +
                   shown(QT_TRANSLATE_NOOP("Cmdline", "Try 'chipflash --help' for more information.")) + QLatin1Char('\n');
        return out;
    };
    if (!parser.parse(args))
        return usageError(parser.errorText());
    if (parser.isSet(help)) {
        out.action = StartOptions::Action::Help;
        // Without an application object Qt cannot know the program's name.
        out.text = parser.helpText().replace(QStringLiteral("<executable_name>"), QStringLiteral("chipflash"));
        return out;
    }
    if (parser.isSet(version)) {
        out.action = StartOptions::Action::Version;
        out.text = QStringLiteral("chipflash " CHIPFLASH_VERSION "\n");
        return out;
    }
    if (!parser.positionalArguments().isEmpty())
        return usageError(shown(QT_TRANSLATE_NOOP("Cmdline", "unexpected argument '%1'.")).arg(parser.positionalArguments().first()));
    if (parser.isSet(port)) {
        if (parser.value(port).isEmpty())
            return usageError(shown(QT_TRANSLATE_NOOP("Cmdline", "--port needs a port name.")));
        out.port = parser.value(port);
    }
    if (parser.isSet(size)) {
        const ChipSizeReading reading = readChipSize(parser.value(size));
        out.size = reading.bytes;
        // Both readings of a bare K or M.
        if (!reading.ambiguity.isEmpty())
            return usageError(QStringLiteral("--size: ") + reading.ambiguity + QLatin1Char('.'));
        if (!out.size)
            return usageError(shown(QT_TRANSLATE_NOOP("Cmdline", "--size '%1' is not a chip size (%2)."))
                                  .arg(parser.value(size), shown(kSizes)));
    }
    if (parser.isSet(lang)) {
        const auto code = languageCode(parser.value(lang), availableLanguages());
        if (!code)
            return usageError(shown(QT_TRANSLATE_NOOP("Cmdline", "--lang '%1' is not a language there is a translation for (%2)."))
                                  .arg(parser.value(lang), availableLanguages().join(QStringLiteral(", "))));
        out.language = *code;
    }
    out.platformGiven = parser.isSet(platform);
    out.platform = parser.value(platform);
    return out;
}

namespace {
// Whether the X server named by display accepts a connection. libxcb is what Qt's own X
// plugin connects with; it is looked up at run time, so that a system without X needs none.
bool xDisplayAnswers(const QByteArray& display) {
    // Never defined: the pointer is just handed from one libxcb function to the next, so no xcb
    // header is needed to build.
    struct Connection;
    using Connect = Connection* (*)(const char*, int*);
    using HasError = int (*)(Connection*);
    using Disconnect = void (*)(Connection*);
    void* xcb = dlopen("libxcb.so.1", RTLD_LAZY | RTLD_LOCAL);
    if (!xcb)
        return true;  // Qt will say what it finds
    const auto connect = reinterpret_cast<Connect>(dlsym(xcb, "xcb_connect"));
    const auto hasError = reinterpret_cast<HasError>(dlsym(xcb, "xcb_connection_has_error"));
    const auto disconnect = reinterpret_cast<Disconnect>(dlsym(xcb, "xcb_disconnect"));
    // Stays true if a symbol is missing, so only a connection that was really tried and failed
    // counts as no answer.
    bool answers = true;
    if (connect && hasError && disconnect) {
        // xcb_connect returns an object even when it fails, so the error has to be asked for
        // separately, and the object released in either case.
        Connection* c = connect(display.constData(), nullptr);
        answers = c && hasError(c) == 0;
        if (c)
            disconnect(c);
    }
    // Must come after the disconnect, since the three function pointers are no longer valid once
    // the library is unloaded.
    dlclose(xcb);
    return answers;
}
}  // namespace

QString displayProblem(const StartOptions& options) {
    const QByteArray display = qgetenv("DISPLAY");
    const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    // A platform given on the command line hides the environment variable, even when its value is
    // empty.
    QString platform = options.platformGiven ? options.platform : qEnvironmentVariable("QT_QPA_PLATFORM");
    if (platform.isEmpty() && display.isEmpty() && !wayland)
        return shown(QT_TRANSLATE_NOOP("Cmdline", "no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set)."));
    // Qt's X plugin is the one taken unless a platform is named or a Wayland session offers
    // its own display; it aborts when its display does not answer.
    const bool waylandSession = wayland && qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland");
    // A platform may carry parameters after a colon, so only the part before it is compared:
    // "xcb:name" is X, "offscreen" is not and skips the connection attempt.
    const bool x = platform.isEmpty() ? !waylandSession : platform.section(QLatin1Char(':'), 0, 0) == QLatin1String("xcb");
    if (x && !display.isEmpty() && !xDisplayAnswers(display))
        return shown(QT_TRANSLATE_NOOP("Cmdline", "the display %1 (DISPLAY) does not answer: no window can be opened there."))
            .arg(QString::fromLocal8Bit(display));
    return QString();
}

void applyStartOptions(TForm1& form, const StartOptions& options) {
    if (options.port)
        form.ComPort1->setPort(*options.port);
    if (options.size) {
        // A size not found in the list selects the first entry.
        form.ComboBox1->setCurrentIndex(chipSizeIndex(*options.size).value_or(0));
        // Called directly, after the index is set, so that the form takes up the new size
        // whichever combo box signal it listens to.
        form.ComboBox1Change();
    }
}
