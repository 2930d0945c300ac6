#include "platform/gui/anchors.h"

#include <QEvent>
#include <QWidget>

AnchorLayout::AnchorLayout(QWidget* parent, QSize designSize)
    : QObject(parent), parent_(parent), design_(designSize) {
    parent->installEventFilter(this);
}

void AnchorLayout::place(QWidget* w, QRect r, int anchors) {
    items_.push_back({w, r, anchors});
    if (anchors & akAutoSize)
        r.setSize(w->sizeHint());
    w->setGeometry(r);
}

void AnchorLayout::relayout() {
    const int dw = parent_->width() - design_.width();
    const int dh = parent_->height() - design_.height();
    for (const Item& it : items_) {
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
        it.w->setGeometry(g);
    }
}

bool AnchorLayout::eventFilter(QObject* o, QEvent* e) {
    if (o == parent_ && e->type() == QEvent::Resize)
        relayout();
    return QObject::eventFilter(o, e);
}
