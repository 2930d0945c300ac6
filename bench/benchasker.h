// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The operator of the window benchmarks: the file dialogs answer with the next file, every
// question says yes, errors are kept.
#include <deque>

#include <QDialog>
#include <QStringList>

#include "platform/gui/asker.h"

class BenchAsker : public Asker {
public:
    QString openFileName(QWidget*, const QString&, const QString&) override { return next(); }
    QString saveFileName(QWidget*, const QString&, const QString&) override { return next(); }
    bool yesNo(QWidget*, const QString&, const QString&, Default) override { return true; }
    void error(QWidget*, const QString& text) override { errors << text; }
    bool exec(QDialog&) override { return false; }
    std::deque<QString> files;
    QStringList errors;

private:
    QString next() {
        if (files.empty())
            return QString();
        QString s = files.front();
        files.pop_front();
        return s;
    }
};
