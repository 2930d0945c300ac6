// SPDX-License-Identifier: GPL-3.0-or-later
// Loading the port settings at start, and the settings dialog with storing after it.
#include <QDir>

#include "window/form1.h"
#include "engine/settings/portsettings.h"
#include "window/setupdialog.h"
#include "platform/core/errors.h"
#include "platform/core/language.h"
#include "platform/core/tcomport.h"

QString TForm1::settingsPath() const { return QDir(configDir_).filePath(QStringLiteral("comport.ini")); }

void TForm1::FormCreate() { loadPortSettings(*ComPort1, settingsPath()); }

void TForm1::Button2Click() {
    if (busy())
        return;
    QString language = rememberedLanguage(settingsPath());
    const QString before = language;
    showSetupDialog(*ComPort1, asker_, this, &language);
    storePortSettings(*ComPort1, settingsPath());
    // Our own section, as the Verify box's; only a new choice is written.
    if (language != before && !rememberLanguage(settingsPath(), language))
        throw EIniError(tr("Failed to store settings"));
}
