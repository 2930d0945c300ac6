// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QFont>

// The windows' font: 8 points of a plain sans serif, 11 pixels high. These are the logical
// pixels the controls are placed in, so the text grows with the desktop's scale factor together
// with the boxes it has to fit; a point size would grow alone under a forced font DPI and cut
// the captions off.
inline QFont designFont() {
    QFont f;
    f.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"),
                   QStringLiteral("DejaVu Sans")});
    f.setPixelSize(11);
    return f;
}
