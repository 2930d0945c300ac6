// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the chip one address at a time, up to ten sends an address. A read of a 4 Mbit chip
// takes many minutes, so what it has read is kept beside its file as it goes and when it ends
// early, and a read can go on from there (partialread.cpp).
#include <algorithm>

#include <QFileInfo>

#include "engine/files/compare.h"
#include "engine/core/session.h"
#include "platform/core/printable.h"
#include "platform/core/tcomport.h"

bool Session::readAddress(uint32_t address, uint8_t& byte) {
    ex_.AdrInTx(int32_t(address), 4, 0);
    for (int failed = 0;;) {
        // The programmer went away between two addresses: said as a wait says it, not as a
        // write to a closed port.
        if (!ex_.ComPort1->connected()) {
            log(tr("Нет связи %1 byte").arg(CountByte));
            return fail(Outcome::Kind::NoAnswer);
        }
        sendTx();
        if (!Wait_Reply())
            return false;
        // The byte is taken only from a whole read reply; anything else, a read reply cut
        // short before its byte included, is a failed send (sending the frame again is
        // harmless: it names its address).
        if (ex_.RxCh == 'O' && ex_.rxSub() == 'R' && ex_.rxWhole()) {
            byte = ex_.RxData;
            return true;
        }
        ++failed;
        log(tr("ErrCrc NewSend Attempt %1").arg(failed));
        if (failed >= 10) {
            log(tr("Break подрят 10 ErrCrc%1 byte").arg(CountByte));
            return fail(Outcome::Kind::Rejected);
        }
    }
}

// Going on with bytes read from another chip, or read wrong, would make a file that no chip
// ever held. A few bytes read again tell a chip that was changed from the one that was read:
// some spread over what was kept, and the last ones before the address the read stopped at.
Session::Holds Session::chipHoldsKept(const GoingOn& on) {
    const uint8_t* kept = on.partial.address > 0 ? reinterpret_cast<const uint8_t*>(on.bytes.constData())
                                                 : on.previous->data();
    const uint32_t n = on.partial.address > 0 ? on.partial.address : uint32_t(on.previous->size());
    constexpr uint32_t kSpread = 8, kLast = 8;
    std::vector<uint32_t> at;
    if (n <= kSpread + kLast) {
        for (uint32_t a = 0; a < n; ++a)
            at.push_back(a);
    } else {
        for (uint32_t i = 0; i < kSpread; ++i)
            at.push_back(uint32_t(uint64_t(n - kLast) * i / kSpread));
        for (uint32_t a = n - kLast; a < n; ++a)
            at.push_back(a);
    }
    for (const uint32_t a : at) {
        uint8_t byte = 0;
        if (!readAddress(a, byte))
            return Holds::NotKnown;
        if (byte != kept[a]) {
            log(tr("Not gone on from %1: the chip holds %2 at %3, the kept read %4. Another chip, or one that "
                   "changed? %5 is left as it is; a read from the start replaces it")
                    .arg(hexAddress(on.partial.address), hexByte(byte), hexAddress(a), hexByte(kept[a]),
                         printableName(on.partial.path)));
            return Holds::Other;
        }
    }
    return Holds::Kept;
}

bool Session::readBytesPass(Keeping& keep, const GoingOn* on) {
    setBreakRequest(false);
    ensureOpen();
    if (!ex_.ComPort1->connected())
        return false;
    Running scope(*this);
    // Every way out before the last address keeps what was read and says where.
    struct EarlyEnd {
        Session& s;
        Keeping& keep;
        bool started = false;  // ReadBuf holds what this read has read
        bool done = false;     // the read is whole, or its own line has said all
        ~EarlyEnd() {
            if (done)
                return;
            try {
                s.keepPartialAtEnd(keep, started);
            } catch (...) {
                // Unwinding already: what ended the read is what the operator is shown.
            }
        }
    } end{*this, keep};
    if (!inStep())
        return false;
    beginChipRead(tr("Читать по байтно"));
    CountByte = 0;
    Transfer transfer(*this);
    if (on) {
        const PartialRead& p = on->partial;
        std::copy_n(reinterpret_cast<const uint8_t*>(on->bytes.constData()), p.address, ReadBuf.begin());
        CountByte = p.address;
        log(p.pass == 1 ? tr("Going on from %1 with the bytes kept in %2").arg(hexAddress(p.address), printableName(p.path))
                        : tr("Going on with read %1 from %2, with what %3 keeps")
                              .arg(p.pass)
                              .arg(hexAddress(p.address), printableName(p.path)));
        switch (chipHoldsKept(*on)) {
        case Holds::Kept:
            break;
        case Holds::Other:
            end.done = true;
            return false;
        case Holds::NotKnown:
            return false;
        }
        emit progressChanged(CountByte);
        emit countChanged(CountByte);
    }
    end.started = true;
    keep.since.start();
    // An eighth of the chip: 64 KiB of a 4 Mbit chip, a minute and a half at 115200 baud.
    const uint32_t every = std::max<uint32_t>(1, ChipSize / 8);
    while (CountByte < ChipSize) {
        processMessages();
        if (!readAddress(CountByte, ReadBuf[CountByte]))
            return false;
        ++CountByte;
        if (CountByte < ChipSize && (CountByte % every == 0 || keep.since.elapsed() >= opt_.keepEveryMs))
            keepPartial(keep, CountByte);
        emit countChanged(CountByte);
    }
    end.done = true;
    setInTransfer(false);
    setBreakRequest(false);
    return true;
}
