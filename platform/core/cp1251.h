#pragma once
// The Windows Cyrillic code page, in which the device's bytes are shown as characters.
#include <QChar>
#include <QString>

QChar cp1251ToChar(unsigned char b);
QString cp1251ToString(const unsigned char* data, int n);
