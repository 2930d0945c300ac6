// SPDX-License-Identifier: GPL-3.0-or-later
// The log box: every line kept exactly as added, whatever its characters, a view that follows
// the end, and a box the operator can still type into.
#include <vector>

#include <QApplication>
#include <QClipboard>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include "engine/core/reply.h"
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

// A traffic line goes into the box as the bytes it is made of: the box shows the very line the
// text form would, for every byte a batch can hold, and a byte that would break a line given
// that way still comes out as its picture.
TEST(LogBox, KeepsATrafficLineGivenAsBytesAsItsText) {
    std::vector<uint8_t> every(256);
    for (int b = 0; b < 256; ++b)
        every[size_t(b)] = uint8_t(b);
    TMemo memo;
    memo.add(QStringLiteral("before"));
    for (const auto& batch : {every, std::vector<uint8_t>{'O', 'R', 0x98}, std::vector<uint8_t>{}}) {
        QByteArray text(trafficTextSize(int(batch.size())), Qt::Uninitialized);
        memo.addEncoded(text.constData(), trafficText(batch.data(), int(batch.size()), text.data()));
        EXPECT_EQ(memo.lastLine(), trafficLine(batch.data(), int(batch.size())));
    }
    memo.addEncoded("A\nB\0C", 5);
    EXPECT_EQ(memo.lastLine(), u(u"A\u240AB\u2400C"));
    EXPECT_EQ(memo.lineCount(), 5);
    EXPECT_EQ(memo.line(0), QStringLiteral("before"));
}

// What the box shows after lines come is what painting it whole shows: the rows it leaves as
// they were are the ones nothing changed, whether the lines fit, scroll the view, come while
// the operator reads further up, or come after a selection.
TEST(LogBox, ShowsAfterLinesComeWhatPaintingItWholeShows) {
    TMemo memo;
    memo.resize(320, 160);
    memo.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&memo));
    const auto onScreen = [&] {
        memo.flush();
        QApplication::sendPostedEvents();  // the paint the view asked for
        return memo.screen()->grabWindow(memo.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    };
    const auto whole = [&] { return memo.grab().toImage().convertToFormat(QImage::Format_RGB32); };
    const auto same = [&] {
        const QImage shown = onScreen();  // before the whole paint: it brings the view up to date
        return shown == whole();
    };
    const uint8_t reply[3] = {'O', 'R', 0xC0};
    int n = 0;
    const auto addSome = [&](int lines) {
        for (int i = 0; i < lines; ++i, ++n)
            n % 3 ? memo.add(u(u"Нет связи ") + QString::number(n) + QStringLiteral(" byte Ág"))
                  : memo.add(trafficLine(reply, 3));
    };
    addSome(3);
    EXPECT_TRUE(same()) << "the first lines";
    addSome(2);
    EXPECT_TRUE(same()) << "more lines that fit";
    addSome(1);
    memo.add(QString(200, QLatin1Char('W')));  // wider than the box: a scroll bar comes
    EXPECT_TRUE(same()) << "a wide line";
    addSome(20);
    EXPECT_TRUE(same()) << "lines that scroll the view";
    memo.verticalScrollBar()->setValue(2);
    EXPECT_TRUE(same()) << "scrolled up";
    addSome(4);
    EXPECT_TRUE(same()) << "lines below the view";
    memo.setFocus();
    QTest::keyClick(&memo, Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
    addSome(2);
    EXPECT_TRUE(same()) << "after a selection";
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

// The traffic line of one 1025-byte batch, the longest a receive event writes.
QString longTrafficLine() {
    uint8_t batch[1025];
    for (int i = 0; i < 1025; ++i)
        batch[i] = uint8_t(i * 7 + 3);
    return trafficLine(batch, 1025);
}

// A click lands the caret before the character when it is on its left half and after it on its
// right half, at the start, the middle and the end of a 6,488-character line and on a short
// Cyrillic one; Up and Down keep the caret where it was across, to the nearest column.
TEST(LogBox, CaretGoesWhereTheClickOrTheColumnIs) {
    TMemo memo;
    memo.resize(400, 200);
    memo.show();
    const QString longLine = longTrafficLine();
    ASSERT_GT(longLine.size(), 6000);
    const QString shortLine = u(u"Нет связи 4096 byte");
    memo.add(longLine);
    memo.add(shortLine);
    memo.add(longLine);
    memo.flush();
    memo.setFocus();
    const QFontMetrics fm = memo.fontMetrics();
    QScrollBar* h = memo.horizontalScrollBar();
    const int lh = fm.height();
    const int margin = 4;

    struct Click {
        int line, column;
    };
    const Click clicks[] = {{0, 0}, {0, 1}, {0, 1500}, {0, int(longLine.size()) / 2}, {0, int(longLine.size()) - 2},
                            {1, 0}, {1, 5}, {1, int(shortLine.size()) - 1}, {2, 4000}};
    for (const Click& c : clicks) {
        const QString t = memo.line(c.line);
        // A character wide enough to click on either half of it; a blank is narrow.
        int k = c.column;
        while (k + 1 < t.size() && fm.horizontalAdvance(t[k]) < 5)
            ++k;
        const int left = fm.horizontalAdvance(t, k), right = fm.horizontalAdvance(t, k + 1);
        h->setValue(std::max(0, left - 100));
        const int y = margin + c.line * lh + lh / 2;
        for (const auto& [x, expected] : {std::pair{left + 1, k}, std::pair{right - 1, k + 1}}) {
            QTest::mouseClick(memo.viewport(), Qt::LeftButton, {}, QPoint(margin + x - h->value(), y));
            EXPECT_EQ(memo.caretLine(), c.line) << c.line << ":" << k;
            EXPECT_EQ(memo.caretColumn(), expected) << "line " << c.line << " x " << x;
            h->setValue(std::max(0, left - 100));
        }
    }

    // Down from the long line to the short one and on to the long one again: the column
    // nearest to the same x, then the very column the run started from.
    const auto nearest = [&](const QString& t, int x) {
        int best = 0;
        for (int col = 0; col <= t.size(); ++col)
            if (std::abs(fm.horizontalAdvance(t, col) - x) < std::abs(fm.horizontalAdvance(t, best) - x))
                best = col;
        return best;
    };
    for (const int start : {9, 3000}) {
        QTest::keyClick(&memo, Qt::Key_Home, Qt::ControlModifier);
        for (int i = 0; i < start; ++i)
            QTest::keyClick(&memo, Qt::Key_Right);
        const int x = fm.horizontalAdvance(longLine, start);
        QTest::keyClick(&memo, Qt::Key_Down);
        EXPECT_EQ(memo.caretLine(), 1);
        EXPECT_EQ(memo.caretColumn(), nearest(shortLine, x)) << "from column " << start;
        QTest::keyClick(&memo, Qt::Key_Down);
        EXPECT_EQ(memo.caretLine(), 2);
        EXPECT_EQ(memo.caretColumn(), start);
        QTest::keyClick(&memo, Qt::Key_Up, Qt::ShiftModifier);
        QTest::keyClick(&memo, Qt::Key_Up, Qt::ShiftModifier);
        EXPECT_EQ(memo.caretLine(), 0);
        EXPECT_EQ(memo.caretColumn(), start);
        EXPECT_EQ(memo.selectedText(), longLine.mid(start) + QLatin1Char('\n') + shortLine + QLatin1Char('\n') +
                                           longLine.left(start));
    }
}

}  // namespace
