// SPDX-License-Identifier: GPL-3.0-or-later
#include "hexview/hexview.h"

#include <algorithm>
#include <cmath>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QPainter>
#include <QtMath>
#include <QScrollBar>

#include "platform/core/language.h"

using namespace hexrows;

namespace {
// Draws the rows in view and turns keys and the mouse into cursor moves and edits. Apart from the
// clamp in setImage, the cursor moves through moveCursor, which also drops a half-typed byte,
// scrolls and sends the signals. Edits go to edit_ first and then to changed, which repaints and
// emits edited. The accessible interface at the end keeps no state of its own: it asks the view
// and converts between bytes and text offsets with offsetOf and byteAt, which must both follow the
// column layout of rowText.
constexpr int kMargin = 4;
// 74 characters and the break make 75.
constexpr int kLine = kRowLength + 1;  // a row and its line break, as a screen reader reads them

// Besides the marks after the bytes: a differing byte on red, a changed one on amber with a bar
// under it, so that a byte that is both shows both; neither is the selection's colour.
const QColor kDiffers(0xFF, 0xC8, 0xC8);
const QColor kChanged(0xFF, 0xE4, 0x94);
const QColor kChangedBar(0xB0, 0x6A, 0x00);

}  // namespace

HexView::HexView(QWidget* parent) : QAbstractScrollArea(parent), byteText_(byteTextOfLanguage()) {
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setStyleHint(QFont::Monospace);
    setFont(mono);
    setFocusPolicy(Qt::StrongFocus);
    // Typing is read from the text of key events, one character at a time, so composed input is
    // turned off.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    viewport()->setAutoFillBackground(true);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setCursor(Qt::IBeamCursor);
    installHexViewAccessible();
    updateScrollBars();
}

int HexView::rowHeight() const { return fontMetrics().height(); }
// A fixed font's advance is rarely a whole number of pixels: rounded, the marks would drift off
// their bytes by a character or two at the row's end.
qreal HexView::charWidth() const { return std::max<qreal>(1, QFontMetricsF(font()).horizontalAdvance(QLatin1Char('0'))); }

// The cursor keeps its address if the new image reaches that far; the column, text reading and
// read-only state stay as they were. Both signals are sent even if the cursor did not move, since
// the bytes under it are new.
void HexView::setImage(const QByteArray& image, const Comparison* diff) {
    edit_.open(image);
    diff_ = diff;
    cursor_ = std::clamp<qint64>(cursor_, 0, std::max<qint64>(0, image.size() - 1));
    anchor_ = -1;
    low_ = highStep_ = false;
    // The range must fit the new image before scrollToCursor, because a scroll bar cuts the value
    // it is given to its range.
    updateScrollBars();
    scrollToCursor();
    viewport()->update();
    emit currentRowChanged(currentRow());
    emit cursorMoved();
}

void HexView::setDifferences(const Comparison* diff) {
    diff_ = diff;
    viewport()->update();
}

void HexView::setByteText(ByteText how) {
    byteText_ = how;
    viewport()->update();
}

qint64 HexView::topRow() const { return verticalScrollBar()->value(); }
// Counts whole rows, at least one, so that paging still moves in a very low window; paintEvent
// adds the row cut off at the bottom.
int HexView::rowsInView() const { return std::max(1, viewport()->height() / std::max(1, rowHeight())); }

