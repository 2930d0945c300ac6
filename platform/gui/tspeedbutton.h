// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A tool button that never takes the keyboard focus, as the window's "Clear" and "Break"
// are. Its accessible interface clicks it for "press" and "toggle" alike.
#include <QToolButton>

class TSpeedButton : public QToolButton {
    Q_OBJECT
public:
    explicit TSpeedButton(QWidget* parent = nullptr);
};
