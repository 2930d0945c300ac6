// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gui/digitrun.h"

#include <cmath>

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

namespace {

// Every pair of digits once: a layout of it shows each digit's glyph and how far the layout
// sets every pair apart.
const char kEveryPair[] =
    "00102030405060708091121314151617181922324252627282933435363738394454647484955657585966768697787988990";

// The glyphs a layout gives its text in one line, and where it sets them.
bool layOut(QTextLayout& layout, QGlyphRun& run, QTextLine* lineOut = nullptr) {
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1e6);
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    if (runs.size() != 1 || runs[0].glyphIndexes().size() != layout.text().size())
        return false;
    run = runs[0];
    if (lineOut)
        *lineOut = line;
    return true;
}

}  // namespace

bool DigitRun::learn(QLabel* label) {
    usable_ = false;
    font_ = label->font();
    dpr_ = label->devicePixelRatioF();
    height_for_ = label->contentsRect().height();
    QTextLayout layout(QString::fromLatin1(kEveryPair), font_, label);
    QTextLine line;
    QGlyphRun run;
    if (!layOut(layout, run, &line))
        return false;
    const QList<quint32> glyphs = run.glyphIndexes();
    const QList<QPointF> at = run.positions();
    bool seen[10] = {};
    for (int i = 0; kEveryPair[i]; ++i) {
        const int d = kEveryPair[i] - '0';
        if (seen[d] && glyph_[d] != glyphs[i])
            return false;
        seen[d] = true;
        glyph_[d] = glyphs[i];
        if (kEveryPair[i + 1])
            step_[d][kEveryPair[i + 1] - '0'] = at[i + 1].x() - at[i].x();
    }
    raw_ = run.rawFont();
    ascent_ = line.ascent();
    height_ = line.height();
    baseline_ = at[0].y();
    // What the pairs say of another number must be what a layout makes of it.
    static const char kCheck[] = "98765432101234567890110011";
    QTextLayout checkLayout(QString::fromLatin1(kCheck), font_, label);
    QGlyphRun check;
    if (!layOut(checkLayout, check) || at[0].x() != 0)
        return false;
    const QList<QPointF> checkAt = check.positions();
    qreal x = 0;
    for (int i = 0; kCheck[i]; ++i) {
        if (check.glyphIndexes()[i] != glyph_[kCheck[i] - '0'] || std::abs(checkAt[i].x() - x) > 1e-6 ||
            checkAt[i].y() != baseline_)
            return false;
        if (kCheck[i + 1])
            x += step_[kCheck[i] - '0'][kCheck[i + 1] - '0'];
    }
    // And what is painted from them must be what the text drawing paints, in a box as tall as
    // the label's.
    const int h = label->contentsRect().height();
    const QString checkText = QString::fromLatin1(kCheck);
    const QRect box(0, 0, int(std::ceil(checkLayout.lineAt(0).naturalTextWidth())) + 4, std::max(h, 1));
    // As the label's own surface: its device pixel ratio and its screen's resolution, which the
    // font's size in pixels follows.
    QImage drawn(box.size() * dpr_, QImage::Format_ARGB32_Premultiplied);
    drawn.setDevicePixelRatio(dpr_);
    drawn.setDotsPerMeterX(qRound(label->logicalDpiX() / 0.0254));
    drawn.setDotsPerMeterY(qRound(label->logicalDpiY() / 0.0254));
    drawn.fill(Qt::transparent);
    QImage set = drawn;
    {
        QPainter p(&drawn);
        p.setFont(font_);
        p.drawText(box, int(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextForceLeftToRight), checkText);
    }
    {
        QPainter p(&set);
        draw(p, box, checkText);
    }
    usable_ = drawn == set;
    return usable_;
}

void DigitRun::draw(QPainter& painter, const QRect& r, const QString& text) const {
    // Where the text drawing puts a line: centred on the box's height, from its left.
    const QPointF origin(r.x(), r.y() + (r.height() - height_) / 2 + ascent_ - baseline_);
    QList<quint32> glyphs;
    QList<QPointF> at;
    glyphs.reserve(text.size());
    at.reserve(text.size());
    qreal x = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int d = text[i].unicode() - '0';
        glyphs << glyph_[d];
        at << QPointF(x, baseline_);
        if (i + 1 < text.size())
            x += step_[d][text[i + 1].unicode() - '0'];
    }
    QGlyphRun run;
    run.setRawFont(raw_);
    run.setGlyphIndexes(glyphs);
    run.setPositions(at);
    painter.drawGlyphRun(origin, run);
}

bool DigitRun::paint(QLabel* label, QPainter& painter) {
    const QString text = label->text();
    if (text.isEmpty() || text.size() > 20 || label->frameWidth() != 0 || label->margin() != 0 ||
        label->indent() > 0 || label->wordWrap() || label->alignment() != (Qt::AlignLeft | Qt::AlignVCenter) ||
        label->layoutDirection() != Qt::LeftToRight ||
        label->style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0)
        return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    if (!(font_ == label->font()) || dpr_ != label->devicePixelRatioF() || height_for_ != label->contentsRect().height())
        learn(label);
    if (!usable_)
        return false;
    painter.setPen(QPen(label->palette().brush(label->foregroundRole()), painter.pen().widthF()));
    draw(painter, label->contentsRect(), text);
    return true;
}
