// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// SIGINT, SIGTERM and SIGHUP taken into the event loop: the handler only writes the signal's
// number to a pipe, and caught() is emitted from the loop, where a front end may end what
// runs as Break does (send the reset frame, save nothing) and then go. SIGPIPE is ignored
// meanwhile: an output that went away is a failed write the front end sees, not a death in
// the middle of a transfer.
#include <QObject>

class QSocketNotifier;

class StopSignals : public QObject {
    Q_OBJECT
public:
    // Catches the signals from now on, every one of them, until destroyed; from then on they
    // are ignored. One in a process, made at its start and gone at its end.
    explicit StopSignals(QObject* parent = nullptr);
    ~StopSignals() override;

    // A signal has come that caught() has not yet been emitted for; a read of a flag, no
    // system call. takeNow() emits it now, outside the event loop (between two frames of a
    // front end that turns no loop there).
    bool pending() const;
    void takeNow();
    // The pipe's end the event loop watches (-1 when there is none): a wait that sleeps outside
    // the loop wakes on it too, and hands it to an event pass.
    int descriptor() const;

signals:
    // For the signals that came, in the event loop (a burst may come as fewer).
    void caught(int signal);

private:
    void readPipe();

    QSocketNotifier* notifier_ = nullptr;
};
