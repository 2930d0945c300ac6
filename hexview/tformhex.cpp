// SPDX-License-Identifier: GPL-3.0-or-later
#include "hexview/tformhex.h"

#include <functional>
#include <span>

#include <QAbstractListModel>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "engine/files/images.h"
#include "hexview/hexview.h"
#include "platform/core/errors.h"
#include "platform/gui/asker.h"
#include "platform/gui/designfont.h"
#include "platform/gui/windowplace.h"

using namespace hexrows;

namespace {
// The largest chip there is; a file beyond it is no chip image.
constexpr qint64 kLargestChip = 524288;
// The clipboard format for raw bytes: copy() sets it and paste() looks for it ahead of text, so
// such bytes go in unchanged whichever column is typed in.
const char kBytesMime[] = "application/octet-stream";

QString keyText(const QKeySequence& key) { return key.toString(QKeySequence::NativeText); }
// A view of b's own storage, not a copy: b has to outlive the span and stay unaltered while it is
// read.
std::span<const uint8_t> span(const QByteArray& b) { return std::span(reinterpret_cast<const uint8_t*>(b.constData()), size_t(b.size())); }
}  // namespace

// The differing ranges, each made into text only when the list shows it.
class DifferencesModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;
    // Called again with the same pointer after the comparison behind it was replaced: the reset
    // makes the list forget its rows and its current one and ask anew. Null empties the list.
    void reset(const Comparison* d) {
        beginResetModel();
        diff_ = d;
        endResetModel();
    }
    // A flat list: an item has no rows beneath it, so a valid parent gets 0.
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() || !diff_ ? 0 : int(diff_->ranges().size());
    }
    // The accessible text is answered like the shown one, so a screen reader says the range as it
    // is displayed.
    QVariant data(const QModelIndex& index, int role) const override {
        if (!diff_ || !index.isValid() || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
            return {};
        return rangeText(diff_->ranges()[size_t(index.row())]);
    }

private:
    // Not owned: the window's diff_, or null while nothing is compared.
    const Comparison* diff_ = nullptr;
};

// Builds the widgets first, then the actions, then the connections. The order matters:
// buildActions() reads View1's text setting and ends by asking View1 what can be undone, and
// updateStatus() writes to LabelStatus, so these must exist by then.
TFormHex::TFormHex(Asker& asker, QWidget* parent) : QMainWindow(parent), asker_(asker) {
    setObjectName(QStringLiteral("FormHex"));
    setFont(designFont());
    // Closing or keeping this window has no say in whether the application ends with its last
    // window.
    setAttribute(Qt::WA_QuitOnClose, false);

    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    auto* split = new QSplitter(Qt::Horizontal, central);
    View1 = new HexView(split);
    View1->setObjectName(QStringLiteral("View1"));
    View1->setAccessibleName(tr("Hex view"));
    ListDiffs = new QListView(split);
    ListDiffs->setObjectName(QStringLiteral("ListDiffs"));
    ListDiffs->setAccessibleName(tr("Differences"));
    // One row's height stands for the others, so the list need not have the model make text for a
    // row just to measure it.
    ListDiffs->setUniformItemSizes(true);
    ListDiffs->setEditTriggers(QAbstractItemView::NoEditTriggers);
    model_ = new DifferencesModel(this);
    ListDiffs->setModel(model_);
    ListDiffs->hide();
    // Width gained is shared three to one: of 80 pixels more, about 60 go to the hex view and 20
    // to the list.
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);
    column->addWidget(split, 1);
    LabelOther = new QLabel(central);
    LabelOther->setObjectName(QStringLiteral("LabelOther"));
    LabelOther->setFont(View1->font());
    // File names end up in these labels; as plain text, one with "<b>" in it is shown as it is and
    // not read as markup.
    LabelOther->setTextFormat(Qt::PlainText);
    LabelOther->hide();
    column->addWidget(LabelOther);
    LabelSums = new QLabel(central);
    LabelSums->setObjectName(QStringLiteral("LabelSums"));
    LabelSums->setAccessibleName(tr("Checksums"));
    LabelSums->setFont(View1->font());
    LabelSums->setTextFormat(Qt::PlainText);
    LabelSums->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // A SHA-256 is 64 digits: in a narrow window its line breaks rather than widening the window.
    LabelSums->setWordWrap(true);
    LabelSums->hide();
    column->addWidget(LabelSums);
    setCentralWidget(central);
    LabelStatus = new QLabel(this);
    LabelStatus->setObjectName(QStringLiteral("LabelStatus"));
    LabelStatus->setTextFormat(Qt::PlainText);
    statusBar()->addWidget(LabelStatus, 1);

    buildActions();

    connect(View1, &HexView::currentRowChanged, this, &TFormHex::rowChanged);
    connect(View1, &HexView::edited, this, &TFormHex::edited);
    // A cursor move can change the selection but not the bytes, so only the selection's sums are
    // worked out again; the line for the whole image is kept by updateSums().
    connect(View1, &HexView::cursorMoved, this, [this] {
        if (LabelSums->isVisible())
            updateSums();
    });
    connect(View1, &HexView::refused, this, &TFormHex::message);
    // setModel() gave the list its selection model, so this connection has to come after it.
    // following_ tells a choice by the operator from one made by markRange(): without it, marking
    // a range would send the cursor to that range's start.
    connect(ListDiffs->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& i) {
        if (i.isValid() && !following_)
            View1->goToAddress(diff_.ranges()[size_t(i.row())].start);
    });
    setTabOrder(View1, ListDiffs);
    placeWindow(this, QPoint(360, 140), QSize(760, 480));
    updateStatus();
}

