// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/scriptedasker.h"

#include <QCoreApplication>
#include <QDialog>

namespace {
// Plays the operator from queues filled beforehand: each question is recorded, pending events run
// once, and only then is the answer taken. Open and save dialogs share one queue, so file names
// must be queued in the order the dialogs will appear. An exhausted queue gives a null string,
// which reads as Cancel. Error boxes are only recorded.
QString next(std::deque<QString>& q) {
    if (q.empty())
        return QString();
    QString s = q.front();
    q.pop_front();
    return s;
}
}  // namespace

// A real modal dialog runs the event loop; so does each scripted one, once.
QString ScriptedAsker::openFileName(QWidget*, const QString& initialDir, const QString& filter) {
    fileDirs << initialDir;
    fileFilters << filter;
    QCoreApplication::processEvents();
    return next(files);
}

QString ScriptedAsker::saveFileName(QWidget*, const QString& initialDir, const QString& filter) {
    fileDirs << initialDir;
    fileFilters << filter;
    QCoreApplication::processEvents();
    return next(files);
}

bool ScriptedAsker::yesNo(QWidget*, const QString& text, const QString& caption, Default byDefault) {
    questions << caption + QLatin1Char('|') + text;
    defaults.push_back(byDefault);
    QCoreApplication::processEvents();
    // Looked at after the event pass, so a question raised during that pass takes its answer
    // first.
    if (answers.empty())
        return true;
    const bool a = answers.front();
    answers.pop_front();
    return a;
}

void ScriptedAsker::error(QWidget*, const QString& text) {
    errors << text;
    // An empty entry keeps details in step with errors, index for index.
    details << QString();
}

void ScriptedAsker::error(QWidget*, const QString& text, const QString& detail) {
    errors << text;
    details << detail;
}

bool ScriptedAsker::exec(QDialog& dialog) {
    ++dialogs;
    QCoreApplication::processEvents();
    return onDialog ? onDialog(dialog) : false;
}
