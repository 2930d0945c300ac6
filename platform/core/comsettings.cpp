// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/core/comsettings.h"

namespace {

// Text to index: the first text form equal to the whole of s, ignoring case.
template <typename E>
E fromText(const QStringList& forms, const QString& s, E fallback) {
    // The matching index is cast straight to the enum: "9600" is entry 7 and br9600 is 7. Nothing
    // is trimmed, so "9600" with a blank before it gives the fall-back.
    for (int i = 0; i < forms.size(); ++i)
        if (forms[i].compare(s, Qt::CaseInsensitive) == 0)
            return E(i);
    return fallback;
}

template <typename E>
QString toText(const QStringList& forms, E v) {
    const int i = int(v);
    // A number outside the list gives an empty string instead of an out-of-range access. No list
    // holds an empty text, so reading it back gives the fall-back.
    return i >= 0 && i < forms.size() ? forms[i] : QString();
}

}  // namespace

const QStringList& baudRateTexts() {
    static const QStringList t = {
        QStringLiteral("Custom"), QStringLiteral("110"),    QStringLiteral("300"),
        QStringLiteral("600"),    QStringLiteral("1200"),   QStringLiteral("2400"),
        QStringLiteral("4800"),   QStringLiteral("9600"),   QStringLiteral("14400"),
        QStringLiteral("19200"),  QStringLiteral("38400"),  QStringLiteral("56000"),
        QStringLiteral("57600"),  QStringLiteral("115200"), QStringLiteral("128000"),
        QStringLiteral("256000")};
    return t;
}

const QStringList& dataBitsTexts() {
    static const QStringList t = {QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"),
                                  QStringLiteral("8")};
    return t;
}

const QStringList& stopBitsTexts() {
    // "1.5" stands between "1" and "2" as in TStopBits, so "2" is index 2, sbTwoStopBits.
    static const QStringList t = {QStringLiteral("1"), QStringLiteral("1.5"), QStringLiteral("2")};
    return t;
}

const QStringList& parityTexts() {
    static const QStringList t = {QStringLiteral("None"), QStringLiteral("Odd"),
                                  QStringLiteral("Even"), QStringLiteral("Mark"),
                                  QStringLiteral("Space")};
    return t;
}

const QStringList& flowControlTexts() {
    static const QStringList t = {QStringLiteral("Hardware"), QStringLiteral("Software"),
                                  QStringLiteral("None"), QStringLiteral("Custom")};
    return t;
}

QString baudRateToStr(TBaudRate v) { return toText(baudRateTexts(), v); }
QString dataBitsToStr(TDataBits v) { return toText(dataBitsTexts(), v); }
QString stopBitsToStr(TStopBits v) { return toText(stopBitsTexts(), v); }
QString parityToStr(TParityBits v) { return toText(parityTexts(), v); }
QString flowControlToStr(TFlowControl v) { return toText(flowControlTexts(), v); }

TBaudRate strToBaudRate(const QString& s) {
    return fromText(baudRateTexts(), s, TBaudRate::br9600);
}
TDataBits strToDataBits(const QString& s) {
    return fromText(dataBitsTexts(), s, TDataBits::dbEight);
}
TStopBits strToStopBits(const QString& s) {
    return fromText(stopBitsTexts(), s, TStopBits::sbOneStopBit);
}
TParityBits strToParity(const QString& s) {
    return fromText(parityTexts(), s, TParityBits::prNone);
}
// Custom as the fall-back: an unknown text then leaves the four flow settings as they are.
TFlowControl strToFlowControl(const QString& s) {
    return fromText(flowControlTexts(), s, TFlowControl::fcCustom);
}

// All four settings must fit a pattern exactly: handshake RTS with CTS is fcHardware, but adding
// XonXoffIn makes it fcCustom. RTS merely enabled, with the rest off, is fcCustom as well.
TFlowControl TComFlowControl::summary() const {
    if (ControlRTS == TRTSFlowControl::rtsHandshake && OutCTSFlow && !XonXoffIn && !XonXoffOut)
        return TFlowControl::fcHardware;
    if (ControlRTS == TRTSFlowControl::rtsDisable && !OutCTSFlow && XonXoffIn && XonXoffOut)
        return TFlowControl::fcSoftware;
    if (ControlRTS != TRTSFlowControl::rtsDisable || OutCTSFlow || XonXoffIn || XonXoffOut)
        return TFlowControl::fcCustom;
    return TFlowControl::fcNone;
}

// DTR and DSR are not part of any summary and stay as they are.
void TComFlowControl::set(TFlowControl fc) {
    switch (fc) {
    case TFlowControl::fcHardware:
        ControlRTS = TRTSFlowControl::rtsHandshake;
        OutCTSFlow = true;
        XonXoffIn = false;
        XonXoffOut = false;
        break;
    case TFlowControl::fcSoftware:
        ControlRTS = TRTSFlowControl::rtsDisable;
        OutCTSFlow = false;
        XonXoffIn = true;
        XonXoffOut = true;
        break;
    case TFlowControl::fcNone:
        ControlRTS = TRTSFlowControl::rtsDisable;
        OutCTSFlow = false;
        XonXoffIn = false;
        XonXoffOut = false;
        break;
    // After set(fcCustom) on hardware settings summary() still says fcHardware; for the other
    // three values it returns what was set.
    case TFlowControl::fcCustom:
        break;
    }
}

int32_t ComSettings::bitsPerSecond() const {
    // Indexed by TBaudRate: br57600 is 12 and gives 57600. Entry 0 only holds the place of
    // brCustom, which is answered from CustomBaudRate. The index is not checked, so BaudRate must
    // be a declared enumerator.
    static const int32_t rates[] = {0,     110,   300,   600,   1200,   2400,   4800,   9600,
                                    14400, 19200, 38400, 56000, 57600, 115200, 128000, 256000};
    return BaudRate == TBaudRate::brCustom ? CustomBaudRate : rates[int(BaudRate)];
}
