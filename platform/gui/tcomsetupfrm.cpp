// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gui/tcomsetupfrm.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "platform/core/language.h"
#include "platform/core/tcomport.h"

namespace {

// Builds the port setup dialog from a copy of the settings and writes the choices back to a port
// on request. The constructor fills the lists, addLanguageChoice() may add one more, and applyTo()
// reads the port lists. Except in the port and language lists, an entry's index is the numeric
// value of its setting, cast to int here and back to the enum in applyTo(), so the texts must stay
// in the order of the enum's values.
QComboBox* makeCombo(const char* name, const QStringList& items, int selected) {
    auto* combo = new QComboBox;
    combo->setObjectName(QString::fromLatin1(name));
    combo->setEditable(false);
    combo->addItems(items);
    combo->setCurrentIndex(selected);
    return combo;
}

// The first match wins. The -1 for no match can go straight to setCurrentIndex(), where it means
// nothing selected.
int indexOfName(const QStringList& names, const QString& name) {
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Each entry holds the port name it stands for, which its text may only describe.
QComboBox* makePortCombo(const QStringList& names, const QString& current) {
    auto* combo = makeCombo("ComboPort", {}, -1);
    // The name goes in twice, as text and as item data; applyTo() reads the data, so the text can
    // change freely.
    for (const QString& name : names)
        combo->addItem(name, name);
    int selected = indexOfName(names, current);
    if (selected < 0 && !current.isEmpty()) {
        // The port in use is one the system does not list (a pty, a device unplugged now):
        // it is shown as it is, so OK keeps it.
        combo->addItem(current + TComSetupFrm::tr(" (not found)"), current);
        // The entry just added is the last: after three listed ports the count is 4 and the index
        // 3.
        selected = combo->count() - 1;
    }
    combo->setCurrentIndex(selected);
    return combo;
}

}  // namespace

TComSetupFrm::TComSetupFrm(const ComSettings& current, const QStringList& portNames,
                           QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(tr("Setup"));
    setObjectName(QStringLiteral("ComSetupFrm"));

    comboPort_ = makePortCombo(portNames, current.Port);
    comboBaudRate_ = makeCombo("ComboBaudRate", baudRateTexts(), int(current.BaudRate));
    comboDataBits_ = makeCombo("ComboDataBits", dataBitsTexts(), int(current.DataBits));
    comboStopBits_ = makeCombo("ComboStopBits", stopBitsTexts(), int(current.StopBits));
    comboParity_ = makeCombo("ComboParity", parityTexts(), int(current.Parity));
    // Flow control is several settings in one object, so summary() reduces it to the single value
    // the list can show.
    comboFlowControl_ = makeCombo("ComboFlowControl", flowControlTexts(),
                                  int(current.FlowControl.summary()));

    group_ = new QGroupBox(tr(" Settings "));
    group_->setObjectName(QStringLiteral("GroupSettings"));
    auto* form = new QFormLayout(group_);
    form->addRow(tr("Port"), comboPort_);
    form->addRow(tr("Baud rate"), comboBaudRate_);
    form->addRow(tr("Data bits"), comboDataBits_);
    form->addRow(tr("Stop bits"), comboStopBits_);
    form->addRow(tr("Parity"), comboParity_);
    form->addRow(tr("Flow control"), comboFlowControl_);

    buttonOk_ = new QPushButton(tr("OK"));
    buttonOk_->setObjectName(QStringLiteral("ButtonOK"));
    buttonOk_->setDefault(true);
    buttonCancel_ = new QPushButton(tr("Cancel"));
    buttonCancel_->setObjectName(QStringLiteral("ButtonCancel"));
    connect(buttonOk_, &QPushButton::clicked, this, &QDialog::accept);
    connect(buttonCancel_, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(buttonOk_);
    buttons->addWidget(buttonCancel_);

    // Kept in top_ as well, because addLanguageChoice() inserts its row into this layout later.
    auto* top = top_ = new QVBoxLayout(this);
    top->addWidget(group_);
    top->addLayout(buttons);
    // The dialog holds to its layout's size hint: the user cannot resize it, and it grows by
    // itself when the language row is added.
    top->setSizeConstraint(QLayout::SetFixedSize);

    QWidget* order[] = {comboPort_,   comboBaudRate_,    comboDataBits_, comboStopBits_,
                        comboParity_, comboFlowControl_, buttonOk_,      buttonCancel_};
    // setTabOrder() links one pair at a time, so the pairs must run from first to last to form a
    // single chain.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    comboPort_->setFocus();
}

// Each entry carries its code as item data, which chosenLanguage() returns whatever the text
// shown.
void TComSetupFrm::addLanguageChoice(const QStringList& codes, const QString& current) {
    language_ = current;
    comboLanguage_ = makeCombo("ComboLanguage", {}, -1);
    // Each language by its own name, so that whoever cannot read the window finds theirs.
    comboLanguage_->addItem(tr("As the locale says"), QString());
    for (const QString& code : codes)
        comboLanguage_->addItem(languageName(code), code);
    // findData() gives -1 for a code that is not listed, and max() turns that into 0, the locale's
    // entry.
    comboLanguage_->setCurrentIndex(std::max(0, comboLanguage_->findData(current)));
    auto* row = new QFormLayout;
    row->addRow(tr("Language (next start)"), comboLanguage_);
    comboLanguage_->setToolTip(tr("Takes effect when chipflash starts next"));
    // Index 1 lies between the settings group at 0 and the buttons, which move down to 2.
    top_->insertLayout(1, row);
    // The new list goes into the tab chain between flow control and OK, so the links from there on
    // are made again.
    setTabOrder(comboFlowControl_, comboLanguage_);
    setTabOrder(comboLanguage_, buttonOk_);
    setTabOrder(buttonOk_, buttonCancel_);
}

QString TComSetupFrm::chosenLanguage() const {
    return comboLanguage_ ? comboLanguage_->currentData().toString() : language_;
}

void TComSetupFrm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centred on the screen of the window that opened it, wherever that window is.
    const QWidget* owner = parentWidget() ? parentWidget()->window() : this;
    const QScreen* s = owner->screen() ? owner->screen() : screen();
    if (s) {
        // The frame geometry includes the title bar and borders, and move() places the frame's
        // corner, so the window is centred as a whole.
        QRect r = frameGeometry();
        r.moveCenter(s->availableGeometry().center());
        move(r.topLeft());
    }
}

void TComSetupFrm::applyTo(TComPort& port) const {
    // Every beginUpdate() needs its endUpdate(), on the failing path too, or the port would be
    // left in the middle of a batch.
    port.beginUpdate();
    try {
        // The port first: when its new device does not open, nothing else is taken over.
        if (comboPort_->currentIndex() >= 0)
            port.setPort(comboPort_->currentData().toString());
        port.setBaudRate(TBaudRate(comboBaudRate_->currentIndex()));
        port.setDataBits(TDataBits(comboDataBits_->currentIndex()));
        port.setStopBits(TStopBits(comboStopBits_->currentIndex()));
        port.setParity(TParityBits(comboParity_->currentIndex()));
        port.setFlowControl(TFlowControl(comboFlowControl_->currentIndex()));
    } catch (...) {
        // endUpdate() may throw as well; caught here, its exception cannot replace the one being
        // handled, which the throw below passes on.
        try {
            port.endUpdate();
        } catch (...) {
            // The first failure is the one the operator needs to see.
        }
        throw;
    }
    // Outside the try block, so that a failure here reaches the caller without endUpdate() being
    // called a second time.
    port.endUpdate();
}
