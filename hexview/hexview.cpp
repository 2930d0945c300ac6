// SPDX-License-Identifier: GPL-3.0-or-later
#include "hexview/hexview.h"

#include <algorithm>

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
constexpr int kMargin = 4;

// What makes a differing byte stand out besides the "*" after it; darker in the current row,
// under its highlighted text.
QColor differsColour(bool current) { return current ? QColor(0xC0, 0x20, 0x20) : QColor(0xFF, 0xC8, 0xC8); }
}  // namespace

HexView::HexView(QWidget* parent) : QAbstractScrollArea(parent), byteText_(byteTextOfLanguage()) {
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setStyleHint(QFont::Monospace);
    setFont(mono);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAutoFillBackground(true);
    viewport()->setBackgroundRole(QPalette::Base);
    installHexViewAccessible();
    updateScrollBars();
}

int HexView::rowHeight() const { return fontMetrics().height(); }
// A fixed font's advance is rarely a whole number of pixels: rounded, the marks would drift off
// their bytes by a character or two at the row's end.
qreal HexView::charWidth() const { return std::max<qreal>(1, QFontMetricsF(font()).horizontalAdvance(QLatin1Char('0'))); }

void HexView::setImage(const QByteArray& image, const Comparison* diff) {
    image_ = image;
    diff_ = diff;
    row_ = std::clamp<qint64>(row_, 0, std::max<qint64>(0, rowCount() - 1));
    updateScrollBars();
    viewport()->update();
    emit currentRowChanged(row_);
}

void HexView::setByteText(ByteText how) {
    byteText_ = how;
    viewport()->update();
}

qint64 HexView::topRow() const { return verticalScrollBar()->value(); }
int HexView::rowsInView() const { return std::max(1, viewport()->height() / std::max(1, rowHeight())); }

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

void HexView::setCurrentRow(qint64 row) {
    row = std::clamp<qint64>(row, 0, std::max<qint64>(0, rowCount() - 1));
    const bool moved = row != row_;
    row_ = row;
    const qint64 top = topRow();
    if (row_ < top)
        verticalScrollBar()->setValue(int(row_));
    else if (row_ >= top + rowsInView())
        verticalScrollBar()->setValue(int(row_ - rowsInView() + 1));
    viewport()->update();
    if (!moved)
        return;
    emit currentRowChanged(row_);
    if (QAccessible::isActive()) {
        QAccessibleTextCursorEvent ev(this, int(row_ * (kRowLength + 1)));
        QAccessible::updateAccessibility(&ev);
    }
}

void HexView::goToAddress(uint32_t address) {
    const qint64 row = address / kBytesPerRow;
    setCurrentRow(row);
    // A jump puts its row near the top, with what follows it in view.
    if (row >= topRow() + rowsInView() / 2 || row < topRow())
        verticalScrollBar()->setValue(int(std::max<qint64>(0, row - 2)));
}

QString HexView::currentRowText() const {
    if (image_.isEmpty())
        return QString();
    return rowText(image_, row_, diff_, byteText_);
}

void HexView::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    const int h = rowHeight();
    const qreal cw = charWidth();
    const int x0 = kMargin - horizontalScrollBar()->value();
    const QFontMetrics fm = fontMetrics();
    const qint64 top = topRow();
    const qint64 end = std::min(rowCount(), top + rowsInView() + 1);
    const QPalette& pal = palette();
    for (qint64 row = top; row < end; ++row) {
        const int y = int(row - top) * h;
        const bool current = row == row_;
        if (current)
            p.fillRect(QRect(0, y, viewport()->width(), h), pal.brush(hasFocus() ? QPalette::Active : QPalette::Inactive, QPalette::Highlight));
        if (diff_ && rowDiffers(*diff_, row)) {
            const qint64 start = row * kBytesPerRow;
            for (int i = 0; i < kBytesPerRow && start + i < image_.size(); ++i) {
                if (!diff_->differs(uint32_t(start + i)))
                    continue;
                p.fillRect(QRectF(x0 + hexColumn(i) * cw, y, 2 * cw, h), differsColour(current));
                p.fillRect(QRectF(x0 + textColumn(i) * cw, y, cw, h), differsColour(current));
            }
        }
        p.setPen(current ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text));
        p.drawText(x0, y + fm.ascent(), rowText(image_, row, diff_, byteText_));
    }
}

void HexView::keyPressEvent(QKeyEvent* e) {
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    switch (e->key()) {
    case Qt::Key_Up: setCurrentRow(row_ - 1); break;
    case Qt::Key_Down: setCurrentRow(row_ + 1); break;
    case Qt::Key_PageUp: setCurrentRow(row_ - rowsInView()); break;
    case Qt::Key_PageDown: setCurrentRow(row_ + rowsInView()); break;
    case Qt::Key_Home: setCurrentRow(ctrl ? 0 : topRow()); break;
    case Qt::Key_End: setCurrentRow(ctrl ? rowCount() - 1 : topRow() + rowsInView() - 1); break;
    default: QAbstractScrollArea::keyPressEvent(e); return;
    }
    e->accept();
}

void HexView::mousePressEvent(QMouseEvent* e) {
    setFocus(Qt::MouseFocusReason);
    setCurrentRow(topRow() + int(e->position().y()) / std::max(1, rowHeight()));
}

void HexView::focusInEvent(QFocusEvent* e) {
    QAbstractScrollArea::focusInEvent(e);
    viewport()->update();
}

namespace {

// A read-only multi-line text whose lines are the rows; each row is made only when asked for,
// never the whole image's text at once (32,768 rows of it at 4 Mbit).
class HexViewAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit HexViewAccessible(HexView* v) : QAccessibleWidget(v, QAccessible::EditableText) {}
    HexView* view() const { return static_cast<HexView*>(widget()); }

    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.multiLine = true;
        s.readOnly = true;
        s.editable = false;
        return s;
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value)
            return view()->currentRowText();
        return QAccessibleWidget::text(t);
    }

    static constexpr int kLine = kRowLength + 1;
    QString line(qint64 row) const {
        return rowText(view()->image(), row, view()->differences(), view()->byteText()) + QLatin1Char('\n');
    }

    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return int(view()->currentRow() * kLine); }
    void setCursorPosition(int position) override { view()->setCurrentRow(position / kLine); }
    int characterCount() const override { return int(view()->rowCount() * kLine); }
    QString text(int start, int end) const override {
        start = std::max(0, start);
        end = std::min(end, characterCount());
        QString s;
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
        const int at = type == QAccessible::CharBoundary ? offset - 1 : int(offset / kLine - 1) * kLine;
        return textAtOffset(at, type, start, end);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override {
        const int at = type == QAccessible::CharBoundary ? offset + 1 : int(offset / kLine + 1) * kLine;
        return textAtOffset(at, type, start, end);
    }
    QRect characterRect(int) const override { return QRect(); }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int start, int) override { view()->setCurrentRow(start / kLine); }
    QString attributes(int offset, int* start, int* end) const override {
        *start = *end = offset;
        return QString();
    }
};

QAccessibleInterface* hexViewFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("HexView") && object && object->isWidgetType())
        return new HexViewAccessible(static_cast<HexView*>(object));
    return nullptr;
}

}  // namespace

void installHexViewAccessible() {
    static const bool installed = (QAccessible::installFactory(hexViewFactory), true);
    (void)installed;
}
