// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gui/windowplace.h"

#include <algorithm>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {
// The frame is not known before the window manager has framed the window; this is the one the
// windows were designed with (a thin border and a title bar), close to most desktops' own.
const QMargins kDesignFrame(4, 28, 4, 4);

int fitAxis(int pos, int size, int first, int length) {
    // A window that does not fit starts at the screen's first pixel, so its title bar is on it.
    return std::max(first, std::min(pos, first + length - size));
}
}  // namespace

WindowPlace fitOnScreen(QPoint pos, QSize client, QMargins frame, QRect available) {
    const int fw = frame.left() + frame.right();
    const int fh = frame.top() + frame.bottom();
    const QSize room(std::max(1, available.width() - fw), std::max(1, available.height() - fh));
    const QSize c = client.boundedTo(room);
    return {QPoint(fitAxis(pos.x(), c.width() + fw, available.left(), available.width()),
                   fitAxis(pos.y(), c.height() + fh, available.top(), available.height())),
            c};
}

void placeWindow(QWidget* window, QPoint pos, QSize client) {
    QScreen* screen = QGuiApplication::screenAt(pos);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(pos, client);
    const WindowPlace p = fitOnScreen(pos, client, kDesignFrame, available);
    window->setMinimumSize(p.client);
    window->resize(p.client);
    window->move(p.pos);
}
