// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The serial ports the Setup dialog offers.
#include <QString>
#include <QStringList>

// The names of the serial ports present now, as the system lists them.
QStringList availablePortNames();

// Where udev names each USB serial device after itself; such a name stays the same whichever
// ttyUSB number the device gets this time.
inline const char kSerialByIdDir[] = "/dev/serial/by-id";

// The ports to offer: systemNames sorted without regard to case, each followed by the links in
// byIdDir that lead to it, as full paths under byIdDir. Links to a device the system does not
// list come last; links that lead nowhere are left out. No byIdDir: the sorted names alone.
QStringList portChoices(QStringList systemNames, const QString& byIdDir);