TFormHex::~TFormHex() = default;

// Fills the menus and the two tool bars. The order of the calls below is the order of the entries,
// and updateActions() has to come last because it touches actions made all along the way.
void TFormHex::buildActions() {
    auto* files = menuBar()->addMenu(tr("&File"));
    auto* editing = menuBar()->addMenu(tr("&Edit"));
    auto* finding = menuBar()->addMenu(tr("F&ind"));
    auto* bar = new QToolBar(tr("Image"), this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setMovable(false);
    addToolBar(Qt::TopToolBarArea, bar);
    // Puts the second bar on a row of its own below the first.
    addToolBarBreak();
    auto* bar2 = new QToolBar(tr("Find"), this);
    bar2->setObjectName(QStringLiteral("ToolBar2"));
    bar2->setMovable(false);
    addToolBar(Qt::TopToolBarArea, bar2);

    // Every action has its key, shown in its menu entry and its tool tip, and a name a screen
    // reader says: the entry's or the button's caption.
    auto action = [&](QAction*& a, const char* name, const QString& text, const QString& tip,
                      const QList<QKeySequence>& keys, QMenu* menu, QToolBar* onBar, std::function<void()> slot) {
        // a refers to the member pointer itself, so the slots, which run later, and
        // updateActions() find the action there.
        a = new QAction(text, this);
        a->setObjectName(QLatin1String(name));
        a->setShortcuts(keys);
        a->setShortcutContext(Qt::WindowShortcut);
        // keys must not be empty. Where an action has several, the tool tip names the first: Redo
        // shows Ctrl+Y though Ctrl+Shift+Z works as well.
        a->setToolTip(tip + QStringLiteral(" (") + keyText(keys.first()) + QLatin1Char(')'));
        a->setStatusTip(tip);
        connect(a, &QAction::triggered, this, std::move(slot));
        menu->addAction(a);
        if (onBar)
            onBar->addAction(a);
        // The window holds the action too, so its key does not depend on a menu or bar being there
        // to carry it.
        addAction(a);
    };
    // Unlike action, which is used only while this method runs, chooseFile is called from slots
    // long after it has returned. That is why those slots capture it by copy, and why it captures
    // nothing but this.
    auto chooseFile = [this](const std::function<void(const QString&)>& take) {
        // The dialog starts in the folder last used; an empty path means no file was chosen and
        // nothing happens.
        const QString path = asker_.openFileName(this, dir_, imageFileFilters());
        if (!path.isEmpty())
            take(path);
    };

    action(ActChip, "ActChip", tr("Chip image"), tr("Show the last image read from the chip"),
           {QKeySequence(Qt::CTRL | Qt::Key_L)}, files, bar, [this] { showChipImage(); });
    action(ActOpen, "ActOpen", tr("Open file"), tr("Show a file's image"), {QKeySequence::Open}, files, bar,
           [=, this] { chooseFile([this](const QString& p) { openFile(p); }); });
    action(ActCompare, "ActCompare", tr("Compare with file"), tr("Mark the bytes that differ from a file"),
           {QKeySequence(Qt::CTRL | Qt::Key_D)}, files, bar, [=, this] { chooseFile([this](const QString& p) { compareWithFile(p); }); });
    action(ActSave, "ActSave", tr("Save image"), tr("Save the image shown to a file: raw, Intel HEX or S-record by its extension"),
           {QKeySequence::Save}, files, bar, [this] {
               const QString path = asker_.saveFileName(this, dir_, imageFileFilters());
               if (!path.isEmpty())
                   saveImage(path);
           });
    files->addSeparator();
    bar->addSeparator();
    // Program and Write both go through requestChip(), which differs between them only in the
    // signal it emits.
    action(ActProgram, "ActProgram", tr("Program"),
           tr("Erase the chip, check that it is blank, write the image shown and verify it"),
           {QKeySequence(Qt::CTRL | Qt::Key_P)}, files, bar, [this] { requestChip(true); });
    action(ActWrite, "ActWrite", tr("Write"), tr("Write the image shown over an erased chip"),
           {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_W)}, files, bar, [this] { requestChip(false); });
    bar->addSeparator();

    action(ActUndo, "ActUndo", tr("Undo"), tr("Take the last change back"), {QKeySequence(Qt::CTRL | Qt::Key_Z)},
           editing, bar, [this] { View1->undo(); });
    action(ActRedo, "ActRedo", tr("Redo"), tr("Make the change taken back again"),
           {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)}, editing, bar,
           [this] { View1->redo(); });
    editing->addSeparator();
    action(ActCopyHex, "ActCopyHex", tr("Copy as hex"), tr("Copy the bytes selected as hex text"),
           {QKeySequence(Qt::CTRL | Qt::Key_C)}, editing, nullptr, [this] { copy(false); });
    action(ActCopyBytes, "ActCopyBytes", tr("Copy as bytes"), tr("Copy the bytes selected as they are"),
           {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)}, editing, nullptr, [this] { copy(true); });
    action(ActPaste, "ActPaste", tr("Paste"), tr("Write the bytes copied over as many bytes from the current one"),
           {QKeySequence(Qt::CTRL | Qt::Key_V)}, editing, nullptr, [this] { paste(); });
    action(ActSelectAll, "ActSelectAll", tr("Select all"), tr("Select the whole image"),
           {QKeySequence(Qt::CTRL | Qt::Key_A)}, editing, nullptr, [this] { View1->selectAll(); });
    action(ActFill, "ActFill", tr("Fill"), tr("Fill the bytes selected with one byte"), {QKeySequence(Qt::CTRL | Qt::Key_E)},
           editing, bar, [this] { askFill(); });
    editing->addSeparator();
    action(ActColumn, "ActColumn", tr("Hex or text column"), tr("Type in the other column: hex digits or text"),
           {QKeySequence(Qt::CTRL | Qt::Key_T)}, editing, nullptr, [this] {
               // The focus goes back to the view, so that the next key typed lands in the column
               // just chosen, even if the key was pressed in the find box.
               View1->setTextColumn(!View1->inTextColumn());
               View1->setFocus(Qt::ShortcutFocusReason);
           });
    // The text column as the programmer's own texts read bytes (code page 1251, Cyrillic above
    // 0x7F) or as ASCII, shown, typed, pasted and found alike; the language decides at first.
    action(ActCp1251, "ActCp1251", tr("1251 text"),
           tr("Show, type and find the text column in code page 1251 instead of ASCII"),
           {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T)}, editing, bar, [this] {
               // A checkable action flips before it emits triggered, so isChecked() is already the
               // new state.
               View1->setByteText(ActCp1251->isChecked() ? ByteText::Cp1251 : ByteText::Ascii);
           });
    ActCp1251->setCheckable(true);
    // setChecked() does not emit triggered, so taking over the view's setting here does not run
    // the slot above.
    ActCp1251->setChecked(View1->byteText() == ByteText::Cp1251);

    auto* addressLabel = new QLabel(tr("Address"), bar2);
    bar2->addWidget(addressLabel);
    EditAddress = new QLineEdit(bar2);
    EditAddress->setObjectName(QStringLiteral("EditAddress"));
    EditAddress->setMaximumWidth(90);
    addressLabel->setBuddy(EditAddress);
    bar2->addWidget(EditAddress);
    connect(EditAddress, &QLineEdit::returnPressed, this, [this] { goToAddress(EditAddress->text()); });
    action(ActGoTo, "ActGoTo", tr("Go to"), tr("Go to the address typed (4096, $1000, 0x1000)"),
           {QKeySequence(Qt::CTRL | Qt::Key_G)}, finding, bar2, [this] {
               // One key, two uses: from elsewhere it leads to the box with its text selected, so
               // typing replaces it; pressed again inside the box it goes to the address, as Enter
               // does.
               if (EditAddress->hasFocus()) {
                   goToAddress(EditAddress->text());
                   return;
               }
               EditAddress->setFocus(Qt::ShortcutFocusReason);
               EditAddress->selectAll();
           });
    bar2->addSeparator();
    auto* findLabel = new QLabel(tr("Find"), bar2);
    bar2->addWidget(findLabel);
    EditFind = new QLineEdit(bar2);
    EditFind->setObjectName(QStringLiteral("EditFind"));
    EditFind->setMaximumWidth(120);
    findLabel->setBuddy(EditFind);
    bar2->addWidget(EditFind);
    ComboFind = new QComboBox(bar2);
    ComboFind->setObjectName(QStringLiteral("ComboFind"));
    // The order counts: find() takes index 1 for text, and the Find action sets 0 or 1 by the
    // column in use.
    ComboFind->addItems({tr("Hex bytes"), tr("Text")});
    ComboFind->setAccessibleName(tr("Find as"));
    bar2->addWidget(ComboFind);
    connect(EditFind, &QLineEdit::returnPressed, this, [this] { find(false); });
    action(ActFind, "ActFind", tr("Find"), tr("Type the bytes (DE AD BE EF) or the text to find; Enter finds them"),
           {QKeySequence(Qt::CTRL | Qt::Key_F)}, finding, nullptr, [this] {
               // As with the address, the key inside the box or its combo searches at once. Coming
               // from elsewhere it presets hex or text after the column being typed in, which the
               // operator may still change before Enter.
               if (EditFind->hasFocus() || ComboFind->hasFocus()) {
                   find(false);
                   return;
               }
               ComboFind->setCurrentIndex(View1->inTextColumn() ? 1 : 0);
               EditFind->setFocus(Qt::ShortcutFocusReason);
               EditFind->selectAll();
           });
    action(ActFindNext, "ActFindNext", tr("Find next"), tr("Find what the find box holds after the current byte"),
           {QKeySequence(Qt::Key_F4)}, finding, bar2, [this] { find(false); });
    action(ActFindPrevious, "ActFindPrevious", tr("Find previous"), tr("Find what the find box holds before the current byte"),
           {QKeySequence(Qt::SHIFT | Qt::Key_F4)}, finding, nullptr, [this] { find(true); });
    finding->addSeparator();
    bar2->addSeparator();
    action(ActPrevious, "ActPrevious", tr("Previous difference"), tr("Go to the previous differing byte"),
           {QKeySequence(Qt::SHIFT | Qt::Key_F3)}, finding, bar2, [this] { previousDifference(); });
    action(ActNext, "ActNext", tr("Next difference"), tr("Go to the next differing byte"), {QKeySequence(Qt::Key_F3)},
           finding, bar2, [this] { nextDifference(); });
    finding->addSeparator();
    action(ActSums, "ActSums", tr("Checksums"), tr("Show the CRC-32 and SHA-256 of the image and of the bytes selected"),
           {QKeySequence(Qt::CTRL | Qt::Key_K)}, finding, bar, [this] {
               // The label is shown before updateSums() is called, since that returns at once
               // while it is hidden.
               LabelSums->setVisible(ActSums->isChecked());
               updateSums();
           });
    ActSums->setCheckable(true);

    // The bars' buttons for what does not fit have no caption of their own: unnamed, a screen
    // reader would announce just "check box".
    for (QToolBar* b : {bar, bar2})
        if (auto* more = b->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
            more->setAccessibleName(tr("More tools"));
    if (auto* more = menuBar()->findChild<QToolButton*>(QStringLiteral("qt_menubar_ext_button")))
        more->setAccessibleName(tr("More menus"));
    updateActions();
}

