// SPDX-License-Identifier: GPL-3.0-or-later
// The text forms of the line settings, as the ini file and the dialog hand them over: any text
// reads as a value whose text reads as the same value again, a text that names no form gives
// the fixed fall-back, and a form in any mix of upper and lower case gives its own value.
#include <cstdint>

#include "fuzz/check.h"
#include "fuzz/input.h"
#include "platform/core/comsettings.h"

namespace {

template <typename E>
void checkForms(const char* what, const QStringList& forms, E (*toValue)(const QString&),
                QString (*toText)(E), E fallback, const QString& text, fuzz::Input& knobs) {
    const E v = toValue(text);
    const QString back = toText(v);
    const auto shown = [&] {
        return std::string(what) + " " + fuzz::show(text) + " -> " + std::to_string(int(v)) +
               " " + fuzz::show(back);
    };
    FUZZ_CHECK(forms.contains(back), shown());
    FUZZ_CHECK(toValue(back) == v, shown());
    const bool named = back.compare(text, Qt::CaseInsensitive) == 0;
    FUZZ_CHECK(named || v == fallback, shown());
    if (!named)
        FUZZ_CHECK(!forms.contains(text, Qt::CaseInsensitive), shown());

    const unsigned index = knobs.pick(forms.size());
    QString typed = forms[index];
    for (QChar& c : typed)
        if (knobs.flag())
            c = c.isUpper() ? c.toLower() : c.toUpper();
    FUZZ_CHECK(toValue(typed) == E(index), std::string(what) + " " + fuzz::show(typed));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input knobs(data, size);
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    checkForms("baud rate", baudRateTexts(), strToBaudRate, baudRateToStr, TBaudRate::br9600,
               text, knobs);
    checkForms("data bits", dataBitsTexts(), strToDataBits, dataBitsToStr, TDataBits::dbEight,
               text, knobs);
    checkForms("stop bits", stopBitsTexts(), strToStopBits, stopBitsToStr,
               TStopBits::sbOneStopBit, text, knobs);
    checkForms("parity", parityTexts(), strToParity, parityToStr, TParityBits::prNone, text,
               knobs);
    checkForms("flow control", flowControlTexts(), strToFlowControl, flowControlToStr,
               TFlowControl::fcCustom, text, knobs);

    // The flow summary and the settings it stands for agree both ways.
    TComFlowControl fc;
    fc.ControlRTS = TRTSFlowControl(knobs.pick(4));
    fc.ControlDTR = TDTRFlowControl(knobs.pick(3));
    fc.OutCTSFlow = knobs.flag();
    fc.OutDSRFlow = knobs.flag();
    fc.XonXoffIn = knobs.flag();
    fc.XonXoffOut = knobs.flag();
    const TFlowControl summary = strToFlowControl(text);
    TComFlowControl set = fc;
    set.set(summary);
    FUZZ_CHECK(set.ControlDTR == fc.ControlDTR && set.OutDSRFlow == fc.OutDSRFlow,
               "flow " + fuzz::show(text));
    FUZZ_CHECK(summary == TFlowControl::fcCustom ? set == fc : set.summary() == summary,
               "flow " + fuzz::show(text));
    return 0;
}
