// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gui/tmemo.h"

#include <algorithm>
#include <cstring>

#include <QApplication>
#include <QClipboard>
#include <QAction>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>

#include "platform/core/cp1251.h"

namespace {

constexpr int kMargin = 4;   // between the frame and the text, as in a text box
constexpr int kViewMs = 50;  // how often the view catches up with the lines added

// Lines are kept in code page 1251, a byte a character. The text in the code page at out;
// false when a character is not in it (such a line is kept aside as text).
bool encode(const QString& s, char* out) {
    // On false, the first characters may already be written at out. putBytes() has not moved used_
    // by then, so the next line stored overwrites them.
    for (const QChar c : s) {
        const auto b = charToCp1251(c);
        if (!b)
            return false;
        *out++ = char(*b);
    }
    return true;
}

QString decode(const char* p, uint32_t n) {
    return cp1251ToString(reinterpret_cast<const unsigned char*>(p), int(n));
}

// One line laid out once, as the painter lays it out (the same shaping, kerning and tab stops),
// so that finding the column under an x, or the x of a column, is one pass over the line: a
// traffic line of a 1025-byte batch is 6,488 characters, and measuring from the line's start
// for every column cost seconds a click.
class LineLayout {
public:
    // Without wrapping, the one createLine() call takes in the whole text.
    LineLayout(const QString& text, const QFont& font) : layout_(text, font) {
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        layout_.setTextOption(option);
        layout_.beginLayout();
        line_ = layout_.createLine();
        layout_.endLayout();
    }
    // The caret position nearest to x, from the line's start.
    int columnAt(qreal x) const {
        return line_.isValid() ? line_.xToCursor(x, QTextLine::CursorBetweenCharacters) : 0;
    }

private:
    // line_ refers into layout_, so it is of use only as long as this object lives.
    QTextLayout layout_;
    QTextLine line_;
};

// Characters that would break a line, or end it as NUL does.
bool breaksLine(QChar c) { return c.unicode() == 0 || (c.unicode() >= 10 && c.unicode() <= 13); }

}  // namespace

// A screen reader reads the log through its own interface (tmemoaccessible.cpp).
void installTMemoAccessible();

TMemo::TMemo(QWidget* parent) : QAbstractScrollArea(parent) {
    installTMemoAccessible();
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    verticalScrollBar()->setSingleStep(1);
    verticalScrollBar()->setRange(0, 0);
    horizontalScrollBar()->setRange(0, 0);
    // add() starts the timer only when it is idle, so a steady stream of lines cannot put the
    // update off: lines added at 0, 10 and 40 ms show together at about 50 ms.
    viewTimer_.setSingleShot(true);
    viewTimer_.setInterval(kViewMs);
    connect(&viewTimer_, &QTimer::timeout, this, [this] { updateView(); });
    // Ctrl+S anywhere in the log's window, and in the context menu.
    saveAction_ = new QAction(tr("Save to file…"), this);
    saveAction_->setShortcut(QKeySequence::Save);
    saveAction_->setShortcutContext(Qt::WindowShortcut);
    addAction(saveAction_);
    connect(saveAction_, &QAction::triggered, this, &TMemo::saveRequested);
}

// --- the lines ---

QString TMemo::line(int i) const {
    // i must be from 0 to count() - 1. The length is checked before any bytes are read: kAside is
    // a mark, not a length, and the start of an empty line may lie in a block that is not
    // allocated yet.
    const Span s = spans_[size_t(i)];
    if (s.length == kAside)
        return aside_.at(i);
    return s.length == 0 ? QString() : decode(at(s.start), s.length);
}

char* TMemo::room(uint32_t n, uint32_t& start) {
    start = used_;
    if ((start & (kBlock - 1)) + n > kBlock)
        start = (start | (kBlock - 1)) + 1;  // the next block
    if ((start >> kBlockBits) >= blocks_.size())
        blocks_.emplace_back(new char[kBlock]);
    return blocks_[start >> kBlockBits].get() + (start & (kBlock - 1));
}