// The image and its origin are kept in any case, so ActChip can show them later; whether they
// replace what is in the view is decided after that. While a file is shown, the view is left
// alone.
void TFormHex::setChipImage(const QByteArray& image, const QString& origin) {
    chip_ = image;
    chipOrigin_ = origin;
    if (!showingChip_)
        return;
    // What the operator changed stays until it is saved or given up; what is being written
    // from here stays as it is shown.
    if (locked_ || (hasUnsavedChanges() && image != View1->image())) {
        // Unsaved changes hold the new image back only if it differs from what is shown: equal
        // bytes mean nothing would be lost, and display() then starts them afresh as unchanged.
        // The note stays in the status line until display() clears it. Both texts go into one
        // arg() call, so a "%2" inside origin is not taken for a place to fill.
        note_ = tr("a newer image was read from the chip (%1): %2 shows it").arg(origin, keyText(ActChip->shortcut()));
        updateStatus();
        return;
    }
    display(chip_, chipOrigin_, QString(), true);
}

// Asks about unsaved changes only if the bytes would really change. When the view already holds
// what was read from the chip, it is shown again without a question, and its undo history starts
// anew. False means the operator kept the changes.
bool TFormHex::showChipImage() {
    if (View1->image() != chip_ && !mayDiscard())
        return false;
    display(chip_, chipOrigin_, QString(), true);
    return true;
}

