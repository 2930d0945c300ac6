// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Windows Cyrillic code page, in which the device's bytes are shown as characters and the
// log box and comport.ini keep their text. The one table of it.
#include <optional>

#include <QByteArray>
#include <QByteArrayView>
#include <QChar>
#include <QString>

QChar cp1251ToChar(unsigned char b);
// The byte that stands for c; none when the code page lacks it.
std::optional<unsigned char> charToCp1251(QChar c);
QString cp1251ToString(const unsigned char* data, int n);
QString cp1251ToString(QByteArrayView bytes);
// A character the code page lacks becomes '?', as the Windows conversion writes it.
QByteArray stringToCp1251(const QString& s);
