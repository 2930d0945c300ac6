// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The line settings of the serial component, as a value, with their text forms.
#include <cstdint>

#include <QString>
#include <QStringList>

enum class TBaudRate {
    brCustom, br110, br300, br600, br1200, br2400, br4800, br9600, br14400, br19200,
    br38400, br56000, br57600, br115200, br128000, br256000
};
enum class TDataBits { dbFive, dbSix, dbSeven, dbEight };
enum class TStopBits { sbOneStopBit, sbOne5StopBits, sbTwoStopBits };
enum class TParityBits { prNone, prOdd, prEven, prMark, prSpace };
enum class TFlowControl { fcHardware, fcSoftware, fcNone, fcCustom };
enum class TRTSFlowControl { rtsDisable, rtsEnable, rtsHandshake, rtsToggle };
enum class TDTRFlowControl { dtrDisable, dtrEnable, dtrHandshake };

struct TComFlowControl {
    TRTSFlowControl ControlRTS = TRTSFlowControl::rtsDisable;
    TDTRFlowControl ControlDTR = TDTRFlowControl::dtrDisable;
    bool OutCTSFlow = false;
    bool OutDSRFlow = false;
    bool XonXoffIn = false;
    bool XonXoffOut = false;

    // The summary that the file and the dialog show.
    TFlowControl summary() const;
    // Sets the four settings that a summary stands for; fcCustom changes nothing.
    void set(TFlowControl fc);

    bool operator==(const TComFlowControl&) const = default;
};

struct ComSettings {
    QString Port = QStringLiteral("COM1");
    TBaudRate BaudRate = TBaudRate::br57600;
    int32_t CustomBaudRate = 9600;
    TDataBits DataBits = TDataBits::dbEight;
    TStopBits StopBits = TStopBits::sbOneStopBit;
    TParityBits Parity = TParityBits::prNone;
    TComFlowControl FlowControl;

    // The line speed in force: the listed rate, or CustomBaudRate for brCustom.
    int32_t bitsPerSecond() const;

    bool operator==(const ComSettings&) const = default;
};

// Text forms, in the order of the values.
const QStringList& baudRateTexts();
const QStringList& dataBitsTexts();
const QStringList& stopBitsTexts();
const QStringList& parityTexts();
const QStringList& flowControlTexts();

QString baudRateToStr(TBaudRate v);
QString dataBitsToStr(TDataBits v);
QString stopBitsToStr(TStopBits v);
QString parityToStr(TParityBits v);
QString flowControlToStr(TFlowControl v);

// Text to value: compared without regard to case; a text that matches none gives the fixed
// fall-back (9600, 8, 1, None, Custom), never the previous value.
TBaudRate strToBaudRate(const QString& s);
TDataBits strToDataBits(const QString& s);
TStopBits strToStopBits(const QString& s);
TParityBits strToParity(const QString& s);
TFlowControl strToFlowControl(const QString& s);
