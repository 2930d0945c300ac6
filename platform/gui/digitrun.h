// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A number painted as a label paints its text, without laying the text out anew.
//
// A running transfer's counter gets a new number at every tick, and QLabel lays out and shapes
// each one before painting it: most of what a paint of the counter costs. A digit's glyph, and
// how far the next digit is set from it (fonts kern a few pairs, such as "11"), do not depend on
// the rest of the number, so both are found once from a layout of every pair of digits, and a
// number is set from them. A second number, laid out and drawn as text, checks both the places
// and the picture; where that does not hold (the font, the style, the label's settings), the
// label paints as it always does.
#include <QFont>
#include <QGlyphRun>
#include <QRawFont>
#include <QRect>
#include <QString>

class QLabel;
class QPainter;

class DigitRun {
public:
    // Paints the label's text if it is a number and the label is plain; false: paint it as usual.
    bool paint(QLabel* label, QPainter& painter);

private:
    bool learn(QLabel* label);
    void draw(QPainter& painter, const QRect& box, const QString& digits) const;

    QFont font_;                 // what the glyphs below were found for
    qreal dpr_ = 0;
    int height_for_ = -1;        // the label's height they were checked in
    bool usable_ = false;
    QRawFont raw_;
    quint32 glyph_[10] = {};
    qreal step_[10][10] = {};  // from a digit to the next
    qreal ascent_ = 0, height_ = 0;  // of the line a layout makes
    qreal baseline_ = 0;             // where in that line its glyphs stand
};
