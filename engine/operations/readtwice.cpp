// SPDX-License-Identifier: GPL-3.0-or-later
// A read proved before it is trusted: the chip is read again until two reads in a row agree.
// A loose contact or a failing cell shows itself as bytes that change from one read to the
// next, and a read that has not been seen twice is not saved.
#include <algorithm>
#include <optional>

#include <QCoreApplication>

#include "engine/files/compare.h"
#include "engine/core/session.h"
#include "platform/core/savefile.h"

namespace {

QString addresses(uint32_t n) {
    return n == 1 ? QCoreApplication::translate("Session", "1 address")
                  : QCoreApplication::translate("Session", "%1 addresses").arg(n);
}

}  // namespace

Outcome Session::readAgreed(const QString& path, ChipRead how, const std::optional<PartialRead>& goOn) {
    if (how == ChipRead::Stream && opt_.readPasses <= 1)
        return ended(startStream(path, StreamFor::File) && streamWhole());
    const bool bytes = how == ChipRead::ByBytes;
    // Asked once, before the first pass: the passes themselves save nothing.
    checkSaveTarget(path);
    if (bytes)
        SaveDialog1FileName = path;
    Running scope(*this);
    if (bytes)
        noteSizeUnsent();
    std::vector<uint8_t> previous;
    std::vector<bool> changed;  // the addresses that changed between any two reads in a row
    uint32_t changedCount = 0;
    uint8_t bits = 0;
    std::optional<uint32_t> first;
    uint32_t n = 0;
    int pass = 1;
    std::optional<GoingOn> on;
    // What a byte-by-byte read keeps as it goes; a stream keeps nothing.
    Keeping keep;
    if (bytes) {
        keep.target = path;
        keep.previous = &previous;
        if (goOn) {
            if (std::optional<QByteArray> kept = loadPartial(*goOn)) {
                pass = goOn->pass;
                if (pass > 1) {
                    previous.assign(kept->begin(), kept->begin() + ChipSize);
                    kept->remove(0, ChipSize);
                }
                on = GoingOn{*goOn, *kept, &previous};
                keep.file = goOn->path;
                keep.keptPass = pass;
                keep.keptAt = goOn->address;
            }
        }
    }
    // A whole read saved: what was kept of it has served.
    const auto save = [&] {
        saveReadBuf(path, n);
        dropPartials(keep);
        return true;
    };
    for (; pass <= opt_.readPasses; ++pass) {
        keep.pass = pass;
        const bool whole = bytes ? readBytesPass(keep, on ? &*on : nullptr) : readChip(StreamFor::Pass);
        on.reset();
        if (!whole)
            return ended(false);  // Break, no answer, a stream that stopped: their own lines said so
        n = std::min<uint32_t>(CountByte, uint32_t(ReadBuf.size()));
        if (opt_.readPasses <= 1)
            return ended(save());
        std::vector<uint8_t> current(ReadBuf.begin(), ReadBuf.begin() + n);
        if (pass > 1) {
            if (current == previous) {
                log(tr("Reads %1 and %2 agree").arg(pass - 1).arg(pass));
                return ended(save());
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
        // The next read begins from a whole one, which a crash now must not take with it.
        if (bytes && pass < opt_.readPasses) {
            keep.pass = pass + 1;
            keepPartial(keep, 0);
        }
    }
    // The read has come to its verdict: nothing is left to go on with.
    dropPartials(keep);
    // Not saved, but there to be looked at.
    keepChipImage(ChipImage::From::Read, QString(), n);
    log(first ? tr("Not saved: no two reads in a row agree in %1 reads; %2 changed between reads (bits %3, first at "
                   "%4): a loose contact or a failing chip?")
                    .arg(opt_.readPasses)
                    .arg(addresses(changedCount), hexByte(bits), hexAddress(*first))
              : tr("Not saved: no two reads in a row agree in %1 reads; the chip size changed between them")
                    .arg(opt_.readPasses));
    return ended(fail(Outcome::Kind::Mismatch));
}
