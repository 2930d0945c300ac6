#pragma once
// The Setup dialog over the port's settings.
#include <QStringList>

class Asker;
class QWidget;
class TComPort;

// Runs the Setup dialog over the ports present; on OK its choices go to the port. An EComPort
// from opening a newly chosen port propagates.
void showSetupDialog(TComPort& port, Asker& asker, QWidget* parent);
// The same with the port list given (sorted here).
void showSetupDialog(TComPort& port, Asker& asker, QWidget* parent, QStringList portNames);
