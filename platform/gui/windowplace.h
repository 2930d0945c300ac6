// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where a window starts: at its design place and size when the screen has room for them,
// otherwise as large as the screen allows and moved just far enough to be wholly on it (a
// small screen, or a large scale factor, leaves fewer logical pixels than the design needs).
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

struct WindowPlace {
    QPoint pos;    // of the frame's top left corner
    QSize client;  // the client area, also the window's minimum size
    bool operator==(const WindowPlace&) const = default;
};

// pos: the frame's design position; client: the design client size; frame: the window
// frame's widths around the client area; available: the screen's area for windows.
WindowPlace fitOnScreen(QPoint pos, QSize client, QMargins frame, QRect available);

// Places a top-level window by fitOnScreen on the screen under pos (the primary screen when
// pos is on none) and makes the client size it gets its minimum size.
void placeWindow(QWidget* window, QPoint pos, QSize client);
