#pragma once
// The session alone, on a scripted line: no window, no widgets. What a front end would show
// is collected from the session's signals.
#include <memory>

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <gtest/gtest.h>

#include "engine/session.h"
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

    // Lets queued batches in, and the pause after a reply cut short run out.
    static void settle(int ms = 100) {
        QElapsedTimer t;
        t.start();
        do
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        while (t.elapsed() < ms);
    }

    ScriptedLine* scripted = nullptr;
    std::unique_ptr<Session> session;
    QStringList log;
    QStringList traffic;
};
