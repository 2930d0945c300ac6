// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// No exception may cross the event loop: every bound handler runs through here, and what
// escapes it is shown in the standard error box.
#include <functional>

#include <QString>

class Asker;
class QWidget;

// Runs f; an escaping exception goes to asker.error() with the error box's text (and the
// exception's detail when it has one), unless quiet() says the window is going away.
void runGuarded(Asker& asker, QWidget* parent, const std::function<void()>& f,
                const std::function<bool()>& quiet = {});
