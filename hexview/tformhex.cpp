// SPDX-License-Identifier: GPL-3.0-or-later
#include "hexview/tformhex.h"

#include <span>

#include <QAbstractListModel>
#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "engine/images.h"
#include "hexview/hexview.h"
#include "platform/core/errors.h"
#include "platform/gui/asker.h"
#include "platform/gui/designfont.h"
#include "platform/gui/windowplace.h"

using namespace hexrows;

namespace {
// The largest chip there is; a file beyond it is no chip image.
constexpr qint64 kLargestChip = 524288;
}  // namespace

// The differing ranges, each made into text only when the list shows it.
class DifferencesModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;
    void reset(const Comparison* d) {
        beginResetModel();
        diff_ = d;
        endResetModel();
    }
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() || !diff_ ? 0 : int(diff_->ranges().size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!diff_ || !index.isValid() || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
            return {};
        return rangeText(diff_->ranges()[size_t(index.row())]);
    }

private:
    const Comparison* diff_ = nullptr;
};

TFormHex::TFormHex(Asker& asker, QWidget* parent) : QMainWindow(parent), asker_(asker) {
    setObjectName(QStringLiteral("FormHex"));
    setWindowTitle(tr("Hex view"));
    setFont(designFont());
    setAttribute(Qt::WA_QuitOnClose, false);

    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setMovable(false);
    addToolBar(Qt::TopToolBarArea, bar);
    auto action = [&](QAction*& a, const char* name, const QString& text, const QString& tip, const QKeySequence& key,
                      auto slot) {
        a = new QAction(text, this);
        a->setObjectName(QLatin1String(name));
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
        a->setToolTip(tip + QStringLiteral(" (") + key.toString(QKeySequence::NativeText) + QLatin1Char(')'));
        connect(a, &QAction::triggered, this, slot);
        bar->addAction(a);
    };
    action(ActChip, "ActChip", tr("Chip image"), tr("Show the last image read from the chip"),
           QKeySequence(Qt::CTRL | Qt::Key_L), [this] { showChipImage(); });
    action(ActOpen, "ActOpen", tr("Open file"), tr("Show a file's image"), QKeySequence::Open, [this] {
        const QString path = asker_.openFileName(this, dir_, imageFileFilters());
        if (!path.isEmpty())
            openFile(path);
    });
    action(ActCompare, "ActCompare", tr("Compare with file"), tr("Mark the bytes that differ from a file"),
           QKeySequence(Qt::CTRL | Qt::Key_D), [this] {
               const QString path = asker_.openFileName(this, dir_, imageFileFilters());
               if (!path.isEmpty())
                   compareWithFile(path);
           });
    action(ActSave, "ActSave", tr("Save image"), tr("Save the image shown to a file"), QKeySequence::Save, [this] {
        const QString path = asker_.saveFileName(this, dir_, imageFileFilters());
        if (!path.isEmpty())
            saveImage(path);
    });
    bar->addSeparator();
    action(ActPrevious, "ActPrevious", tr("Previous difference"), tr("Go to the previous differing byte"),
           QKeySequence(Qt::SHIFT | Qt::Key_F3), [this] { previousDifference(); });
    action(ActNext, "ActNext", tr("Next difference"), tr("Go to the next differing byte"), QKeySequence(Qt::Key_F3),
           [this] { nextDifference(); });
    bar->addSeparator();
    auto* addressLabel = new QLabel(tr("Address"), bar);
    bar->addWidget(addressLabel);
    EditAddress = new QLineEdit(bar);
    EditAddress->setObjectName(QStringLiteral("EditAddress"));
    EditAddress->setMaximumWidth(90);
    addressLabel->setBuddy(EditAddress);
    bar->addWidget(EditAddress);
    connect(EditAddress, &QLineEdit::returnPressed, this, [this] { goToAddress(EditAddress->text()); });
    action(ActGoTo, "ActGoTo", tr("Go to"), tr("Go to the address typed (4096, $1000, 0x1000)"),
           QKeySequence(Qt::CTRL | Qt::Key_G), [this] {
               if (EditAddress->hasFocus()) {
                   goToAddress(EditAddress->text());
                   return;
               }
               EditAddress->setFocus(Qt::ShortcutFocusReason);
               EditAddress->selectAll();
           });

    // The text column as the programmer's own texts read bytes (code page 1251, Cyrillic
    // above 0x7F) or as ASCII; the language decides at first.
    bar->addSeparator();
    action(ActCp1251, "ActCp1251", tr("1251 text"), tr("Show the text column in code page 1251 instead of ASCII"),
           QKeySequence(Qt::CTRL | Qt::Key_T), [this](bool on) { View1->setByteText(on ? ByteText::Cp1251 : ByteText::Ascii); });
    ActCp1251->setCheckable(true);

    // The bar's button for what does not fit has no caption of its own: unnamed, a screen
    // reader would announce just "check box".
    if (auto* more = bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
        more->setAccessibleName(tr("More tools"));

    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    auto* split = new QSplitter(Qt::Horizontal, central);
    View1 = new HexView(split);
    ActCp1251->setChecked(View1->byteText() == ByteText::Cp1251);
    View1->setObjectName(QStringLiteral("View1"));
    View1->setAccessibleName(tr("Hex view"));
    ListDiffs = new QListView(split);
    ListDiffs->setObjectName(QStringLiteral("ListDiffs"));
    ListDiffs->setAccessibleName(tr("Differences"));
    ListDiffs->setUniformItemSizes(true);
    ListDiffs->setEditTriggers(QAbstractItemView::NoEditTriggers);
    model_ = new DifferencesModel(this);
    ListDiffs->setModel(model_);
    ListDiffs->hide();
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);
    column->addWidget(split, 1);
    LabelOther = new QLabel(central);
    LabelOther->setObjectName(QStringLiteral("LabelOther"));
    LabelOther->setFont(View1->font());
    LabelOther->setTextFormat(Qt::PlainText);
    LabelOther->hide();
    column->addWidget(LabelOther);
    setCentralWidget(central);
    LabelStatus = new QLabel(this);
    LabelStatus->setObjectName(QStringLiteral("LabelStatus"));
    LabelStatus->setTextFormat(Qt::PlainText);
    statusBar()->addWidget(LabelStatus, 1);

    connect(View1, &HexView::currentRowChanged, this, &TFormHex::rowChanged);
    connect(ListDiffs->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& i) {
        if (i.isValid() && !following_)
            View1->goToAddress(diff_.ranges()[size_t(i.row())].start);
    });
    setTabOrder(View1, ListDiffs);
    placeWindow(this, QPoint(360, 140), QSize(760, 480));
    updateStatus();
}

