// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gui/clickaccessible.h"

#include <QAbstractButton>

ClickButtonAccessible::ClickButtonAccessible(QAbstractButton* button)
    : QAccessibleWidget(button, QAccessible::Button) {}

QAbstractButton* ClickButtonAccessible::button() const { return static_cast<QAbstractButton*>(widget()); }

QString ClickButtonAccessible::text(QAccessible::Text t) const {
    // An explicit accessible name wins; otherwise the caption is read without its ampersands,
    // "&Open" as "Open".
    if (t == QAccessible::Name) {
        QString name = widget()->accessibleName();
        if (name.isEmpty())
            name = button()->text().remove(QLatin1Char('&'));
        return name;
    }
    return QAccessibleWidget::text(t);
}

QAccessible::State ClickButtonAccessible::state() const {
    QAccessible::State s = QAccessibleWidget::state();
    QAbstractButton* b = button();
    s.checkable = b->isCheckable();
    s.checked = b->isChecked();
    // A checked button is drawn down: a screen reader says "pressed" for what the eye sees.
    s.pressed = b->isDown() || b->isChecked();
    return s;
}

QStringList ClickButtonAccessible::actionNames() const {
    QStringList names;
    if (widget()->isEnabled()) {
        names << pressAction();
        if (button()->isCheckable())
            names << toggleAction();
    }
    return names + QAccessibleWidget::actionNames();
}

void ClickButtonAccessible::doAction(const QString& action) {
    // Checked again here, as the button may have been disabled since its action names were read.
    if (!widget()->isEnabled())
        return;
    // animateClick() returns with the button down and clicks it a moment later, so the checked
    // state has not changed yet on return.
    if (action == pressAction() || action == toggleAction())
        button()->animateClick();
    else
        QAccessibleWidget::doAction(action);
}

QStringList ClickButtonAccessible::keyBindingsForAction(const QString& action) const {
    const QKeySequence key = button()->shortcut();
    if ((action == pressAction() || action == toggleAction()) && !key.isEmpty())
        return {key.toString(QKeySequence::NativeText)};
    return QAccessibleWidget::keyBindingsForAction(action);
}

namespace {
QAccessibleInterface* clickButtonFactory(const QString& className, QObject* object) {
    // Null lets Qt go on to other factories and then to the base class's name, so a subclass of
    // either is matched too.
    if (className != QLatin1String("TComLed") && className != QLatin1String("TSpeedButton"))
        return nullptr;
    auto* b = qobject_cast<QAbstractButton*>(object);
    return b ? new ClickButtonAccessible(b) : nullptr;
}
}  // namespace

void installClickAccessible() {
    static const bool installed = [] {
        QAccessible::installFactory(clickButtonFactory);
        return true;
    }();
    (void)installed;
}
