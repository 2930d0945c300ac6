// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The connection LED: a small red light, lit while its port is open. It is a button so that
// it can be clicked and read by assistive technologies: "port open" or "port closed", checked
// while lit.
#include <QAbstractButton>

class TComPort;

class TComLed : public QAbstractButton {
    Q_OBJECT
public:
    explicit TComLed(QWidget* parent = nullptr);
    void setComPort(TComPort* port);
    bool lit() const { return isChecked(); }
    QSize sizeHint() const override { return {25, 25}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void nextCheckState() override {}  // a click never changes the light; the port does

private:
    void setLit(bool on);
};
