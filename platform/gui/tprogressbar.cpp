#include "platform/gui/tprogressbar.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionProgressBar>

void TProgressBar::initStyleOption(QStyleOptionProgressBar* option) const {
    if (!updatesEnabled()) {
        // Painting is held back (a transfer sets a value on every frame), so nothing is drawn
        // from this option: QProgressBar asks for one on every value only to decide whether to
        // repaint, and the caption, formatted anew each time, is most of what it costs.
        option->initFrom(this);
        option->minimum = minimum();
        option->maximum = maximum();
        option->progress = value();
        option->textAlignment = alignment();
        option->textVisible = isTextVisible();
        option->invertedAppearance = invertedAppearance();
        option->bottomToTop = textDirection() == QProgressBar::BottomToTop;
        if (orientation() == Qt::Horizontal)
            option->state |= QStyle::State_Horizontal;
    } else {
        QProgressBar::initStyleOption(option);
    }
    // The styles animate only a range whose ends meet; drawn as one step not taken, it is still.
    if (option->minimum == option->maximum) {
        option->maximum = option->minimum + 1;
        option->progress = option->minimum;
    }
}

TProgressBar::Look TProgressBar::look() const {
    Look l;
    const qint64 range = qint64(maximum()) - minimum();
    const int width = orientation() == Qt::Horizontal ? contentsRect().width() : contentsRect().height();
    l.filled = range > 0 ? int((qint64(value()) - minimum()) * width / range) : 0;
    if (isTextVisible())
        l.text = text();
    l.size = size();
    return l;
}

bool TProgressBar::looksChanged() const { return !(look() == painted_); }

void TProgressBar::paintEvent(QPaintEvent* event) {
    painted_ = look();
    // Fusion, the style here, paints the bar as its groove, the filled part and the caption,
    // and its groove's long antialiased lines are what a paint costs: the raster engine hands
    // a line that long to a pool of threads, so every paint wakes some (a quarter of a
    // millisecond, and as much again on other cores). Other styles paint as they like.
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
        groove_ = QPixmap(size() * key.ratio);
        groove_.setDevicePixelRatio(key.ratio);
        groove_.fill(Qt::transparent);
        QPainter p(&groove_);
        style()->drawControl(QStyle::CE_ProgressBarGroove, &part, &p, this);
    }
    QPainter p(this);
    p.drawPixmap(0, 0, groove_);
    part.rect = style()->subElementRect(QStyle::SE_ProgressBarContents, &option, this);
    style()->drawControl(QStyle::CE_ProgressBarContents, &part, &p, this);
    if (option.textVisible) {
        part.rect = style()->subElementRect(QStyle::SE_ProgressBarLabel, &option, this);
        style()->drawControl(QStyle::CE_ProgressBarLabel, &part, &p, this);
    }
}
