// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/core/comsettings.h"

#include <gtest/gtest.h>

namespace {

// Every text form goes back to its own value, in any letter case.
TEST(ComSettingsText, EveryFormRoundTripsIgnoringCase) {
    // The cast makes the list position the enumerator's value, so the texts and TBaudRate must
    // keep the same order. An entry added to one alone shifts the pairs after it.
    for (int i = 0; i < baudRateTexts().size(); ++i) {
        EXPECT_EQ(baudRateToStr(TBaudRate(i)), baudRateTexts()[i]);
        EXPECT_EQ(strToBaudRate(baudRateTexts()[i].toLower()), TBaudRate(i));
    }
    // For the four settings from here on, the list gives only the number of values to try. The
    // text goes out through one function and back through the other.
    for (int i = 0; i < dataBitsTexts().size(); ++i)
        EXPECT_EQ(strToDataBits(dataBitsToStr(TDataBits(i))), TDataBits(i));
    for (int i = 0; i < stopBitsTexts().size(); ++i)
        EXPECT_EQ(strToStopBits(stopBitsToStr(TStopBits(i))), TStopBits(i));
    for (int i = 0; i < parityTexts().size(); ++i)
        EXPECT_EQ(strToParity(parityToStr(TParityBits(i)).toUpper()), TParityBits(i));
    for (int i = 0; i < flowControlTexts().size(); ++i)
        EXPECT_EQ(strToFlowControl(flowControlToStr(TFlowControl(i)).toLower()), TFlowControl(i));
    // The loops above take their bounds from the lists, so a list that lost its last entry would
    // still pass them. The fixed count catches that for the baud rates.
    EXPECT_EQ(baudRateTexts().size(), 16);
    EXPECT_EQ(baudRateTexts().front(), "Custom");
    EXPECT_EQ(stopBitsTexts(), QStringList({"1", "1.5", "2"}));
}

// Only the whole text matches; anything else gives the fixed fall-back.
TEST(ComSettingsText, UnknownTextGivesFixedFallback) {
    // A plausible number that is not listed gives 9600, not brCustom, and nothing tells the caller
    // that the text was unknown.
    EXPECT_EQ(strToBaudRate("12345"), TBaudRate::br9600);
    // Spaces are not trimmed, so a listed rate with one in front counts as unknown.
    EXPECT_EQ(strToBaudRate(" 115200"), TBaudRate::br9600);
    EXPECT_EQ(strToBaudRate("1152"), TBaudRate::br9600);
    EXPECT_EQ(strToDataBits("9"), TDataBits::dbEight);
    EXPECT_EQ(strToStopBits("3"), TStopBits::sbOneStopBit);
    // The comparison is by text and not by value: 1.50 equals 1.5 as a number but gives one stop
    // bit.
    EXPECT_EQ(strToStopBits("1.50"), TStopBits::sbOneStopBit);
    EXPECT_EQ(strToParity("Od"), TParityBits::prNone);
    // Flow control falls back to fcCustom, the one value that set() takes as "leave everything as
    // it is".
    EXPECT_EQ(strToFlowControl("RTS/CTS"), TFlowControl::fcCustom);
    EXPECT_EQ(strToFlowControl(""), TFlowControl::fcCustom);
}

TEST(ComSettingsText, BitsPerSecondIsListedOrCustomRate) {
    ComSettings s;
    s.CustomBaudRate = 31250;
    // BaudRate is still at its default here, which gives 57600. The custom rate already stored has
    // no effect until BaudRate is brCustom.
    EXPECT_EQ(s.bitsPerSecond(), 57600);
    s.BaudRate = TBaudRate::br110;
    EXPECT_EQ(s.bitsPerSecond(), 110);
    s.BaudRate = TBaudRate::br256000;
    EXPECT_EQ(s.bitsPerSecond(), 256000);
    s.BaudRate = TBaudRate::brCustom;
    EXPECT_EQ(s.bitsPerSecond(), 31250);
}

using R = TRTSFlowControl;
struct SummaryCase {
    R rts;
    bool cts, xin, xout;
    TFlowControl expected;
};

// The first rule that holds decides.
TEST(ComSettingsFlow, SummaryFollowsTheRules) {
    // Hardware needs the RTS handshake and CTS with both XON/XOFF directions off: turning on
    // XonXoffIn alone makes it fcCustom. Software needs both directions on and RTS disabled.
    const SummaryCase cases[] = {
        {R::rtsHandshake, true, false, false, TFlowControl::fcHardware},
        {R::rtsDisable, false, true, true, TFlowControl::fcSoftware},
        {R::rtsDisable, false, false, false, TFlowControl::fcNone},
        {R::rtsHandshake, false, false, false, TFlowControl::fcCustom},
        {R::rtsHandshake, true, true, false, TFlowControl::fcCustom},
        {R::rtsEnable, false, false, false, TFlowControl::fcCustom},
        {R::rtsToggle, false, true, true, TFlowControl::fcCustom},
        {R::rtsDisable, true, false, false, TFlowControl::fcCustom},
        {R::rtsDisable, false, true, false, TFlowControl::fcCustom},
        {R::rtsDisable, false, false, true, TFlowControl::fcCustom},
    };
    for (const auto& c : cases) {
        TComFlowControl fc;
        fc.ControlRTS = c.rts;
        fc.OutCTSFlow = c.cts;
        fc.XonXoffIn = c.xin;
        fc.XonXoffOut = c.xout;
        EXPECT_EQ(fc.summary(), c.expected)
            << int(c.rts) << ' ' << c.cts << ' ' << c.xin << ' ' << c.xout;
        // DTR and DSR have no part in the summary.
        fc.ControlDTR = TDTRFlowControl::dtrHandshake;
        fc.OutDSRFlow = true;
        EXPECT_EQ(fc.summary(), c.expected);
    }
}

// Setting a summary yields that summary, touches only its four settings, and Custom touches none.
TEST(ComSettingsFlow, SetChangesOnlyItsFourSettings) {
    // This mix matches none of the table's rows with a named summary, so each set() below has to
    // change something to pass.
    TComFlowControl start;
    start.ControlRTS = R::rtsToggle;
    start.ControlDTR = TDTRFlowControl::dtrEnable;
    start.OutCTSFlow = true;
    start.OutDSRFlow = true;
    start.XonXoffIn = true;
    for (TFlowControl fc : {TFlowControl::fcHardware, TFlowControl::fcSoftware, TFlowControl::fcNone}) {
        // Each summary is set on a new copy; otherwise settings left by the previous one could
        // hide a field that set() forgets.
        TComFlowControl f = start;
        f.set(fc);
        EXPECT_EQ(f.summary(), fc);
        EXPECT_EQ(f.ControlDTR, TDTRFlowControl::dtrEnable);
        EXPECT_TRUE(f.OutDSRFlow);
    }
    TComFlowControl f = start;
    f.set(TFlowControl::fcCustom);
    EXPECT_EQ(f, start);
}

}  // namespace
