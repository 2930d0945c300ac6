// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Setup dialog over the port's settings.
#include <QString>
#include <QStringList>

class Asker;
class QWidget;
class TComPort;

// Runs the Setup dialog over the ports present and their /dev/serial/by-id names; on OK its
// choices go to the port. An EComPort from opening a newly chosen port propagates.
// language: the remembered language ("" the locale's), offered in the dialog and set to the
// operator's choice on OK; without one the dialog offers none.
void showSetupDialog(TComPort& port, Asker& asker, QWidget* parent, QString* language = nullptr);
// The same with the system's port list given (sorted here) and the links of byIdDir beside
// the ports they lead to; none without a byIdDir.
void showSetupDialog(TComPort& port, Asker& asker, QWidget* parent, QStringList portNames,
                     const QString& byIdDir = QString(), QString* language = nullptr);
