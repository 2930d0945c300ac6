#include "platform/gui/tmemo.h"

#include <QScrollBar>
#include <QTextBlock>

TMemo::TMemo(QWidget* parent) : QPlainTextEdit(parent) {
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setUndoRedoEnabled(false);
    flushTimer_.setSingleShot(true);
    flushTimer_.setInterval(50);
    connect(&flushTimer_, &QTimer::timeout, this, [this] { flush(); });
}

void TMemo::add(const QString& line) {
    // One added line stays one line: characters that would break it (or end it, as NUL does)
    // are shown as their control pictures.
    QString shown = line;
    for (QChar& c : shown)
        if (c.unicode() == 0 || (c.unicode() >= 10 && c.unicode() <= 13))
            c = QChar(char16_t(0x2400 + c.unicode()));
    pending_.append(shown);
    if (pending_.size() >= 4096)
        flush();
    else if (!flushTimer_.isActive())
        flushTimer_.start();
}

void TMemo::flush() const {
    if (pending_.isEmpty())
        return;
    auto* self = const_cast<TMemo*>(this);
    const QString text = pending_.join(QLatin1Char('\n'));
    pending_.clear();
    QScrollBar* bar = self->verticalScrollBar();
    const bool atEnd = bar->value() == bar->maximum();
    self->appendPlainText(text);
    if (atEnd)
        bar->setValue(bar->maximum());
}

void TMemo::clear() {
    pending_.clear();
    QPlainTextEdit::clear();
}

QStringList TMemo::lines() const {
    flush();
    if (document()->isEmpty())
        return {};
    return toPlainText().split(QLatin1Char('\n'));
}

QString TMemo::lastLine() const {
    if (!pending_.isEmpty())
        return pending_.back();
    if (document()->isEmpty())
        return QString();
    return document()->lastBlock().text();
}

int TMemo::lineCount() const {
    flush();
    return document()->isEmpty() ? 0 : document()->blockCount();
}
