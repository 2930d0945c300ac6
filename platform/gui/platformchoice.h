// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a window program's QApplication is made with, chosen before it exists.
//
// The event loop: Qt's own loop does each pass with less work than GLib's, and a transfer
// paced by the wire makes two or three passes a frame. GLib's is kept where a GTK platform
// theme could load: the file dialogs such a theme shows are GTK's own and run on GLib's loop
// alone.
//
// The X server's copy of the window: Qt's X11 backing store shares its image with the server
// and, before painting over a part it shared since the last time, waits for a reply from the
// server. A running transfer paints the counter and the bar in the same place 10 times a
// second, so every one of those paints waited for that round trip: two fifths of what a tick
// cost. Sent over the connection instead, a paint waits for nothing; a paint of a whole window
// costs a millisecond or two more.
//
// A QT_NO_GLIB or QT_XCB_NO_MITSHM the caller set is left as it is.
#include <QStringList>

class PlatformChoice {
public:
    // Made before the QApplication; argv is looked at for -platformtheme.
    PlatformChoice(int argc, char** argv);
    // The application exists: what was set for it is taken back, so that the program's
    // environment (and what it starts) is as it was.
    void made();

private:
    QList<QByteArray> set_;
};

// Whether a GTK platform theme is asked for, or could be chosen from these plugin folders.
bool gtkThemePossible(const QStringList& pluginDirs, const QString& themeAsked);
