/*
 * Turns GLib's loop off through QT_NO_GLIB unless a GTK theme is asked for or its plugin is found.
 * Qt reads the variable while the application is created, so the constructor must run before that
 * and made() after it. The set_ flag links the two: made() removes only what the constructor put
 * there.
 */
#include "platform/gui/eventloop.h"

#include <cstring>

#include <QDir>
#include <QLibraryInfo>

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

EventLoopChoice::EventLoopChoice(int argc, char** argv) {
    if (qEnvironmentVariableIsSet("QT_NO_GLIB"))
        return;
    QString asked = qEnvironmentVariable("QT_QPA_PLATFORMTHEME");
    // The last such option wins over the environment; stopping one short of argc keeps argv[i + 1]
    // a real argument.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "-platformtheme") == 0 || std::strcmp(argv[i], "--platformtheme") == 0)
            asked = QString::fromLocal8Bit(argv[i + 1]);
    QStringList dirs{QLibraryInfo::path(QLibraryInfo::PluginsPath)};
    dirs += qEnvironmentVariable("QT_PLUGIN_PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (gtkThemePossible(dirs, asked))
        return;
    qputenv("QT_NO_GLIB", "1");
    set_ = true;
}

void EventLoopChoice::made() {
    if (set_)
        qunsetenv("QT_NO_GLIB");
    set_ = false;
}
