// Loading the port settings at start, and the settings dialog with storing after it.
#include <QDir>

#include "bios/form1.h"
#include "bios/portsettings.h"
#include "platform/errors.h"
#include "platform/tcomport.h"

QString TForm1::settingsPath() const { return QDir(configDir_).filePath(QStringLiteral("comport.ini")); }

void TForm1::FormCreate() { loadPortSettings(*ComPort1, settingsPath()); }

void TForm1::Button2Click() {
    if (busy())
        return;
    showSetupDialog(*ComPort1, asker_, this);
    storePortSettings(*ComPort1, settingsPath());
}
