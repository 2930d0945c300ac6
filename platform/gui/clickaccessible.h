// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What assistive technologies see of our own buttons (the LED, the speed buttons): a button,
// checkable where it is, whose "press" and "toggle" both click it as the mouse does. Qt's
// own interface toggles a checkable button without a click, which would light the LED with
// the port still closed and set Break down without sending the reset.
#include <QAccessibleWidget>

class QAbstractButton;

class ClickButtonAccessible : public QAccessibleWidget {
public:
    explicit ClickButtonAccessible(QAbstractButton* button);

    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString& action) override;
    QStringList keyBindingsForAction(const QString& action) const override;

private:
    QAbstractButton* button() const;
};

// Makes the interface above the one of TComLed and TSpeedButton; once per program is enough,
// more calls do nothing.
void installClickAccessible();
