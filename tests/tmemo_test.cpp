// The log box: every line kept exactly as added, whatever its characters, a view that follows
// the end, and a box the operator can still type into.
#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include "engine/reply.h"
#include "platform/gui/tmemo.h"

namespace {

QString u(const char16_t* s) { return QString::fromUtf16(s); }

// Typed as a keyboard layout would, a character at a time, Cyrillic included.
void type(QWidget* w, const QString& text) {
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
    }
}

TEST(LogBox, KeepsEveryLineAsAddedWhateverItsCharacters) {
    const uint8_t reply[3] = {'O', 'R', 0xC0};
    const struct {
        QString added;
        QString kept;
    } cases[] = {
        {trafficLine(reply, 3), u(u"ORА    0x4F 0x52 0xC0   count 3")},
        {u(u"Нет связи 77 byte"), u(u"Нет связи 77 byte")},
        // Bytes that would break a line become their control pictures.
        {QStringLiteral("Read byte 13   [0x0D]   [\r]"), u(u"Read byte 13   [0x0D]   [\u240D]")},
        {QString(QChar(0)) + QStringLiteral("\n\x0b\x0c"), u(u"\u2400\u240A\u240B\u240C")},
        // Outside the Cyrillic code page: a Latin letter, a symbol beyond the first plane.
        {u(u"Save to File /tmp/é.bin Size 4"), u(u"Save to File /tmp/é.bin Size 4")},
        {u(u"chip \U0001F4BE ok"), u(u"chip \U0001F4BE ok")},
        {u(u"€‰™ №"), u(u"€‰™ №")},
        {QString(), QString()},
    };
    TMemo memo;
    QStringList expected;
    for (const auto& c : cases) {
        memo.add(c.added);
        expected << c.kept;
        EXPECT_EQ(memo.lastLine(), c.kept);
    }
    EXPECT_EQ(memo.lines(), expected);
    EXPECT_EQ(memo.lineCount(), int(std::size(cases)));
    for (int i = 0; i < memo.lineCount(); ++i)
        EXPECT_EQ(memo.line(i), expected[i]);

    memo.clear();
    EXPECT_TRUE(memo.lines().isEmpty());
    EXPECT_EQ(memo.lineCount(), 0);
    EXPECT_EQ(memo.lastLine(), QString());
    memo.add(QStringLiteral("after"));
    EXPECT_EQ(memo.lines(), QStringList{QStringLiteral("after")});
}

TEST(LogBox, FollowsTheEndUnlessScrolledAway) {
    TMemo memo;
    memo.resize(300, 200);
    memo.show();
    QScrollBar* bar = memo.verticalScrollBar();
    for (int i = 0; i < 500; ++i)
        memo.add(QString::number(i));
    memo.flush();
    EXPECT_GT(bar->maximum(), 400);
    EXPECT_EQ(bar->value(), bar->maximum());

    bar->setValue(10);
    for (int i = 0; i < 100; ++i)
        memo.add(QString::number(i));
    memo.flush();
    EXPECT_EQ(bar->value(), 10) << "the operator reads further up";
    EXPECT_EQ(memo.lineCount(), 600);
}

// The traffic log is filled while hidden; shown, it is at its end and holds every line.
TEST(LogBox, AHiddenLogCatchesUpWhenShown) {
    TMemo memo;
    memo.resize(300, 200);
    memo.show();
    memo.hide();
    for (int i = 0; i < 500; ++i)
        memo.add(QString::number(i));
    memo.show();
    QScrollBar* bar = memo.verticalScrollBar();
    EXPECT_GT(bar->maximum(), 400);
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_EQ(memo.lastLine(), QStringLiteral("499"));
}

TEST(LogBox, TheOperatorTypesIntoIt) {
    TMemo memo;
    memo.resize(300, 200);
    memo.show();
    memo.add(QStringLiteral("first"));
    memo.add(u(u"второй"));
    memo.setFocus();
    QTest::keyClick(&memo, Qt::Key_End, Qt::ControlModifier);
    type(&memo, u(u" ёж"));
    QTest::keyClick(&memo, Qt::Key_Return);
    type(&memo, QStringLiteral("note \u240D"));
    QTest::keyClick(&memo, Qt::Key_Backspace);
    QTest::keyClick(&memo, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(&memo, Qt::Key_Right);
    QTest::keyClick(&memo, Qt::Key_Delete);
    QTest::keyClick(&memo, Qt::Key_Home);
    QTest::keyClick(&memo, Qt::Key_Down);
    QTest::keyClicks(&memo, QStringLiteral("x"));
    EXPECT_EQ(memo.lines(), (QStringList{QStringLiteral("frst"), u(u"xвторой ёж"), QStringLiteral("note ")}));

    // Lines the program adds come after what was typed.
    memo.add(QStringLiteral("added"));
    EXPECT_EQ(memo.lastLine(), QStringLiteral("added"));

    // A selection across lines is copied with its line break, and typing replaces it.
    QTest::keyClick(&memo, Qt::Key_Left);
    QTest::keyClick(&memo, Qt::Key_End, Qt::ShiftModifier);
    QTest::keyClick(&memo, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(&memo, Qt::Key_Home, Qt::ShiftModifier);
    QTest::keyClick(&memo, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), u(u"xвторой ёж\n"));
    QTest::keyClicks(&memo, QStringLiteral("|"));
    EXPECT_EQ(memo.lines(), (QStringList{QStringLiteral("frst"), QStringLiteral("|note "), QStringLiteral("added")}));

    // Emptied by hand, the box has no lines, and the next added line is its first.
    QTest::keyClick(&memo, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&memo, Qt::Key_Delete);
    EXPECT_EQ(memo.lineCount(), 0);
    memo.add(QStringLiteral("again"));
    EXPECT_EQ(memo.lines(), QStringList{QStringLiteral("again")});
}

}  // namespace