bool TMemo::putBytes(const QString& text, Span& span) {
    const uint32_t n = uint32_t(text.size());
    if (n > kBlock)
        return false;
    if (n == 0) {
        span = {used_, 0};
        return true;
    }
    uint32_t start = 0;
    if (!encode(text, room(n, start)))
        return false;
    span = {start, n};
    used_ = start + n;
    return true;
}

// Replaces the text of line i, whose span must exist. The bytes of the buffer's last line are
// reused: 5 bytes at 100 that grow to 6 are written at 100 again and used_ goes from 105 to 106,
// so typing at the end of a log does not use up the buffer.
void TMemo::storeLine(int i, const QString& text) {
    Span& s = spans_[size_t(i)];
    if (s.length == kAside)
        aside_.erase(i);
    else if (s.start + s.length == used_)
        used_ = s.start;  // the buffer's last line: its old bytes go
    // Otherwise the old bytes stay unused: edits come at the speed of typing.
    if (!putBytes(text, s)) {
        s = {used_, kAside};
        aside_[i] = text;
    }
    noteLength(i, int(text.size()));
}

void TMemo::insertLine(int i, const QString& text) {
    spans_.insert(spans_.begin() + i, Span{used_, 0});
    timeLines(i, 1);
    if (!aside_.empty() && aside_.rbegin()->first >= i) {
        std::map<int, QString> moved;
        for (auto& [k, v] : aside_)
            moved.emplace(k >= i ? k + 1 : k, std::move(v));
        aside_.swap(moved);
    }
    if (longestLine_ >= i)
        ++longestLine_;
    storeLine(i, text);
}

void TMemo::removeLines(int from, int n) {
    if (n <= 0)
        return;
    spans_.erase(spans_.begin() + from, spans_.begin() + from + n);
    if (lineTimes_)
        times_.erase(times_.begin() + from, times_.begin() + from + n);
    if (!aside_.empty()) {
        std::map<int, QString> kept;
        for (auto& [k, v] : aside_)
            if (k < from)
                kept.emplace(k, std::move(v));
            else if (k >= from + n)
                kept.emplace(k - n, std::move(v));
        aside_.swap(kept);
    }
    // When the longest line itself is removed there is none left to measure. longest_ keeps its
    // value, so only a still longer line is noted later.
    if (longestLine_ >= from + n)
        longestLine_ -= n;
    else if (longestLine_ >= from)
        longestLine_ = -1;
}

// Counts characters, not pixels, so that storing a line needs no font measuring. updateView()
// measures just the line noted last, once for however many lines came in between.
void TMemo::noteLength(int i, int length) {
    if (length <= longest_)
        return;
    longest_ = length;
    longestLine_ = i;
    longestMeasured_ = false;
}

int TMemo::newLine() {
    // Added after an empty box, a line is its first, as appending to an empty text does.
    if (count() == 1 && spans_[0].length == 0)
        clear();
    const int i = count();
    spans_.push_back(Span{used_, 0});
    timeLines(i, 1);
    return i;
}

void TMemo::add(const QString& line) {
    // One added line stays one line: characters that would break it (or end it, as NUL does)
    // are shown as their control pictures.
    const int i = newLine();
    if (std::any_of(line.begin(), line.end(), breaksLine)) {
        QString shown = line;
        for (QChar& c : shown)
            if (breaksLine(c))
                c = QChar(char16_t(0x2400 + c.unicode()));
        storeLine(i, shown);
    } else {
        storeLine(i, line);
    }
    added(i);
}

void TMemo::addEncoded(const char* line, int n) {
    const uint32_t size = uint32_t(std::max(n, 0));
    if (size > kBlock || std::any_of(line, line + size, [](char c) { return breaksLine(QChar(char16_t(uint8_t(c)))); })) {
        add(decode(line, size));
        return;
    }
    const int i = newLine();
    uint32_t start = 0;
    std::memcpy(room(size, start), line, size);
    spans_[size_t(i)] = Span{start, size};
    used_ = start + size;
    noteLength(i, int(size));
    added(i);
}

