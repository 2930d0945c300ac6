// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a widget looked like each time it was painted.
#include <functional>

#include <QEvent>
#include <QStringList>
#include <QWidget>

class PaintLog : public QObject {
public:
    PaintLog(QWidget* w, std::function<QString()> state) : state_(std::move(state)) { w->installEventFilter(this); }
    QStringList painted;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            painted << state_();
        return false;
    }

private:
    std::function<QString()> state_;
};
