// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gui/asker.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>

namespace {
// What a box shows comes from outside as often as not (a port name from comport.ini, a file
// name, the system's words): shown as it is, never taken for markup.
void showPlain(QMessageBox& box) {
    box.setTextFormat(Qt::PlainText);
    for (QLabel* label : box.findChildren<QLabel*>())
        label->setTextFormat(Qt::PlainText);
}
}  // namespace

QString errorBoxText(const QString& message) {
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

QString QtAsker::openFileName(QWidget* parent, const QString& initialDir, const QString& filter) {
    return QFileDialog::getOpenFileName(parent, QString(), initialDir, filter);
}

QString QtAsker::saveFileName(QWidget* parent, const QString& initialDir, const QString& filter) {
    // The program replaces an existing file without asking.
    return QFileDialog::getSaveFileName(parent, QString(), initialDir, filter, nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

bool QtAsker::yesNo(QWidget* parent, const QString& text, const QString& caption, Default byDefault) {
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No, parent);
    box.setDefaultButton(byDefault == Default::Yes ? QMessageBox::Yes : QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    showPlain(box);
    return box.exec() == QMessageBox::Yes;
}

void Asker::error(QWidget* parent, const QString& text, const QString&) { error(parent, text); }

void QtAsker::error(QWidget* parent, const QString& text) { error(parent, text, QString()); }

void QtAsker::error(QWidget* parent, const QString& text, const QString& detail) {
    QMessageBox box(QMessageBox::Critical, QApplication::applicationName(), text, QMessageBox::Ok, parent);
    // Shown at once under the message: the hint is what the operator needs next.
    box.setInformativeText(detail);
    showPlain(box);
    box.exec();
}

bool QtAsker::exec(QDialog& dialog) { return dialog.exec() == QDialog::Accepted; }
