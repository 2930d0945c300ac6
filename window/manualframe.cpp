// SPDX-License-Identifier: GPL-3.0-or-later
// The manual frame panel: nine boxes give frame bytes 1..9; LbCrc shows the check byte.
#include <QLineEdit>
#include <QPushButton>

#include "engine/input/boxnumber.h"
#include "window/form1.h"
#include "platform/gui/anchors.h"
#include "engine/core/session.h"

namespace {
// The caption that says the boxes hold no frame, and the line "Send" logs instead of sending.
QString badData() { return TForm1::tr("Не корректные данные"); }
}

// Fills bytes 1..9 from the boxes until one is invalid; false then, later bytes untouched.
// Each box is one byte: a number past it is invalid, as chipflash-cli's send refuses it.
bool TForm1::buildManualFrame(Frame& frame) {
    frame[0] = kFrameStart;
    for (int i = 1; i <= 9; ++i) {
        const auto v = tryBoxByte(Edit[i]->text());
        if (!v)
            return false;
        frame[i] = *v;
    }
    frame[11] = kFrameEnd;
    sealFrame(frame);
    return true;
}

void TForm1::Edit1Change() {
    // The frame the panel holds: a box that holds no byte leaves the bytes after it as they were.
    if (buildManualFrame(manualFrame_))
        LbCrc->setText(tr("Crc ") + QString::number(manualFrame_[10]));
    else
        LbCrc->setText(badData());
    // An auto-sized label: "Crc 58" and the error text are shown whole.
    anchors_->fit(LbCrc);
}

void TForm1::BtnSendClick() {
    if (busy())
        return;
    if (LbCrc->text() == badData()) {
        log(badData());
        return;
    }
    Edit1Change();
    engine->sendFrame(manualFrame_);
}
