// The chip size list, the button that tells the device, and Break.
#include <QComboBox>
#include <QToolButton>

#include "bios/form1.h"
#include "platform/core/tcomport.h"

void TForm1::ComboBox1Change() {
    // An entry counts as selected only while the field shows it; typed text selects nothing.
    const int i = ComboBox1->currentIndex();
    if (i < 0 || ComboBox1->currentText() != ComboBox1->itemText(i))
        return;
    ChipSize = kReadBufSize >> i;
    log(QStringLiteral("New size ") + QString::number(ChipSize) + QStringLiteral(" Byte  ") +
        QString::number(uint64_t(ChipSize) * 8) + QStringLiteral(" bit"));
}

void TForm1::BitBtn1Click() {
    if (busy())
        return;
    ensureOpen();
    if (!ComPort1->connected())
        return;
    setInTransfer(false);
    setInReadFile(false);
    AdrInTx(int32_t(ChipSize), 7, 0);
    sendTx();
}

void TForm1::SpBtnBreakClick() {
    if (!InTransfer && !InReadFile)
        SpBtnBreak->setChecked(false);
    setInTransfer(false);
    setInReadFile(false);
    ensureOpen();
    if (!ComPort1->connected())
        return;
    clsTx();
    Tx[1] = 255;
    new_crc_tx();
    sendTx();
}
