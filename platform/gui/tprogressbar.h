#pragma once
// A progress bar whose empty range (nothing to do: a 0-byte file) shows an empty bar. Qt's
// bar shows a busy animation for it, which would say that something is still going on.
// It also knows whether a paint now would show anything new: a transfer moves its value on
// every frame, its filled part by a pixel only every so many; and it keeps its empty groove
// painted, which never changes while the bar fills.
#include <QPixmap>
#include <QProgressBar>

class TProgressBar : public QProgressBar {
    Q_OBJECT
public:
    using QProgressBar::QProgressBar;

    // Whether the bar, painted now, would look other than when it was last painted.
    bool looksChanged() const;

protected:
    void initStyleOption(QStyleOptionProgressBar* option) const override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Look {
        int filled = -1;  // pixels of the groove's width
        QString text;
        QSize size;
        bool operator==(const Look& o) const { return filled == o.filled && text == o.text && size == o.size; }
    };
    Look look() const;
    Look painted_;

    // The groove as the style painted it, and what it was painted for.
    struct GrooveKey {
        QRect rect;
        qreal ratio = 0;
        qint64 palette = 0;
        int state = 0;
        int direction = 0;
        const void* style = nullptr;
        bool operator==(const GrooveKey& o) const {
            return rect == o.rect && ratio == o.ratio && palette == o.palette && state == o.state &&
                   direction == o.direction && style == o.style;
        }
    };
    GrooveKey grooveKey_;
    QPixmap groove_;
};
