// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/core/ratemeter.h"

#include <cmath>

#include "engine/core/session.h"

RateMeter::RateMeter(Session& session, Report report) : session_(session), report_(std::move(report)) {
    timer_.setInterval(kTickMs);
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { tick(); });
    QObject::connect(&session_, &Session::progressMaxChanged, &timer_, [this](uint32_t max) { start(max); });
    QObject::connect(&session_, &Session::busyChanged, &timer_, [this](bool busy) {
        if (!busy)
            stop();
    });
}

void RateMeter::start(uint32_t total) {
    total_ = total;
    samples_.clear();
    clock_.start();
    timer_.start();
}

void RateMeter::stop() {
    timer_.stop();
    samples_.clear();
}

void RateMeter::tick() {
    const qint64 now = clock_.elapsed();
    const uint32_t count = session_.countByte();
    // A count that went back is a transfer that started over from 0 (a read's count is reset
    // only once its answer came): what was sampled before belongs to another one.
    if (!samples_.empty() && count < samples_.back().count)
        samples_.clear();
    samples_.push_back({now, count});
    while (samples_.size() > 2 && now - samples_[1].ms >= kWindowMs)
        samples_.pop_front();
    if (samples_.size() < 2)
        return;  // no rate from one sample
    const Sample& first = samples_.front();
    const qint64 span = now - first.ms;
    const double rate = span > 0 ? double(count - first.count) * 1000.0 / double(span) : 0.0;
    int left = -1;
    if (rate > 0)
        left = count >= total_ ? 0 : int(std::ceil(double(total_ - count) / rate));
    report_(rate, left);
}

QString rateText(double bytesPerSecond, int secondsLeft) {
    QString s = bytesPerSecond < 1024 ? Session::tr("%1 B/s").arg(qRound(bytesPerSecond))
                                      : Session::tr("%1 KB/s").arg(bytesPerSecond / 1024, 0, 'f', 1);
    if (secondsLeft < 0)
        return s;
    const int h = secondsLeft / 3600, m = secondsLeft / 60 % 60, sec = secondsLeft % 60;
    const QString t = h > 0 ? QStringLiteral("%1:%2:%3").arg(h).arg(m, 2, 10, QLatin1Char('0')).arg(sec, 2, 10, QLatin1Char('0'))
                            : QStringLiteral("%1:%2").arg(m).arg(sec, 2, 10, QLatin1Char('0'));
    return Session::tr("%1  %2 left").arg(s, t);
}
