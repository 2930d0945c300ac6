// SPDX-License-Identifier: GPL-3.0-or-later
// One QApplication for the whole test binary, on the offscreen platform unless told otherwise,
// and on the event loop the window program chooses.
#include <QApplication>

#include <gtest/gtest.h>

#include "platform/gui/platformchoice.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The event loop the window program runs on.
    PlatformChoice choice(argc, argv);
    QApplication app(argc, argv);
    choice.made();
    QApplication::setApplicationName(QStringLiteral("chipflash"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