// The vertical bar counts rows, the horizontal one pixels. With 32,768 rows and 40 in view the
// last top row is 32,728; an image that fits leaves the range at 0.
void HexView::updateScrollBars() {
    const qint64 rows = rowCount();
    const int inView = rowsInView();
    verticalScrollBar()->setRange(0, int(std::max<qint64>(0, rows - inView)));
    verticalScrollBar()->setPageStep(inView);
    verticalScrollBar()->setSingleStep(1);
    const int width = 2 * kMargin + qCeil(kRowLength * charWidth());
    horizontalScrollBar()->setRange(0, std::max(0, width - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setSingleStep(qCeil(charWidth()));
}

void HexView::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    updateScrollBars();
}

// Scrolls no further than needed: a row above the view becomes its first, one below its last whole
// row. With top 10 and 20 rows in view, row 35 sets the top to 16, showing 16 to 35.
void HexView::scrollToCursor() {
    const qint64 row = currentRow();
    const qint64 top = topRow();
    if (row < top)
        verticalScrollBar()->setValue(int(row));
    else if (row >= top + rowsInView())
        verticalScrollBar()->setValue(int(row - rowsInView() + 1));
}

void HexView::moveCursor(qint64 at, bool extend) {
    at = std::clamp<qint64>(at, 0, std::max<qint64>(0, image().size() - 1));
    // The first extending move anchors at the byte that was current, later ones keep that anchor:
    // from byte 5, Shift+Right selects 5 and 6. A plain move sets -1 and so ends the selection.
    const qint64 anchor = extend ? (anchor_ < 0 ? cursor_ : anchor_) : -1;
    // A half-typed byte counts as moved even at the same place, since the next digit goes to the
    // high half again.
    const bool moved = at != cursor_ || anchor != anchor_ || low_;
    const qint64 oldRow = currentRow();
    cursor_ = at;
    anchor_ = anchor;
    low_ = highStep_ = false;
    // Done before the early return, so a key that cannot move the cursor still brings it back into
    // view.
    scrollToCursor();
    viewport()->update();
    if (!moved)
        return;
    // Sent once cursor_, anchor_ and the scroll position are settled, so listeners read the new
    // state.
    if (currentRow() != oldRow)
        emit currentRowChanged(currentRow());
    emit cursorMoved();
    announceCursor();
}

void HexView::setTextColumn(bool text) {
    if (text == inText_)
        return;
    inText_ = text;
    // The next hex digit must start a fresh byte after a change of column; the selection stays, as
    // its anchor is not touched.
    low_ = highStep_ = false;
    viewport()->update();
    emit cursorMoved();
    announceCursor();
}

void HexView::setCurrentRow(qint64 row) {
    row = std::clamp<qint64>(row, 0, std::max<qint64>(0, rowCount() - 1));
    // In a short last row moveCursor cuts to the last byte: with 20 bytes and the cursor at 10,
    // row 1 asks for 26 and gets 19.
    moveCursor(row * kBytesPerRow + cursor_ % kBytesPerRow);
}

void HexView::goToAddress(uint32_t address) {
    // This scrolls just enough to show the row, which leaves it at the bottom on a jump down. Then
    // a row in the lower half is moved up: with 20 rows in view, a jump to row 100 first gives top
    // 81, then 98, with two rows above it.
    moveCursor(address);
    const qint64 row = currentRow();
    // A jump puts its row near the top, with what follows it in view.
    if (row >= topRow() + rowsInView() / 2 || row < topRow())
        verticalScrollBar()->setValue(int(std::max<qint64>(0, row - 2)));
}

std::optional<HexView::Range> HexView::selection() const {
    if (anchor_ < 0 || image().isEmpty())
        return std::nullopt;
    // The anchor may lie on either side of the cursor, and both ends count: anchor 9 and cursor 5
    // give 5 bytes from 5.
    const qint64 from = std::min(anchor_, cursor_), to = std::max(anchor_, cursor_);
    return Range{from, to - from + 1};
}

void HexView::select(Range r) {
    if (r.count <= 0 || image().isEmpty())
        return clearSelection();
    // Two moves: the first puts the cursor on the last byte without an anchor, the second extends
    // back from there. For 4 bytes from 4, the cursor goes to 7, then to 4 with the anchor at 7.
    // Listeners can therefore hear cursorMoved twice.
    moveCursor(r.end() - 1);
    moveCursor(r.at, true);
}

void HexView::selectAll() { select({0, image().size()}); }

// A move to the same byte without extending drops the anchor, and a half-typed digit with it.
void HexView::clearSelection() { moveCursor(cursor_); }

QString HexView::currentRowText() const {
    if (image().isEmpty())
        return QString();
    return rowText(image(), currentRow(), diff_, byteText_, &edit_.opened());
}

void HexView::setReadOnly(bool readOnly) {
    readOnly_ = readOnly;
    // Otherwise typing allowed again later would go on in the middle of a byte.
    low_ = highStep_ = false;
    viewport()->update();
}

bool HexView::undo() {
    if (readOnly_)
        return false;
    const auto r = edit_.undo();
    if (!r)
        return false;
    // The cursor goes to the start of the restored range before edited is sent. The null string
    // given to changed means that no text update is announced to a screen reader.
    moveCursor(r->at);
    changed(*r, {});
    return true;
}

bool HexView::redo() {
    if (readOnly_)
        return false;
    const auto r = edit_.redo();
    if (!r)
        return false;
    moveCursor(r->at);
    changed(*r, {});
    return true;
}

// Leaves cursor and selection alone, so the same range can be filled again; nothing is signalled
// when edit_ reports no change.
bool HexView::fill(Range r, uint8_t value) {
    if (readOnly_ || !edit_.fill(r, value))
        return false;
    changed(r, {});
    return true;
}

bool HexView::write(qint64 at, const QByteArray& data) {
    // Data that would run past the end is refused whole, not cut: 3 bytes at 14 do not fit in 16.
    if (readOnly_ || at < 0 || data.isEmpty() || at + data.size() > image().size())
        return false;
    edit_.write(at, data);
    select({at, data.size()});
    changed({at, data.size()}, {});
    return true;
}

namespace {
// Where a byte's text starts among the lines a screen reader reads: in the hex column (its
// high or low digit) or in the text column.
int offsetOf(qint64 at, bool text, bool low = false) {
    // Byte 17 is byte 1 of row 1: its high digit is at 75 + 12 = 87, its low one at 88, its
    // character at 75 + 59 = 134.
    const int i = int(at % kBytesPerRow);
    return int(at / kBytesPerRow * kLine) + (text ? textColumn(i) : hexColumn(i) + (low ? 1 : 0));
}
}  // namespace

void HexView::announceCursor() {
    if (!QAccessible::isActive())
        return;
    QAccessibleTextCursorEvent ev(this, offsetOf(cursor_, inText_, low_));
    QAccessible::updateAccessibility(&ev);
    const auto s = selection();
    // The end is exclusive, so it lies past the last byte's two digits or its one character; -1
    // stands for no selection.
    QAccessibleTextSelectionEvent sel(this, s ? offsetOf(s->at, inText_) : -1,
                                      s ? offsetOf(s->end() - 1, inText_) + (inText_ ? 1 : 2) : -1);
    QAccessible::updateAccessibility(&sel);
}

void HexView::changed(Range r, const QString& before) {
    viewport()->update();
    emit edited();
    // What was typed over, as the reader says it: the byte's two digits and its mark, or its
    // character, now as they stand.
    if (!before.isNull() && QAccessible::isActive()) {
        const int at = offsetOf(r.at, inText_);
        // Read after edited is sent, so that a listener which calls setDifferences there has
        // already renewed the marks in this line.
        const QString line = rowText(image(), r.at / kBytesPerRow, diff_, byteText_, &edit_.opened());
        const QString now = line.mid(at % kLine, before.size());
        QAccessibleTextUpdateEvent ev(this, at, before, now);
        QAccessible::updateAccessibility(&ev);
    }
}

// True means that the key is used up, even if it was refused; false lets keyPressEvent hand it on.
// Keys held with Ctrl, Alt or Meta are left for shortcuts.
bool HexView::type(QKeyEvent* e) {
    const QString t = e->text();
    if (t.size() != 1 || !t[0].isPrint() || (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    if (image().isEmpty())
        return true;
    if (readOnly_) {
        emit refused(tr("The image cannot be changed while it is being written to the chip"));
        return true;
    }
    const qint64 at = cursor_;
    // Must be taken before the write: changed sets it against the same columns afterwards. Three
    // characters in the hex column cover both digits and the mark, which a change may alter too.
    const QString before = rowText(image(), at / kBytesPerRow, diff_, byteText_, &edit_.opened()).mid(offsetOf(at, inText_) % kLine, inText_ ? 1 : 3);
    if (!inText_) {
        const int d = ImageEdit::hexDigit(t[0]);
        if (d < 0) {
            emit refused(tr("The hex column takes the digits 0 to 9 and A to F"));
            return true;
        }
        const auto b = uint8_t(image()[at]);
        if (!low_) {
            // The low half stays until its own digit comes: on 3C, typing A gives AC, then 5 gives
            // A5.
            const char now = char(d << 4 | (b & 0x0F));
            // Remembers whether this digit made an undo step. If so, the low digit joins it and
            // one undo takes back both; if not, the low digit makes its own.
            highStep_ = edit_.write(at, QByteArrayView(&now, 1));
            anchor_ = -1;
            low_ = true;
            if (highStep_)
                changed({at, 1}, before);
            viewport()->update();
            // The cursor stays on this byte, so moveCursor is not called and its repaint, signal
            // and announcement are made here.
            emit cursorMoved();
            announceCursor();
            return true;
        }
        const char now = char((b & 0xF0) | d);
        if (edit_.write(at, QByteArrayView(&now, 1), highStep_))
            changed({at, 1}, before);
    } else {
        // Null when the character has no byte in the current reading; the byte then stays as it is
        // and so does the cursor.
        const auto bytes = ImageEdit::parseText(t, byteText_);
        if (!bytes) {
            emit refused(byteText_ == ByteText::Cp1251
                             ? tr("\"%1\" is not in the text column's code page (1251)").arg(t)
                             : tr("\"%1\" is not ASCII, in which the text column shows bytes now (\"1251 text\" shows code page 1251)").arg(t));
            return true;
        }
        if (edit_.write(at, *bytes))
            changed({at, 1}, before);
    }
    // The last byte stays current: a chip image ends where it ends.
    moveCursor(at + 1);
    return true;
}

// Movement keys only choose a target here; moveCursor does the clamping, and Shift extends the
// selection. Other keys are offered to type first and to the base class after it.
void HexView::keyPressEvent(QKeyEvent* e) {
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    const qint64 col = cursor_ % kBytesPerRow;
    const qint64 last = std::max<qint64>(0, image().size() - 1);
    // Keeps the column while paging, cut to the last byte: with 40 bytes and column 12, row 2
    // would be 44 and becomes 39.
    auto rowStart = [&](qint64 row) { return std::min(std::clamp<qint64>(row, 0, rowCount() - 1) * kBytesPerRow + col, last); };
    qint64 to;
    switch (e->key()) {
    // After a high digit, Left goes back to that digit, not to the byte before.
    case Qt::Key_Left: to = low_ ? cursor_ : cursor_ - 1; break;
    case Qt::Key_Right: to = cursor_ + 1; break;
    case Qt::Key_Up: to = cursor_ >= kBytesPerRow ? cursor_ - kBytesPerRow : cursor_; break;
    // Without a byte straight below, the cursor stays put, since clamping would shift its column:
    // with 40 bytes, Down from 30 does nothing.
    case Qt::Key_Down: to = cursor_ + kBytesPerRow <= last ? cursor_ + kBytesPerRow : cursor_; break;
    case Qt::Key_PageUp: to = rowStart(currentRow() - rowsInView()); break;
    case Qt::Key_PageDown: to = rowStart(currentRow() + rowsInView()); break;
    case Qt::Key_Home: to = ctrl ? 0 : cursor_ - col; break;
    case Qt::Key_End: to = ctrl ? last : std::min(cursor_ - col + kBytesPerRow - 1, last); break;
    case Qt::Key_Escape:
        // With nothing selected Escape is passed on, so that a window around the view can use it.
        if (!selection())
            return QAbstractScrollArea::keyPressEvent(e);
        clearSelection();
        e->accept();
        return;
    default:
        if (type(e)) {
            e->accept();
            return;
        }
        QAbstractScrollArea::keyPressEvent(e);
        return;
    }
    moveCursor(to, shift);
    e->accept();
}

HexView::Hit HexView::hitAt(QPoint p) const {
    const qreal cw = charWidth();
    // Floor, not truncation: a drag above the viewport gives a negative y and so a row above the
    // top one, and moveCursor then scrolls to it.
    const qint64 row = topRow() + qint64(std::floor(qreal(p.y()) / std::max(1, rowHeight())));
    const int c = int(std::floor((p.x() - kMargin + horizontalScrollBar()->value()) / cw));
    const bool text = c >= textColumn(0);
    // The mark's column before a byte's digits counts to that byte: columns 9 and 10 give byte 0,
    // column 11 gives (11 - 9 + 1) / 3 = 1. The clamp takes the address as byte 0 and the space
    // beyond the text as byte 15.
    const int i = std::clamp(text ? c - textColumn(0) : (c - hexColumn(0) + 1) / 3, 0, kBytesPerRow - 1);
    return {std::clamp<qint64>(row * kBytesPerRow + i, 0, std::max<qint64>(0, image().size() - 1)), text};
}

void HexView::mousePressEvent(QMouseEvent* e) {
    setFocus(Qt::MouseFocusReason);
    if (e->button() != Qt::LeftButton || image().isEmpty())
        return;
    const Hit h = hitAt(e->position().toPoint());
    // Before the move, so that the cursor is announced in the column that was clicked.
    setTextColumn(h.text);
    moveCursor(h.at, e->modifiers() & Qt::ShiftModifier);
    dragFrom_ = h.at;
}

void HexView::mouseMoveEvent(QMouseEvent* e) {
    // dragFrom_ tells only that a press has landed on a byte; the selection's start is the anchor
    // that the first extending move sets at the pressed byte.
    if (!(e->buttons() & Qt::LeftButton) || dragFrom_ < 0 || image().isEmpty())
        return;
    const Hit h = hitAt(e->position().toPoint());
    // Small movements within the pressed byte do not turn a click into a selection. The column
    // stays that of the press, even if the drag crosses into the other one.
    if (h.at != cursor_)
        moveCursor(h.at, true);
}

void HexView::focusInEvent(QFocusEvent* e) {
    QAbstractScrollArea::focusInEvent(e);
    // The band, selection and frame take their colours from the active or inactive palette group,
    // so a change of focus needs a repaint.
    viewport()->update();
}

void HexView::focusOutEvent(QFocusEvent* e) {
    QAbstractScrollArea::focusOutEvent(e);
    viewport()->update();
}

// Paints in layers, each over the last: the current row's band, the marks, the selection, the
// row's text, then the frames of the current byte. The text comes from rowText in one piece, so
// the cells under it must use the same columns and the unrounded character width.
void HexView::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    const int h = rowHeight();
    const qreal cw = charWidth();
    const qreal x0 = kMargin - horizontalScrollBar()->value();
    const QFontMetrics fm = fontMetrics();
    const qint64 top = topRow();
    // One row more than fits whole, for the part of a row at the bottom.
    const qint64 end = std::min(rowCount(), top + rowsInView() + 1);
    const QPalette& pal = palette();
    const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
    QColor band = pal.color(group, QPalette::Highlight);
    band.setAlpha(0x30);
    QColor selected = pal.color(group, QPalette::Highlight);
    // Half transparent, so that the red and amber beneath a selection still show.
    selected.setAlpha(0x80);
    const auto sel = selection();
    const QByteArray& bytes = image();
    const QByteArray& opened = edit_.opened();
    auto hexCell = [&](int i, qreal y, qreal width) { return QRectF(x0 + hexColumn(i) * cw, y, width * cw, h); };
    auto textCell = [&](int i, qreal y) { return QRectF(x0 + textColumn(i) * cw, y, cw, h); };
    for (qint64 row = top; row < end; ++row) {
        const int y = int(row - top) * h;
        if (row == currentRow())
            p.fillRect(QRect(0, y, viewport()->width(), h), band);
        const qint64 start = row * kBytesPerRow;
        // Asked once a row, so that rows without a difference skip the lookup for each byte.
        const bool rowDiff = diff_ && rowDiffers(*diff_, row);
        for (int i = 0; i < kBytesPerRow && start + i < bytes.size(); ++i) {
            const qint64 at = start + i;
            const bool differs = rowDiff && diff_->differs(uint32_t(at));
            // Needs the opened image to be as long as the current one; unlike rowText, this does
            // not check.
            const bool changed = bytes[at] != opened[at];
            if (differs || changed) {
                const QColor bg = differs ? kDiffers : kChanged;
                p.fillRect(hexCell(i, y, 2), bg);
                p.fillRect(textCell(i, y), bg);
                if (changed) {
                    p.fillRect(QRectF(x0 + hexColumn(i) * cw, y + h - 2, 2 * cw, 2), kChangedBar);
                    p.fillRect(QRectF(x0 + textColumn(i) * cw, y + h - 2, cw, 2), kChangedBar);
                }
            }
            if (sel && at >= sel->at && at < sel->end()) {
                // The blank to the next selected byte is selected too, so a range reads as one.
                p.fillRect(hexCell(i, y, at + 1 < sel->end() && i + 1 < kBytesPerRow ? 3 : 2), selected);
                p.fillRect(textCell(i, y), selected);
            }
        }
        p.setPen(pal.color(QPalette::Text));
        p.drawText(QPointF(x0, y + fm.ascent()), rowText(bytes, row, diff_, byteText_, &opened));
        if (row == currentRow() && !bytes.isEmpty()) {
            // The current byte: framed where typing goes (its low digit once the high one is
            // typed), dotted in the other column.
            const int i = int(cursor_ % kBytesPerRow);
            const QColor frame = readOnly_ ? pal.color(QPalette::Disabled, QPalette::Text) : pal.color(group, QPalette::Highlight).darker(130);
            QPen solid(frame, 2);
            QPen dotted(frame, 1, Qt::DotLine);
            // The low digit's cell is one character wide and one to the right.
            const QRectF hex = low_ ? hexCell(i, y, 1).translated(cw, 0) : hexCell(i, y, 2);
            p.setPen(inText_ ? dotted : solid);
            // Drawn inside the cell, so the two-pixel pen does not run over the neighbours.
            p.drawRect(hex.adjusted(1, 1, -1, -1));
            p.setPen(inText_ ? solid : dotted);
            p.drawRect(textCell(i, y).adjusted(1, 1, -1, -1));
        }
    }
}

namespace {

// A multi-line text whose lines are the rows; each row is made only when asked for, never the
// whole image's text at once (32,768 rows of it at 4 Mbit). Its cursor is the current byte, in
// the column that has it, and its selection the bytes selected.
class HexViewAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit HexViewAccessible(HexView* v) : QAccessibleWidget(v, QAccessible::EditableText) {}
    HexView* view() const { return static_cast<HexView*>(widget()); }

    // The cast matters: with two base classes, the text interface lies at another address than the
    // object, and the caller gets a bare void pointer.
    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.multiLine = true;
        s.readOnly = view()->isReadOnly();
        s.editable = !view()->isReadOnly();
        s.selectableText = true;
        return s;
    }
    QString text(QAccessible::Text t) const override {
        // A screen reader asking for the value gets the current row, not the whole image.
        if (t == QAccessible::Value)
            return view()->currentRowText();
        return QAccessibleWidget::text(t);
    }

    QString line(qint64 row) const {
        // Uses the same comparison, reading and opened bytes as paintEvent, so what is read
        // matches what is drawn; the break brings the length to kLine.
        return rowText(view()->image(), row, view()->differences(), view()->byteText(), &view()->edit().opened()) + QLatin1Char('\n');
    }
    // The byte at a place of the text and whether it is in the text column.
    std::pair<qint64, bool> byteAt(int offset) const {
        const int c = offset % kLine;
        const bool text = c >= textColumn(0);
        // The mark after a byte counts to that byte here, so its three characters stay together:
        // offset 87 is column 12 of row 1, (12 - 9) / 3 = 1, hence byte 17. Address columns come
        // out negative and are clamped to byte 0.
        const int i = std::clamp(text ? c - textColumn(0) : (c - hexColumn(0)) / 3, 0, kBytesPerRow - 1);
        return {qint64(offset / kLine) * kBytesPerRow + i, text};
    }

    void selection(int index, int* start, int* end) const override {
        const auto s = view()->selection();
        if (index != 0 || !s) {
            *start = *end = 0;
            return;
        }
        const bool text = view()->inTextColumn();
        *start = offsetOf(s->at, text);
        *end = offsetOf(s->end() - 1, text) + (text ? 1 : 2);
    }
    int selectionCount() const override { return view()->selection() ? 1 : 0; }
    // The view has one selection, so adding one replaces it.
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int) override { view()->clearSelection(); }
    void setSelection(int, int start, int end) override {
        if (end <= start)
            return view()->clearSelection();
        const auto [from, text] = byteAt(start);
        // The end is exclusive, so the last byte is the one at end - 1; the column is taken from
        // the start.
        const auto to = byteAt(end - 1).first;
        view()->setTextColumn(text);
        view()->select({from, to - from + 1});
    }
    int cursorPosition() const override { return offsetOf(view()->cursor(), view()->inTextColumn(), view()->atLowDigit()); }
    void setCursorPosition(int position) override {
        const auto [at, text] = byteAt(position);
        view()->setTextColumn(text);
        view()->moveCursor(at);
    }
    // At 32,768 rows this is 2,457,600, well within an int.
    int characterCount() const override { return int(view()->rowCount() * kLine); }
    QString text(int start, int end) const override {
        start = std::max(0, start);
        end = std::min(end, characterCount());
        QString s;
        // Builds just the rows the range touches: 70 to 80 takes rows 0 and 1 and cuts 10
        // characters from column 70.
        for (qint64 row = start / kLine; start < end && row * kLine < end; ++row)
            s += line(row);
        const int from = start % kLine;
        return s.mid(from, end - start);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override {
        if (offset < 0 || offset >= characterCount()) {
            *start = *end = -1;
            return QString();
        }
        const qint64 row = offset / kLine;
        // Every boundary other than a character, words included, is answered with the whole row.
        if (type == QAccessible::CharBoundary) {
            *start = offset;
            *end = offset + 1;
            return line(row).mid(offset % kLine, 1);
        }
        *start = int(row * kLine);
        *end = *start + kLine;
        return line(row);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override {
        // In the first row this falls below 0, which textAtOffset answers with an empty string and
        // -1 for both ends.
        const int at = type == QAccessible::CharBoundary ? offset - 1 : int(offset / kLine - 1) * kLine;
        return textAtOffset(at, type, start, end);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override {
        // Past the last row the offset reaches characterCount, with the same empty answer.
        const int at = type == QAccessible::CharBoundary ? offset + 1 : int(offset / kLine + 1) * kLine;
        return textAtOffset(at, type, start, end);
    }
    QRect characterRect(int) const override { return QRect(); }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    // Scrolling goes by the cursor, so this also makes the byte current and ends the selection.
    void scrollToSubstring(int start, int) override { view()->moveCursor(byteAt(start).first); }
    QString attributes(int offset, int* start, int* end) const override {
        *start = *end = offset;
        return QString();
    }
};

QAccessibleInterface* hexViewFactory(const QString& className, QObject* object) {
    // The class name is checked before the static_cast, which relies on it; a null result leaves
    // other objects to Qt's other factories.
    if (className == QLatin1String("HexView") && object && object->isWidgetType())
        return new HexViewAccessible(static_cast<HexView*>(object));
    return nullptr;
}

}  // namespace

void installHexViewAccessible() {
    // A static local is initialised once, on the first call, so each further view installs
    // nothing.
    static const bool installed = (QAccessible::installFactory(hexViewFactory), true);
    (void)installed;
}
