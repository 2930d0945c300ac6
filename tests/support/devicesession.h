// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The session alone, with no window, on a real serial line to the simulated programmer on a
// pty: what it logs, what the device took in and what the chip holds.
#include <cstdint>
#include <memory>
#include <span>

#include <QByteArray>
#include <QStringList>

#include <gtest/gtest.h>

#include "engine/core/session.h"
#include "platform/core/serialline.h"
#include "platform/core/tcomport.h"
#include "sim/ptydevice.h"
#include "support/framerecorder.h"

class DeviceSessionTest : public ::testing::Test {
protected:
    // A programmer with a chip of this size, its frames recorded from the first, and the
    // session set to its port (not yet open: the operation opens it).
    void start(uint32_t chipSize) {
        chipsim::Options o;
        o.chipSize = chipSize;
        device = std::make_unique<chipsim::PtyDevice>(o);
        frames.listen(*device);
        device->start();
        session = std::make_unique<Session>(std::make_unique<SerialLine>());
        QObject::connect(session.get(), &Session::logLine, [this](const QString& l) { log << l; });
        session->comPort().setPort(QString::fromStdString(device->slavePath()));
    }
    void TearDown() override {
        session.reset();
        if (device)
            device->stop();
    }

    QByteArray chip() const {
        const auto m = device->memory();
        return QByteArray(reinterpret_cast<const char*>(m.data()), int(m.size()));
    }
    void setChip(const QByteArray& a) {
        device->setMemory(0, std::span(reinterpret_cast<const uint8_t*>(a.constData()), size_t(a.size())));
    }

    std::unique_ptr<chipsim::PtyDevice> device;
    FrameRecorder frames;
    std::unique_ptr<Session> session;
    QStringList log;  // the session's main log
};
