// SPDX-License-Identifier: GPL-3.0-or-later
// What a byte-by-byte read has read, kept beside its file until the read is whole: a read that
// ends early (no answer, the programmer unplugged, Break, ten failed sends, a signal, a crash)
// loses at most the part since the last keep, and the same read started again goes on from
// there. The partial file is raw bytes, whatever format the file is saved in, and its name says
// how far the read came and on which chip size, so that no other read takes it for its own.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "engine/files/compare.h"
#include "engine/core/session.h"
#include "platform/core/errors.h"
#include "platform/core/printable.h"
#include "platform/core/savefile.h"

namespace {

const QString kPartial = QStringLiteral(".partial-");

// A later read of a read that must agree keeps the whole read before it in front of its own.
qint64 partialBytes(const PartialRead& p) { return (p.pass > 1 ? qint64(p.chipSize) : 0) + p.address; }

bool chipSizeKnown(uint32_t size) { return size >= 4096 && size <= Session::kReadBufSize && (size & (size - 1)) == 0; }

}  // namespace

QString partialReadPath(const QString& target, const PartialRead& p) {
    const QString read = p.pass > 1 ? QStringLiteral("read%1-").arg(p.pass) : QString();
    return target + kPartial + read + hexAddress(p.address) + QStringLiteral("-of-") + QString::number(p.chipSize);
}

std::vector<PartialRead> Session::partialsOf(const QString& target) const {
    static const QRegularExpression form(QStringLiteral("^(?:read([0-9]{1,3})-)?0x([0-9A-F]{6})-of-([0-9]{4,6})$"));
    const QFileInfo info(target);
    const QString prefix = info.fileName() + kPartial;
    std::vector<PartialRead> out;
    const QStringList names = QDir(info.absolutePath()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        if (!name.startsWith(prefix))
            continue;
        const QRegularExpressionMatch m = form.match(name.mid(prefix.size()));
        if (!m.hasMatch())
            continue;  // not a name this program gives
        PartialRead p;
        p.pass = m.captured(1).isEmpty() ? 1 : m.captured(1).toInt();
        p.address = m.captured(2).toUInt(nullptr, 16);
        p.chipSize = m.captured(3).toUInt();
        p.path = target + kPartial + name.mid(prefix.size());
        if (p.pass >= 1 && chipSizeKnown(p.chipSize) && partialReadPath(target, p) == p.path)
            out.push_back(p);
    }
    return out;
}

std::optional<PartialRead> Session::partialRead(const QString& path) {
    checkSaveTarget(path);
    std::optional<PartialRead> best;
    for (const PartialRead& p : partialsOf(path)) {
        const QString shown = printableName(p.path);
        // Left for the read it belongs to: the operator may have chosen the wrong size, or
        // left Read twice unticked, this time.
        if (p.chipSize != ChipSize) {
            log(tr("%1 was kept by a read of a %2-byte chip, not of this %3-byte one: not used, and left as it is")
                    .arg(shown)
                    .arg(p.chipSize)
                    .arg(ChipSize));
            continue;
        }
        if (p.pass > opt_.readPasses) {
            log(opt_.readPasses == 1
                    ? tr("%1 was kept by a read that reads until two reads agree (Read twice): not used by a single "
                         "read, and left as it is")
                          .arg(shown)
                    : tr("%1 was kept by read %2 of a read, more than the %3 reads this one takes: not used, and left "
                         "as it is")
                          .arg(shown)
                          .arg(p.pass)
                          .arg(opt_.readPasses));
            continue;
        }
        const QFileInfo info(p.path);
        if (p.address >= p.chipSize || info.size() != partialBytes(p)) {
            log(tr("%1 holds %2 bytes, not the %3 its name says: not used").arg(shown).arg(info.size()).arg(partialBytes(p)));
            continue;
        }
        if (!best || p.pass > best->pass || (p.pass == best->pass && p.address > best->address))
            best = p;
    }
    return best;
}

