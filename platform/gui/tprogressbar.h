// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A progress bar whose empty range (nothing to do: a 0-byte file) shows an empty bar. Qt's
// bar shows a busy animation for it, which would say that something is still going on. It
// also keeps its empty groove painted, which never changes while the bar fills, and fills its
// own background: a new value is a paint of the bar alone, not of the window under it too.
#include <map>

#include <QPixmap>
#include <QProgressBar>
#include <QStyleOptionProgressBar>

class TProgressBar : public QProgressBar {
    Q_OBJECT
public:
    explicit TProgressBar(QWidget* parent = nullptr);

protected:
    void initStyleOption(QStyleOptionProgressBar* option) const override;
    void paintEvent(QPaintEvent* event) override;

private:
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
    static constexpr int kFillEnd = 6;  // the columns the fill's right end, rounded and clipped, reaches back over
    static constexpr int kShortest = 3 * kFillEnd;  // the shortest fill the kept one shows
    qint64 keptColumns(const QStyleOptionProgressBar& part) const;
    bool drawKeptFill(QPainter& p, const QStyleOptionProgressBar& part);
    bool drawKeptState(QPainter& p, const QStyleOptionProgressBar& part);

    GrooveKey grooveKey_;
    QRect contents_;  // where the style puts the filled part, for grooveKey_
    QPixmap groove_;
    QPixmap fill_;  // the filled part, painted for grooveKey_ too
    std::map<int, QPixmap> states_;  // the looks the kept fill cannot show, for grooveKey_ too
};
