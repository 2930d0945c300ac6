// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The state a case starts from, set as no front end may: a stream half way, a transfer
// running, a counter at a given value; and the session's own waits called directly.
#include "engine/core/session.h"

struct SessionProbe {
    Session& s;
    explicit SessionProbe(Session& session) : s(session) {}
    explicit SessionProbe(Session* session) : s(*session) {}

    // A receive mode switched on or off, as the flag it once was: off leaves any other mode.
    struct ModeFlag {
        Exchange& ex;
        Exchange::Mode mode;
        ModeFlag& operator=(bool on) {
            if (on)
                ex.setMode(mode);
            else if (ex.mode() == mode)
                ex.setMode(Exchange::Mode::Replies);
            return *this;
        }
    };

    Frame& Tx() { return s.ex_.Tx; }
    uint8_t& RxCh() { return s.ex_.RxCh; }
    uint8_t& RxData() { return s.ex_.RxData; }
    uint32_t& CountByte() { return s.CountByte; }
    uint32_t& CountRx() { return s.ex_.CountRx; }
    uint32_t& ChipSize() { return s.ChipSize; }
    ModeFlag InReadFile() { return {s.ex_, Exchange::Mode::Stream}; }
    ModeFlag InTransfer() { return {s.ex_, Exchange::Mode::Block}; }
    QString& SaveDialog1FileName() { return s.SaveDialog1FileName; }

    // The shared state as the session keeps it, read only.
    uint8_t rxCh() const { return s.ex_.RxCh; }
    uint8_t rxData() const { return s.ex_.RxData; }
    const std::vector<uint8_t>& readBuf() const { return s.ReadBuf; }
    bool inReadFile() const { return s.inReadFile(); }
    bool inTransfer() const { return s.inTransfer(); }
    bool draining() const { return s.draining(); }
    bool answerOwed() const { return s.answerOwed(); }

    void new_crc_tx() { s.ex_.new_crc_tx(); }
    void ComPort1RxChar(int count) { s.ex_.ComPort1RxChar(count); }
    bool Wait_Reply() { return s.Wait_Reply(); }
    bool WriteByte() { return s.WriteByte(); }
    QByteArray replyBytes() const { return s.ex_.replyBytes(); }
    // A reply has begun and waits for its rest or for the pause that takes it as it is.
    bool replyPending() const { return s.ex_.replies().pending(); }
    // The programmer was put on this size some other way (on the device itself).
    void sizeSetOnProgrammer(uint32_t size) { s.sizeSent_ = size; }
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
