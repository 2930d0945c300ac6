// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The port settings in comport.ini.
#include <QString>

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