void TMemo::wholeViewChanged() {
    viewDirty_ = true;
    wholeView_ = true;
}

void TMemo::added(int i) {
    viewDirty_ = true;
    addedFrom_ = std::min(addedFrom_, i);
    // A hidden log catches up when it is shown: its scroll bars moving 20 times a second
    // would tell a screen reader of every step of a box nobody sees.
    if (!viewTimer_.isActive() && isVisible())
        viewTimer_.start();
}

void TMemo::clear() {
    // Let the memory go: a long log is tens of megabytes.
    std::vector<std::unique_ptr<char[]>>().swap(blocks_);
    used_ = 0;
    std::deque<Span>().swap(spans_);
    times_.clear();
    aside_.clear();
    longest_ = 0;
    longestLine_ = -1;
    widest_ = 0;
    longestMeasured_ = true;
    caret_ = anchor_ = Pos{};
    wantedX_ = -1;
    viewTimer_.stop();
    wholeViewChanged();
    updateView();
}

QStringList TMemo::lines() const {
    if (lineCount() == 0)
        return {};
    QStringList out;
    out.reserve(count());
    for (int i = 0; i < count(); ++i) {
        QString l = line(i);
        // As a text box's plain text has it.
        l.replace(QChar::Nbsp, QLatin1Char(' '));
        out.append(std::move(l));
    }
    return out;
}

QString TMemo::toPlainText() const { return lines().join(QLatin1Char('\n')); }

QString TMemo::lastLine() const { return count() == 0 ? QString() : line(count() - 1); }

int TMemo::lineCount() const {
    // A box that holds no text has no lines, even where one empty line was added or typed.
    return count() == 1 && spans_[0].length == 0 ? 0 : count();
}

// --- the view ---

int TMemo::lineHeight() const { return std::max(1, fontMetrics().height()); }

// Counts whole lines between the margins: a height of 208 with lines of 20 gives (208 - 8) / 20 =
// 10. It is at least 1, so paging moves even in a tiny box.
int TMemo::pageLines() const { return std::max(1, (viewport()->height() - 2 * kMargin) / lineHeight()); }

// Brings the scroll bars up to date now instead of when the timer fires.
void TMemo::flush() const { const_cast<TMemo*>(this)->updateView(); }

void TMemo::updateView() {
    viewTimer_.stop();
    if (!viewDirty_)
        return;
    viewDirty_ = false;
    // Lines added at the end, with the view where it was, change only the rows from the
    // first of them down: the rows above are painted as they stand.
    const bool whole = wholeView_;
    const int addedFrom = addedFrom_;
    wholeView_ = false;
    addedFrom_ = INT_MAX;
    const int top = verticalScrollBar()->value(), left = horizontalScrollBar()->value();
    if (!longestMeasured_) {
        longestMeasured_ = true;
        if (longestLine_ >= 0 && longestLine_ < count())
            widest_ = std::max(widest_, fontMetrics().horizontalAdvance(line(longestLine_)));
    }
    QScrollBar* v = verticalScrollBar();
    // Following the end as lines come, unless the operator has scrolled away from it.
    const bool atEnd = v->value() == v->maximum();
    v->setPageStep(pageLines());
    v->setRange(0, std::max(0, count() - pageLines()));
    if (atEnd)
        v->setValue(v->maximum());
    QScrollBar* h = horizontalScrollBar();
    h->setPageStep(viewport()->width());
    h->setSingleStep(std::max(1, fontMetrics().averageCharWidth() * 2));
    h->setRange(0, std::max(0, widest_ + 2 * kMargin + 1 - viewport()->width()));
    if (whole || v->value() != top || h->value() != left || addedFrom == INT_MAX) {
        viewport()->update();
        return;
    }
    // From the row above the first new line, for what a glyph of it reaches up into.
    const int y = kMargin + (addedFrom - top - 1) * lineHeight();
    if (y < viewport()->height())
        viewport()->update(QRect(0, std::max(0, y), viewport()->width(), viewport()->height()));
}

