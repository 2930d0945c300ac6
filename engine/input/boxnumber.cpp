// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/input/boxnumber.h"

#include <QCoreApplication>

#include "platform/core/errors.h"

std::optional<int32_t> tryBoxNumber(const QString& text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    int base = 10;
    if (i < n && (text[i] == QLatin1Char('$') || text[i] == QLatin1Char('x') || text[i] == QLatin1Char('X'))) {
        base = 16;
        ++i;
    } else if (i + 1 < n && text[i] == QLatin1Char('0') &&
               (text[i + 1] == QLatin1Char('x') || text[i + 1] == QLatin1Char('X'))) {
        base = 16;
        i += 2;
    }
    if (i == n)
        return std::nullopt;
    int64_t value = 0;
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        int d;
        if (c >= u'0' && c <= u'9')
            d = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            d = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F')
            d = c - u'A' + 10;
        else
            return std::nullopt;
        value = value * base + d;
        if (value > int64_t(1) << 31)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value > INT32_MAX || value < INT32_MIN)
        return std::nullopt;
    return int32_t(value);
}

int32_t boxNumber(const QString& text) {
    if (auto v = tryBoxNumber(text))
        return *v;
    throw EConvertError(QCoreApplication::translate("Errors", "'%1' is not a valid integer value").arg(text));
}

std::optional<uint8_t> tryBoxByte(const QString& text) {
    const auto v = tryBoxNumber(text);
    if (!v || *v < 0 || *v > 255)
        return std::nullopt;
    return uint8_t(*v);
}

uint8_t boxByte(const QString& text) {
    if (auto v = tryBoxByte(text))
        return *v;
    throw EConvertError(QCoreApplication::translate("Errors", "'%1' is not a byte (0 .. 255)").arg(text));
}

bool boxNumberChar(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F') || u == u'$' ||
           u == u'x' || u == u'X' || u == u'+' || u == u'-' || u == u' ' || u == u'.';
}
