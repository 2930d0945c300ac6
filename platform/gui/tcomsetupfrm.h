// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Setup dialog: one pick list per port setting. It only shows and collects choices;
// applyTo() hands them to the port once the operator has pressed OK.
#include <QDialog>
#include <QStringList>

#include "platform/core/comsettings.h"

class QComboBox;
class QGroupBox;
class QPushButton;
class TComPort;

class TComSetupFrm : public QDialog {
    Q_OBJECT
public:
    // portNames are shown in the order given; the one equal to current.Port without regard
    // to case is selected. A current.Port that none matches is added after them as
    // "<Port> (not found)" and selected; an empty one leaves nothing selected.
    TComSetupFrm(const ComSettings& current, const QStringList& portNames,
                 QWidget* parent = nullptr);

    // Sets port, baud rate, data bits, stop bits, parity and flow control from the lists, in
    // one batch. No port selected keeps the port name, and so does its "(not found)" entry; "Custom" flow keeps the flow settings.
    // An EComPort from opening a new port propagates and the later lists are not applied.
    void applyTo(TComPort& port) const;

    QComboBox* comboPort() const { return comboPort_; }
    QComboBox* comboBaudRate() const { return comboBaudRate_; }
    QComboBox* comboDataBits() const { return comboDataBits_; }
    QComboBox* comboStopBits() const { return comboStopBits_; }
    QComboBox* comboParity() const { return comboParity_; }
    QComboBox* comboFlowControl() const { return comboFlowControl_; }
    // A list of the languages below the port's settings: "" (the locale's) and codes, current
    // selected (the locale's when it is none of them). Its choice takes effect at the next start.
    void addLanguageChoice(const QStringList& codes, const QString& current);
    // The language list's choice: "" for the locale's, or a code; current when there is no list.
    QString chosenLanguage() const;
    QComboBox* comboLanguage() const { return comboLanguage_; }

    QPushButton* buttonOk() const { return buttonOk_; }
    QPushButton* buttonCancel() const { return buttonCancel_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QGroupBox* group_ = nullptr;
    QComboBox* comboPort_ = nullptr;
    QComboBox* comboBaudRate_ = nullptr;
    QComboBox* comboDataBits_ = nullptr;
    QComboBox* comboStopBits_ = nullptr;
    QComboBox* comboParity_ = nullptr;
    QComboBox* comboFlowControl_ = nullptr;
    QComboBox* comboLanguage_ = nullptr;
    QString language_;
    class QVBoxLayout* top_ = nullptr;
    QPushButton* buttonOk_ = nullptr;
    QPushButton* buttonCancel_ = nullptr;
};