std::optional<QByteArray> Session::loadPartial(const PartialRead& p) {
    QFile f(p.path);
    QByteArray bytes;
    if (f.open(QIODevice::ReadOnly))
        bytes = f.read(partialBytes(p) + 1);
    if (bytes.size() == partialBytes(p) && p.chipSize == ChipSize && p.address < ChipSize)
        return bytes;
    log(tr("%1 no longer holds what its name says (%2): reading from the start")
            .arg(printableName(p.path), f.error() != QFileDevice::NoError ? f.errorString() : tr("%1 bytes").arg(bytes.size())));
    return std::nullopt;
}

bool Session::keepPartial(Keeping& k, uint32_t count) {
    if (k.target.isEmpty())
        return false;
    if (!k.file.isEmpty() && k.keptPass == k.pass && k.keptAt == count)
        return true;  // nothing read since
    if (k.pass == 1 && count == 0)
        return false;  // nothing read
    const PartialRead p{QString(), count, ChipSize, k.pass};
    const QString name = partialReadPath(k.target, p);
    QByteArray bytes;
    bytes.reserve(partialBytes(p));
    if (k.pass > 1)
        bytes.append(reinterpret_cast<const char*>(k.previous->data()), qsizetype(k.previous->size()));
    bytes.append(reinterpret_cast<const char*>(ReadBuf.data()), qsizetype(count));
    k.since.start();
    try {
        saveFileAtomically(name, bytes.constData(), bytes.size());
    } catch (const EChipflash& e) {
        // Said once: the read itself goes on, and its file may still be saved at the end.
        if (!k.failureSaid)
            log(tr("What was read cannot be kept beside the file: %1").arg(e.message()));
        k.failureSaid = true;
        return false;
    } catch (const std::exception& e) {
        if (!k.failureSaid)
            log(tr("What was read cannot be kept beside the file: %1").arg(QString::fromLocal8Bit(e.what())));
        k.failureSaid = true;
        return false;
    }
    // The first keep of a read clears what earlier reads of this file and chip size left; after
    // that the only one there is this read's own last keep.
    const QString last = k.file;
    k.file = name;
    k.keptPass = k.pass;
    k.keptAt = count;
    if (!k.swept) {
        dropPartials(k, name);
        k.swept = true;
    } else if (last != name) {
        QFile::remove(last);
    }
    return true;
}

void Session::keepPartialAtEnd(Keeping& k, bool started) {
    const QString why = lastLine_;
    if (started ? !keepPartial(k, CountByte) : k.file.isEmpty())
        return;
    const QString hint = opt_.goOnHint.isEmpty() ? tr("read byte by byte into the same file again to go on from there")
                                                 : opt_.goOnHint;
    const QString line =
        k.keptPass == 1
            ? tr("The first %1 bytes (up to %2) are kept in %3: %4")
                  .arg(k.keptAt)
                  .arg(hexAddress(k.keptAt), printableName(k.file), hint)
            : tr("Read %1, and the first %2 bytes of read %3 (up to %4), are kept in %5: %6")
                  .arg(k.keptPass - 1)
                  .arg(k.keptAt)
                  .arg(k.keptPass)
                  .arg(hexAddress(k.keptAt), printableName(k.file), hint);
    log(line);
    lastReport_ = outcome_.report = {why, line};
}

void Session::dropPartials(const Keeping& keep, const QString& except) {
    if (keep.target.isEmpty())
        return;
    for (const PartialRead& p : partialsOf(keep.target)) {
        if (p.path == except || p.chipSize != ChipSize)
            continue;
        if (p.pass <= opt_.readPasses || p.address >= p.chipSize || QFileInfo(p.path).size() != partialBytes(p))
            QFile::remove(p.path);
    }
}

void Session::noteStreamCannotGoOn() {
    if (streamFor_ == StreamFor::Check)
        return;
    log(tr("A read by the stream cannot go on from where it stopped: the programmer always streams the chip from "
           "address 0. Read it again, or byte by byte, which keeps what it read and can go on"));
}
