// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The real line: a serial device or a pty by path ("/dev/ttyUSB0", "/dev/pts/3") or by its name
// under /dev ("ttyS0"). QSerialPort opens, configures and reads it; frames go to the descriptor
// directly, and a device that goes away is reported through onLost.
#include <QSerialPort>

#include "platform/core/line.h"

class SerialLine : public Line {
public:
    SerialLine();
    ~SerialLine() override;

    void open(const ComSettings& s) override;
    void configure(const ComSettings& s) override;
    void close() override;
    bool isOpen() const override;
    qint64 write(const char* data, qint64 n, int timeoutMs) override;
    qint64 read(char* data, qint64 max) override;
    qint64 bytesWaiting() const override;
    void takeWaiting() override;
    Waited waitRead(char* data, qint64 max, const QDeadlineTimer& deadline, int wakeFd) override;
    void setWakeCount(int bytes) override;
    qint64 heldBytes() const override;

private:
    void applyWakeCount();

    QSerialPort port_;
    QString name_;                // the Port text it was opened with; portName() shortens paths
    bool takingWaiting_ = false;
    int wakeCount_ = 1;           // setWakeCount(), kept in the device's VMIN  // inside takeWaiting(): bytes announced then are not handled there
};