void TMemo::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    wholeViewChanged();
    updateView();
}

void TMemo::showEvent(QShowEvent* e) {
    QAbstractScrollArea::showEvent(e);
    updateView();
}

// Nothing is shifted on the screen: paintEvent() takes all positions from the scroll bars, so a
// repaint is enough.
void TMemo::scrollContentsBy(int, int) { viewport()->update(); }

void TMemo::paintEvent(QPaintEvent* e) {
    QPainter p(viewport());
    const QFontMetrics fm = fontMetrics();
    const int lh = lineHeight();
    const int first = verticalScrollBar()->value();
    const int rows = viewport()->height() / lh + 2;
    const int x0 = kMargin - horizontalScrollBar()->value();
    const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
    const QColor text = palette().color(group, QPalette::Text);
    const Pos from = std::min(anchor_, caret_), to = std::max(anchor_, caret_);
    // Only the rows in what is painted, and one on either side for glyphs reaching out of theirs:
    // shaping a line is what a paint costs.
    const QRect area = e->rect();
    const int fromRow = std::max(0, (area.top() - kMargin) / lh - 1);
    const int toRow = std::min(rows, (area.bottom() - kMargin) / lh + 2);
    for (int r = fromRow; r < toRow && first + r < count(); ++r) {
        const int i = first + r;
        const QString t = line(i);
        const int y = kMargin + r * lh;
        p.setPen(text);
        p.drawText(x0, y + fm.ascent(), t);
        if (hasSelection() && i >= from.line && i <= to.line) {
            const int a = i == from.line ? std::min<int>(from.col, int(t.size())) : 0;
            const int b = i == to.line ? std::min<int>(to.col, int(t.size())) : int(t.size());
            const int xa = x0 + fm.horizontalAdvance(t, a);
            // A line break inside the selection shows as a space's width.
            const int xb = x0 + fm.horizontalAdvance(t, b) + (i != to.line ? fm.horizontalAdvance(QLatin1Char(' ')) : 0);
            const QRect band(xa, y, xb - xa, lh);
            p.fillRect(band, palette().brush(group, QPalette::Highlight));
            p.save();
            p.setClipRect(band);
            p.setPen(palette().color(group, QPalette::HighlightedText));
            p.drawText(x0, y + fm.ascent(), t);
            p.restore();
        }
    }
    if (hasFocus() && caret_.line >= first && caret_.line < first + rows) {
        const QString t = caret_.line < count() ? line(caret_.line) : QString();
        const int x = x0 + fm.horizontalAdvance(t, std::min<int>(caret_.col, int(t.size())));
        p.fillRect(QRect(x, kMargin + (caret_.line - first) * lh, 1, lh), text);
    }
}

// --- the operator's editing ---

TMemo::Pos TMemo::clamp(Pos p) const {
    // A line far too large ends up on the last line and a column far too large at its end, so
    // {INT_MAX, INT_MAX} gives the end of the text. The line is clamped first, as the column's
    // limit depends on it.
    if (count() == 0)
        return {};
    p.line = std::clamp(p.line, 0, count() - 1);
    p.col = std::clamp(p.col, 0, int(line(p.line).size()));
    return p;
}

TMemo::Pos TMemo::posAt(const QPoint& pt) const {
    if (count() == 0)
        return {};
    // A point below the last line counts as on that line. One above the viewport gives a line
    // before the first visible one, which lets a drag scroll upwards.
    const int l = std::clamp(verticalScrollBar()->value() + (pt.y() - kMargin) / lineHeight(), 0, count() - 1);
    const int x = pt.x() - kMargin + horizontalScrollBar()->value();
    return {l, LineLayout(line(l), font()).columnAt(x)};
}

