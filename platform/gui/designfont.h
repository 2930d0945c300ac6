#pragma once
#include <QFont>

// The windows' font: 8 points of a plain sans serif, 11 pixels high.
inline QFont designFont() {
    QFont f;
    f.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"),
                   QStringLiteral("DejaVu Sans")});
    f.setPixelSize(11);
    return f;
}
