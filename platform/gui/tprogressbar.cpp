#include "platform/gui/tprogressbar.h"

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
    QProgressBar::paintEvent(event);
}