void TMemo::ensureCaretVisible() {
    QScrollBar* v = verticalScrollBar();
    wholeViewChanged();
    updateView();
    if (caret_.line < v->value())
        v->setValue(caret_.line);
    else if (caret_.line >= v->value() + pageLines())
        v->setValue(caret_.line - pageLines() + 1);
    const QString t = count() ? line(caret_.line) : QString();
    const int x = fontMetrics().horizontalAdvance(t, std::min<int>(caret_.col, int(t.size())));
    QScrollBar* h = horizontalScrollBar();
    const int width = viewport()->width() - 2 * kMargin;
    if (x < h->value())
        h->setValue(x);
    else if (x > h->value() + width)
        h->setValue(x - width);
}

// The selection lies between anchor_ and caret_, so leaving the anchor where it is extends it.
// wantedX_ is not touched: callers that move sideways reset it themselves.
void TMemo::moveCaret(Pos to, bool select) {
    caret_ = clamp(to);
    if (!select)
        anchor_ = caret_;
    ensureCaretVisible();
    viewport()->update();
}

QString TMemo::selectedText() const {
    const Pos from = std::min(anchor_, caret_), to = std::max(anchor_, caret_);
    QString out;
    for (int i = from.line; i <= to.line && i < count(); ++i) {
        const QString t = line(i);
        const int a = i == from.line ? from.col : 0;
        const int b = i == to.line ? to.col : int(t.size());
        out += t.mid(a, b - a);
        if (i != to.line)
            out += QLatin1Char('\n');
    }
    return out;
}

void TMemo::removeSelection() {
    if (!hasSelection() || readOnly_)
        return;
    const Pos from = std::min(anchor_, caret_), to = std::max(anchor_, caret_);
    const QString head = line(from.line).left(from.col);
    const QString tail = line(to.line).mid(to.col);
    removeLines(from.line + 1, to.line - from.line);
    storeLine(from.line, head + tail);
    caret_ = anchor_ = from;
}

void TMemo::insertText(const QString& typed) {
    if (readOnly_)
        return;
    removeSelection();
    if (count() == 0) {
        spans_.push_back(Span{used_, 0});
        timeLines(0, 1);
    }
    QString text = typed;
    // The pair is replaced before the lone carriage return, or each Windows line end would make
    // two breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList parts = text.split(QLatin1Char('\n'));
    const QString current = line(caret_.line);
    const QString head = current.left(caret_.col), tail = current.mid(caret_.col);
    if (parts.size() == 1) {
        storeLine(caret_.line, head + parts[0] + tail);
        caret_.col += int(parts[0].size());
    } else {
        // Typing "ab", a break and "cd" at column 2 of "wxyz" leaves the lines "wxab" and "cdyz",
        // with the caret at column 2 of the second, just after what was typed.
        storeLine(caret_.line, head + parts[0]);
        for (int k = 1; k < parts.size(); ++k)
            insertLine(caret_.line + k, k == parts.size() - 1 ? parts[k] + tail : parts[k]);
        caret_ = {caret_.line + int(parts.size()) - 1, int(parts.back().size())};
    }
    anchor_ = caret_;
    edited();
}

void TMemo::edited() {
    wantedX_ = -1;
    ensureCaretVisible();
    viewport()->update();
}