TFormHex::~TFormHex() = default;

void TFormHex::setChipImage(const QByteArray& image, const QString& origin) {
    chip_ = image;
    chipOrigin_ = origin;
    if (showingChip_)
        showChipImage();
}

void TFormHex::showChipImage() {
    display(chip_, chipOrigin_, true);
}

void TFormHex::display(const QByteArray& image, const QString& name, bool chip) {
    showingChip_ = chip;
    shown_ = image;
    shownName_ = name;
    comparing_ = false;
    compare(QByteArray(), QString());
}

void TFormHex::compare(const QByteArray& other, const QString& name) {
    other_ = other;
    otherName_ = name;
    auto span = [](const QByteArray& b) { return std::span(reinterpret_cast<const uint8_t*>(b.constData()), size_t(b.size())); };
    diff_ = comparing_ ? Comparison(span(shown_), span(other)) : Comparison();
    View1->setImage(shown_, comparing_ ? &diff_ : nullptr);
    model_->reset(comparing_ ? &diff_ : nullptr);
    ListDiffs->setVisible(comparing_);
    LabelOther->setVisible(comparing_);
    updateStatus();
    rowChanged(View1->currentRow());
}

bool TFormHex::loadFile(const QString& path, QByteArray& out) {
    dir_ = QFileInfo(path).absolutePath() + QLatin1Char('/');
    try {
        out = loadImage(path, kLargestChip).bytes;
        return true;
    } catch (const EChipflash& e) {
        asker_.error(this, e.message(), e.detail());
        return false;
    }
}

bool TFormHex::openFile(const QString& path) {
    QByteArray image;
    if (!loadFile(path, image))
        return false;
    display(image, QFileInfo(path).fileName(), false);
    return true;
}

bool TFormHex::compareWithFile(const QString& path) {
    QByteArray image;
    if (!loadFile(path, image))
        return false;
    comparing_ = true;
    compare(image, QFileInfo(path).fileName());
    if (const auto first = diff_.firstDifference())
        goToDifference(*first);
    return true;
}

bool TFormHex::saveImage(const QString& path) {
    dir_ = QFileInfo(path).absolutePath() + QLatin1Char('/');
    try {
        ::saveImage(path, shown_.constData(), shown_.size());
    } catch (const EChipflash& e) {
        asker_.error(this, e.message(), e.detail());
        return false;
    }
    statusBar()->showMessage(tr("Saved %1 bytes to %2").arg(QString::number(shown_.size()), path), 5000);
    return true;
}

bool TFormHex::goToAddress(const QString& text) {
    const auto address = parseAddress(text, shown_.size());
    if (!address) {
        statusBar()->showMessage(tr("Not an address of the image: %1").arg(text), 5000);
        return false;
    }
    View1->goToAddress(*address);
    View1->setFocus(Qt::OtherFocusReason);
    return true;
}

void TFormHex::markRange(size_t index) {
    following_ = true;
    ListDiffs->setCurrentIndex(model_->index(int(index)));
    following_ = false;
}

void TFormHex::goToDifference(uint32_t address) {
    View1->goToAddress(address);
    markRange(diff_.rangeIndexAt(address));
}

bool TFormHex::nextDifference() {
    const auto at = diff_.differenceAfter(uint32_t(View1->currentRow() * kBytesPerRow + kBytesPerRow - 1));
    if (!at)
        return false;
    goToDifference(*at);
    return true;
}

bool TFormHex::previousDifference() {
    const auto at = diff_.differenceBefore(uint32_t(View1->currentRow() * kBytesPerRow));
    if (!at)
        return false;
    goToDifference(*at);
    return true;
}

void TFormHex::rowChanged(qint64 row) {
    if (!comparing_)
        return;
    LabelOther->setText(tr("%1: %2").arg(otherName_, rowHex(other_, row)));
}

void TFormHex::updateStatus() {
    QString s;
    if (shown_.isNull())
        s = showingChip_ || chip_.isNull() ? tr("No image read from the chip yet") : QString();
    else
        s = tr("%1, %2 bytes").arg(showingChip_ ? tr("Chip image (%1)").arg(shownName_) : shownName_, QString::number(shown_.size()));
    if (comparing_) {
        if (diff_.equal())
            s += tr("; the same as %1").arg(otherName_);
        else
            s += tr("; %1 bytes in %2 ranges differ from %3").arg(diff_.count()).arg(diff_.ranges().size()).arg(otherName_);
        if (other_.size() != shown_.size())
            s += tr("; %1 has %2 bytes").arg(otherName_, QString::number(other_.size()));
    }
    LabelStatus->setText(s);
}
