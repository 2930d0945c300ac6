// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Ctrl+C, a termination signal, a hang-up and an output that went away, as the Break of the
// command line: what runs ends as Break ends it (the reset frame goes out, nothing is saved),
// once, from the event loop that every operation keeps turning.
#include <functional>

#include <QObject>

#include "platform/core/stopsignals.h"

class Interrupt : public QObject {
    Q_OBJECT
public:
    // Catches SIGINT, SIGTERM and SIGHUP from now on, for as long as it lives, and ignores
    // SIGPIPE: a signal never ends the program before its port is closed.
    explicit Interrupt(QObject* parent = nullptr);
    ~Interrupt() override;

    // What ending the running operation means; called in the event loop, once, for the first
    // signal or closed output. One that came before is acted on now.
    void setOnInterrupt(std::function<void()> onInterrupt);
    // An output that went away: from the event loop, the same as a signal (never inside the
    // write that failed, which may be in the middle of a frame's exchange).
    void outputClosed();
    // Acts now on a signal or a closed output that the event loop has not yet seen: between two
    // frames, where the command line turns no loop. Costs no system call when nothing came.
    void actNow();
    // A descriptor that is readable once a signal has come, for a wait that sleeps outside the
    // event loop: an event pass then acts on it as the loop would.
    int wakeDescriptor() const { return stop_.descriptor(); }
    bool happened() const { return happened_; }
    // Asked for but not yet acted on: nothing runs to end, or the loop has not turned since.
    bool pending() const { return pending_ && !happened_; }

private:
    void fire();

    StopSignals stop_;
    std::function<void()> onInterrupt_;
    bool pending_ = false;
    bool happened_ = false;
};
