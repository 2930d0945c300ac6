// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Answers the program's questions from a script and keeps what was shown.
#include <deque>
#include <functional>
#include <vector>

#include <QString>
#include <QStringList>

#include "platform/gui/asker.h"

class ScriptedAsker : public Asker {
public:
    QString openFileName(QWidget*, const QString& initialDir, const QString& filter) override;
    QString saveFileName(QWidget*, const QString& initialDir, const QString& filter) override;
    bool yesNo(QWidget*, const QString& text, const QString& caption, Default byDefault) override;
    void error(QWidget*, const QString& text) override;
    void error(QWidget*, const QString& text, const QString& detail) override;
    bool exec(QDialog& dialog) override;

    std::deque<QString> files;   // answers to the file dialogs; empty string = Cancel
    std::deque<bool> answers;    // answers to yes/no; Yes when the script runs out
    // Plays the operator in a modal dialog; its result is the dialog's (true = OK).
    std::function<bool(QDialog&)> onDialog;

    QStringList errors;          // every error box, as its text
    QStringList details;         // the detail under each of them; empty when it had none
    QStringList questions;       // "caption|text" of every yes/no box
    std::vector<Default> defaults;  // the button Enter would have pressed in each of them
    QStringList fileDirs;        // the initial folder of every file dialog
    QStringList fileFilters;     // the choices of file type every file dialog offered
    int dialogs = 0;
};
