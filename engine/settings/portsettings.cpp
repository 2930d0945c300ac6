// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/settings/portsettings.h"

#include <algorithm>

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#include "engine/input/boxnumber.h"
#include "platform/core/errors.h"
#include "platform/core/inifile.h"
#include "platform/core/tcomport.h"

namespace {
const QString kSection = QStringLiteral("ComPort1");
}  // namespace

QString settingsFilePath() {
    return settingsFilePath(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
}

QString settingsFilePath(const QString& configDir) {
    return configDir + QStringLiteral("/chipflash/comport.ini");
}

void loadPortSettings(TComPort& port, const QString& iniPath) {
    // One read of the file: every key from the same store, whoever stores meanwhile.
    const IniFile::Contents ini = IniFile(iniPath).read();
    const auto read = [&](const char* key, const QString& def) {
        return ini.readString(kSection, QString::fromLatin1(key), def);
    };
    bool ok = true;
    QString why;  // what went wrong underneath, for the error box's detail
    const auto failed = [&](const std::exception& e) {
        ok = false;
        if (!why.isEmpty())
            return;
        if (const auto* c = dynamic_cast<const EChipflash*>(&e))
            why = c->detail().isEmpty() ? c->message() : c->message() + QLatin1Char('\n') + c->detail();
        else
            why = QString::fromLocal8Bit(e.what());
    };
    port.beginUpdate();
    try {
        const ComSettings& s = port.settings();
        port.setPort(read("Port", s.Port));
        port.setBaudRate(strToBaudRate(read("BaudRate", baudRateToStr(s.BaudRate))));
        if (s.BaudRate == TBaudRate::brCustom) {
            // The default is the usual rate, not whatever custom rate the port had before.
            const QString text = read("CustomBaudRate", QStringLiteral("9600"));
            port.setCustomBaudRate(tryBoxNumber(text).value_or(9600));
        }
        port.setStopBits(strToStopBits(read("StopBits", stopBitsToStr(s.StopBits))));
        port.setDataBits(strToDataBits(read("DataBits", dataBitsToStr(s.DataBits))));
        port.setParity(strToParity(read("Parity", parityToStr(s.Parity))));
        port.setFlowControl(
            strToFlowControl(read("FlowControl", flowControlToStr(s.FlowControl.summary()))));
    } catch (const std::exception& e) {
        failed(e);
    }
    // The batch must end whatever happened, or the port would never re-configure again.
    try {
        port.endUpdate();
    } catch (const std::exception& e) {
        failed(e);
    }
    if (!ok)
        throw EIniError(QCoreApplication::translate("Errors", "Failed to load settings"),
                        QDir::toNativeSeparators(iniPath) + QLatin1Char('\n') + why);
}

void storePortSettings(const TComPort& port, const QString& iniPath) {
    const ComSettings& s = port.settings();
    QList<std::pair<QString, QString>> keys{
        {QStringLiteral("Port"), s.Port},
        {QStringLiteral("BaudRate"), baudRateToStr(s.BaudRate)},
    };
    // An older CustomBaudRate stays in the file when the rate is a listed one again.
    if (s.BaudRate == TBaudRate::brCustom)
        keys.append({QStringLiteral("CustomBaudRate"), QString::number(s.CustomBaudRate)});
    keys.append({{QStringLiteral("StopBits"), stopBitsToStr(s.StopBits)},
                 {QStringLiteral("DataBits"), dataBitsToStr(s.DataBits)},
                 {QStringLiteral("Parity"), parityToStr(s.Parity)},
                 {QStringLiteral("FlowControl"), flowControlToStr(s.FlowControl.summary())}});
    // One replacement of the file: another window or chipflash-cli storing at the same moment
    // loses none of its keys, and a load sees this store whole or not at all.
    IniFile ini(iniPath);
    if (!ini.writeStrings(kSection, keys))
        throw EIniError(QCoreApplication::translate("Errors", "Failed to store settings"),
                        QDir::toNativeSeparators(iniPath) + QStringLiteral(": ") + ini.errorString());
}
