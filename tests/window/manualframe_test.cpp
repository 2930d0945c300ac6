// SPDX-License-Identifier: GPL-3.0-or-later
// The manual frame panel: the check byte while typing, the refusal, and the frame on the wire.
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "engine/core/session.h"
#include "platform/core/serialline.h"
#include "platform/core/tcomport.h"
#include "support/formfixture.h"
#include "support/rawpty.h"

namespace {

const QString kBad = QStringLiteral("Не корректные данные");

class ManualFrame : public FormTest {
protected:
    // As the operator types: the box emptied, then the text key by key through the filter.
    void type(int box, const QString& text) {
        form->Edit[box]->clear();
        QTest::keyClicks(form->Edit[box], text);
    }
};

TEST_F(ManualFrame, SendRightAfterStartPutsTheZeroFrameOnTheWire) {
    RawPty pty;
    make(std::make_unique<SerialLine>());
    form->ComPort1->setPort(pty.slavePath());
    form->BtnSend->click();
    EXPECT_EQ(pty.read(12), bytes({0x3A, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x3A, 0x0D}));
    EXPECT_EQ(mainLog(), QStringList{QStringLiteral("write 0 0 0 0 0 0 0 0 0 58crc ; 12 Byte")});
    EXPECT_EQ(form->LbCrc->text(), QStringLiteral("Crc 58"));

    type(1, QStringLiteral("4"));
    type(2, QStringLiteral("52"));
    type(3, QStringLiteral("18"));
    EXPECT_EQ(form->LbCrc->text(), QStringLiteral("Crc 24"));
    form->BtnSend->click();
    EXPECT_EQ(pty.read(12), bytes({0x3A, 4, 0x34, 0x12, 0, 0, 0, 0, 0, 0, 0x18, 0x0D}));
    EXPECT_EQ(lastLine(), QStringLiteral("write 4 52 18 0 0 0 0 0 0 24crc ; 12 Byte"));
}

TEST_F(ManualFrame, CaptionFollowsTheBoxes) {
    struct Case {
        int box;
        const char* text;
        const char* caption;
    } cases[] = {
        {5, "255", "Crc 197"},  // 58 ^ 255
        {5, "$2C", "Crc 22"},   // 58 ^ 44
        {5, "0xA5", "Crc 159"},
        {5, " +0XaF", "Crc 149"},
        {9, "1", "Crc 59"},
        // A box is one byte: more, or less than 0, is refused rather than cut to its low bits.
        {1, "256", "Не корректные данные"},
        {5, "300", "Не корректные данные"},
        {5, "-1", "Не корректные данные"},
        {5, "2147483647", "Не корректные данные"},
        {5, "2147483648", "Не корректные данные"},
        {5, "", "Не корректные данные"},
        {5, "1.5", "Не корректные данные"},
    };
    for (const Case& c : cases) {
        for (int i = 1; i <= 9; ++i)
            type(i, QStringLiteral("0"));
        type(c.box, QString::fromUtf8(c.text));
        EXPECT_EQ(form->Edit[c.box]->text(), QString::fromUtf8(c.text));
        EXPECT_EQ(form->LbCrc->text(), QString::fromUtf8(c.caption)) << c.box << " " << c.text;
    }
}

TEST_F(ManualFrame, SendPutsWhatWasTypedOnTheWireOrNothing) {
    type(5, QStringLiteral("0x2C"));
    form->BtnSend->click();
    EXPECT_EQ(lastLine(), QStringLiteral("write 0 0 0 0 44 0 0 0 0 22crc ; 12 Byte"));
    EXPECT_EQ(wire(), bytes({0x3A, 0, 0, 0, 0, 44, 0, 0, 0, 0, 22, 0x0D}));

    scripted->shortWrite = 5;  // the write timed out part way
    form->BtnSend->click();
    EXPECT_EQ(lastLine(), QStringLiteral("write 0 0 0 0 44 0 0 0 0 22crc ; 5 Byte"));

    const QByteArray before = wire();
    type(5, QStringLiteral("300"));
    form->BtnSend->click();
    EXPECT_EQ(lastLine(), kBad);
    EXPECT_EQ(wire(), before);
}

TEST_F(ManualFrame, AnInvalidBoxRefusesToSendAndKeepsLaterBytes) {
    type(1, QStringLiteral("7"));
    type(4, QStringLiteral("9"));
    form->BtnSend->click();
    const QByteArray first = wire();
    form->ComPort1->close();

    type(3, QStringLiteral(""));
    type(1, QStringLiteral("8"));  // rebuilds: byte 1 and 2 new, 4 on and the check byte as they were
    EXPECT_EQ(form->LbCrc->text(), kBad);
    EXPECT_EQ(form->manualFrame()[1], 8);
    EXPECT_EQ(form->manualFrame()[4], 9);
    EXPECT_EQ(form->manualFrame()[10], uint8_t(first[10]));

    form->BtnSend->click();
    EXPECT_EQ(lastLine(), kBad);
    EXPECT_FALSE(form->ComPort1->connected());  // not even opened
    EXPECT_EQ(wire(), first);

    // The data box of the single-address row shares the handler but is not part of the frame.
    type(3, QStringLiteral("0"));
    form->Edit11->setText(QString());
    EXPECT_EQ(form->LbCrc->text(), QStringLiteral("Crc ") + QString::number(0x3A ^ 8 ^ 9));
}

// The filter lets through what a box number is made of; the conversion judges the rest.
TEST_F(ManualFrame, KeyFilterPassesWhatABoxNumberIsMadeOf) {
    for (QLineEdit* box : {form->Edit[1], form->Edit[9], form->Edit11}) {
        struct Case {
            const char* typed;
            const char* shown;
        } cases[] = {
            {"0xA5", "0xA5"}, {"$1F0", "$1F0"}, {" -x1f", " -x1f"}, {"+0XC", "+0XC"},
            {"1g;z.5", "1.5"}, {"12hk,", "12"},
        };
        for (const Case& c : cases) {
            box->clear();
            QTest::keyClicks(box, QString::fromLatin1(c.typed));
            EXPECT_EQ(box->text(), QString::fromLatin1(c.shown)) << c.typed;
        }
        QTest::keyClick(box, Qt::Key_Backspace);
        EXPECT_EQ(box->text(), QStringLiteral("1"));
    }
    // The address box has no filter.
    form->Edit10->clear();
    QTest::keyClicks(form->Edit10, QStringLiteral("$1Fg"));
    EXPECT_EQ(form->Edit10->text(), QStringLiteral("$1Fg"));
}

}  // namespace
