#pragma once
// Exceptions that handlers may let escape: the guard around every bound handler shows them
// in the standard error box.
#include <stdexcept>
#include <string>

#include <QString>

class EChipflash : public std::runtime_error {
public:
    explicit EChipflash(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// Errors of the serial component: opening, configuring, writing, the port list.
class EComPort : public EChipflash { using EChipflash::EChipflash; };

// A text that is not a number.
class EConvertError : public EChipflash { using EChipflash::EChipflash; };

// File input and output.
class EInOutError : public EChipflash { using EChipflash::EChipflash; };

// Loading or storing the port settings.
class EIniError : public EChipflash { using EChipflash::EChipflash; };
