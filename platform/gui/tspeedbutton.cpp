// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gui/tspeedbutton.h"

#include "platform/gui/clickaccessible.h"

// Sets up the click interface, then declines focus, which stays where it was.
TSpeedButton::TSpeedButton(QWidget* parent) : QToolButton(parent) {
    installClickAccessible();
    setFocusPolicy(Qt::NoFocus);
}
