// Waiting, bounded by time, for the reply to a frame that the session sent without waiting.
#include <QCoreApplication>
#include <QTimer>

#include "engine/session.h"
#include "platform/core/tcomport.h"

bool Session::awaitReply(int ms) {
    BusyScope scope(*this, true);
    RxCh = '_';
    dropPartialReply();
    // The loop sleeps until something happens; the deadline is one of the things that can.
    bool late = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, [&late] { late = true; });
    deadline.start(ms);
    while (RxCh == '_') {
        if (breakDown_) {
            setBreakRequest(false);
            return false;
        }
        if (late || !ComPort1->connected())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}
