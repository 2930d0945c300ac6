// SPDX-License-Identifier: GPL-3.0-or-later
// The session's tests need no display and no widgets: a core application is all there is.
#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
