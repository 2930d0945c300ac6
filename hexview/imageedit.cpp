// SPDX-License-Identifier: GPL-3.0-or-later
#include "hexview/imageedit.h"

#include <algorithm>
#include <cstring>

#include <QCryptographicHash>
#include <QStringList>

#include "engine/files/checksum.h"
#include "platform/core/cp1251.h"

// Keeps an image of fixed size under edit together with its history. write() and fill() turn down
// a change that falls outside the image or alters nothing, note the old bytes in a Step, run it
// through apply() and hand it to push(); undo() and redo() send the same steps through apply()
// backward or forward. After opening, bytes_ is overwritten in apply() alone, which keeps changed_
// in step with it. done_ parts the steps in effect from those undone, and saved_ is measured
// against it, so both must shift together when old steps are dropped.
void ImageEdit::open(const QByteArray& image) {
    bytes_ = image;
    opened_ = image;
    changed_ = 0;
    steps_.clear();
    done_ = 0;
    saved_ = 0;
    stored_ = 0;
}

qint64 ImageEdit::changedIn(Range r) const {
    // Equal stretches go eight bytes at a time: a whole image filled is counted in well under
    // a millisecond.
    const char* a = bytes_.constData() + r.at;
    const char* b = opened_.constData() + r.at;
    qint64 n = 0, i = 0;
    for (; i + 8 <= r.count; i += 8) {
        uint64_t x, y;
        // Copied out with memcpy because a + i need not be aligned for a uint64_t.
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        if (x == y)
            continue;
        for (int k = 0; k < 8; ++k)
            n += a[i + k] != b[i + k];
    }
    for (; i < r.count; ++i)
        n += a[i] != b[i];
    return n;
}

// Counts only the step's range, before and after: with 5 bytes changed in all, 2 of them in the
// range and 3 there afterwards, changed_ becomes 5 - 2 + 3 = 6.
void ImageEdit::apply(const Step& s, bool forward) {
    const Range r{s.at, s.before.size()};
    changed_ -= changedIn(r);
    // data() detaches bytes_ from the storage it shares with opened_ after open(), so the opened
    // image keeps its bytes.
    char* at = bytes_.data() + s.at;
    if (!forward)
        std::memcpy(at, s.before.constData(), size_t(r.count));
    else if (s.after.isEmpty())
        std::memset(at, s.fill, size_t(r.count));
    else
        std::memcpy(at, s.after.constData(), size_t(r.count));
    changed_ += changedIn(r);
}

void ImageEdit::push(Step s) {
    // What was undone and is now changed over can no longer be made again.
    for (size_t i = done_; i < steps_.size(); ++i)
        stored_ -= steps_[i].cost();
    steps_.resize(done_);
    // The saved state was among the steps just cut off, so no undo or redo leads back to it and
    // modified() holds until the next save.
    if (saved_ && *saved_ > done_)
        saved_.reset();
    stored_ += s.cost();
    steps_.push_back(std::move(s));
    ++done_;
    // The oldest steps go until the rest fit, but the newest stays whatever its size, so the last
    // change can be undone.
    size_t drop = 0;
    while (stored_ > kUndoBytes && drop + 1 < steps_.size())
        stored_ -= steps_[drop++].cost();
    if (drop) {
        steps_.erase(steps_.begin(), steps_.begin() + qsizetype(drop));
        done_ -= drop;
        // Saved at 3 with 2 dropped becomes 1; saved at 1 is lost, as undo no longer reaches that
        // far back.
        if (saved_)
            saved_ = *saved_ >= drop ? std::optional<size_t>(*saved_ - drop) : std::nullopt;
    }
}

bool ImageEdit::write(qint64 at, QByteArrayView data, bool join) {
    if (at < 0 || data.isEmpty() || at + data.size() > size())
        return false;
    if (std::memcmp(bytes_.constData() + at, data.data(), size_t(data.size())) == 0)
        return false;
    const Range r{at, data.size()};
    // Not after a save at this very step: rewriting it would leave modified() false for bytes no
    // file holds. The step's before is kept, so one undo brings back what stood there ahead of
    // both writes.
    if (join && done_ == steps_.size() && done_ > 0 && saved_ != done_) {
        Step& last = steps_.back();
        if (last.at == at && last.before.size() == data.size() && !last.after.isEmpty()) {
            last.after = data.toByteArray();
            apply(last, true);
            return true;
        }
    }
    Step s{at, bytes_.mid(at, r.count), data.toByteArray(), 0};
    apply(s, true);
    push(std::move(s));
    return true;
}

