// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The session alone, on a scripted line: no window, no widgets. What a front end would show
// is collected from the session's signals.
#include <functional>
#include <memory>

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <gtest/gtest.h>

#include "engine/core/session.h"
#include "platform/core/tcomport.h"
#include "support/bytes.h"
#include "support/scriptedline.h"

class SessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        scripted = new ScriptedLine;
        session = std::make_unique<Session>(std::unique_ptr<Line>(scripted));
        QObject::connect(session.get(), &Session::logLine, [this](const QString& l) { log << l; });
        QObject::connect(session.get(), &Session::trafficLine, [this](const QString& l) { traffic << l; });
        session->comPort().open();
    }

    // Runs the event loop until pred holds or the time is up.
    static bool runUntil(const std::function<bool()>& pred, int timeoutMs = 5000) {
        QElapsedTimer t;
        t.start();
        while (!pred()) {
            if (t.elapsed() > timeoutMs)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return true;
    }

    // Lets every queued batch in.
    void settle() {
        EXPECT_TRUE(runUntil([this] { return scripted->bytesWaiting() == 0; })) << "batches left unread";
    }

    ScriptedLine* scripted = nullptr;
    std::unique_ptr<Session> session;
    QStringList log;
    QStringList traffic;
};
