// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/core/printable.h"

QString printableName(const QString& name) {
    QString out = name;
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        if (u < 0x20)
            c = QChar(char16_t(0x2400 + u));
        else if (u == 0x7F)
            c = QChar(char16_t(0x2421));
        // The other line breaks a text box and a painter honour: shown as the newline symbol.
        else if (u == 0x85 || u == 0x2028 || u == 0x2029)
            c = QChar(char16_t(0x2424));
    }
    return out;
}
