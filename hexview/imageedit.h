// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The image the hex view edits, apart from the widget that draws it: a buffer of fixed size
// (a chip image never grows or shrinks, so bytes are only ever overwritten), the bytes that
// differ from the image as it was opened, undo and redo a change at a time, find, and the
// checksums. Qt Core only, so all of it is tested without a window.
#include <cstdint>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include "platform/core/cp1251.h"

class ImageEdit {
public:
    // A run of bytes: where it starts and how many.
    struct Range {
        qint64 at = 0;
        qint64 count = 0;
        qint64 end() const { return at + count; }
        bool operator==(const Range&) const = default;
    };

    // The image as opened: nothing changed, nothing to undo, nothing unsaved.
    void open(const QByteArray& image);
    const QByteArray& bytes() const { return bytes_; }
    const QByteArray& opened() const { return opened_; }
    qint64 size() const { return bytes_.size(); }

    // --- changes, each one step of undo ---
    // Overwrites from at. False, and nothing changes, when the bytes do not lie wholly inside
    // the image or are what it holds already. join: the change is the rest of the last one
    // (the second digit of a byte typed in hex), and undo takes both back as one.
    bool write(qint64 at, QByteArrayView data, bool join = false);
    bool fill(Range r, uint8_t value);

    bool canUndo() const { return done_ > 0; }
    bool canRedo() const { return done_ < steps_.size(); }
    // The bytes the step took back or made again, for the view to show; none when there was
    // nothing to undo or redo.
    std::optional<Range> undo();
    std::optional<Range> redo();

    // --- what changed ---
    // Differs from the image as opened.
    bool changed(qint64 at) const { return bytes_[at] != opened_[at]; }
    qint64 changedCount() const { return changed_; }
    // Something changed since it was opened or last saved (an undo back to that point counts
    // as no change).
    bool modified() const { return !saved_ || *saved_ != done_; }
    void markSaved() { saved_ = done_; }

    // --- find ---
    // The first place at or after from (forward) or at or before from (backward) where needle
    // starts; none when there is no such place.
    std::optional<qint64> find(QByteArrayView needle, qint64 from, bool backward = false) const;
    // Hex bytes as typed: pairs of digits, blanks between bytes or none, "0x" before a byte
    // allowed ("DE AD", "dead", "0xDE 0xAD"); none for any other text or for no byte at all.
    // A hex digit's value, or -1.
    static int hexDigit(QChar c);
    static std::optional<QByteArray> parseHex(const QString& text);
    // Text as the text column shows it, a byte a character: in code page 1251, or in ASCII
    // (nothing from 0x80 on); none when a character is not in that code page, or for no text.
    static std::optional<QByteArray> parseText(const QString& text, ByteText how = ByteText::Cp1251);
    // "41 42 43": the range as hex, for the clipboard.
    QString hexText(Range r) const;

    // --- checksums ---
    struct Sums {
        uint32_t crc32 = 0;
        QByteArray sha256;  // 32 bytes
    };
    Sums sums(Range r) const;
    Sums sums() const { return sums({0, size()}); }

    // Undo keeps at most this many bytes of old and new contents; the oldest steps go first.
    static constexpr qint64 kUndoBytes = 64 << 20;

private:
    // One change: the bytes it covered before and after. A fill keeps its byte, not a copy of
    // every one: a whole 4 Mbit image filled costs one copy of what was there.
    struct Step {
        qint64 at = 0;
        QByteArray before;
        QByteArray after;  // empty for a fill
        uint8_t fill = 0;
        qint64 cost() const { return before.size() + after.size(); }
    };
    void apply(const Step& s, bool forward);
    void push(Step s);
    qint64 changedIn(Range r) const;

    QByteArray bytes_;
    QByteArray opened_;
    qint64 changed_ = 0;
    std::vector<Step> steps_;
    size_t done_ = 0;             // steps_[0, done_) are in effect
    std::optional<size_t> saved_ = 0;  // the step count the image was saved at; none: gone from undo
    qint64 stored_ = 0;           // bytes the steps hold
};
