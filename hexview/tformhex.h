// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The hex view window: a chip image in rows of 16 bytes (the last one read from the chip, or a
// file), compared with a file when asked: the differing bytes marked, their ranges listed, and
// keys to go from one difference to the next and to any address. Like the traffic log, closing
// it only hides it.
#include <QByteArray>
#include <QMainWindow>

#include "hexview/hexrows.h"

class Asker;
class HexView;
class QAction;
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
    // image is what the window shows.
    void setChipImage(const QByteArray& image, const QString& origin);
    // Shows it (the window's "Chip image" action).
    void showChipImage();
    // Shows the file's image / compares what is shown with a file; false (and the error box)
    // when the file cannot be taken.
    bool openFile(const QString& path);
    bool compareWithFile(const QString& path);
    // Saves what is shown, whole or not at all.
    bool saveImage(const QString& path);
    // The address as the edit boxes take it; false when it is not one of the image.
    bool goToAddress(const QString& text);
    // False when there is no further difference that way.
    bool nextDifference();
    bool previousDifference();

    HexView* View1;
    QListView* ListDiffs;
    QLineEdit* EditAddress;
    QLabel* LabelOther;
    QLabel* LabelStatus;
    QAction* ActChip;
    QAction* ActOpen;
    QAction* ActCompare;
    QAction* ActSave;
    QAction* ActGoTo;
    QAction* ActNext;
    QAction* ActPrevious;
    QAction* ActCp1251;  // checked: the text column in code page 1251, else ASCII

private:
    void display(const QByteArray& image, const QString& name, bool chip);
    void compare(const QByteArray& other, const QString& name);
    void updateStatus();
    void rowChanged(qint64 row);
    // Shows the range in the list as the one the view is at.
    void markRange(size_t index);
    void goToDifference(uint32_t address);
    bool loadFile(const QString& path, QByteArray& out);

    Asker& asker_;
    QByteArray chip_;
    QString chipOrigin_;
    bool showingChip_ = false;
    QByteArray shown_;
    QString shownName_;
    bool comparing_ = false;
    QByteArray other_;
    QString otherName_;
    Comparison diff_;
    bool following_ = false;  // the list follows the view, not the other way round
    DifferencesModel* model_;
    QString dir_;  // where the file dialogs start
};
