// The manual frame panel: nine boxes give frame bytes 1..9; LbCrc shows the check byte.
#include <QLineEdit>
#include <QPushButton>

#include "engine/boxnumber.h"
#include "bios/form1.h"

namespace {
const QString kBadData = QStringLiteral("Не корректные данные");
}

// Fills bytes 1..9 from the boxes until one is invalid; false then, later bytes untouched.
bool TForm1::buildManualFrame(Frame& frame) {
    frame[0] = kFrameStart;
    for (int i = 1; i <= 9; ++i) {
        const auto v = tryBoxNumber(Edit[i]->text());
        if (!v)
            return false;
        frame[i] = uint8_t(*v);
    }
    frame[11] = kFrameEnd;
    sealFrame(frame);
    return true;
}

void TForm1::Edit1Change() {
    // While a transfer may send its frame again, typing must not change it: the caption
    // still follows the boxes.
    Frame scratch = Tx;
    Frame& frame = busy() ? scratch : Tx;
    if (buildManualFrame(frame))
        LbCrc->setText(QStringLiteral("Crc ") + QString::number(frame[10]));
    else
        LbCrc->setText(kBadData);
    LbCrc->adjustSize();
}

QString TForm1::frameLine(int written) const {
    QString s = QStringLiteral("write ") + QString::number(Tx[1]);
    for (int i = 2; i <= 10; ++i)
        s += QLatin1Char(' ') + QString::number(Tx[i]);
    return s + QStringLiteral("crc ; ") + QString::number(written) + QStringLiteral(" Byte");
}

void TForm1::BtnSendClick() {
    if (busy())
        return;
    if (LbCrc->text() == kBadData) {
        log(kBadData);
        return;
    }
    ensureOpen();
    Edit1Change();
    const int written = sendTx();
    log(frameLine(written));
}
