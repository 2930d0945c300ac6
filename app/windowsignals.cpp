#include "app/windowsignals.h"

#include <QWidget>

#include "platform/core/stopsignals.h"

WindowSignals::WindowSignals(QWidget& mainWindow, QObject* parent)
    : QObject(parent), signals_(new StopSignals(this)) {
    // A close refused while an operation unwinds is taken up by the window itself once it has;
    // a second signal meanwhile asks again, as a second click on the close box would.
    connect(signals_, &StopSignals::caught, &mainWindow, [this, &mainWindow] {
        caught_ = true;
        mainWindow.close();
    });
}
