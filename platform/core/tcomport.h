// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The serial port component: settings, connected state, blocking write, the bytes-received event.
#include <functional>
#include <memory>

#include <QObject>

#include "platform/core/comsettings.h"
#include "platform/core/line.h"

class TComPort : public QObject {
    Q_OBJECT
public:
    explicit TComPort(std::unique_ptr<Line> line, QObject* parent = nullptr);
    ~TComPort() override;

    const ComSettings& settings() const { return settings_; }

    // Each setter takes effect on an open port at once (or at endUpdate inside a batch).
    // A new port name on an open port closes it and opens the new one; if that fails the
    // port stays closed with the new name and EComPort is thrown.
    void setPort(const QString& name);
    void setBaudRate(TBaudRate v);
    void setCustomBaudRate(int32_t v);
    void setDataBits(TDataBits v);
    void setStopBits(TStopBits v);
    void setParity(TParityBits v);
    void setFlowControl(TFlowControl v);
    void setFlowControlSettings(const TComFlowControl& fc);

    // A batch of changes re-configures an open port once, at its end.
    void beginUpdate();
    void endUpdate();

    bool connected() const;
    void setConnected(bool on);
    void open();   // nothing if open
    void close();  // nothing if closed

    // Blocks until sent or 100 ms a byte plus 1000 ms have passed; returns the count written.
    int write(const void* buf, int count);
    // Returns at once with at most count of the waiting bytes.
    int read(void* buf, int count);
    int inputCount() const;
    // Sleeps until bytes arrive, wakeFd is readable or the deadline passes, and reads at most
    // count of them, without the event loop and without the bytes-received event (Line::waitRead).
    // *events: the event loop has news (wakeFd, the line's own) that a pass of it must handle.
    int waitRead(void* buf, int count, const QDeadlineTimer& deadline, int wakeFd, bool* events);

    // The bytes-received event: always called from the event loop, with the count waiting (> 0).
    std::function<void(int count)> onRxChar;

    Line& line() { return *line_; }

signals:
    void connectedChanged(bool connected);
    // The device went away under an open port (unplugged, hung up); the port is closed now.
    void lost();

private:
    void changed();
    void lineReceived(bool fromEventLoop);
    void deliver();

    std::unique_ptr<Line> line_;
    ComSettings settings_;
    int updateDepth_ = 0;
    bool dirty_ = false;
    bool deliveryPending_ = false;
    bool writing_ = false;
    bool delivering_ = false;
    quint64 readTotal_ = 0;
};