bool ImageEdit::fill(Range r, uint8_t value) {
    if (r.at < 0 || r.count <= 0 || r.end() > size())
        return false;
    const char* p = bytes_.constData() + r.at;
    if (std::all_of(p, p + r.count, [value](char c) { return uint8_t(c) == value; }))
        return false;
    Step s{r.at, bytes_.mid(r.at, r.count), QByteArray(), value};
    apply(s, true);
    push(std::move(s));
    return true;
}

std::optional<ImageEdit::Range> ImageEdit::undo() {
    if (!canUndo())
        return std::nullopt;
    const Step& s = steps_[--done_];
    apply(s, false);
    return Range{s.at, s.before.size()};
}

std::optional<ImageEdit::Range> ImageEdit::redo() {
    if (!canRedo())
        return std::nullopt;
    const Step& s = steps_[done_++];
    apply(s, true);
    return Range{s.at, s.before.size()};
}

std::optional<qint64> ImageEdit::find(QByteArrayView needle, qint64 from, bool backward) const {
    if (needle.isEmpty() || needle.size() > size())
        return std::nullopt;
    qint64 at = -1;
    if (backward) {
        // lastIndexOf reads a negative from as counted from the end, so a search starting before
        // the first byte must not reach it.
        if (from >= 0)
            at = bytes_.lastIndexOf(needle, std::min(from, size() - needle.size()));
    } else if (from <= size() - needle.size()) {
        at = bytes_.indexOf(needle, std::max<qint64>(0, from));
    }
    if (at < 0)
        return std::nullopt;
    return at;
}

int ImageEdit::hexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

std::optional<QByteArray> ImageEdit::parseHex(const QString& text) {
    QByteArray out;
    for (QString w : text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (w.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
            w = w.mid(2);
        // Digits pair up within a word: "DEAD" gives two bytes, "D EAD" none, and "0x" with
        // nothing after it is refused too.
        if (w.isEmpty() || w.size() % 2)
            return std::nullopt;
        for (qsizetype i = 0; i < w.size(); i += 2) {
            const int hi = hexDigit(w[i]), lo = hexDigit(w[i + 1]);
            if (hi < 0 || lo < 0)
                return std::nullopt;
            out.append(char(hi << 4 | lo));
        }
    }
    if (out.isEmpty())
        return std::nullopt;
    return out;
}

std::optional<QByteArray> ImageEdit::parseText(const QString& text, ByteText how) {
    QByteArray out;
    out.reserve(text.size());
    for (QChar c : text) {
        const auto b = charToCp1251(c);
        if (!b || (how == ByteText::Ascii && *b >= 0x80))
            return std::nullopt;
        out.append(char(*b));
    }
    if (out.isEmpty())
        return std::nullopt;
    return out;
}

QString ImageEdit::hexText(Range r) const {
    static constexpr char kHex[] = "0123456789ABCDEF";
    // A range running past the end is cut there, but r.at itself must not lie beyond size().
    r.count = std::clamp<qint64>(r.count, 0, size() - r.at);
    QString s(r.count ? 3 * r.count - 1 : 0, QLatin1Char(' '));
    QChar* out = s.data();
    for (qint64 i = 0; i < r.count; ++i) {
        const auto b = uint8_t(bytes_[r.at + i]);
        out[3 * i] = QLatin1Char(kHex[b >> 4]);
        out[3 * i + 1] = QLatin1Char(kHex[b & 15]);
    }
    return s;
}

ImageEdit::Sums ImageEdit::sums(Range r) const {
    // Nothing is cut to fit here: sliced() needs the whole range inside the image.
    const QByteArrayView part = QByteArrayView(bytes_).sliced(r.at, r.count);
    return {crc32(reinterpret_cast<const uint8_t*>(part.data()), size_t(part.size())),
            QCryptographicHash::hash(part, QCryptographicHash::Sha256)};
}
