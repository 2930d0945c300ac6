// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/interrupt.h"

#include <QTimer>

// Signals and closed outputs both lead to fire(), which runs the handler at most once and holds a
// request that comes before a handler is set.
Interrupt::Interrupt(QObject* parent) : QObject(parent) {
    connect(&stop_, &StopSignals::caught, this, &Interrupt::fire);
}

Interrupt::~Interrupt() = default;

void Interrupt::setOnInterrupt(std::function<void()> onInterrupt) {
    onInterrupt_ = std::move(onInterrupt);
    if (pending_)
        fire();
}

void Interrupt::outputClosed() {
    if (pending_)
        return;
    pending_ = true;
    QTimer::singleShot(0, this, &Interrupt::fire);
}

void Interrupt::actNow() {
    if (stop_.pending())
        stop_.takeNow();
    else if (pending_ && !happened_)
        fire();
}

void Interrupt::fire() {
    pending_ = true;
    if (happened_ || !onInterrupt_)
        return;
    // Set before the call, so a fire() reached from inside the handler returns at once.
    happened_ = true;
    onInterrupt_();
}
