// SPDX-License-Identifier: GPL-3.0-or-later
// The chip operations as the window starts them: ask the operator, then hand over to the
// session. While something runs, the buttons that would start another are refused.
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>

#include "window/form1.h"
#include "engine/input/boxnumber.h"
#include "engine/files/compare.h"
#include "engine/files/images.h"
#include "engine/core/session.h"
#include "platform/core/printable.h"
#include "platform/gui/asker.h"

void TForm1::BtnWrFromFileClick() {
    if (busy())
        return;
    const QString name = asker_.openFileName(this, OpenDialog1InitialDir, imageFileFilters());
    if (name.isEmpty())
        return;
    engine->writeFromFile(name);
}

QString TForm1::askSaveFileName() {
    const QString name = asker_.saveFileName(this, SaveDialog1InitialDir, imageFileFilters());
    if (!name.isEmpty())
        SaveDialog1InitialDir = QFileInfo(name).absolutePath() + QLatin1Char('/');
    return name;
}

void TForm1::BtnReadInFileClick() {
    if (busy())
        return;
    const QString name = askSaveFileName();
    if (name.isEmpty())
        return;
    if (engine->options().readPasses > 1)
        engine->readAgreed(name, Session::ChipRead::Stream);
    else
        engine->readInFile(name);
}

void TForm1::BtnReadBytesClick() {
    if (busy())
        return;
    const QString name = askSaveFileName();
    if (name.isEmpty())
        return;
    // A long read that ended early is not started over without the operator's word.
    std::optional<PartialRead> goOn = engine->partialRead(name);
    if (goOn) {
        const QString kept = printableName(QFileInfo(goOn->path).fileName());
        const QString where = hexAddress(goOn->address);
        const QString text =
            goOn->pass == 1
                ? tr("An earlier byte-by-byte read into %1 stopped at %2; the %3 bytes it read are kept in %4.\n\n"
                     "Go on from %2?\n\nNo reads the chip from the start, and what was kept is replaced.")
                      .arg(printableName(QFileInfo(name).fileName()), where)
                      .arg(goOn->address)
                      .arg(kept)
                : tr("An earlier byte-by-byte read into %1, reading until two reads agree, stopped at %2 of read %3; "
                     "what it read is kept in %4.\n\nGo on from there?\n\nNo reads the chip from the start, and "
                     "what was kept is replaced.")
                      .arg(printableName(QFileInfo(name).fileName()), where)
                      .arg(goOn->pass)
                      .arg(kept);
        if (!asker_.yesNo(this, text, tr("По байтно"), Asker::Default::Yes))
            goOn.reset();
    }
    engine->readAgreed(name, Session::ChipRead::ByBytes, goOn);
}

void TForm1::ComboBox1Change() {
    // An entry counts as selected only while the field shows it; typed text selects nothing.
    const int i = ComboBox1->currentIndex();
    if (i < 0 || ComboBox1->currentText() != ComboBox1->itemText(i))
        return;
    if (engine->selectChipSize(Session::kReadBufSize >> i))
        return;
    // Refused while a transfer runs: the list goes back to the size in force.
    const QSignalBlocker quiet(ComboBox1);
    int inForce = 0;
    while (inForce < ComboBox1->count() - 1 && (Session::kReadBufSize >> inForce) > engine->chipSize())
        ++inForce;
    ComboBox1->setCurrentIndex(inForce);
}

void TForm1::BitBtn1Click() {
    if (busy())
        return;
    engine->sendChipSize();
}

void TForm1::SpBtnBreakClick() {
    // The click has put the button down or up, and the request with it; either way what runs
    // ends and the programmer is reset. A click that put it up takes the request back.
    struct TakeBack {
        Session& s;
        bool up;
        ~TakeBack() {
            if (up)
                s.setCancelAsked(false);
        }
    } takeBack{*engine, !SpBtnBreak->isChecked()};
    engine->cancel();
}

void TForm1::Button3Click(QObject* sender) {
    if (busy())
        return;
    // These four never show an error: a bad box or a port that will not open sends nothing.
    try {
        if (sender == Button3) {
            const int32_t data = boxNumber(Edit11->text());
            engine->readByteCommand(boxNumber(Edit10->text()), uint8_t(data));
        } else if (sender == Button4) {
            // The byte written is the one typed, or none: 300 is not written as 44.
            const uint8_t data = boxByte(Edit11->text());
            engine->writeByteCommand(boxNumber(Edit10->text()), data);
        } else if (sender == BtnEraseSector) {
            engine->eraseSectorCommand(boxNumber(Edit10->text()));
        } else if (sender == BtnEraseChip) {
            if (!asker_.yesNo(this, tr("Уверен?"), tr("Сумневаюсь"), Asker::Default::Yes))
                return;
            engine->eraseChipCommand();
        }
    } catch (...) {
    }
}
