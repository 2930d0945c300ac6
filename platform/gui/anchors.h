// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Keeps each registered child at its distances to the parent's edges named by its anchors,
// measured at the design size, as the parent is resized.
#include <vector>

#include <QObject>
#include <QRect>
#include <QSize>

class QWidget;

// akAutoSize: the control is as big as its text, as an auto-sized label is.
enum Anchor { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8, akAutoSize = 16 };

class AnchorLayout : public QObject {
public:
    // designSize: the parent's client size that the children's rectangles are given for.
    AnchorLayout(QWidget* parent, QSize designSize);
    // Places w at r (design coordinates) and keeps it anchored.
    void place(QWidget* w, QRect r, int anchors = akLeft | akTop);
    void relayout();
    // An auto-sized control takes the size of its text now (after its text changed).
    void fit(QWidget* w);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    struct Item { QWidget* w; QRect r; int anchors; };
    void place(const Item& it, int dw, int dh);
    QWidget* parent_;
    QSize design_;
    std::vector<Item> items_;
};
