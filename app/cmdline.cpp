#include "app/cmdline.h"

#include <QComboBox>
#include <QCommandLineParser>

#include "bios/form1.h"
#include "chipflash_version.h"
#include "engine/chipsize.h"
#include "platform/core/tcomport.h"

namespace {
const char kSizes[] = "32K 64K 128K 256K 512K 1M 2M 4M, or a byte count 4096..524288 that is a power of two";
}

StartOptions parseCommandLine(const QStringList& args) {
    StartOptions out;
    QCommandLineParser parser;
    // Qt's own options are single-dash words (-platform offscreen); ours read the same either way.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(QStringLiteral(
        "Reads, writes and erases flash chips through a programmer on a serial port."));
    // Not Qt's help option: its --help-all lists Qt's options, which need an application object.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help and exit."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version and exit."));
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("Start on this port (/dev/ttyUSB0, ttyUSB0) instead of "
                                                 "the one in comport.ini; the file is not changed."),
                                  QStringLiteral("path"));
    const QCommandLineOption size(QStringLiteral("size"),
                                  QStringLiteral("Start with this chip size: ") + QLatin1String(kSizes) +
                                      QStringLiteral("."),
                                  QStringLiteral("size"));
    QCommandLineOption platform(QStringLiteral("platform"), QString(), QStringLiteral("name"));
    platform.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOptions({help, version, port, size, platform});

    auto usageError = [&](const QString& message) {
        out.action = StartOptions::Action::UsageError;
        out.text = QStringLiteral("chipflash: ") + message +
                   QStringLiteral("\nTry 'chipflash --help' for more information.\n");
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
        return usageError(QStringLiteral("unexpected argument '") + parser.positionalArguments().first() +
                          QStringLiteral("'."));
    if (parser.isSet(port)) {
        if (parser.value(port).isEmpty())
            return usageError(QStringLiteral("--port needs a port name."));
        out.port = parser.value(port);
    }
    if (parser.isSet(size)) {
        out.size = parseChipSize(parser.value(size));
        if (!out.size)
            return usageError(QStringLiteral("--size '") + parser.value(size) +
                              QStringLiteral("' is not a chip size (") + QLatin1String(kSizes) +
                              QStringLiteral(")."));
    }
    out.platformGiven = parser.isSet(platform);
    return out;
}

bool displayAvailable(const StartOptions& options) {
    return options.platformGiven || !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ||
           !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

void applyStartOptions(TForm1& form, const StartOptions& options) {
    if (options.port)
        form.ComPort1->setPort(*options.port);
    if (options.size) {
        form.ComboBox1->setCurrentIndex(chipSizeIndex(*options.size).value_or(0));
        form.ComboBox1Change();
    }
}
