#pragma once
// The port settings in comport.ini.
#include <QString>
#include <QStringList>

class TComPort;

// comport.ini in chipflash's folder under the user's configuration folder.
QString settingsFilePath();
// The same under another configuration folder (configDir + "/chipflash/comport.ini").
QString settingsFilePath(const QString& configDir);

// Reads section "ComPort1"; a missing file or key leaves that setting as it is (the file is
// never created here). Throws EIniError("Failed to load settings") on any failure.
void loadPortSettings(TComPort& port, const QString& iniPath);

// Writes the settings to section "ComPort1", all keys in one replacement of the file. Throws
// EIniError("Failed to store settings") when they cannot be written; the file is then as it was.
void storePortSettings(const TComPort& port, const QString& iniPath);

// The names of the serial ports present now, as the system lists them.
QStringList availablePortNames();

// Where udev names each USB serial device after itself; such a name stays the same whichever
// ttyUSB number the device gets this time.
inline const char kSerialByIdDir[] = "/dev/serial/by-id";

// The ports to offer: systemNames sorted without regard to case, each followed by the links in
// byIdDir that lead to it, as full paths under byIdDir. Links to a device the system does not
// list come last; links that lead nowhere are left out. No byIdDir: the sorted names alone.
QStringList portChoices(QStringList systemNames, const QString& byIdDir);
