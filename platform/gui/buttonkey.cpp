// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gui/buttonkey.h"

#include <QAbstractButton>
#include <QHelpEvent>
#include <QToolTip>

namespace {
// Shows the button's tip with its key; the button's own toolTip stays what it was, so its
// accessible description does not repeat the key binding.
class KeyTip : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::ToolTip)
            return false;
        auto* b = static_cast<QAbstractButton*>(o);
        const QString tip = buttonToolTip(b);
        if (tip.isEmpty())
            return false;
        QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(), tip, b);
        return true;
    }
};
}  // namespace

void setButtonKey(QAbstractButton* button, const QKeySequence& key) {
    button->setShortcut(key);
    if (!button->findChild<KeyTip*>(QString(), Qt::FindDirectChildrenOnly))
        button->installEventFilter(new KeyTip(button));
}

QString buttonToolTip(const QAbstractButton* button) {
    const QString key = button->shortcut().toString(QKeySequence::NativeText);
    const QString own = button->toolTip();
    if (key.isEmpty())
        return own;
    return own.isEmpty() ? key : own + QStringLiteral(" (") + key + QLatin1Char(')');
}
