// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every question the program asks the operator, and the error box. QtAsker shows Qt's dialogs;
// tests answer with a script.
#include <QString>

class QDialog;
class QWidget;

class Asker {
public:
    virtual ~Asker() = default;
    // Empty result: the operator cancelled. filter: the choices of file type, ";;" between
    // them, the first one chosen.
    virtual QString openFileName(QWidget* parent, const QString& initialDir, const QString& filter) = 0;
    virtual QString saveFileName(QWidget* parent, const QString& initialDir, const QString& filter) = 0;
    // The button that Enter presses in a yes/no box. A question whose Yes cannot be undone
    // makes No the default, so that a stray Enter loses nothing.
    enum class Default { Yes, No };
    // Yes/No box with a question-mark icon. True for Yes; Escape answers No.
    virtual bool yesNo(QWidget* parent, const QString& text, const QString& caption, Default byDefault) = 0;
    // The standard error box: error icon, one OK button, the application's title as caption.
    // The text is shown as given; errorBoxText() adds the full stop.
    virtual void error(QWidget* parent, const QString& text) = 0;
    // The same with a detail under the text: which device or file, the system's reason, what
    // to do. A box that cannot show a detail shows the text alone.
    virtual void error(QWidget* parent, const QString& text, const QString& detail);
    // Runs a modal dialog; true when it was accepted.
    virtual bool exec(QDialog& dialog) = 0;
};

class QtAsker : public Asker {
public:
    QString openFileName(QWidget* parent, const QString& initialDir, const QString& filter) override;
    QString saveFileName(QWidget* parent, const QString& initialDir, const QString& filter) override;
    bool yesNo(QWidget* parent, const QString& text, const QString& caption, Default byDefault) override;
    void error(QWidget* parent, const QString& text) override;
    void error(QWidget* parent, const QString& text, const QString& detail) override;
    bool exec(QDialog& dialog) override;
};

// The message as the error box shows it: a full stop is added when its last character sorts
// after ".".
QString errorBoxText(const QString& message);
