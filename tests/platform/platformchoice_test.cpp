// SPDX-License-Identifier: GPL-3.0-or-later
// What the window program's application is made with: GLib's event loop wherever a GTK platform
// theme could show its own dialogs, Qt's elsewhere; the window's image sent to the X server over
// the connection.
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/gui/platformchoice.h"

namespace {

TEST(PlatformChoice, GlibsLoopIsKeptWhereAGtkThemeCouldLoad) {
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

TEST(PlatformChoice, TheChoiceLeavesTheEnvironmentAsItWas) {
    // The test program made its application through the same choice: the loop is Qt's where
    // no GTK theme is installed, and nothing of the choice is left for what the program starts.
    const QByteArray loop = QAbstractEventDispatcher::instance()->metaObject()->className();
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB") &&
        !gtkThemePossible({QLibraryInfo::path(QLibraryInfo::PluginsPath)}, qEnvironmentVariable("QT_QPA_PLATFORMTHEME")))
        EXPECT_FALSE(loop.contains("Glib")) << loop.constData();
    char arg0[] = "chipflash";
    char* argv[] = {arg0, nullptr};
    for (const char* name : {"QT_XCB_NO_MITSHM", "QT_NO_GLIB"}) {
        const QByteArray before = qgetenv(name);
        qunsetenv(name);
        {
            PlatformChoice choice(1, argv);
            // What the application is made with, and only until it is made.
            if (QByteArray(name) == "QT_XCB_NO_MITSHM")
                EXPECT_EQ(qgetenv(name), QByteArray("1"));
            choice.made();
            EXPECT_FALSE(qEnvironmentVariableIsSet(name)) << name;
        }
        // A caller's own setting stays.
        qputenv(name, "0");
        PlatformChoice kept(1, argv);
        kept.made();
        EXPECT_EQ(qgetenv(name), QByteArray("0")) << name;
        if (before.isNull())
            qunsetenv(name);
        else
            qputenv(name, before);
    }
}

}  // namespace
