#pragma once
// A progress bar whose empty range (nothing to do: a 0-byte file) shows an empty bar. Qt's
// bar shows a busy animation for it, which would say that something is still going on.
// It also knows whether a paint now would show anything new: a transfer moves its value on
// every frame, its filled part by a pixel only every so many.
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
};
