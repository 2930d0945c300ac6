#include "bios/setupdialog.h"

#include <algorithm>

#include "engine/portsettings.h"
#include "platform/core/tcomport.h"
#include "platform/gui/asker.h"
#include "platform/gui/tcomsetupfrm.h"

void showSetupDialog(TComPort& port, Asker& asker, QWidget* parent) {
    showSetupDialog(port, asker, parent, availablePortNames());
}

void showSetupDialog(TComPort& port, Asker& asker, QWidget* parent, QStringList portNames) {
    std::stable_sort(portNames.begin(), portNames.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    TComSetupFrm dialog(port.settings(), portNames, parent);
    if (asker.exec(dialog))
        dialog.applyTo(port);
}
