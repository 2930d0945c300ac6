// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gui/tcomled.h"

#include <QPainter>

#include "platform/core/tcomport.h"
#include "platform/gui/clickaccessible.h"

// Draws a round light from the button's checked flag, which setLit() changes together with the
// accessible name. setComPort() ties setLit() to the port's signal, and paintEvent() picks its
// colours from the flag.
TComLed::TComLed(QWidget* parent) : QAbstractButton(parent) {
    installClickAccessible();
    // setChecked() has no effect on a button that is not checkable, so this precedes setLit().
    setCheckable(true);
    setFocusPolicy(Qt::NoFocus);
    setLit(false);
}

void TComLed::setComPort(TComPort* port) {
    connect(port, &TComPort::connectedChanged, this, &TComLed::setLit);
    // The signal tells only of later changes, so the present state is read here.
    setLit(port->connected());
}

void TComLed::setLit(bool on) {
    setChecked(on);
    // It has no caption: what a person reads from the light is its name.
    setAccessibleName(on ? tr("port open") : tr("port closed"));
    update();
}

void TComLed::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // In a 25 by 25 widget d is 19, which leaves 3 pixels on each side.
    const int d = std::min(width(), height()) - 6;
    const QRectF r((width() - d) / 2.0, (height() - d) / 2.0, d, d);
    QRadialGradient g(r.center() - QPointF(d / 5.0, d / 5.0), d / 1.5);
    if (isChecked()) {
        g.setColorAt(0, QColor(255, 190, 190));
        g.setColorAt(1, QColor(230, 0, 0));
    } else {
        g.setColorAt(0, QColor(150, 70, 70));
        g.setColorAt(1, QColor(90, 0, 0));
    }
    p.setPen(QPen(QColor(60, 0, 0), 1));
    p.setBrush(g);
    p.drawEllipse(r);
}
