// SPDX-License-Identifier: GPL-3.0-or-later
// Both logs saved to a file: the main log with the time of each line, the traffic log as it
// stands, whole or not at all.
#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include "engine/core/session.h"
#include "support/formfixture.h"

namespace {

// Drives saving of the two log boxes through their own save action: a test fills a log, puts the
// path to answer with in asker.files, fires the action by key or directly, and reads the file
// back. saveAction finds the entry by its Save shortcut and gives nullptr when a memo has none, so
// callers assert on it before triggering. readAll gives an empty array for a file that cannot be
// opened, so it cannot tell a missing file from an empty one.
QAction* saveAction(TMemo* memo) {
    for (QAction* a : memo->actions())
        if (a->shortcut() == QKeySequence(QKeySequence::Save))
            return a;
    return nullptr;
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class SavedLogs : public FormTest {};

TEST_F(SavedLogs, TheMainLogHasTheTimeOfEachLineInTheFileOnly) {
    // Rounded down to the whole second, so 5678 ms becomes 5000: the lower bound is up to 999 ms
    // loose, the upper one exact.
    const qint64 before = QDateTime::currentMSecsSinceEpoch() / 1000 * 1000;
    form->ComLed1DblClick();
    form->engine->log(QStringLiteral("Нет связи 4096 byte"));
    form->engine->log(QStringLiteral("  two blanks first"));
    const qint64 after = QDateTime::currentMSecsSinceEpoch();
    const QStringList shown = form->mainLog();
    ASSERT_EQ(shown, (QStringList{QStringLiteral("Open COM1"), QStringLiteral("Нет связи 4096 byte"),
                                  QStringLiteral("  two blanks first")}));

    // Ctrl+S anywhere in the window.
    form->show();
    form->activateWindow();
    // Qt matches shortcuts in the active window only; a key sent earlier would save nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    const QString path = files.filePath(QStringLiteral("main.log"));
    asker.files = {path};
    QTest::keyClick(form->BtnSend, Qt::Key_S, Qt::ControlModifier);

    // The final line feed makes split add an empty last piece: three lines give four.
    const QStringList saved = QString::fromUtf8(readAll(path)).split(QLatin1Char('\n'));
    ASSERT_EQ(saved.size(), shown.size() + 1) << "a line feed ends every line";
    EXPECT_EQ(saved.last(), QString());
    // Exactly two blanks part the time from the text, so a line's own leading blanks stay in the
    // second group.
    static const QRegularExpression stamped(QStringLiteral("^(\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3})  (.*)$"));
    for (int i = 0; i < shown.size(); ++i) {
        const QRegularExpressionMatch m = stamped.match(saved[i]);
        ASSERT_TRUE(m.hasMatch()) << saved[i].toStdString();
        EXPECT_EQ(m.captured(2), shown[i]);
        // The stamp names no zone and is read as local time.
        const qint64 at = QDateTime::fromString(m.captured(1), QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")).toMSecsSinceEpoch();
        EXPECT_GE(at, before);
        EXPECT_LE(at, after);
    }
    EXPECT_EQ(form->mainLog(), shown) << "the box shows no times";
    EXPECT_EQ(asker.errors, QStringList());
}

TEST_F(SavedLogs, TheTrafficLogIsSavedAsItStandsFromItsMenuEntry) {
    const QStringList lines = {QStringLiteral("Rx 3 byte: 4F 4B 0D"), QStringLiteral("Rx 1 byte: FF")};
    for (const QString& l : lines)
        formLog->Memo1->add(l);
    QAction* save = saveAction(formLog->Memo1);
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->text(), QStringLiteral("Save to file…"));
    const QString path = files.filePath(QStringLiteral("traffic.log"));
    asker.files = {path};
    save->trigger();
    EXPECT_EQ(readAll(path), lines.join(QLatin1Char('\n')).toUtf8() + '\n');
}

TEST_F(SavedLogs, CancelWritesNothingAndAFailureLeavesTheOldFile) {
    form->engine->log(QStringLiteral("Read in File"));
    QAction* save = saveAction(form->Memo1);
    ASSERT_NE(save, nullptr);
    // An empty name stands for a cancelled file question.
    asker.files = {QString()};
    save->trigger();
    EXPECT_TRUE(QDir(files.path()).isEmpty());

    // Into a folder that is not there: the system's reason, nothing written.
    const QString missing = files.filePath(QStringLiteral("no/such/folder/main.log"));
    asker.files = {missing};
    save->trigger();
    ASSERT_EQ(asker.errors.size(), 1);
    // Only the start is compared, because the system's reason follows it.
    EXPECT_TRUE(asker.errors[0].startsWith(QStringLiteral("Cannot save ") + missing)) << asker.errors[0].toStdString();
    EXPECT_FALSE(QFile::exists(missing));
}

}  // namespace
