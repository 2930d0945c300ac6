/*
 * Builds the Setup dialog from the port's settings and port choices, and applies it to the port
 * when the asker's exec returns true.
 */
#include "bios/setupdialog.h"

#include "platform/core/portnames.h"
#include "platform/core/tcomport.h"
#include "platform/gui/asker.h"
#include "platform/gui/tcomsetupfrm.h"

void showSetupDialog(TComPort& port, Asker& asker, QWidget* parent) {
    showSetupDialog(port, asker, parent, availablePortNames(), QString::fromLatin1(kSerialByIdDir));
}

void showSetupDialog(TComPort& port, Asker& asker, QWidget* parent, QStringList portNames,
                     const QString& byIdDir) {
    TComSetupFrm dialog(port.settings(), portChoices(std::move(portNames), byIdDir), parent);
    // Any other answer leaves the port untouched.
    if (asker.exec(dialog))
        dialog.applyTo(port);
}
