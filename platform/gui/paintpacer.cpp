#include "platform/gui/paintpacer.h"

#include <algorithm>

#include <QAccessible>

namespace {

std::vector<PaintPacer*>& pacers() {
    static std::vector<PaintPacer*> all;
    return all;
}

QAccessible::UpdateHandler previousHandler = nullptr;
bool handlerInstalled = false;
void accessibilityFilter(QAccessibleEvent* event);

// Hands an event on as if no filter were installed: to a handler that was there before, or
// to the platform's bridge, which Qt calls only while no handler is installed.
void passOn(QAccessibleEvent* event) {
    if (previousHandler) {
        previousHandler(event);
        return;
    }
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(accessibilityFilter);
}

}  // namespace

bool PaintPacer::holdBack(QAccessibleEvent* event) {
    const auto type = event->type();
    if (type != QAccessible::ValueChanged && type != QAccessible::NameChanged)
        return false;
    for (PaintPacer* p : pacers()) {
        Held* h = p->held(event->object());
        if (!h)
            continue;
        if (type == QAccessible::ValueChanged) {
            h->valueChanged = true;
            h->value = static_cast<QAccessibleValueChangeEvent*>(event)->value();
        } else {
            h->nameChanged = true;
        }
        return true;
    }
    return false;
}

namespace {
void accessibilityFilter(QAccessibleEvent* event) {
    if (!PaintPacer::holdBack(event))
        passOn(event);
}
}  // namespace

PaintPacer::PaintPacer(QObject* parent) : QObject(parent) {
    tick_.setSingleShot(true);
    tick_.setTimerType(Qt::PreciseTimer);
    tick_.setInterval(kTickMs);
    connect(&tick_, &QTimer::timeout, this, &PaintPacer::flush);
    pacers().push_back(this);
    if (!handlerInstalled) {
        previousHandler = QAccessible::installUpdateHandler(accessibilityFilter);
        handlerInstalled = true;
    }
}

PaintPacer::~PaintPacer() {
    auto& all = pacers();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

PaintPacer::Held* PaintPacer::held(QObject* o) {
    for (Held& h : held_)
        if (h.widget == o)
            return &h;
    return nullptr;
}

void PaintPacer::changing(QWidget* w) {
    if (!w || held(w))
        return;
    Held h;
    h.widget = w;
    held_.push_back(h);
    w->setUpdatesEnabled(false);
    if (!tick_.isActive())
        tick_.start();
}

void PaintPacer::flush() {
    tick_.stop();
    std::vector<Held> due;
    due.swap(held_);  // from here on the widgets announce themselves again
    for (Held& h : due) {
        QWidget* w = h.widget;
        if (!w)
            continue;
        w->setUpdatesEnabled(true);
        // Painted now, with what it holds: a paint left to a later event pass would find the
        // widget held back again by the next frame's value and be skipped, and a fast
        // transfer would show nothing until it ended.
        if (w->isVisible())
            w->repaint();
        if (h.valueChanged) {
            QAccessibleValueChangeEvent e(w, h.value);
            QAccessible::updateAccessibility(&e);
        }
        if (h.nameChanged) {
            QAccessibleEvent e(w, QAccessible::NameChanged);
            QAccessible::updateAccessibility(&e);
        }
    }
}
