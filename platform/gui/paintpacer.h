#pragma once
// Captions and bars that a transfer changes on every frame, thousands of times a second: each
// change is taken at once (the widget's value, text and signals have it), but what reaches the
// screen and the accessibility bus is gathered and sent at most once a tick, always ending on
// the last state.
#include <vector>

#include <QObject>
#include <QVariant>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class QAccessibleEvent;

class PaintPacer : public QObject {
public:
    static constexpr int kTickMs = 16;  // about 60 a second, what a screen shows anyway

    explicit PaintPacer(QObject* parent = nullptr);
    ~PaintPacer() override;

    // Call right before w changes: its painting and its value and name announcements wait
    // for the next tick.
    void changing(QWidget* w);
    // Shows what is held now.
    void flush();

    // The accessibility events of held widgets are kept back here (true: kept).
    static bool holdBack(QAccessibleEvent* event);

private:
    struct Held {
        QPointer<QWidget> widget;
        bool valueChanged = false;
        QVariant value;
        bool nameChanged = false;
    };
    Held* held(QObject* o);

    std::vector<Held> held_;
    QTimer tick_;
};
