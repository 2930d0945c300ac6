#include "platform/gui/paintpacer.h"

#include <algorithm>

#include <QAccessible>
#include <QRegion>

#include "platform/gui/tprogressbar.h"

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
    connect(&tick_, &QTimer::timeout, this, &PaintPacer::tick);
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

void PaintPacer::tick() {
    // Frames flowing: the next one is due within a reply's time, and painting once it went out
    // keeps the paint off the time between a reply and the next frame. A wait longer than a
    // tick more (a slow reply, the end of the transfer) paints all the same.
    if (!due_ && sinceFrame_.isValid() && sinceFrame_.elapsed() < kTickMs) {
        due_ = true;
        tick_.start();
        return;
    }
    flush();
}

void PaintPacer::frameSent() {
    sinceFrame_.start();
    if (due_)
        flush();
}

void PaintPacer::flush() {
    tick_.stop();
    due_ = false;
    std::vector<Held> due;
    due.swap(held_);  // from here on the widgets announce themselves again
    // What each window has to show anew.
    std::vector<std::pair<QPointer<QWidget>, QRegion>> windows;
    for (Held& h : due) {
        QWidget* w = h.widget;
        if (!w)
            continue;
        w->setUpdatesEnabled(true);
        // A bar whose filled part and caption are as last painted needs no paint: a transfer
        // moves it on every frame, a pixel only every so many, and a styled bar is costly.
        const auto* bar = qobject_cast<const TProgressBar*>(w);
        if (w->isVisible() && (!bar || bar->looksChanged())) {
            QWidget* top = w->window();
            const QRect area(w->mapTo(top, QPoint(0, 0)), w->size());
            auto it = std::find_if(windows.begin(), windows.end(), [top](const auto& p) { return p.first == top; });
            if (it == windows.end())
                windows.emplace_back(top, QRegion(area));
            else
                it->second += area;
        }
        if (h.valueChanged) {
            QAccessibleValueChangeEvent e(w, h.value);
            QAccessible::updateAccessibility(&e);
        }
        if (h.nameChanged) {
            QAccessibleEvent e(w, QAccessible::NameChanged);
            QAccessible::updateAccessibility(&e);
        }
    }
    // Painted now, with what they hold, in one pass a window: a paint left to a later event
    // pass would find the widgets held back again by the next frame's values and be skipped,
    // and a fast transfer would show nothing until it ended.
    for (auto& [top, region] : windows)
        if (top)
            top->repaint(region);
}
