// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The traffic log window: one line for every batch received from the programmer.
#include <QMainWindow>

class QToolBar;
class QToolButton;
class QStatusBar;
class TMemo;

class TFormLog : public QMainWindow {
    Q_OBJECT
public:
    explicit TFormLog(QWidget* parent = nullptr);

    QToolBar* ToolBar1;
    QToolButton* ToolButton1;
    TMemo* Memo1;
    QStatusBar* StatusBar1;

    void ToolButton1Click();
};
