// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The hex view window: a chip image in rows of 16 bytes (the last one read from the chip, or a
// file), where it is mended and from where it is written. Compared with a file when asked: the
// differing bytes marked, their ranges listed, keys to go from one difference to the next.
// Edited in place, overwriting (a chip image has a fixed size): the bytes changed since it was
// opened marked apart from the differences, a range filled or pasted over, every change undone
// and made again a step at a time, bytes or text found, the checksums of the whole and of the
// selection shown. Saved in any image format, or handed to the main window to program the chip
// with or to write over an erased one. Like the traffic log, closing it only hides it: nothing
// edited is lost that way.
#include <QByteArray>
#include <QMainWindow>

#include "hexview/hexrows.h"

class Asker;
class HexView;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class DifferencesModel;

class TFormHex : public QMainWindow {
    Q_OBJECT
public:
    explicit TFormHex(Asker& asker, QWidget* parent = nullptr);
    ~TFormHex() override;

    // The last image read from the chip and what it was read by; shown at once when the chip's
    // image is what the window shows and nothing shown would be lost by it.
    void setChipImage(const QByteArray& image, const QString& origin);
    // Shows it (the window's "Chip image" action); false when the operator keeps the changes
    // not saved instead.
    bool showChipImage();
    // Shows the file's image / compares what is shown with a file; false (and the error box)
    // when the file cannot be taken, or when the operator keeps the changes not saved.
    bool openFile(const QString& path);
    bool compareWithFile(const QString& path);
    // Saves what is shown, whole or not at all, in the format the name's extension asks for.
    bool saveImage(const QString& path);
    // The address as the edit boxes take it; false when it is not one of the image.
    bool goToAddress(const QString& text);
    // False when there is no further difference that way.
    bool nextDifference();
    bool previousDifference();
    // What the find box holds, as hex bytes or as text by its list, from the current byte on
    // (back); the bytes found are selected. False when they are not there.
    bool find(bool backward = false);
    // The selection filled with the byte; false when nothing is selected.
    bool fillSelection(uint8_t value);
    // The selection (or the current byte) to the clipboard, as hex text or as the bytes.
    void copy(bool asBytes);
    // The clipboard's bytes over the selection (as many as it holds) or from the current byte;
    // false when they are not the selection's length or run past the end.
    bool paste();

    // Changes that were not saved anywhere.
    bool hasUnsavedChanges() const;
    // True when nothing unsaved would be lost, or the operator says it may be.
    bool mayDiscard();
    // What the image shown is called where it is written: the file it came from while it holds
    // what the file does, else a name that says where it came from and that it was changed.
    QString imageName() const;
    // Something runs on the chip: programming and writing wait for it.
    void setChipBusy(bool busy);

    HexView* View1;
    QListView* ListDiffs;
    QLineEdit* EditAddress;
    QLineEdit* EditFind;
    QComboBox* ComboFind;  // what the find box holds: hex bytes or text
    QLabel* LabelOther;
    QLabel* LabelSums;
    QLabel* LabelStatus;
    QAction* ActChip;
    QAction* ActOpen;
    QAction* ActCompare;
    QAction* ActSave;
    QAction* ActProgram;
    QAction* ActWrite;
    QAction* ActUndo;
    QAction* ActRedo;
    QAction* ActCopyHex;
    QAction* ActCopyBytes;
    QAction* ActPaste;
    QAction* ActSelectAll;
    QAction* ActFill;
    QAction* ActColumn;
    QAction* ActFind;
    QAction* ActFindNext;
    QAction* ActFindPrevious;
    QAction* ActGoTo;
    QAction* ActNext;
    QAction* ActPrevious;
    QAction* ActCp1251;  // checked: the text column in code page 1251, else ASCII
    QAction* ActSums;

signals:
    // The operator asked to program the chip with the image shown / to write it over an erased
    // chip; image is what is shown, name what it is called (imageName()). The image cannot be
    // changed until the handler returns.
    void programRequested(const QByteArray& image, const QString& name);
    void writeRequested(const QByteArray& image, const QString& name);

private:
    void buildActions();
    void display(const QByteArray& image, const QString& name, const QString& path, bool chip);
    // The comparison made again over the bytes as they now stand.
    void compare();
    void edited();
    // The status, the title, the checksums and the actions, after the bytes or what they are
    // compared with changed.
    void refresh();
    // Which file or read the image came from: "image.bin", "Chip image (read into chip.bin)".
    QString shownText() const;
    void updateStatus();
    void updateActions();
    void updateSums();
    void rowChanged(qint64 row);
    void message(const QString& text);
    // Shows the range in the list as the one the view is at.
    void markRange(size_t index);
    void goToDifference(uint32_t address);
    bool loadFile(const QString& path, QByteArray& out);
    void askFill();
    void requestChip(bool program);

    Asker& asker_;
    QByteArray chip_;
    QString chipOrigin_;
    bool showingChip_ = false;
    QString shownName_;  // the file's name, or what read the chip's image
    QString shownPath_;  // the file's path; empty for the chip's image
    QString savedAs_;    // the file it was last saved to, its name and its path
    QString savedPath_;
    QString note_;       // a newer chip image waits
    bool comparing_ = false;
    QByteArray other_;
    QString otherName_;
    Comparison diff_;
    bool following_ = false;  // the list follows the view, not the other way round
    bool chipBusy_ = false;
    bool locked_ = false;     // the chip is being written from here: the image stays as it is
    bool sumsStale_ = true;   // the whole image's checksums must be made again
    QString wholeSums_;
    QString fillText_ = QStringLiteral("FF");
    DifferencesModel* model_;
    QString dir_;  // where the file dialogs start
};
