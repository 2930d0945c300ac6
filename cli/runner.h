// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One command against the programmer: the session on the serial line, its lines shown on the
// console, and the exit status it comes to.
#include "cli/arguments.h"

class Console;
class Interrupt;
class Session;

// 0 done, 1 failed: the reason is the last line written. interrupt: the program's Break,
// made before the port may open.
int runCommand(const Arguments& args, Session& session, Console& console, Interrupt& interrupt);
