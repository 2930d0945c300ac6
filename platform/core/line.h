// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The byte pipe under TComPort. SerialLine is the real one (QSerialPort); tests use ScriptedLine.
#include <functional>

#include <QDeadlineTimer>
#include <QtGlobal>

#include "platform/core/comsettings.h"

class Line {
public:
    virtual ~Line() = default;

    // Opens the device named by s.Port and configures it from s; DTR and RTS inactive.
    // Throws EComPort("Unable to open com port (win error code: N)") when the device does not
    // open, or EComPort("SetCommState function failed (win error code: N)") when it opens but
    // refuses the settings; the line stays closed either way.
    virtual void open(const ComSettings& s) = 0;
    // Applies new line settings to an open line. Throws EComPort when the driver refuses them.
    virtual void configure(const ComSettings& s) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    // Blocks until all n bytes are sent or timeoutMs has passed; returns the count sent.
    // Throws EComPort when the line fails.
    virtual qint64 write(const char* data, qint64 n, int timeoutMs) = 0;
    // Returns at once with at most max of the waiting bytes.
    virtual qint64 read(char* data, qint64 max) = 0;
    virtual qint64 bytesWaiting() const = 0;
    // Takes in what the system holds for the line now, so bytesWaiting() counts it.
    virtual void takeWaiting() {}

    // What waitRead() found.
    struct Waited {
        qint64 bytes = 0;     // read into the caller's buffer
        bool events = false;  // the event loop has news: wakeFd is readable, or the line has
                              // something to say that is not bytes (a hang-up, an error)
    };
    // For a front end where nothing but the session runs: sleeps until bytes arrive, wakeFd
    // (-1: none) is readable or the deadline passes, then reads at most max of the bytes, all
    // without the event loop and without onReceived. Bytes the line took in before come first.
    // A line that cannot wait by itself says so as events, and the caller turns the loop.
    virtual Waited waitRead(char* data, qint64 max, const QDeadlineTimer& deadline, int wakeFd) {
        Q_UNUSED(deadline);
        Q_UNUSED(wakeFd);
        if (bytesWaiting() > 0)
            return {read(data, max), false};
        return {0, true};
    }

    // How many bytes waitRead() sleeps for (a reply's length): one wake-up for a reply instead
    // of one for every byte. Fewer than that are still read once its deadline passes. While it
    // is above 1 nothing but waitRead() and takeWaiting() is sure to see fewer bytes waiting
    // (the event loop's notifier is not), so whoever raises it puts it back to 1 where every
    // byte must be seen at once. Opening the line puts it back to 1.
    virtual void setWakeCount(int bytes) { Q_UNUSED(bytes); }
    // Bytes the system holds for the line that nobody was told of (fewer than the wake count).
    virtual qint64 heldBytes() const { return 0; }

    // Called whenever bytes arrive. fromEventLoop says the call comes straight from the event
    // loop (a notifier), where receive handling may run at once; otherwise it may be inside
    // write() or another call of the line, and whoever listens must not handle it from here.
    std::function<void(bool fromEventLoop)> onReceived;
    // Called when the device has gone (unplugged, hung up); the line is useless from then on.
    std::function<void()> onLost;
};
