// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// SIGTERM, SIGHUP and SIGINT close the window as the operator's close does: what runs ends as
// Break ends it (the programmer gets the reset frame, nothing half-read is saved), the port
// closes and gives up its lock, and the program ends with status 1.
#include <QObject>

#include "platform/core/stopsignals.h"

class QWidget;

class WindowSignals : public QObject {
    Q_OBJECT
public:
    explicit WindowSignals(QWidget& mainWindow, QObject* parent = nullptr);
    // A signal asked the window to close.
    bool caught() const { return caught_; }
    // The program's exit status, given what its event loop returned.
    int exitStatus(int loopStatus) const { return caught_ ? 1 : loopStatus; }

private:
    StopSignals stop_;
    bool caught_ = false;
};
