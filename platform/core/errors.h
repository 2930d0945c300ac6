// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Exceptions that handlers may let escape: the guard around every bound handler shows them
// in the standard error box.
#include <stdexcept>
#include <string>

#include <QString>

class EChipflash : public std::runtime_error {
public:
    explicit EChipflash(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    // The message stays what the program has always said; the detail under it names the
    // device or file, the system's reason and what the operator can do about it.
    EChipflash(const QString& message, const QString& detail)
        : std::runtime_error(message.toStdString()), message_(message), detail_(detail) {}
    // As given: what() would end the text at a NUL and lose what UTF-8 cannot carry.
    QString message() const { return message_; }
    const QString& detail() const { return detail_; }

private:
    QString message_;
    QString detail_;
};

// Errors of the serial component: opening, configuring, writing, the port list.
class EComPort : public EChipflash { using EChipflash::EChipflash; };

// A text that is not a number.
class EConvertError : public EChipflash { using EChipflash::EChipflash; };

// File input and output.
class EInOutError : public EChipflash { using EChipflash::EChipflash; };

// Loading or storing the port settings.
class EIniError : public EChipflash { using EChipflash::EChipflash; };