bool TFormHex::hasUnsavedChanges() const { return View1->edit().modified(); }

// True when the caller may replace the image: nothing is unsaved, or the operator agreed. No is
// the default answer, so a hasty Enter keeps the changes.
bool TFormHex::mayDiscard() {
    if (!hasUnsavedChanges())
        return true;
    return asker_.yesNo(this, tr("The image in the hex view (%1) has changes that were not saved. Throw them away?").arg(shownText()),
                        tr("Hex view"), Asker::Default::No);
}

// The one way a new image gets into the view. Whatever belonged to the old one goes with it: the
// names it was saved under, which imageName() would otherwise pass on for the new bytes, the note,
// and the comparison. Callers ask mayDiscard() first where changes could be lost; nothing is asked
// here.
void TFormHex::display(const QByteArray& image, const QString& name, const QString& path, bool chip) {
    showingChip_ = chip;
    shownName_ = name;
    shownPath_ = path;
    savedAs_.clear();
    savedPath_.clear();
    note_.clear();
    comparing_ = false;
    other_.clear();
    otherName_.clear();
    diff_ = Comparison();
    View1->setImage(image, nullptr);
    // With comparing_ now false this takes the marks away, hides the list and the other file's
    // row, and brings the sums, status and actions up to date.
    compare();
}

// Brings everything that depends on comparing_ and other_ in line with them. The view and the
// model are handed the address of diff_, a member that is assigned anew in place, so the pointer
// stays good for as long as the window lives.
void TFormHex::compare() {
    diff_ = comparing_ ? Comparison(span(View1->image()), span(other_)) : Comparison();
    View1->setDifferences(comparing_ ? &diff_ : nullptr);
    model_->reset(comparing_ ? &diff_ : nullptr);
    ListDiffs->setVisible(comparing_);
    LabelOther->setVisible(comparing_);
    refresh();
    // The row may not have changed, in which case the view has no reason to signal it, yet the
    // other file's line must be filled.
    rowChanged(View1->currentRow());
}

