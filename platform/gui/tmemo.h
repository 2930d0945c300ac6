#pragma once
// A multi-line text box used as a log: lines appended at the end, no limit. Appends are
// gathered and shown in one go a few times a second, so a flood of lines costs little.
#include <QPlainTextEdit>
#include <QStringList>
#include <QTimer>

class TMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TMemo(QWidget* parent = nullptr);

    void add(const QString& line);
    void clear();
    // Every line, including those not yet shown.
    QStringList lines() const;
    QString lastLine() const;
    int lineCount() const;

    // Shows what is gathered now.
    void flush() const;

private:
    mutable QStringList pending_;
    QTimer flushTimer_;
};
