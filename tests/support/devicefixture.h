// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The real window on a real pseudo-terminal, with the simulated programmer at the far end.
#include <chrono>
#include <functional>
#include <memory>

#include <QElapsedTimer>
#include <QFile>

#include "platform/core/serialline.h"
#include "platform/core/tcomport.h"
#include "sim/ptydevice.h"
#include "support/formfixture.h"

class DeviceTest : public FormTest {
protected:
    void SetUp() override { start(); }

    void start(chipsim::Options options = {}) {
        device = std::make_unique<chipsim::PtyDevice>(options);
        device->start();
        make(std::make_unique<SerialLine>());
        form->ComPort1->setPort(QString::fromStdString(device->slavePath()));
    }

    void TearDown() override {
        form.reset();
        if (device)
            device->stop();
    }

    // Runs the event loop until pred holds or the time is up.
    bool runUntil(const std::function<bool()>& pred, int timeoutMs = 10000) {
        QElapsedTimer t;
        t.start();
        while (!pred()) {
            if (t.elapsed() > timeoutMs)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return true;
    }

    // The exchange is over: the device has taken in and answered all the window wrote, owes
    // nothing more, and the window has handled every byte it was sent.
    bool quiet() const { return device->quiet() && form->ComPort1->inputCount() == 0; }

    // Lets the device answer and the window take it all in.
    void settle() { EXPECT_TRUE(runUntil([this] { return quiet(); })) << "the line never went quiet"; }

    static QByteArray readFile(const QString& path) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return f.readAll();
    }

    QByteArray chip() const {
        const auto m = device->memory();
        return QByteArray(reinterpret_cast<const char*>(m.data()), int(m.size()));
    }

    std::unique_ptr<chipsim::PtyDevice> device;
};
