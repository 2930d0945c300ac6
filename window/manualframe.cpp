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
    // While a transfer may send its frame again, typing must not change it: the caption
    // still follows the boxes.
    Frame frame = engine->tx();
    if (buildManualFrame(frame))
        LbCrc->setText(tr("Crc ") + QString::number(frame[10]));
    else
        LbCrc->setText(badData());
    if (!busy())
        engine->composeFrame(frame);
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
    engine->ensureOpen();
    Edit1Change();
    engine->sendManualFrame(engine->tx());
}
