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

// A byte as one character of a text column or a log line: in code page 1251, as the
// programmer's own texts read bytes, or in ASCII, as an English reader does (to them 0xC0 is a
// byte, not the letter "А"). What does not show (a control character, a byte the code page has
// no letter for, in ASCII everything from 0x7F on) is ".".
enum class ByteText { Cp1251, Ascii };
QChar byteTextChar(unsigned char b, ByteText how);
// The byte that stands for c; none when the code page lacks it.
std::optional<unsigned char> charToCp1251(QChar c);
QString cp1251ToString(const unsigned char* data, int n);
QString cp1251ToString(QByteArrayView bytes);
// A character the code page lacks becomes '?', as the Windows conversion writes it.
QByteArray stringToCp1251(const QString& s);
