// SPDX-License-Identifier: GPL-3.0-or-later
// The chip checks as the window offers them: verify after every write and reading twice (the
// operator's choices, remembered), verify against a chosen file, blank check, and the rate of
// what runs.
#include <algorithm>

#include <QAccessible>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>

#include "window/form1.h"
#include "engine/files/images.h"
#include "engine/core/ratemeter.h"
#include "engine/core/session.h"
#include "platform/core/errors.h"
#include "platform/core/inifile.h"
#include "platform/gui/anchors.h"
#include "platform/gui/asker.h"
#include "platform/gui/buttonkey.h"
#include "platform/gui/clickaccessible.h"
#include "platform/gui/guard.h"

namespace {
// Our own section of comport.ini, apart from the port's settings.
const QString kSection = QStringLiteral("chipflash");
const QString kVerifyKey = QStringLiteral("Verify");
const QString kReadTwiceKey = QStringLiteral("ReadTwice");

// One of our own keys, with the reason when it cannot be stored.
void storeOwnKey(const QString& path, const QString& key, const QString& value) {
    IniFile ini(path);
    if (!ini.writeString(kSection, key, value))
        throw EIniError(QCoreApplication::translate("TForm1", "Failed to store settings"),
                        QDir::toNativeSeparators(path) + QStringLiteral(": ") + ini.errorString());
}

// Qt's own interface of a check box names no key for its toggle action, so a screen reader
// would not say Alt+V; this one does, as our buttons do, and stays a check box.
class CheckBoxAccessible : public ClickButtonAccessible {
public:
    using ClickButtonAccessible::ClickButtonAccessible;
    QAccessible::Role role() const override { return QAccessible::CheckBox; }
    QAccessible::State state() const override {
        QAccessible::State s = ClickButtonAccessible::state();
        s.pressed = static_cast<QAbstractButton*>(widget())->isDown();  // ticked is not pressed
        return s;
    }
};

QAccessibleInterface* checkBoxFactory(const QString& className, QObject* object) {
    if (className != QLatin1String("QCheckBox"))
        return nullptr;
    auto* b = qobject_cast<QAbstractButton*>(object);
    return b ? new CheckBoxAccessible(b) : nullptr;
}
}  // namespace

