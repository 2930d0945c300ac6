// Read, Write, EraseSector and EraseChip: one frame each, no wait; the reply is reported by
// the receive handler whenever it comes.
#include <QLineEdit>
#include <QPushButton>

#include "engine/boxnumber.h"
#include "bios/form1.h"
#include "platform/gui/asker.h"

void TForm1::Button3Click(QObject* sender) {
    if (busy())
        return;
    // These four never show an error: a bad box or a port that will not open sends nothing.
    try {
        if (sender == Button3 || sender == Button4) {
            const int32_t data = boxNumber(Edit11->text());
            const int32_t address = boxNumber(Edit10->text());
            AdrInTx(address, sender == Button3 ? 4 : 3, uint8_t(data));
        } else if (sender == BtnEraseSector) {
            AdrInTx(boxNumber(Edit10->text()), 9, 0);
        } else if (sender == BtnEraseChip) {
            if (!asker_.yesNo(this, QStringLiteral("Уверен?"), QStringLiteral("Сумневаюсь")))
                return;
            AdrInTx(0, 8, 0);
        } else {
            return;
        }
        ensureOpen();
        const int written = sendTx();
        if (sender == Button4)
            log(frameLine(written));
    } catch (...) {
    }
}
