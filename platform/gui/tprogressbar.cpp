#include "platform/gui/tprogressbar.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionProgressBar>

void TProgressBar::initStyleOption(QStyleOptionProgressBar* option) const {
    QProgressBar::initStyleOption(option);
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
