// SPDX-License-Identifier: GPL-3.0-or-later
// The log box as a screen reader knows it: a multi-line editable text whose characters it can
// read. The text is the box's lines joined by line breaks, built only when asked for.
#include <QAccessibleWidget>

#include "platform/gui/tmemo.h"

namespace {

// Lets Qt's accessibility layer read a memo. installTMemoAccessible registers memoFactory,
// memoFactory makes a TMemoAccessible for a memo, and that object answers from the memo's public
// methods, holding no text of its own. Offsets count characters in the joined text, so a line
// break takes up one position.
class TMemoAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit TMemoAccessible(TMemo* memo) : QAccessibleWidget(memo, QAccessible::EditableText) {}

    TMemo* memo() const { return static_cast<TMemo*>(widget()); }

    void* interface_cast(QAccessible::InterfaceType t) override {
        // The cast moves the pointer to the second base; a bare this, returned as void*, would be
        // read at the wrong address.
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.multiLine = true;
        s.editable = !memo()->isReadOnly();
        s.readOnly = memo()->isReadOnly();
        return s;
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value)
            return memo()->toPlainText();
        return QAccessibleWidget::text(t);
    }

    // --- QAccessibleTextInterface ---
    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    // Adds up the lines above the caret, one more for each line break, then the column: with "ab"
    // above and the caret at column 2 of "cde", 2 + 1 + 2 = 5.
    int cursorPosition() const override {
        int pos = 0;
        for (int i = 0; i < memo()->caretLine() && i < memo()->lineCount(); ++i)
            pos += int(memo()->line(i).size()) + 1;
        return pos + memo()->caretColumn();
    }
    void setCursorPosition(int) override {}
    QString text(int start, int end) const override { return memo()->toPlainText().mid(start, end - start); }
    int characterCount() const override { return int(memo()->toPlainText().size()); }
    QRect characterRect(int) const override { return QRect(); }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* start, int* end) const override {
        *start = *end = offset;
        return QString();
    }
};

// The class name is checked before the downcast, and memo() relies on that check.
QAccessibleInterface* memoFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("TMemo") && object && object->isWidgetType())
        return new TMemoAccessible(static_cast<TMemo*>(object));
    return nullptr;
}

}  // namespace

void installTMemoAccessible() {
    // A static initialiser runs once, so repeated calls install one factory.
    static const bool installed = (QAccessible::installFactory(memoFactory), true);
    (void)installed;
}
