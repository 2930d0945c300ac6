#pragma once
// The real line: QSerialPort, by device path ("/dev/ttyUSB0", "/dev/pts/3") or by name ("ttyS0").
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

private:
    QSerialPort port_;
    QString name_;
    bool takingWaiting_ = false;  // the Port text it was opened with; portName() shortens paths
};