void TMemo::keyPressEvent(QKeyEvent* e) {
    if (e == QKeySequence::Copy || e == QKeySequence::Cut) {
        if (hasSelection())
            QApplication::clipboard()->setText(selectedText());
        // In a read-only box Cut acts as Copy, since removeSelection() returns at once.
        if (e == QKeySequence::Cut) {
            removeSelection();
            edited();
        }
        return;
    }
    if (e == QKeySequence::Paste) {
        insertText(QApplication::clipboard()->text());
        return;
    }
    if (e == QKeySequence::SelectAll) {
        anchor_ = {};
        // The caret is set directly and not through moveCaret(), so the view stays where the
        // operator was reading.
        caret_ = clamp({INT_MAX, INT_MAX});
        viewport()->update();
        return;
    }
    const bool select = e->modifiers() & Qt::ShiftModifier;
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    const Pos end = clamp({INT_MAX, INT_MAX});
    auto lineLength = [this](int l) { return l < count() ? int(line(l).size()) : 0; };
    // Up, Down and the page keys aim at the x where the run began, kept in wantedX_ (-1: no run).
    // A run begun at x 200 that passes a line ending at 30 comes back to 200 on the next long
    // line. The x counts from the line's start, without margin or scrolling, as LineLayout
    // expects.
    auto vertical = [&](int lines) {
        if (wantedX_ < 0)
            wantedX_ = caret_.line < count() ? fontMetrics().horizontalAdvance(line(caret_.line), caret_.col) : 0;
        const int target = std::clamp(caret_.line + lines, 0, std::max(0, count() - 1));
        const int keep = wantedX_;
        const QString t = target < count() ? line(target) : QString();
        // The column nearest to where the run of keys started.
        moveCaret({target, LineLayout(t, font()).columnAt(keep)}, select);
        wantedX_ = keep;
    };
    switch (e->key()) {
    case Qt::Key_Left:
        wantedX_ = -1;
        if (!select && hasSelection())
            moveCaret(std::min(anchor_, caret_), false);
        else if (caret_.col > 0)
            moveCaret({caret_.line, caret_.col - 1}, select);
        else if (caret_.line > 0)
            moveCaret({caret_.line - 1, lineLength(caret_.line - 1)}, select);
        return;
    case Qt::Key_Right:
        wantedX_ = -1;
        if (!select && hasSelection())
            moveCaret(std::max(anchor_, caret_), false);
        else if (caret_.col < lineLength(caret_.line))
            moveCaret({caret_.line, caret_.col + 1}, select);
        else if (caret_.line + 1 < count())
            moveCaret({caret_.line + 1, 0}, select);
        return;
    case Qt::Key_Up: vertical(-1); return;
    case Qt::Key_Down: vertical(1); return;
    case Qt::Key_PageUp: vertical(-pageLines()); return;
    case Qt::Key_PageDown: vertical(pageLines()); return;
    case Qt::Key_Home:
        wantedX_ = -1;
        moveCaret(ctrl ? Pos{} : Pos{caret_.line, 0}, select);
        return;
    case Qt::Key_End:
        wantedX_ = -1;
        moveCaret(ctrl ? end : Pos{caret_.line, lineLength(caret_.line)}, select);
        return;
    case Qt::Key_Backspace:
        if (!hasSelection() && caret_ != Pos{})
            anchor_ = caret_.col > 0 ? Pos{caret_.line, caret_.col - 1}
                                     : Pos{caret_.line - 1, lineLength(caret_.line - 1)};
        removeSelection();
        edited();
        return;
    case Qt::Key_Delete:
        if (!hasSelection() && caret_ != end)
            anchor_ = caret_.col < lineLength(caret_.line) ? Pos{caret_.line, caret_.col + 1}
                                                           : Pos{caret_.line + 1, 0};
        removeSelection();
        edited();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        insertText(QStringLiteral("\n"));
        return;
    case Qt::Key_Tab:
        insertText(QStringLiteral("\t"));
        return;
    default:
        break;
    }
    const QString t = e->text();
    // Keys such as Escape carry a control character as their text; the isPrint() test sends them
    // on to the base class instead of typing them.
    if (!t.isEmpty() && !ctrl && std::all_of(t.begin(), t.end(), [](QChar c) { return c.isPrint(); })) {
        insertText(t);
        return;
    }
    QAbstractScrollArea::keyPressEvent(e);
}

// Unless told otherwise, Tab types a tab, as in any text box that takes tabs.
bool TMemo::focusNextPrevChild(bool next) {
    // Returning false makes Qt deliver the Tab key to keyPressEvent(), which types it.
    return tabChangesFocus_ ? QAbstractScrollArea::focusNextPrevChild(next) : false;
}

