#pragma once
// Captions and bars that a transfer changes on every frame, thousands of times a second: each
// change is taken at once (the widget's value, text and signals have it), but what reaches the
// screen and the accessibility bus is gathered and sent at most once a tick, always ending on
// the last state.
#include <vector>

#include <QElapsedTimer>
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
    // A frame has just gone out: a tick that came while frames flow paints now, while the
    // reply is still on the wire, rather than in the middle of taking it in.
    void frameSent();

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

    void tick();

    std::vector<Held> held_;
    QTimer tick_;
    QElapsedTimer sinceFrame_;  // since the last frame went out
    bool due_ = false;          // the tick came, and waits for the next frame to go out
};
