// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The rows of a chip image, 16 bytes each, drawn only where they are in view, so a whole 4 Mbit
// image (32,768 rows) scrolls as smoothly as a small one. One row is the current one: the keys
// move it, the window's actions jump it, and a screen reader hears it as a line of text.
#include <QAbstractScrollArea>
#include <QByteArray>

#include "hexview/hexrows.h"

class HexView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit HexView(QWidget* parent = nullptr);

    // The image shown and, when compared, where it differs from the other one (kept by the
    // caller for as long as it is shown; nullptr: nothing marked).
    void setImage(const QByteArray& image, const Comparison* diff = nullptr);
    const QByteArray& image() const { return image_; }
    const Comparison* differences() const { return diff_; }

    // How the text column reads the bytes; the language's way at first.
    void setByteText(ByteText how);
    ByteText byteText() const { return byteText_; }

    qint64 rowCount() const { return hexrows::rowCount(image_.size()); }
    qint64 currentRow() const { return row_; }
    // Makes the row of address current and scrolls it into view.
    void goToAddress(uint32_t address);
    void setCurrentRow(qint64 row);
    QString currentRowText() const;
    // The first row in view and how many rows the view shows.
    qint64 topRow() const;
    int rowsInView() const;

signals:
    void currentRowChanged(qint64 row);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;

private:
    void updateScrollBars();
    int rowHeight() const;
    qreal charWidth() const;

    QByteArray image_;
    const Comparison* diff_ = nullptr;
    qint64 row_ = 0;
    ByteText byteText_;
};

// Makes the view's screen reader interface the one Qt finds; once per program is enough.
void installHexViewAccessible();
