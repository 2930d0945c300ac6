#pragma once
// The event loop a window program's QApplication runs on.
//
// Qt's own loop does each pass with less work than GLib's, and a transfer paced by the wire
// makes two or three passes a frame. GLib's is kept where a GTK platform theme could load: the
// file dialogs such a theme shows are GTK's own and run on GLib's loop alone. A QT_NO_GLIB the
// caller set is left as it is.
#include <QStringList>

class EventLoopChoice {
public:
    // Made before the QApplication; argv is looked at for -platformtheme.
    EventLoopChoice(int argc, char** argv);
    // The application exists: what was set for it is taken back, so that the program's
    // environment (and what it starts) is as it was.
    void made();

private:
    bool set_ = false;
};

// Whether a GTK platform theme is asked for, or could be chosen from these plugin folders.
bool gtkThemePossible(const QStringList& pluginDirs, const QString& themeAsked);
