// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A line whose far side is the test: it records every write and hands over batches exactly as
// queued. bytesWaiting() reports only the front batch, so two batches queued before one event
// pass are delivered as two receive events in that pass.
#include <deque>
#include <functional>
#include <vector>

#include <QByteArray>

#include "platform/core/line.h"

class ScriptedLine : public Line {
public:
    void open(const ComSettings& s) override;
    void configure(const ComSettings& s) override;
    void close() override;
    bool isOpen() const override { return open_; }
    qint64 write(const char* data, qint64 n, int timeoutMs) override;
    qint64 read(char* data, qint64 max) override;
    qint64 bytesWaiting() const override;
    // A wait that reads the line itself takes the front batch, as one event pass would; with
    // nothing queued it leaves the waiting to the event loop, where the test's timers queue more.
    Waited waitRead(char* data, qint64 max, const QDeadlineTimer& deadline, int wakeFd) override;

    // Queues one batch for the next event pass.
    void queue(const QByteArray& batch);

    // Set by a test to answer writes: called with each frame written.
    std::function<void(const QByteArray& written)> onWrite;
    // Opening fails with this message while set.
    QString failOpen;
    // write() returns this many bytes at most (a write time-out) while >= 0.
    qint64 shortWrite = -1;
    // read() hands over this many bytes at most while >= 0: a line that has less for the
    // reader than it said was waiting.
    qint64 shortRead = -1;

    std::vector<QByteArray> writes;    // everything written, one entry per write
    std::vector<ComSettings> opened;   // the settings of every open
    std::vector<ComSettings> configured;
    int closes = 0;

private:
    bool open_ = false;
    std::deque<QByteArray> batches_;
};
