#include "cli/interrupt.h"

#include "platform/core/stopsignals.h"

Interrupt::Interrupt(QObject* parent) : QObject(parent), signals_(new StopSignals(this)) {
    connect(signals_, &StopSignals::caught, this, &Interrupt::fire);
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
    QMetaObject::invokeMethod(this, &Interrupt::fire, Qt::QueuedConnection);
}

void Interrupt::fire() {
    pending_ = true;
    if (happened_ || !onInterrupt_)
        return;
    happened_ = true;
    onInterrupt_();
}
