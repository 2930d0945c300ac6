// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gui/tprogressbar.h"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QStyle>
#include <QStyleOptionProgressBar>

TProgressBar::TProgressBar(QWidget* parent) : QProgressBar(parent) { setAutoFillBackground(true); }

void TProgressBar::initStyleOption(QStyleOptionProgressBar* option) const {
    // What QProgressBar puts in it, but the caption only where it is shown: the bar's value
    // changes at every tick of a transfer, and the caption is a text formatted anew each time.
    option->initFrom(this);
    if (orientation() == Qt::Horizontal)
        option->state |= QStyle::State_Horizontal;
    option->minimum = minimum();
    option->maximum = maximum();
    option->progress = value();
    option->textAlignment = alignment();
    option->textVisible = isTextVisible();
    if (option->textVisible)
        option->text = text();
    option->invertedAppearance = invertedAppearance();
    option->bottomToTop = textDirection() == QProgressBar::BottomToTop;
    // The styles animate only a range whose ends meet; drawn as one step not taken, it is still.
    if (option->minimum == option->maximum) {
        option->maximum = option->minimum + 1;
        option->progress = option->minimum;
    }
}

void TProgressBar::paintEvent(QPaintEvent* event) {
    // Fusion, the style here, paints the bar as its groove, the filled part and the caption,
    // and its groove's long antialiased lines are what a paint costs: the raster engine hands
    // spans that many to the GUI thread pool, so every paint wakes its threads on other cores
    // (a paced byte-by-byte read at 115200 baud made some 1,450 such wakes in 800 frames with
    // the groove painted each time, 670 with it kept). Other styles paint as they like.
    if (style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0) {
        QProgressBar::paintEvent(event);
        return;
    }
    QStyleOptionProgressBar option;
    initStyleOption(&option);
    QStyleOptionProgressBar part = option;
    part.rect = style()->subElementRect(QStyle::SE_ProgressBarGroove, &option, this);
    const GrooveKey key{part.rect, devicePixelRatioF(), palette().cacheKey(), int(option.state),
                        int(option.direction), style()};
    if (!(key == grooveKey_) || groove_.isNull()) {
        grooveKey_ = key;
        contents_ = style()->subElementRect(QStyle::SE_ProgressBarContents, &option, this);
        fill_ = QPixmap();
        states_.clear();
        groove_ = QPixmap(size() * key.ratio);
        groove_.setDevicePixelRatio(key.ratio);
        groove_.fill(Qt::transparent);
        QPainter p(&groove_);
        style()->drawControl(QStyle::CE_ProgressBarGroove, &part, &p, this);
    }
    QPainter p(this);
    p.drawPixmap(0, 0, groove_);
    part.rect = contents_;
    if (!drawKeptFill(p, part) && !drawKeptState(p, part))
        style()->drawControl(QStyle::CE_ProgressBarContents, &part, &p, this);
    if (option.textVisible) {
        part.rect = style()->subElementRect(QStyle::SE_ProgressBarLabel, &option, this);
        style()->drawControl(QStyle::CE_ProgressBarLabel, &part, &p, this);
    }
}

// The columns filled, where the bar is one the kept pictures can show (left to right, at a whole
// device pixel ratio, with a range); -1 where it is not.
qint64 TProgressBar::keptColumns(const QStyleOptionProgressBar& part) const {
    const qreal ratio = grooveKey_.ratio;
    if (!(part.state & QStyle::State_Horizontal) || part.direction != Qt::LeftToRight || part.invertedAppearance ||
        ratio != std::round(ratio) || part.minimum >= part.maximum)
        return -1;
    const qint64 progress = std::clamp<qint64>(part.progress, part.minimum, part.maximum);
    return (progress - part.minimum) * part.rect.width() / (qint64(part.maximum) - part.minimum);
}

// The filled part, as Fusion paints it left to right, is its left end, a run of identical
// columns, and its right end with the two shadow lines beyond it; only the right end moves with
// the value. It is painted once, longer than the bar can fill, and a value is shown as its left
// part up to where the right end begins, and that end put after it: two copies where the style
// would build and fill antialiased rounded paths on every paint.
bool TProgressBar::drawKeptFill(QPainter& p, const QStyleOptionProgressBar& part) {
    constexpr int kBeyond = 3;  // the shadow lines after it
    constexpr int kLonger = 8;  // how much longer than the bar the kept fill is painted
    const qreal ratio = grooveKey_.ratio;
    const qint64 filled = keptColumns(part);
    if (filled < kShortest || part.progress >= part.maximum)
        return false;
    const int width = part.rect.width();
    const int longer = width + kLonger;
    if (fill_.isNull()) {
        QStyleOptionProgressBar kept = part;
        kept.minimum = 0;
        kept.maximum = width;
        kept.progress = longer;  // past the end: never complete, filled `longer` columns
        kept.styleObject = nullptr;
        fill_ = QPixmap(QSize(part.rect.right() + longer + kBeyond + 1, height()) * ratio);
        fill_.setDevicePixelRatio(ratio);
        fill_.fill(Qt::transparent);
        QPainter f(&fill_);
        style()->drawControl(QStyle::CE_ProgressBarContents, &kept, &f, this);
    }
    const int r = int(ratio), x = part.rect.left(), h = height();
    const int body = int(filled) - kFillEnd;
    p.drawPixmap(QRect(x, 0, body, h), fill_, QRect(x * r, 0, body * r, h * r));
    p.drawPixmap(QRect(x + body, 0, kFillEnd + kBeyond, h), fill_,
                 QRect((x + longer - kFillEnd) * r, 0, (kFillEnd + kBeyond) * r, h * r));
    return true;
}

// What the kept fill cannot show (an empty bar, one filled too little for its two ends, a full
// one) is a handful of looks, each at the start or the end of every transfer: each is painted
// once as the style paints it and shown again from there.
bool TProgressBar::drawKeptState(QPainter& p, const QStyleOptionProgressBar& part) {
    constexpr int kBeyond = 8;  // what the style paints after the filled part, and more
    const qreal ratio = grooveKey_.ratio;
    const qint64 filled = keptColumns(part);
    const bool complete = part.progress >= part.maximum;
    const bool begun = part.progress > part.minimum;
    if (filled < 0 || (filled >= kShortest && !complete))
        return false;
    const int key = int(filled) * 4 + (begun ? 2 : 0) + (complete ? 1 : 0);
    auto kept = states_.find(key);
    if (kept == states_.end()) {
        QStyleOptionProgressBar look = part;
        look.styleObject = nullptr;
        const int w = complete ? this->width() : std::min(this->width(), part.rect.left() + int(filled) + kBeyond);
        QPixmap pixmap(QSize(w, height()) * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter f(&pixmap);
        style()->drawControl(QStyle::CE_ProgressBarContents, &look, &f, this);
        f.end();
        kept = states_.emplace(key, pixmap).first;
    }
    p.drawPixmap(0, 0, kept->second);
    return true;
}
