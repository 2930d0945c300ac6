// SPDX-License-Identifier: GPL-3.0-or-later
// The hex view as the main window offers it: a button in the row of the checks that opens the
// window on the last image read from the chip, and Program and the write of the image it shows.
#include <QCoreApplication>
#include <QFileInfo>
#include <QPushButton>
#include <QStatusBar>

#include "window/form1.h"
#include "engine/core/session.h"
#include "hexview/tformhex.h"
#include "platform/core/printable.h"
#include "platform/gui/anchors.h"
#include "platform/gui/asker.h"
#include "platform/gui/buttonkey.h"
#include "platform/gui/guard.h"

void TForm1::buildHexView(AnchorLayout& lay) {
    BtnHexView = new QPushButton(tr("Hex view"), client_);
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
        FormHex->setChipBusy(busy());
        connect(engine, &Session::busyChanged, FormHex, &TFormHex::setChipBusy);
        // Program and the write from the hex view are the window's own, on the image it shows.
        auto fromHexView = [this](bool program, const QByteArray& image, const QString& shownName) {
            // A name without a folder is placed in the one the open dialog is in, so that the
            // write, which names its file's folder as the dialog's, leaves it where it was.
            const QString name = QFileInfo(shownName).isRelative() && !OpenDialog1InitialDir.isEmpty()
                                     ? OpenDialog1InitialDir + shownName
                                     : shownName;
            std::optional<Outcome> outcome;
            runGuarded(asker_, FormHex, [&] {
                if (busy())
                    return;
                if (program)
                    outcome = programWith(engine->programImage(image, name), name, FormHex);
                else
                    outcome = writeWith(image, name, FormHex);
            }, [this] { return closing_; });
            // The line that says how it went, where the operator started it.
            if (FormHex && outcome && !outcome->line().isEmpty())
                FormHex->statusBar()->showMessage(outcome->line());
        };
        connect(FormHex, &TFormHex::programRequested, this,
                [fromHexView](const QByteArray& image, const QString& name) { fromHexView(true, image, name); });
        connect(FormHex, &TFormHex::writeRequested, this,
                [fromHexView](const QByteArray& image, const QString& name) { fromHexView(false, image, name); });
        FormHex->showChipImage();
    }
    FormHex->show();
    FormHex->raise();
    FormHex->activateWindow();
}

std::optional<Outcome> TForm1::writeWith(const QByteArray& image, const QString& name, QWidget* over) {
    // Refused as a file would be, before the question and any frame.
    engine->checkImage(image, name);
    if (!asker_.yesNo(over ? over : this, tr("Write %1 to the chip without erasing it first?").arg(printableName(QFileInfo(name).fileName())),
                      tr("Write"), Asker::Default::No))
        return std::nullopt;
    return engine->writeImage(image, name);
}

bool TForm1::hexViewMayClose() {
    // Asked once: a close taken up again after what ran has unwound asks no more.
    return closing_ || !FormHex || FormHex->mayDiscard();
}