// Runs after a change to the bytes. The whole comparison is made again, since an edit can split,
// join, add or remove ranges. The view keeps the pointer to diff_ it got in compare(), while the
// model has to be told so that its rows are counted again.
void TFormHex::edited() {
    if (comparing_) {
        // The marks and the list follow the bytes as they now stand.
        diff_ = Comparison(span(View1->image()), span(other_));
        model_->reset(&diff_);
        // The reset took the list's current row away, so the range for the row being edited is
        // marked again. markRange() does this without moving the cursor, which must stay where the
        // operator types. With no ranges left there is none to mark.
        if (!diff_.ranges().empty())
            markRange(diff_.rangeIndexAt(uint32_t(View1->currentRow() * kBytesPerRow)));
    }
    refresh();
}

// For when the bytes or the comparison changed. sumsStale_ is set first so that updateSums() works
// the whole image out again; if the sums are hidden the flag simply waits until they are shown.
void TFormHex::refresh() {
    sumsStale_ = true;
    if (LabelSums->isVisible())
        updateSums();
    updateStatus();
    updateActions();
}

// False when the file could not be loaded, after the operator was told why; callers then leave the
// view as it was.
bool TFormHex::loadFile(const QString& path, QByteArray& out) {
    // Noted before the load, so the next dialog opens in this folder even if the file turns out to
    // be no image. The slash at the end is needed: imageName() puts a name straight after dir_.
    dir_ = QFileInfo(path).absolutePath() + QLatin1Char('/');
    try {
        // The limit is 524288 bytes, which is 4 Mbit: 524288 * 8 = 4194304.
        out = loadImage(path, kLargestChip).bytes;
        return true;
    } catch (const EChipflash& e) {
        asker_.error(this, e.message(), e.detail());
        return false;
    }
}

bool TFormHex::openFile(const QString& path) {
    QByteArray image;
    // Loaded before the question is asked, so nobody gives up changes for a file that cannot be
    // read.
    if (!loadFile(path, image) || !mayDiscard())
        return false;
    display(image, QFileInfo(path).fileName(), QFileInfo(path).absoluteFilePath(), false);
    return true;
}

// The image shown stays, so unsaved changes are no obstacle and nothing is asked. If the file
// cannot be loaded, an earlier comparison stays in place too.
bool TFormHex::compareWithFile(const QString& path) {
    QByteArray image;
    if (!loadFile(path, image))
        return false;
    comparing_ = true;
    other_ = image;
    otherName_ = QFileInfo(path).fileName();
    compare();
    // No first difference means the two are the same; the cursor then stays, and the status line
    // says so.
    if (const auto first = diff_.firstDifference())
        goToDifference(*first);
    return true;
}

// Writes what the view shows, edits included, and leaves the name shown as it was: only savedAs_
// and savedPath_ take the new file's.
bool TFormHex::saveImage(const QString& path) {
    dir_ = QFileInfo(path).absolutePath() + QLatin1Char('/');
    const QByteArray& image = View1->image();
    try {
        ::saveImage(path, image.constData(), image.size());
    } catch (const EChipflash& e) {
        asker_.error(this, e.message(), e.detail());
        return false;
    }
    // Reached only if the write did not throw, so after a failure the changes still count as
    // unsaved. The undo steps remain: taking one back after the save makes the image unsaved
    // again, and redoing it makes it saved.
    View1->markSaved();
    savedAs_ = QFileInfo(path).fileName();
    savedPath_ = QFileInfo(path).absoluteFilePath();
    message(tr("Saved %1 bytes to %2").arg(QString::number(image.size()), path));
    updateStatus();
    return true;
}

// A text that gives no address within an image of this size leaves the cursor where it is and the
// focus in the box, ready to be corrected.
bool TFormHex::goToAddress(const QString& text) {
    const auto address = parseAddress(text, View1->image().size());
    if (!address) {
        message(tr("Not an address of the image: %1").arg(text));
        return false;
    }
    View1->goToAddress(*address);
    View1->setFocus(Qt::OtherFocusReason);
    return true;
}

// Shows a range as current in the list without the list moving the cursor. setCurrentIndex()
// signals before it returns, so following_ needs to be set only around that call.
void TFormHex::markRange(size_t index) {
    following_ = true;
    ListDiffs->setCurrentIndex(model_->index(int(index)));
    following_ = false;
}

// The address may lie in the middle of a range, so the cursor goes to the address itself and the
// list only follows it.
void TFormHex::goToDifference(uint32_t address) {
    View1->goToAddress(address);
    markRange(diff_.rangeIndexAt(address));
}

// Steps by rows, not bytes: the search starts past the last address of the current row, so further
// differences in that row are passed over. With 16 bytes a row, row 2 gives 2 * 16 + 15 = 47 and
// the first address considered is 48.
bool TFormHex::nextDifference() {
    const auto at = diff_.differenceAfter(uint32_t(View1->currentRow() * kBytesPerRow + kBytesPerRow - 1));
    if (!at)
        return false;
    goToDifference(*at);
    return true;
}

// The mirror of nextDifference(): it looks before the first address of the current row, so with 16
// bytes a row, row 2 looks below 32.
bool TFormHex::previousDifference() {
    const auto at = diff_.differenceBefore(uint32_t(View1->currentRow() * kBytesPerRow));
    if (!at)
        return false;
    goToDifference(*at);
    return true;
}

