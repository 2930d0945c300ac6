// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/windowsignals.h"

#include <QWidget>

WindowSignals::WindowSignals(QWidget& mainWindow, QObject* parent) : QObject(parent) {
    // A close refused while an operation unwinds is taken up by the window itself once it has;
    // a second signal meanwhile asks again, as a second click on the close box would.
    connect(&stop_, &StopSignals::caught, &mainWindow, [this, &mainWindow] {
        caught_ = true;
        mainWindow.close();
    });
}