void TForm1::buildChecks(AnchorLayout& lay) {
    // The free row right of "Clear", below the main log: anchored to the bottom like the row
    // under it, so the log grows above it and nothing meets it when the window grows.
    const int LB = akLeft | akBottom;
    static const bool accessible = (QAccessible::installFactory(checkBoxFactory), true);
    (void)accessible;
    CheckBoxVerify = new QCheckBox(tr("Verify"), client_);
    CheckBoxVerify->setObjectName(QStringLiteral("CheckBoxVerify"));
    CheckBoxVerify->setToolTip(tr("Read the chip back after every write and compare"));
    lay.place(CheckBoxVerify, {64, 312, 57, 17}, LB);
    BtnVerifyFile = new QPushButton(tr("Verify file"), client_);
    BtnVerifyFile->setObjectName(QStringLiteral("BtnVerifyFile"));
    BtnVerifyFile->setToolTip(tr("Reads the chip and compares it with a file"));
    lay.place(BtnVerifyFile, {128, 309, 89, 25}, LB);
    BtnBlankCheck = new QPushButton(tr("Blank check"), client_);
    BtnBlankCheck->setObjectName(QStringLiteral("BtnBlankCheck"));
    BtnBlankCheck->setToolTip(tr("Reads the chip: is every byte 0xFF?"));
    lay.place(BtnBlankCheck, {224, 309, 89, 25}, LB);
    // Under Verify, the other choice of how far a transfer is trusted.
    CheckBoxReadTwice = new QCheckBox(tr("Read twice"), client_);
    CheckBoxReadTwice->setObjectName(QStringLiteral("CheckBoxReadTwice"));
    CheckBoxReadTwice->setToolTip(tr("Read the chip until two reads agree, and save only then"));
    lay.place(CheckBoxReadTwice, {64, 335, 89, 17}, LB);
    setButtonKey(CheckBoxVerify, QKeySequence(Qt::ALT | Qt::Key_V));
    setButtonKey(CheckBoxReadTwice, QKeySequence(Qt::ALT | Qt::Key_A));
    setButtonKey(BtnVerifyFile, QKeySequence(Qt::ALT | Qt::Key_F));
    setButtonKey(BtnBlankCheck, QKeySequence(Qt::ALT | Qt::Key_N));
    setTabOrder(Button1, CheckBoxVerify);
    setTabOrder(CheckBoxVerify, BtnVerifyFile);
    setTabOrder(BtnVerifyFile, BtnBlankCheck);
    buildHexView(lay);
    buildProgram(lay);
    setTabOrder(BtnHexView, CheckBoxReadTwice);

    StatusPanel1 = new QLabel(StatusBar1);
    StatusPanel1->setObjectName(QStringLiteral("StatusPanel1"));
    // The rate changes a few times a second. Held at a size of its own, as wide as the longest
    // rate up to 99 hours left, the panel repaints itself alone; a panel that followed its
    // text would have the status bar laid out and painted whole each time.
    int wide = 150;
    for (const QString& longest : {rateText(1023, 359999), rateText(999.9 * 1024, 359999)}) {
        StatusPanel1->setText(longest);
        wide = std::max(wide, StatusPanel1->sizeHint().width());
        longestRate_ = std::max(longestRate_, longest.size());
    }
    StatusPanel1->setFixedSize(wide, StatusPanel1->sizeHint().height());
    StatusPanel1->clear();
    StatusBar1->addWidget(StatusPanel1);

    // On unless the operator has turned it off: nothing reports a write good that the chip
    // does not bear out.
    CheckBoxVerify->setChecked(IniFile(settingsPath()).readString(kSection, kVerifyKey, QStringLiteral("1")) != QStringLiteral("0"));
    // Off unless the operator has turned it on: it doubles every read.
    CheckBoxReadTwice->setChecked(IniFile(settingsPath()).readString(kSection, kReadTwiceKey, QStringLiteral("0")) == QStringLiteral("1"));
    Session::Options o = engine->options();
    o.verifyAfterWrite = CheckBoxVerify->isChecked();
    o.readPasses = CheckBoxReadTwice->isChecked() ? 2 : 1;
    engine->setOptions(o);

    auto guard = [this](auto fn) {
        return [this, fn] { runGuarded(asker_, this, fn, [this] { return closing_; }); };
    };
    connect(CheckBoxVerify, &QCheckBox::toggled, this, guard([this] { CheckBoxVerifyClick(); }));
    connect(CheckBoxReadTwice, &QCheckBox::toggled, this, guard([this] { CheckBoxReadTwiceClick(); }));
    connect(BtnVerifyFile, &QPushButton::clicked, this, guard([this] { BtnVerifyFileClick(); }));
    connect(BtnBlankCheck, &QPushButton::clicked, this, guard([this] { BtnBlankCheckClick(); }));

    connect(engine, &Session::busyChanged, this, [this](bool busy) {
        BtnVerifyFile->setEnabled(!busy);
        BtnBlankCheck->setEnabled(!busy);
        if (!busy) {
            rateShown_.clear();
            StatusPanel1->clear();
        }
    });
    // A running transfer's rate goes up with its count, at the transfer's tick (one paint for
    // both); a stream's, at once.
    connect(engine, &Session::rateChanged, StatusPanel1, [this](double rate, int left) {
        rateShown_ = rateText(rate, left);
        if (!transferTick_->isActive())
            showRate(rateShown_);
    });
}

void TForm1::showRate(const QString& text) {
    StatusPanel1->setText(text);
    // Only a rate longer than the panel was made for can need more room (100 hours left).
    if (text.size() <= longestRate_)
        return;
    longestRate_ = text.size();
    const int w = StatusPanel1->sizeHint().width();
    if (w > StatusPanel1->width())
        StatusPanel1->setFixedWidth(w);
}

void TForm1::CheckBoxVerifyClick() {
    const bool on = CheckBoxVerify->isChecked();
    Session::Options o = engine->options();
    o.verifyAfterWrite = on;
    engine->setOptions(o);
    storeOwnKey(settingsPath(), kVerifyKey, on ? QStringLiteral("1") : QStringLiteral("0"));
}

void TForm1::CheckBoxReadTwiceClick() {
    const bool on = CheckBoxReadTwice->isChecked();
    Session::Options o = engine->options();
    o.readPasses = on ? 2 : 1;
    engine->setOptions(o);
    storeOwnKey(settingsPath(), kReadTwiceKey, on ? QStringLiteral("1") : QStringLiteral("0"));
}

void TForm1::BtnVerifyFileClick() {
    if (busy())
        return;
    const QString name = asker_.openFileName(this, OpenDialog1InitialDir, imageFileFilters());
    if (name.isEmpty())
        return;
    engine->verifyFile(name);
}

void TForm1::BtnBlankCheckClick() {
    if (busy())
        return;
    engine->blankCheck();
}
