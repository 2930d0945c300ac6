// SPDX-License-Identifier: GPL-3.0-or-later
// Program as the window offers it: a button in the row of the checks that erases the chip,
// checks it blank, writes a file and verifies it, after one question.
#include <QFileInfo>
#include <QPushButton>

#include "window/form1.h"
#include "engine/files/images.h"
#include "engine/core/session.h"
#include "platform/core/printable.h"
#include "platform/gui/anchors.h"
#include "platform/gui/asker.h"
#include "platform/gui/buttonkey.h"
#include "platform/gui/guard.h"

void TForm1::buildProgram(AnchorLayout& lay) {
    BtnProgram = new QPushButton(tr("Program"), client_);
    BtnProgram->setObjectName(QStringLiteral("BtnProgram"));
    BtnProgram->setToolTip(tr("Erase the chip, check that it is blank, write a file and verify it"));
    lay.place(BtnProgram, {320, 309, 62, 25}, akLeft | akBottom);
    setButtonKey(BtnProgram, QKeySequence(Qt::ALT | Qt::Key_G));
    setTabOrder(BtnBlankCheck, BtnProgram);
    setTabOrder(BtnProgram, BtnHexView);
    connect(BtnProgram, &QPushButton::clicked, this,
            [this] { runGuarded(asker_, this, [this] { BtnProgramClick(); }, [this] { return closing_; }); });
    connect(engine, &Session::busyChanged, BtnProgram, [this](bool busy) { BtnProgram->setEnabled(!busy); });
}

void TForm1::BtnProgramClick() {
    if (busy())
        return;
    const QString name = asker_.openFileName(this, OpenDialog1InitialDir, imageFileFilters());
    if (name.isEmpty())
        return;
    // A file that cannot go on the chip is refused before the question and any frame.
    programWith(engine->programImage(name), name);
}

std::optional<Outcome> TForm1::programWith(const QByteArray& image, const QString& name, QWidget* over) {
    if (!asker_.yesNo(over ? over : this, tr("Erase the chip and program it with %1?").arg(printableName(QFileInfo(name).fileName())),
                      tr("Program"), Asker::Default::No))
        return std::nullopt;
    return engine->program(image, name);
}
