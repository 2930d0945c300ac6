// SPDX-License-Identifier: GPL-3.0-or-later
// The hex view as the main window offers it: a button in the row of the checks that opens the
// window on the last image read from the chip.
#include <QCoreApplication>
#include <QFileInfo>
#include <QPushButton>

#include "bios/form1.h"
#include "engine/session.h"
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

namespace {

// What read the image the window shows, in a few words after "Chip image".
QString imageOrigin(const ChipImage& c) {
    const QString name = QFileInfo(c.file).fileName();
    switch (c.from) {
    case ChipImage::From::Read:
        return name.isEmpty() ? TForm1::tr("read, not saved") : TForm1::tr("read into %1").arg(name);
    case ChipImage::From::Verify:
        return TForm1::tr("read back to verify %1").arg(name);
    case ChipImage::From::BlankCheck:
        return TForm1::tr("read for the blank check");
    case ChipImage::From::Compare:
        return TForm1::tr("read to compare with %1").arg(name);
    case ChipImage::From::Nothing:
        break;
    }
    return QString();
}

}  // namespace

void TForm1::BtnHexViewClick() {
    if (!formHex_) {
        formHex_ = std::make_unique<TFormHex>(asker_);
        FormHex = formHex_.get();
        // Every read that comes back whole, a verify's included, is the chip's image from then on.
        auto kept = [this] {
            const ChipImage& c = engine->lastChipImage();
            FormHex->setChipImage(c.bytes, imageOrigin(c));
        };
        kept();
        connect(engine, &Session::chipImageChanged, FormHex, kept);
        FormHex->showChipImage();
    }
    FormHex->show();
    FormHex->raise();
    FormHex->activateWindow();
}
