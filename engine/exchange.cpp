// Waiting for the device's reply, and sending a block frame again when the device rejects it.
#include "engine/session.h"
#include "platform/core/tcomport.h"

bool Session::Wait_Reply() {
    BusyScope scope(*this, true);
    RxCh = '_';
    replyLen_ = 0;  // a wait takes only what arrives after it began
    replyGap_.stop();
    for (uint64_t i = 0;;) {
        if (RxCh != '_')
            return true;
        processMessages();
        if (breakDown_) {
            log(QStringLiteral("Break ") + QString::number(CountByte) + QStringLiteral(" byte"));
            setBreakRequest(false);
            return false;
        }
        // A port that closed under the wait (the device went away) will bring no reply.
        if (++i >= waitBound || !ComPort1->connected()) {
            log(QStringLiteral("Нет связи ") + QString::number(CountByte) + QStringLiteral(" byte"));
            return false;
        }
    }
}

bool Session::WriteByte() {
    int attempts = 0;
    for (;;) {
        sendTx();
        if (!Wait_Reply())
            return false;
        if (RxCh == '0' && RxData == 'L') {
            log(QStringLiteral("Сообщение: Превышено число байт >524288. Stop write. ") +
                QString::number(CountByte) + QStringLiteral(" byte"));
            setBreakRequest(false);
            setInTransfer(false);
            return false;
        }
        if (RxCh == 'D' && RxSub_ == 'e') {
            // The device restarted and lost its write pointer: the blocks after this one would
            // land at its start. The write ends here, at what was acknowledged.
            log(QStringLiteral("reset mega"));
            log(QStringLiteral("Break ") + QString::number(CountByte) + QStringLiteral(" byte"));
            setBreakRequest(false);
            setInTransfer(false);
            return false;
        }
        // Only the device's acknowledgment counts; a rejected check byte, a stray or cut-off
        // reply are all attempts that failed.
        if (RxCh == 'O' && RxSub_ == 'O')
            return true;
        ++attempts;
        log(QStringLiteral("ErrCrc NewSend Attempt ") + QString::number(attempts));
        if (attempts < 10)
            continue;
        log(QStringLiteral("Break подрят 10 ErrCrc") + QString::number(CountByte) + QStringLiteral(" byte"));
        setBreakRequest(false);
        setInTransfer(false);
        return false;
    }
}