bool TFormHex::find(bool backward) {
    const QString typed = EditFind->text();
    const bool asText = ComboFind->currentIndex() == 1;
    // Text is found as the text column shows it now: in code page 1251 or in ASCII.
    const ByteText how = View1->byteText();
    // Both parsers give nothing for an empty box as well as for text they cannot turn into bytes,
    // so one check covers the two.
    const auto needle = asText ? ImageEdit::parseText(typed, how) : ImageEdit::parseHex(typed);
    if (!needle) {
        message(!asText                      ? tr("Nothing to find: type bytes in hex (DE AD BE EF)")
                : how == ByteText::Cp1251 ? tr("Nothing to find: type text of code page 1251")
                                          : tr("Nothing to find: type ASCII text (\"1251 text\" finds code page 1251)"));
        return false;
    }
    // From the current byte on; after a find, from the byte after the one found.
    const auto sel = View1->selection();
    const qint64 here = sel ? sel->at : View1->cursor();
    // The match found is left selected, and its start is what the next search counts from. Moving
    // on by one byte rather than by the needle's length finds overlapping matches: AA AA in AA AA
    // AA is found at 0 and then at 1. Without a selection a forward search may match at the cursor
    // itself. Backward from 0 gives -1, for which ImageEdit::find() finds nothing.
    const qint64 from = backward ? here - 1 : (sel ? here + 1 : here);
    const auto at = View1->edit().find(*needle, from, backward);
    const QString what = asText ? QStringLiteral("\"%1\"").arg(typed) : typed.simplified();
    if (!at) {
        // what holds the operator's own text, so both arguments go into one arg() call: a "%2"
        // typed in the box stays as typed.
        message(backward ? tr("%1 is not found before %2").arg(what, hexAddress(uint32_t(std::max<qint64>(here, 0))))
                         : tr("%1 is not found after %2").arg(what, hexAddress(uint32_t(std::max<qint64>(here, 0)))));
        return false;
    }
    View1->setTextColumn(asText);
    // Selects the whole match, which also sets the starting point for Find next and Find previous.
    View1->select({*at, needle->size()});
    View1->setFocus(Qt::OtherFocusReason);
    message(tr("%1 found at %2").arg(what, hexAddress(uint32_t(*at))));
    return true;
}

// Asks for the byte and leaves the filling to fillSelection(). The selection is checked before the
// dialog opens, so the operator does not type a byte in vain.
void TFormHex::askFill() {
    const auto sel = View1->selection();
    if (!sel) {
        message(tr("Select the bytes to fill first: Shift with the arrow keys, or the mouse"));
        return;
    }
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("DialogFill"));
    dialog.setWindowTitle(tr("Fill"));
    auto* layout = new QVBoxLayout(&dialog);
    // Both ends shown are part of the range, hence end() - 1: 16 bytes from 0x10 are shown as 0x10
    // to 0x1F.
    auto* label = new QLabel(tr("Fill %1–%2 (%3) with the byte, in hex:")
                                 .arg(hexAddress(uint32_t(sel->at)), hexAddress(uint32_t(sel->end() - 1)), byteCount(uint64_t(sel->count))),
                             &dialog);
    auto* edit = new QLineEdit(fillText_, &dialog);
    edit->setObjectName(QStringLiteral("EditFillByte"));
    edit->selectAll();
    label->setBuddy(edit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(label);
    layout->addWidget(edit);
    layout->addWidget(buttons);
    edit->setFocus();
    if (!asker_.exec(dialog))
        return;
    const auto value = ImageEdit::parseHex(edit->text());
    // parseHex() takes any number of bytes, so the count is checked as well: "FF" and "0xFF" pass,
    // "FF FF" is two bytes and "F" is none.
    if (!value || value->size() != 1) {
        asker_.error(this, tr("Not a byte in hex: %1").arg(edit->text()), tr("Type two hex digits, FF for an erased byte."));
        return;
    }
    // Remembered only once it has proved to be a byte, so the next dialog never opens with text
    // that was refused.
    fillText_ = edit->text().trimmed();
    fillSelection(uint8_t(value->at(0)));
}

// Checks the selection for itself and does not rely on askFill() having done so. While the image
// is being written to the chip it does nothing and says nothing.
bool TFormHex::fillSelection(uint8_t value) {
    const auto sel = View1->selection();
    if (!sel) {
        message(tr("Select the bytes to fill first: Shift with the arrow keys, or the mouse"));
        return false;
    }
    if (locked_)
        return false;
    View1->fill(*sel, value);
    message(tr("Filled %1 from %2 with %3").arg(byteCount(uint64_t(sel->count)), hexAddress(uint32_t(sel->at)), hexByte(value)));
    return true;
}

