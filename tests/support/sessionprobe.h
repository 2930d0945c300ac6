// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The state a case starts from, set as no front end may: a stream half way, a transfer
// running, a counter at a given value; and the session's own waits called directly.
#include "engine/core/session.h"

struct SessionProbe {
    Session& s;
    explicit SessionProbe(Session& session) : s(session) {}
    explicit SessionProbe(Session* session) : s(*session) {}

    Frame& Tx() { return s.Tx; }
    uint8_t& RxCh() { return s.RxCh; }
    uint8_t& RxData() { return s.RxData; }
    uint32_t& CountByte() { return s.CountByte; }
    uint32_t& CountRx() { return s.CountRx; }
    uint32_t& ChipSize() { return s.ChipSize; }
    bool& InReadFile() { return s.InReadFile; }
    bool& InTransfer() { return s.InTransfer; }
    QString& SaveDialog1FileName() { return s.SaveDialog1FileName; }

    void new_crc_tx() { s.new_crc_tx(); }
    void ComPort1RxChar(int count) { s.ComPort1RxChar(count); }
    bool Wait_Reply() { return s.Wait_Reply(); }
    bool WriteByte() { return s.WriteByte(); }
    QByteArray replyBytes() const { return s.replyBytes(); }
    // A reply has begun and waits for its rest or for the pause that takes it as it is.
    bool replyPending() const { return s.replies_.pending(); }
    // What the next frame sent does to a stream's drain.
    void endDrain() { s.endDrain(false); }
};

// One option changed, the others as they stand.
template <typename F>
void tuneSession(Session& s, F change) {
    Session::Options o = s.options();
    change(o);
    s.setOptions(o);
}
