// Which event loop the window program runs on: GLib's wherever a GTK platform theme could show
// its own dialogs, Qt's elsewhere.
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/gui/eventloop.h"

namespace {

TEST(EventLoop, GlibsIsKeptWhereAGtkThemeCouldLoad) {
    QTemporaryDir none, gtk, portal;
    const auto plugin = [](const QTemporaryDir& dir, const char* name) {
        QDir(dir.path()).mkpath(QStringLiteral("platformthemes"));
        QFile f(dir.filePath(QStringLiteral("platformthemes/") + QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    };
    plugin(gtk, "libqgtk3.so");
    plugin(portal, "libqxdgdesktopportal.so");
    struct Case {
        QStringList dirs;
        const char* asked;
        bool glib;
    } cases[] = {
        {{}, "", false},
        {{none.path()}, "", false},
        {{portal.path()}, "", false},
        {{portal.path(), gtk.path()}, "", true},
        {{none.path()}, "gtk3", true},
        {{portal.path()}, "xdgdesktopportal", false},
        {{QStringLiteral("/nonexistent")}, "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gtkThemePossible(c.dirs, QLatin1String(c.asked)), c.glib)
            << c.dirs.join(QLatin1Char(' ')).toStdString() << " asked " << c.asked;
}

TEST(EventLoop, TheChoiceLeavesTheEnvironmentAsItWas) {
    // The test program made its application through the same choice: the loop is Qt's where
    // no GTK theme is installed, and nothing of the choice is left for what the program starts.
    const QByteArray loop = QAbstractEventDispatcher::instance()->metaObject()->className();
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB") &&
        !gtkThemePossible({QLibraryInfo::path(QLibraryInfo::PluginsPath)}, qEnvironmentVariable("QT_QPA_PLATFORMTHEME")))
        EXPECT_FALSE(loop.contains("Glib")) << loop.constData();
    const QByteArray before = qgetenv("QT_NO_GLIB");
    qunsetenv("QT_NO_GLIB");
    char arg0[] = "chipflash";
    char* argv[] = {arg0, nullptr};
    EventLoopChoice choice(1, argv);
    choice.made();
    EXPECT_FALSE(qEnvironmentVariableIsSet("QT_NO_GLIB"));
    // A caller's own setting stays.
    qputenv("QT_NO_GLIB", "0");
    EventLoopChoice kept(1, argv);
    kept.made();
    EXPECT_EQ(qgetenv("QT_NO_GLIB"), QByteArray("0"));
    if (before.isNull())
        qunsetenv("QT_NO_GLIB");
    else
        qputenv("QT_NO_GLIB", before);
}

}  // namespace