void TFormHex::copy(bool asBytes) {
    if (View1->image().isEmpty())
        return;
    // With nothing selected the current byte is copied. An empty image has no such byte, which is
    // why it was turned away above.
    const auto r = View1->selection().value_or(ImageEdit::Range{View1->cursor(), 1});
    // Only one format is put in, raw bytes or hex text, so paste() can tell by the format what was
    // meant. The clipboard takes ownership of the object, so it is not deleted here.
    auto* data = new QMimeData;
    if (asBytes)
        data->setData(QLatin1String(kBytesMime), View1->image().mid(r.at, r.count));
    else
        data->setText(View1->edit().hexText(r));
    QApplication::clipboard()->setMimeData(data);
    message(tr("Copied %1 from %2").arg(byteCount(uint64_t(r.count)), hexAddress(uint32_t(r.at))));
}

// Overwrites and never inserts, as the image's size is fixed. The checks run before anything is
// written, so a refused paste leaves the image untouched and tells the operator why, except when
// the image is empty or locked.
bool TFormHex::paste() {
    if (View1->image().isEmpty() || locked_)
        return false;
    const QMimeData* m = QApplication::clipboard()->mimeData();
    std::optional<QByteArray> data;
    // Raw bytes come first and need no reading. Text is read by the column in use: "41 42" gives
    // the two bytes 41 42 in the hex column, but the five characters 34 31 20 34 32 in the text
    // column.
    if (m && m->hasFormat(QLatin1String(kBytesMime)))
        data = m->data(QLatin1String(kBytesMime));
    else if (m && m->hasText())
        data = View1->inTextColumn() ? ImageEdit::parseText(m->text(), View1->byteText()) : ImageEdit::parseHex(m->text());
    if (!data || data->isEmpty()) {
        message(!View1->inTextColumn()                ? tr("The clipboard holds no bytes in hex to paste")
                : View1->byteText() == ByteText::Cp1251 ? tr("The clipboard holds no text of code page 1251 to paste")
                                                        : tr("The clipboard holds no ASCII text to paste"));
        return false;
    }
    const auto sel = View1->selection();
    const qint64 at = sel ? sel->at : View1->cursor();
    // A selection has to match in length: 3 bytes over 4 selected are refused, as it would be
    // unclear what becomes of the fourth. Without a selection the bytes go in from the cursor.
    if (sel && sel->count != data->size()) {
        message(tr("The clipboard holds %1, the selection %2: a paste writes over as many bytes as it brings")
                    .arg(byteCount(uint64_t(data->size())), byteCount(uint64_t(sel->count))));
        return false;
    }
    // Ending exactly at the image's end is allowed: in an image of 524288 bytes, 2 bytes fit at
    // 524286 but not at 524287.
    if (at + data->size() > View1->image().size()) {
        message(tr("%1 from %2 would run past the image's end").arg(byteCount(uint64_t(data->size())), hexAddress(uint32_t(at))));
        return false;
    }
    View1->write(at, *data);
    message(tr("Pasted %1 at %2").arg(byteCount(uint64_t(data->size())), hexAddress(uint32_t(at))));
    return true;
}

QString TFormHex::shownText() const { return showingChip_ ? tr("Chip image (%1)").arg(shownName_) : shownName_; }

// Says where the bytes sent to the chip come from. Open a.bin, change a byte and save as b.bin:
// the bytes differ from a.bin and nothing is unsaved, so the name is b.bin. Undo that change and
// a.bin holds them again, so the first case gives a.bin. Change another byte without saving and no
// file holds them, so a name marked as changed is made up.
QString TFormHex::imageName() const {
    // A file that holds just what is shown is that file.
    if (!showingChip_ && View1->edit().changedCount() == 0 && !shownPath_.isEmpty())
        return shownPath_;
    if (!View1->edit().modified() && !savedPath_.isEmpty())
        return savedPath_;
    QString name = showingChip_ ? tr("chip image (%1)").arg(shownName_) : shownName_;
    if (View1->edit().changedCount() > 0)
        name = tr("%1, changed in the hex view").arg(name);
    // A name of the file's folder, so that where the chip's writes say they came from stays
    // where the files are.
    const QString dir = shownPath_.isEmpty() ? dir_ : QFileInfo(shownPath_).absolutePath() + QLatin1Char('/');
    return dir + name;
}

// Holds back only Program and Write; the image can still be edited, opened and saved while the
// chip is busy with something else.
void TFormHex::setChipBusy(bool busy) {
    chipBusy_ = busy;
    updateActions();
}

// Emits the request and keeps the view locked until the emit returns. A receiver connected
// directly has to finish its work before it returns, since the lock is lifted right after.
void TFormHex::requestChip(bool program) {
    if (View1->image().isEmpty() || chipBusy_ || locked_)
        return;
    // A copy: what goes to the chip is what is shown now, and the view takes no change until
    // it has gone.
    const QByteArray image = View1->image();
    const QString name = imageName();
    // The receiver may let events through, and the window may be deleted meanwhile. The pointer
    // then becomes null, and no member may be touched after the emit.
    QPointer<TFormHex> self(this);
    locked_ = true;
    View1->setReadOnly(true);
    // Called with locked_ set, so undo, redo, paste, fill, opening and another write are greyed
    // out for the time being.
    updateActions();
    if (program)
        emit programRequested(image, name);
    else
        emit writeRequested(image, name);
    if (!self)
        return;
    locked_ = false;
    View1->setReadOnly(false);
    updateActions();
    // Drops "being written to the chip" from the status and keeps any note setChipImage() left
    // while the view was locked.
    updateStatus();
}