void TMemo::inputMethodEvent(QInputMethodEvent* e) {
    // Only finished text is taken in; what is still being composed is not shown.
    if (!e->commitString().isEmpty())
        insertText(e->commitString());
    e->accept();
}

void TMemo::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton)
        return QAbstractScrollArea::mousePressEvent(e);
    wantedX_ = -1;
    // Without Shift this also sets the anchor from which a drag selects.
    moveCaret(posAt(e->position().toPoint()), e->modifiers() & Qt::ShiftModifier);
}

void TMemo::mouseMoveEvent(QMouseEvent* e) {
    // A drag past the edge gives a position outside the view, and moveCaret() scrolls to it.
    if (e->buttons() & Qt::LeftButton)
        moveCaret(posAt(e->position().toPoint()), true);
}

void TMemo::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton)
        return;
    // A word: what the click is on, up to the spaces around it.
    const Pos at = posAt(e->position().toPoint());
    const QString t = count() ? line(at.line) : QString();
    // In "ab cd" a click at column 4 widens to columns 3 and 5 and selects "cd". Between two
    // spaces neither end moves and nothing is selected.
    int a = at.col, b = at.col;
    while (a > 0 && !t[a - 1].isSpace())
        --a;
    while (b < t.size() && !t[b].isSpace())
        ++b;
    anchor_ = {at.line, a};
    caret_ = {at.line, b};
    viewport()->update();
}

void TMemo::contextMenuEvent(QContextMenuEvent* e) {
    QMenu menu(this);
    QAction* copy = menu.addAction(tr("&Copy"));
    copy->setEnabled(hasSelection());
    QAction* paste = menu.addAction(tr("&Paste"));
    paste->setEnabled(!QApplication::clipboard()->text().isEmpty());
    menu.addSeparator();
    QAction* all = menu.addAction(tr("Select All"));
    menu.addSeparator();
    menu.addAction(saveAction_);
    // exec() returns null when the menu is dismissed, which matches no branch. saveAction_ needs
    // none, as its own triggered signal asks for the save.
    QAction* chosen = menu.exec(e->globalPos());
    if (chosen == copy)
        QApplication::clipboard()->setText(selectedText());
    else if (chosen == paste)
        insertText(QApplication::clipboard()->text());
    else if (chosen == all) {
        anchor_ = {};
        caret_ = clamp({INT_MAX, INT_MAX});
        viewport()->update();
    }
}

void TMemo::setLineTimes(bool on) {
    lineTimes_ = on;
    times_.clear();
    // Lines already there get the present time, as their real one was not kept.
    if (on)
        times_.resize(spans_.size(), QDateTime::currentMSecsSinceEpoch());
}

void TMemo::timeLines(int at, int n) {
    // times_ must have one entry for each span while times are on, so code that adds spans calls
    // this with the same place and number. Storing new text in a line leaves its time alone.
    if (lineTimes_)
        times_.insert(times_.begin() + at, size_t(n), QDateTime::currentMSecsSinceEpoch());
}

// Writes UTF-8 with a line feed after each line, the last included, and nothing for an empty box.
// Unlike lines(), it keeps no-break spaces as they are.
QByteArray TMemo::savedText() const {
    QByteArray out;
    const int n = lineCount();
    for (int i = 0; i < n; ++i) {
        if (lineTimes_)
            out += QDateTime::fromMSecsSinceEpoch(times_[size_t(i)])
                       .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz  "))
                       .toLatin1();
        out += line(i).toUtf8();
        out += '\n';
    }
    return out;
}

void TMemo::focusInEvent(QFocusEvent* e) {
    QAbstractScrollArea::focusInEvent(e);
    // The caret is drawn only while the box has the focus, so gaining or losing it needs a
    // repaint.
    viewport()->update();
}

void TMemo::focusOutEvent(QFocusEvent* e) {
    QAbstractScrollArea::focusOutEvent(e);
    viewport()->update();
}
