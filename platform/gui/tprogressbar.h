#pragma once
// A progress bar whose empty range (nothing to do: a 0-byte file) shows an empty bar. Qt's
// bar shows a busy animation for it, which would say that something is still going on.
#include <QProgressBar>

class TProgressBar : public QProgressBar {
    Q_OBJECT
public:
    using QProgressBar::QProgressBar;

protected:
    void initStyleOption(QStyleOptionProgressBar* option) const override;
};