// Must run after each change to the image, the undo steps, locked_ or chipBusy_, as nothing else
// brings the actions in line.
void TFormHex::updateActions() {
    const bool has = !View1->image().isEmpty();
    const bool free = has && !locked_;
    ActUndo->setEnabled(!locked_ && View1->edit().canUndo());
    ActRedo->setEnabled(!locked_ && View1->edit().canRedo());
    for (QAction* a : {ActPaste, ActFill})
        a->setEnabled(free);
    for (QAction* a : {ActChip, ActOpen})
        a->setEnabled(!locked_);
    for (QAction* a : {ActProgram, ActWrite})
        a->setEnabled(free && !chipBusy_);
    // These only read the image, so they stay usable while it is being written.
    for (QAction* a : {ActSave, ActCopyHex, ActCopyBytes, ActSelectAll})
        a->setEnabled(has);
}

// Hidden sums cost nothing, as the work is skipped until they are shown. The whole image is summed
// only when sumsStale_ says its bytes may have changed, the selection each time, so moving the
// cursor does not hash the image again.
void TFormHex::updateSums() {
    if (!LabelSums->isVisible())
        return;
    const ImageEdit& e = View1->edit();
    // The CRC is padded to eight digits: 0x1A2B reads 00001a2b.
    auto line = [](const ImageEdit::Sums& s) {
        return tr("CRC-32 %1  SHA-256 %2").arg(s.crc32, 8, 16, QLatin1Char('0')).arg(QString::fromLatin1(s.sha256.toHex()));
    };
    if (sumsStale_) {
        wholeSums_ = tr("Image, %1: %2").arg(byteCount(uint64_t(e.size())), line(e.sums()));
        sumsStale_ = false;
    }
    QString text = wholeSums_;
    if (const auto sel = View1->selection())
        text += QLatin1Char('\n') + tr("Selection %1–%2, %3: %4")
                                        .arg(hexAddress(uint32_t(sel->at)), hexAddress(uint32_t(sel->end() - 1)),
                                             byteCount(uint64_t(sel->count)), line(e.sums(*sel)));
    LabelSums->setText(text);
}

// Shows the other file's bytes of the same row, to be read against the view's. compare() calls it
// directly as well, when it is the other file that has changed and not the row.
void TFormHex::rowChanged(qint64 row) {
    if (!comparing_)
        return;
    LabelOther->setText(tr("%1: %2").arg(otherName_, rowHex(other_, row)));
}

// Covers the status label for 8 seconds, after which the label shows again by itself; lasting
// facts therefore belong in updateStatus().
void TFormHex::message(const QString& text) { statusBar()->showMessage(text, 8000); }

// Puts the status line and the window's title together afresh from the present state, so whoever
// changes a part of that state has only to call this.
void TFormHex::updateStatus() {
    const QByteArray& image = View1->image();
    const ImageEdit& e = View1->edit();
    QString shown;  // which file or read it came from, as the title says it too
    QString s;
    // Null and empty are told apart: only a null image counts as none, while one of zero bytes
    // that is not null is shown by name with 0 bytes.
    if (image.isNull() && (showingChip_ || chip_.isNull())) {
        s = tr("No image read from the chip yet");
    } else if (!image.isNull()) {
        shown = shownText();
        s = tr("%1, %2 bytes").arg(shown, QString::number(image.size()));
        // Changed and not saved are two different things. After 3 bytes are changed and saved, "3
        // changed" stays, as it is counted against the opened image, and "not saved" goes. Undo
        // all of it after that and nothing is changed, yet the image is not saved.
        if (e.changedCount() > 0)
            s += tr("; %1 changed").arg(byteCount(uint64_t(e.changedCount())));
        if (e.modified())
            s += tr(", not saved");
        else if (!savedAs_.isEmpty())
            s += tr(", saved to %1").arg(savedAs_);
    }
    if (comparing_) {
        // The file name is filled in after the two numbers, so a "%1" within it is not taken for a
        // place to fill.
        if (diff_.equal())
            s += tr("; the same as %1").arg(otherName_);
        else
            s += tr("; %1 bytes in %2 ranges differ from %3").arg(diff_.count()).arg(diff_.ranges().size()).arg(otherName_);
        // Said separately, since a count of differing bytes alone does not tell that the lengths
        // differ.
        if (other_.size() != image.size())
            s += tr("; %1 has %2 bytes").arg(otherName_, QString::number(other_.size()));
    }
    if (locked_)
        s += tr("; being written to the chip");
    if (!note_.isEmpty())
        s += QStringLiteral("; ") + note_;
    LabelStatus->setText(s);

    QString title = tr("Hex view");
    // shown is empty when there is no image, and the title then stays plain. Bytes that differ
    // from the opened image with nothing unsaved mean it was saved, so savedAs_ has the name to
    // give.
    if (!shown.isEmpty()) {
        title = tr("Hex view: %1").arg(shown);
        if (e.modified())
            title += tr(" (changed, not saved)");
        else if (e.changedCount() > 0)
            title += tr(" (changed, saved to %1)").arg(savedAs_);
    }
    setWindowTitle(title);
}
