// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gui/anchors.h"

#include <QEvent>
#include <QWidget>

AnchorLayout::AnchorLayout(QWidget* parent, QSize designSize)
    : QObject(parent), parent_(parent), design_(designSize) {
    parent->installEventFilter(this);
}

void AnchorLayout::place(QWidget* w, QRect r, int anchors) {
    items_.push_back({w, r, anchors});
    place(items_.back(), 0, 0);
}

void AnchorLayout::relayout() {
    const int dw = parent_->width() - design_.width();
    const int dh = parent_->height() - design_.height();
    for (const Item& it : items_)
        place(it, dw, dh);
}

void AnchorLayout::fit(QWidget* w) {
    for (const Item& it : items_)
        if (it.w == w && (it.anchors & akAutoSize) && it.w->size() != it.w->sizeHint())
            place(it, parent_->width() - design_.width(), parent_->height() - design_.height());
}

void AnchorLayout::place(const Item& it, int dw, int dh) {
    QRect g = it.r;
    if (it.anchors & akAutoSize)
        g.setSize(it.w->sizeHint());
    if (it.anchors & akRight) {
        if (it.anchors & akLeft)
            g.setWidth(std::max(0, g.width() + dw));
        else
            g.moveLeft(g.left() + dw);
    }
    if (it.anchors & akBottom) {
        if (it.anchors & akTop)
            g.setHeight(std::max(0, g.height() + dh));
        else
            g.moveTop(g.top() + dh);
    }
    // An auto-sized control is held at its size: a label whose text changes (a counter, on
    // every frame of a transfer) then does not ask its parent for a new layout each time,
    // and fit() sizes it to its text.
    if (it.anchors & akAutoSize)
        it.w->setFixedSize(g.size());
    it.w->setGeometry(g);
}

bool AnchorLayout::eventFilter(QObject* o, QEvent* e) {
    if (o == parent_ && e->type() == QEvent::Resize)
        relayout();
    return QObject::eventFilter(o, e);
}
