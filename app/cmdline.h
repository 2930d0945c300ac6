// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window's command line: what to show instead of the window, or how to start it.
#include <cstdint>
#include <optional>

#include <QString>
#include <QStringList>

class TForm1;

struct StartOptions {
    enum class Action { Run, Help, Version, UsageError };
    Action action = Action::Run;
    QString text;                    // the help, the version line or the error, newline-ended
    std::optional<QString> port;     // as typed: a path or a bare name under /dev
    std::optional<uint32_t> size;    // chip size in bytes, one of the size list's
    bool platformGiven = false;      // Qt's -platform names where the window goes
    QString platform;                // which, when given
    std::optional<QString> language; // --lang: "" the original texts, or a translation's code
};


// args as main() got them, the program name first. Needs no application object.
StartOptions parseCommandLine(const QStringList& args);

// Why no window can be shown, or "" when one can: without a display QApplication would
// abort. An X display named by DISPLAY is asked whether it answers, as Qt would ask it.
QString displayProblem(const StartOptions& options);

// The port and size from the command line, set as the operator would set them, after the
// window has loaded comport.ini; the file itself is left as it is.
void applyStartOptions(TForm1& form, const StartOptions& options);
