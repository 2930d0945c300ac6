// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A key that clicks a button, as Alt and an underlined letter of its caption would, while the
// caption stays letter for letter as it is (so no letter is underlined). The key shows in the
// button's tool tip, and assistive technologies read it as the button's key binding.
#include <QKeySequence>

class QAbstractButton;

// Call after the caption is set: setting a button's text replaces its key with the caption's
// mnemonic, which is none.
void setButtonKey(QAbstractButton* button, const QKeySequence& key);

// The tool tip as the button shows it: its own tip, if any, followed by its key.
QString buttonToolTip(const QAbstractButton* button);
