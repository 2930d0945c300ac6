// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How fast the running transfer or stream goes and how long it has left. The transfers count
// their position in CountByte (the stream between two event passes, without a signal), so the
// meter samples it a few times a second rather than listening for every step.
#include <cstdint>
#include <deque>
#include <functional>

#include <QElapsedTimer>
#include <QString>
#include <QTimer>

class Session;

class RateMeter {
public:
    static constexpr int kTickMs = 250;
    // The rate is taken over this much of the recent past, so a pause (a stream's answer, a
    // resent block) shows soon and one slow reply does not swing it.
    static constexpr int kWindowMs = 3000;

    using Report = std::function<void(double bytesPerSecond, int secondsLeft)>;

    // Starts with every transfer (its bar's range is set) and stops when the session is idle.
    RateMeter(Session& session, Report report);

private:
    struct Sample {
        qint64 ms;
        uint32_t count;
    };
    void start(uint32_t total);
    void stop();
    void tick();

    Session& session_;
    Report report_;
    QTimer timer_;
    QElapsedTimer clock_;
    uint32_t total_ = 0;
    std::deque<Sample> samples_;
};

// "384 B/s", "22.5 KB/s", with "  0:52 left" (or h:mm:ss) when the time left is known.
QString rateText(double bytesPerSecond, int secondsLeft);
