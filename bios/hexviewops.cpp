// The hex view as the main window offers it: a button in the row of the checks that opens the
// window on the last image read from the chip.
#include <QPushButton>

#include "bios/form1.h"
#include "hexview/tformhex.h"
#include "platform/gui/anchors.h"
#include "platform/gui/buttonkey.h"
#include "platform/gui/guard.h"

void TForm1::buildHexView(AnchorLayout& lay) {
    BtnHexView = new QPushButton(tr("Hex view"), this);
    BtnHexView->setObjectName(QStringLiteral("BtnHexView"));
    BtnHexView->setToolTip(tr("Show the last image read from the chip, byte by byte"));
    lay.place(BtnHexView, {386, 309, 63, 25}, akLeft | akBottom);
    setButtonKey(BtnHexView, QKeySequence(Qt::ALT | Qt::Key_X));
    setTabOrder(BtnBlankCheck, BtnHexView);
    connect(BtnHexView, &QPushButton::clicked, this,
            [this] { runGuarded(asker_, this, [this] { BtnHexViewClick(); }, [this] { return closing_; }); });
}

void TForm1::BtnHexViewClick() {
    if (!formHex_) {
        formHex_ = std::make_unique<TFormHex>(asker_);
        FormHex = formHex_.get();
        FormHex->showChipImage();
    }
    FormHex->show();
    FormHex->raise();
    FormHex->activateWindow();
}
