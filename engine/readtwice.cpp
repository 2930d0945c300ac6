// SPDX-License-Identifier: GPL-3.0-or-later
// A read proved before it is trusted: the chip is read again until two reads in a row agree.
// A loose contact or a failing cell shows itself as bytes that change from one read to the
// next, and a read that has not been seen twice is not saved.
#include <algorithm>
#include <optional>

#include <QCoreApplication>

#include "engine/compare.h"
#include "engine/session.h"
#include "platform/core/savefile.h"

namespace {

QString addresses(uint32_t n) {
    return n == 1 ? QCoreApplication::translate("Session", "1 address")
                  : QCoreApplication::translate("Session", "%1 addresses").arg(n);
}

}  // namespace

bool Session::readAgreed(const QString& path, ChipRead how) {
    if (opt_.readPasses <= 1)
        return how == ChipRead::Stream ? readInFile(path) && awaitStream() : readBytes(path);
    // Asked once, before the first pass: the passes themselves save nothing.
    checkSaveTarget(path);
    BusyScope scope(*this);
    std::vector<uint8_t> previous;
    std::vector<bool> changed;  // the addresses that changed between any two reads in a row
    uint32_t changedCount = 0;
    uint8_t bits = 0;
    std::optional<uint32_t> first;
    uint32_t n = 0;
    for (int pass = 1; pass <= opt_.readPasses; ++pass) {
        {
            struct Unsaved {
                bool& flag;
                explicit Unsaved(bool& f) : flag(f) { flag = true; }
                ~Unsaved() { flag = false; }
            } unsaved(streamUnsaved_);
            const bool whole = how == ChipRead::Stream ? readInFile(QString()) && awaitStream() && CountByte >= ChipSize
                                                       : readBytes(QString());
            if (!whole)
                return false;  // Break, no answer, a stream that stopped: their own lines said so
        }
        n = std::min<uint32_t>(CountByte, uint32_t(ReadBuf.size()));
        std::vector<uint8_t> current(ReadBuf.begin(), ReadBuf.begin() + n);
        if (pass > 1) {
            if (current == previous) {
                log(tr("Reads %1 and %2 agree").arg(pass - 1).arg(pass));
                saveReadBuf(path, n);
                return true;
            }
            const size_t common = std::min(current.size(), previous.size());
            changed.resize(std::max(changed.size(), common), false);
            uint32_t now = 0;
            for (size_t i = 0; i < common; ++i) {
                const uint8_t x = uint8_t(current[i] ^ previous[i]);
                if (x == 0)
                    continue;
                ++now;
                bits |= x;
                if (!changed[i]) {
                    changed[i] = true;
                    ++changedCount;
                }
                if (!first || i < *first)
                    first = uint32_t(i);
            }
            if (pass < opt_.readPasses)
                log(tr("Reads %1 and %2 differ at %3: reading again").arg(pass - 1).arg(pass).arg(addresses(now)));
        }
        previous = std::move(current);
    }
    // Not saved, but there to be looked at.
    keepChipImage(ChipImage::From::Read, QString(), n);
    log(first ? tr("Not saved: no two reads in a row agree in %1 reads; %2 changed between reads (bits %3, first at "
                   "%4): a loose contact or a failing chip?")
                    .arg(opt_.readPasses)
                    .arg(addresses(changedCount), hexByte(bits), hexAddress(*first))
              : tr("Not saved: no two reads in a row agree in %1 reads; the chip size changed between them")
                    .arg(opt_.readPasses));
    return fail(Failure::Mismatch);
}
