// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The rows of a chip image, 16 bytes each, drawn only where they are in view, so a whole 4 Mbit
// image (32,768 rows) scrolls and takes keys as quickly as a small one. One byte is the current
// one, in the hex column or in the text column: the keys move it and select from it, typing
// overwrites it, and a screen reader hears its row as a line of text with the marks of what
// differs and what changed. The bytes, their changes and undo are the ImageEdit's; the view only
// draws them and turns keys and the mouse into its calls.
#include <optional>

#include <QAbstractScrollArea>
#include <QByteArray>

#include "hexview/hexrows.h"
#include "hexview/imageedit.h"

class HexView : public QAbstractScrollArea {
    Q_OBJECT
public:
    using Range = ImageEdit::Range;

    explicit HexView(QWidget* parent = nullptr);

    // Opens the image: nothing changed, nothing to undo. diff: where it differs from the other
    // one (kept by the caller for as long as it is shown; nullptr: nothing marked).
    void setImage(const QByteArray& image, const Comparison* diff = nullptr);
    // The comparison anew, after the bytes changed, without opening the image again.
    void setDifferences(const Comparison* diff);
    const QByteArray& image() const { return edit_.bytes(); }
    const ImageEdit& edit() const { return edit_; }
    const Comparison* differences() const { return diff_; }

    // How the text column reads the bytes, shown and typed (the language's way at first): in
    // code page 1251, or in ASCII, where a byte from 0x80 on is "." and only ASCII is typed.
    void setByteText(ByteText how);
    ByteText byteText() const { return byteText_; }

    qint64 rowCount() const { return hexrows::rowCount(image().size()); }
    qint64 currentRow() const { return cursor_ / hexrows::kBytesPerRow; }
    // The current byte, and whether the text column has it (else the hex column).
    qint64 cursor() const { return cursor_; }
    bool inTextColumn() const { return inText_; }
    // The hex column's next digit is the current byte's low one.
    bool atLowDigit() const { return low_; }
    void setTextColumn(bool text);
    // Makes the byte current and scrolls it into view; extend: the selection runs from where
    // it began (or from the byte that was current) to this one.
    void moveCursor(qint64 at, bool extend = false);
    // Makes the byte at address current, its row near the top.
    void goToAddress(uint32_t address);
    // Makes the row current, in the same column of it.
    void setCurrentRow(qint64 row);
    QString currentRowText() const;
    // The first row in view and how many rows the view shows.
    qint64 topRow() const;
    int rowsInView() const;

    // The bytes selected, both ends included; none when nothing is.
    std::optional<Range> selection() const;
    // Selects the range, the cursor on its first byte.
    void select(Range r);
    void selectAll();
    void clearSelection();

    // --- changes; none while read only ---
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return readOnly_; }
    bool undo();
    bool redo();
    bool fill(Range r, uint8_t value);
    // Overwrites from at, selecting what was written; false when it does not fit.
    bool write(qint64 at, const QByteArray& data);
    // Saved: what is shown is no longer unsaved.
    void markSaved() { edit_.markSaved(); }

signals:
    void currentRowChanged(qint64 row);
    // The current byte, its column or the selection moved.
    void cursorMoved();
    // The bytes changed: a change, an undo, a redo.
    void edited();
    // A key that changed nothing, and why (read only, a character not in the code page).
    void refused(const QString& why);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void updateScrollBars();
    int rowHeight() const;
    qreal charWidth() const;
    // The byte and column under a point of the viewport.
    struct Hit {
        qint64 at;
        bool text;
    };
    Hit hitAt(QPoint p) const;
    void scrollToCursor();
    // What typing a key does: a hex digit, a character of the text column's code page.
    bool type(QKeyEvent* e);
    // After a change to the bytes r covers (one step or its undo): a screen reader is told what
    // now stands there, and the window what changed.
    void changed(Range r, const QString& before);
    QString rowsText(Range r) const;
    void announceCursor();

    ImageEdit edit_;
    const Comparison* diff_ = nullptr;
    qint64 cursor_ = 0;
    qint64 anchor_ = -1;  // where the selection began; -1: nothing selected
    bool inText_ = false;
    bool low_ = false;        // the hex column's next digit is the byte's low one
    bool highStep_ = false;   // its high digit made a step, which the low digit joins
    bool readOnly_ = false;
    qint64 dragFrom_ = -1;    // the byte a press of the mouse began at
    ByteText byteText_;
};

// Makes the view's screen reader interface the one Qt finds; once per program is enough.
void installHexViewAccessible();
