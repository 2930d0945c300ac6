// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The real main window and traffic log window, on a scripted line or on a real pty.
#include <memory>

#include <QByteArray>
#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "window/form1.h"
#include "log/tformlog.h"
#include "platform/gui/tmemo.h"
#include "support/scriptedasker.h"
#include "support/bytes.h"
#include "support/scriptedline.h"

// A port that does not exist, under a name of this test process's own: opening a port takes a
// lock file named after it first, so tests running at once on one missing name would find it
// held by each other and hear "in use" instead of "no such port".
inline QString missingPort() {
    return QStringLiteral("/dev/chipflash-no-such-port-%1").arg(QCoreApplication::applicationPid());
}

inline void pump(int passes = 3) {
    for (int i = 0; i < passes; ++i)
        QCoreApplication::processEvents();
}

// A window whose line is the test. The config folder is fresh, so no comport.ini.
class FormTest : public ::testing::Test {
protected:
    void SetUp() override { make(); }

    void make(std::unique_ptr<Line> line = nullptr) {
        if (!line) {
            scripted = new ScriptedLine;
            line.reset(scripted);
        }
        form = std::make_unique<TForm1>(std::move(line), asker, config.path());
        formLog = std::make_unique<TFormLog>();
        form->setFormLog(formLog.get());
    }

    // The main log without the checksum lines that follow every image read or written: they
    // have tests of their own (checks_test), the rest follow the transfers themselves.
    QStringList mainLog() const {
        QStringList out = form->mainLog();
        out.removeIf([](const QString& l) {
            return l.startsWith(QLatin1String("Checksum ")) || l.startsWith(QLatin1String("SHA-256 "));
        });
        return out;
    }
    QString lastLine() const {
        const QStringList l = mainLog();
        return l.isEmpty() ? QString() : l.last();
    }
    QStringList traffic() const { return formLog->Memo1->lines(); }
    // Everything the window wrote to the line, in one array.
    QByteArray wire() const {
        QByteArray all;
        for (const QByteArray& w : scripted->writes)
            all += w;
        return all;
    }

    QTemporaryDir config;
    QTemporaryDir files;
    ScriptedAsker asker;
    ScriptedLine* scripted = nullptr;
    std::unique_ptr<TForm1> form;
    std::unique_ptr<TFormLog> formLog;
};
