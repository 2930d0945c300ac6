// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/setupdialog.h"

#include "platform/core/portnames.h"
#include "engine/settings/portsettings.h"
#include "platform/core/language.h"
#include "platform/core/tcomport.h"
#include "platform/gui/asker.h"
#include "platform/gui/tcomsetupfrm.h"

// Builds the dialog from the port's current settings and the ports found, runs it through the
// asker, and copies the choices out only once it is accepted; the shorter overload looks up the
// system's ports and delegates.
void showSetupDialog(TComPort& port, Asker& asker, QWidget* parent, QString* language) {
    showSetupDialog(port, asker, parent, availablePortNames(), QString::fromLatin1(kSerialByIdDir), language);
}

void showSetupDialog(TComPort& port, Asker& asker, QWidget* parent, QStringList portNames,
                     const QString& byIdDir, QString* language) {
    TComSetupFrm dialog(port.settings(), portChoices(std::move(portNames), byIdDir), parent);
    if (language)
        dialog.addLanguageChoice(availableLanguages(), *language);
    // Cancel leaves both the port and *language as they were, so Button2Click sees no new language
    // to remember.
    if (!asker.exec(dialog))
        return;
    if (language)
        *language = dialog.chosenLanguage();
    // Comes last because it can throw: *language already holds the operator's choice by then.
    dialog.applyTo(port);
}
