// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gui/platformchoice.h"

#include <cstring>
#include <utility>

#include <QDir>
#include <QLibraryInfo>

// Prepares Qt's environment before the application exists and clears it again afterwards. The
// constructor notes in set_ each variable it sets, and made() unsets just those, so one the caller
// had set is neither overwritten nor removed.
bool gtkThemePossible(const QStringList& pluginDirs, const QString& themeAsked) {
    if (themeAsked.contains(QLatin1String("gtk"), Qt::CaseInsensitive))
        return true;
    for (const QString& dir : pluginDirs) {
        const QStringList themes = QDir(dir + QLatin1String("/platformthemes")).entryList(QDir::Files);
        for (const QString& name : themes)
            if (name.contains(QLatin1String("gtk"), Qt::CaseInsensitive))
                return true;
    }
    return false;
}

PlatformChoice::PlatformChoice(int argc, char** argv) {
    const auto choose = [this](const char* name) {
        qputenv(name, "1");
        set_.push_back(name);
    };
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        choose("QT_XCB_NO_MITSHM");
    if (qEnvironmentVariableIsSet("QT_NO_GLIB"))
        return;
    QString asked = qEnvironmentVariable("QT_QPA_PLATFORMTHEME");
    // A theme on the command line replaces the environment's, and the last one given wins.
    // Stopping at i + 1 < argc means an option without a value after it is ignored.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "-platformtheme") == 0 || std::strcmp(argv[i], "--platformtheme") == 0)
            asked = QString::fromLocal8Bit(argv[i + 1]);
    QStringList dirs{QLibraryInfo::path(QLibraryInfo::PluginsPath)};
    dirs += qEnvironmentVariable("QT_PLUGIN_PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (!gtkThemePossible(dirs, asked))
        choose("QT_NO_GLIB");
}

void PlatformChoice::made() {
    // The exchange empties set_, so a second call unsets nothing.
    for (const QByteArray& name : std::exchange(set_, {}))
        qunsetenv(name.constData());
}
