// SPDX-License-Identifier: GPL-3.0-or-later
// Saving a file whole: what a refusal says.
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/core/errors.h"
#include "platform/core/savefile.h"

// A name with a line break in it stays on one line of the log or the error box.
TEST(SaveTarget, ARefusalShowsTheNameOnOneLine) {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("no\nsuch/chip.bin"));
    for (auto save : {+[](const QString& p) { checkSaveTarget(p); },
                      +[](const QString& p) { saveFileAtomically(p, "x", 1); }}) {
        try {
            save(target);
            ADD_FAILURE() << "the save was not refused";
        } catch (const EInOutError& e) {
            EXPECT_FALSE(e.message().contains(QLatin1Char('\n'))) << e.message().toStdString();
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Cannot save %1/no␊such/chip.bin: ").arg(dir.path())))
                << e.message().toStdString();
        }
    }
}
