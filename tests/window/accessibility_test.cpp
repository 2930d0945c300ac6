// SPDX-License-Identifier: GPL-3.0-or-later
// The window without a mouse: what a screen reader hears of each control, its "press" and
// "toggle" actions, the Alt keys of the buttons, Tab through the logs and Esc as Break.
#include <functional>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <QToolButton>
#include <QTimer>
#include <QToolTip>

#include "engine/core/session.h"
#include "platform/core/tcomport.h"
#include "platform/gui/tcomled.h"
#include "support/formfixture.h"
#include "support/sessionprobe.h"

namespace {

// The tests here work the two windows through Qt's accessibility interfaces and the keyboard, then
// judge the outcome by log lines, dialogs asked for and bytes written to the scripted port. Tree
// checks walk from a window down, so a control has to be reachable there, not merely have an
// interface. The table of activations feeds two tests: one triggers a button by its accessible
// action, the other by its Alt key, and the same predicate decides both. Keyboard and focus tests
// need the window shown and active first. The last test lets Esc arrive while a click is still
// waiting inside its event loop.
QAccessibleInterface* accessible(QObject* o) { return QAccessible::queryAccessibleInterface(o); }

// Every node of the accessibility tree under a window, as an assistive technology walks it.
void walk(QAccessibleInterface* node, const std::function<void(QAccessibleInterface*)>& visit) {
    // A null interface ends the branch, so neither a missing root nor a child index that yields no
    // node is dereferenced.
    if (!node)
        return;
    // The parent comes before its children, and nothing stops the walk early: a visitor that looks
    // for one node still sees the whole tree.
    visit(node);
    for (int i = 0; i < node->childCount(); ++i)
        walk(node->child(i), visit);
}

// Searches from the window instead of asking the object for its interface. An object left out of
// the tree could still answer for itself; here it gives the placeholder, which matches no expected
// name, so the comparison fails with a readable text.
QString nameIn(QWidget* window, QObject* o) {
    QString found = QStringLiteral("<not in the tree>");
    walk(accessible(window), [&](QAccessibleInterface* n) {
        // Nodes are matched by object identity. A node with no QObject behind it returns null here
        // and so cannot match a real control.
        if (n->object() == o)
            found = n->text(QAccessible::Name);
    });
    return found;
}

// Showing the window is left to the tests that need it: names, roles and states can be asked of a
// form that is not active, key presses and focus cannot.
class Accessibility : public FormTest {
protected:
    // ASSERT_TRUE returns from this helper only, so the caller runs on after a failure. Called
    // from SetUp, the recorded fatal failure still keeps the test body from running.
    void showActive() {
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
};

TEST_F(Accessibility, NamesAreTheCaptionsAndTheLabelsOverTheBoxes) {
    struct Case {
        QWidget* widget;
        QString name;
        QAccessible::Role role;
    };
    const QString data = QStringLiteral("Данные");
    // Names are compared exactly, so the leading space of " Setting" counts. The edit boxes have
    // no caption of their own; what is expected for them is a label's text. The led is listed as
    // "port closed" because no test step has opened the port yet.
    const Case cases[] = {
        {form.get(), QStringLiteral("chipflash"), QAccessible::Window},
        {form->BtnWrFromFile, QStringLiteral("Записать из файла"), QAccessible::Button},
        {form->Button2, QStringLiteral(" Setting"), QAccessible::Button},
        {form->Edit[1], QStringLiteral("Komanda"), QAccessible::EditableText},
        {form->Edit[2], data, QAccessible::EditableText},
        {form->Edit[5], data, QAccessible::EditableText},
        {form->Edit[9], data, QAccessible::EditableText},
        {form->BtnSend, QStringLiteral("Send"), QAccessible::Button},
        {form->Edit10, QStringLiteral("A") + QStringLiteral("дрес"), QAccessible::EditableText},
        {form->Edit11, QStringLiteral("Data"), QAccessible::EditableText},
        {form->Button3, QStringLiteral("Read"), QAccessible::Button},
        {form->BtnReadBytes, QStringLiteral("По байтно"), QAccessible::Button},
        {form->ComboBox1, QStringLiteral("4 Mbit"), QAccessible::ComboBox},
        {form->BitBtn1, QStringLiteral("Записать в прог."), QAccessible::Button},
        {form->BtnEraseChip, QStringLiteral("EraseChip"), QAccessible::Button},
        {form->Button1, QStringLiteral("Log"), QAccessible::Button},
        {form->SpeedButton1, QStringLiteral("Clear"), QAccessible::Button},
        {form->SpBtnBreak, QStringLiteral("Break"), QAccessible::Button},
        {form->ComLed1, QStringLiteral("port closed"), QAccessible::Button},
        {form->LbCrc, QStringLiteral("Crc"), QAccessible::StaticText},
    };
    form->show();
    for (const Case& c : cases) {
        // All rows share the same two expectations, so the object name is what tells a failing row
        // from the others.
        const std::string who = c.widget->objectName().toStdString();
        EXPECT_EQ(nameIn(form.get(), c.widget), c.name) << who;
        EXPECT_EQ(accessible(c.widget)->role(), c.role) << who;
    }
    // The caption is the name and the tool tip "Читать" is the description, so a reader gets both
    // parts of what the button shows.
    EXPECT_EQ(accessible(form->BtnReadBytes)->text(QAccessible::Description), QStringLiteral("Читать"));
    EXPECT_EQ(nameIn(formLog.get(), formLog->ToolButton1), QStringLiteral("Clear log"));

    // No control is announced by its component name, unless that is the text it shows.
    QSet<QString> componentNames;
    // Children without an object name put an empty string in the set. The visitor below therefore
    // passes over empty names before it looks one up.
    for (QObject* o : form->findChildren<QObject*>())
        componentNames << o->objectName();
    walk(accessible(form.get()), [&](QAccessibleInterface* n) {
        const QString name = n->text(QAccessible::Name);
        if (name.isEmpty() || !componentNames.contains(name))
            return;
        // A label may show a text that happens to equal some component name, and that is allowed.
        // For any other node the cast gives null, and the expectation fails with the offending
        // name.
        auto* label = qobject_cast<QLabel*>(n->object());
        EXPECT_TRUE(label && label->text() == name) << name.toStdString();
    });
}

// A screen reader reads both logs as multi-line editable text, what they show included.
TEST_F(Accessibility, TheLogsAreTextAScreenReaderCanRead) {
    for (TMemo* memo : {form->Memo1, formLog->Memo1}) {
        memo->add(QStringLiteral("Read in File"));
        memo->add(QStringLiteral("Нет связи 4096 byte"));
        // The text is read only after the flush, so the check does not depend on when added lines
        // reach the widget.
        memo->flush();
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(memo);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->role(), QAccessible::EditableText);
        EXPECT_TRUE(a->state().multiLine);
        EXPECT_TRUE(a->state().editable);
        QAccessibleTextInterface* t = a->textInterface();
        ASSERT_NE(t, nullptr);
        // The lines are joined by one newline with none at the end: 12 + 1 + 19 = 32 characters.
        // Cyrillic letters take one QChar each, so size() and characterCount() agree.
        const QString all = QStringLiteral("Read in File\nНет связи 4096 byte");
        EXPECT_EQ(t->characterCount(), all.size());
        EXPECT_EQ(t->text(0, t->characterCount()), all);
        EXPECT_EQ(a->text(QAccessible::Value), all);
    }
}

TEST_F(Accessibility, LedAndBreakAreCheckableButtonsThatSayTheirState) {
    // The interface is fetched once and asked again after each click. state() returns a value, so
    // every call reads the led as it is at that moment.
    QAccessibleInterface* led = accessible(form->ComLed1);
    EXPECT_TRUE(led->state().checkable);
    EXPECT_FALSE(led->state().checked);
    form->ComLed1->click();
    // Name and checked flag must change together: a reader that speaks only the name still tells
    // an open port from a closed one.
    EXPECT_EQ(led->text(QAccessible::Name), QStringLiteral("port open"));
    EXPECT_TRUE(led->state().checked);
    form->ComLed1->click();
    EXPECT_EQ(led->text(QAccessible::Name), QStringLiteral("port closed"));
    EXPECT_FALSE(led->state().checked);

    // Break is down while a break is asked for, as the eye sees it.
    QAccessibleInterface* brk = accessible(form->SpBtnBreak);
    EXPECT_TRUE(brk->state().checkable);
    EXPECT_FALSE(brk->state().pressed);
    // The engine is told directly, without a click, to show that the button follows the engine's
    // flag in both directions. Both checked and pressed must follow; for a check box, pressed
    // stays false while it is ticked.
    form->engine->setCancelAsked(true);
    EXPECT_TRUE(brk->state().checked);
    EXPECT_TRUE(brk->state().pressed);
    form->engine->setCancelAsked(false);
    EXPECT_FALSE(brk->state().checked);
    EXPECT_FALSE(brk->state().pressed);
}

// Breaks a circle: Activation holds a predicate that takes the fixture, while the fixture takes
// Activation as its parameter type.
class Activate;

// Each button, its key, and what the operator sees once it was clicked.
struct Activation {
    const char* name;
    // A function and not a pointer, because the table is built before a form exists; each test
    // calls it with its own form.
    std::function<QAbstractButton*(TForm1&)> button;
    QKeySequence key;
    // Polled until it holds or time runs out, so it may be called many times and must only look,
    // not change anything.
    std::function<bool(Activate&)> done;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name for the parameter;
// the std::function members have no useful printed form.
void PrintTo(const Activation& a, std::ostream* os) { *os << a.name; }

class Activate : public Accessibility, public ::testing::WithParamInterface<Activation> {
public:
    // Reads the second byte of what went out, once at least 12 bytes are there. Until then it
    // gives 0, a value no row of the table waits for, so polling simply goes on. Later frames do
    // not change the answer.
    uint8_t firstCode() const {
        const QByteArray w = wire();
        return w.size() >= 12 ? uint8_t(w[1]) : 0;
    }
    bool logStartsWith(const QString& prefix) const {
        const QStringList l = mainLog();
        return !l.isEmpty() && l.first().startsWith(prefix);
    }
    // The table's lambdas are not members and cannot reach the fixture's protected objects; these
    // public accessors hand them over.
    ScriptedAsker& dialogs() { return asker; }
    TFormLog& trafficWindow() { return *formLog; }
    TForm1& window() { return *form; }
    QStringList log() const { return mainLog(); }

protected:
    // The base SetUp must come first, since showActive() uses the form. The window is made active
    // here because the Alt keys work only in an active window.
    void SetUp() override {
        Accessibility::SetUp();
        showActive();
        form->Memo1->add(QStringLiteral("before"));  // for Clear to clear
    }

    // qWaitFor keeps the event loop running while it polls, so effects that arrive as events are
    // seen too, within 2000 ms. Errors are checked afterwards: a button that did its work but also
    // raised an error fails.
    void expectDone() {
        EXPECT_TRUE(QTest::qWaitFor([this] { return GetParam().done(*this); }, 2000));
        EXPECT_TRUE(asker.errors.isEmpty());
    }
};

TEST_P(Activate, ScreenReaderActionClicksTheButton) {
    // Fetch the button before acting on it: for the blank check this call also shortens the
    // engine's wait.
    QAbstractButton* b = GetParam().button(*form);
    QAccessibleActionInterface* actions = accessible(b)->actionInterface();
    ASSERT_TRUE(actions);
    // A checkable button is toggled, any other pressed; either way it is a click.
    const QString action = b->isCheckable() ? QAccessibleActionInterface::toggleAction()
                                            : QAccessibleActionInterface::pressAction();
    // Checked first so that a missing action is reported as such, not as a timeout in
    // expectDone().
    ASSERT_TRUE(actions->actionNames().contains(action));
    actions->doAction(action);
    expectDone();
}

TEST_P(Activate, AltKeyClicksTheButtonAndIsShownAndAnnounced) {
    QAbstractButton* b = GetParam().button(*form);
    const QString key = GetParam().key.toString(QKeySequence::NativeText);
    QAccessibleActionInterface* actions = accessible(b)->actionInterface();
    // Exactly one binding is expected, in the platform's own spelling, since the key was converted
    // with NativeText as well.
    EXPECT_EQ(actions->keyBindingsForAction(actions->actionNames().first()), QStringList{key});

    QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), b->mapToGlobal(QPoint(2, 2)));
    // sendEvent delivers at once, so the tip can be read on return without hovering or waiting.
    // For a button with no tip of its own startsWith("") holds, and only the key's presence is
    // tested.
    QCoreApplication::sendEvent(b, &help);
    // Its own tip, if it has one, stays first.
    EXPECT_TRUE(QToolTip::text().contains(key) && QToolTip::text().startsWith(b->toolTip()))
        << QToolTip::text().toStdString();
    QToolTip::hideText();

    // The key goes to the window, not to the button, so it has to find its button through the
    // shortcut and not through focus.
    QTest::keySequence(form.get(), GetParam().key);
    expectDone();
}

// Each predicate names an effect absent before the click. Verify starts ticked, so one click must
// leave it unticked; ReadTwice goes from 1 pass to 2; the file buttons are done once a single file
// dialog was asked for; the others wait for a command code, a log line or a window.
INSTANTIATE_TEST_SUITE_P(
    Buttons, Activate,
    ::testing::Values(
        Activation{"WriteFromFile", [](TForm1& f) { return f.BtnWrFromFile; }, QKeySequence(QStringLiteral("Alt+W")),
                   [](Activate& t) { return t.dialogs().fileDirs.size() == 1; }},
        Activation{"ReadInFile", [](TForm1& f) { return f.BtnReadInFile; }, QKeySequence(QStringLiteral("Alt+R")),
                   [](Activate& t) { return t.dialogs().fileDirs.size() == 1; }},
        Activation{"ReadBytes", [](TForm1& f) { return f.BtnReadBytes; }, QKeySequence(QStringLiteral("Alt+B")),
                   [](Activate& t) { return t.dialogs().fileDirs.size() == 1; }},
        Activation{"Break", [](TForm1& f) { return f.SpBtnBreak; }, QKeySequence(QStringLiteral("Alt+K")),
                   [](Activate& t) { return t.firstCode() == 255 && !t.window().SpBtnBreak->isChecked(); }},
        Activation{"ChipSize", [](TForm1& f) { return f.BitBtn1; }, QKeySequence(QStringLiteral("Alt+P")),
                   [](Activate& t) { return t.firstCode() == 7; }},
        Activation{"Log", [](TForm1& f) { return f.Button1; }, QKeySequence(QStringLiteral("Alt+L")),
                   [](Activate& t) { return t.trafficWindow().isVisible(); }},
        Activation{"Clear", [](TForm1& f) { return f.SpeedButton1; }, QKeySequence(QStringLiteral("Alt+C")),
                   [](Activate& t) { return t.log().isEmpty(); }},
        Activation{"Led", [](TForm1& f) { return f.ComLed1; }, QKeySequence(QStringLiteral("Alt+O")),
                   [](Activate& t) {
                       // Both are needed: the led may be lit only together with the log line
                       // naming the port that was opened.
                       return t.window().ComLed1->lit() && t.log().contains(QStringLiteral("Open COM1"));
                   }},
        Activation{"Setting", [](TForm1& f) { return f.Button2; }, QKeySequence(QStringLiteral("Alt+T")),
                   [](Activate& t) { return t.dialogs().dialogs == 1; }},
        Activation{"Read", [](TForm1& f) { return f.Button3; }, QKeySequence(QStringLiteral("Alt+D")),
                   [](Activate& t) { return t.firstCode() == 4; }},
        Activation{"Write", [](TForm1& f) { return f.Button4; }, QKeySequence(QStringLiteral("Alt+I")),
                   [](Activate& t) { return t.firstCode() == 3; }},
        Activation{"EraseSector", [](TForm1& f) { return f.BtnEraseSector; }, QKeySequence(QStringLiteral("Alt+E")),
                   [](Activate& t) { return t.firstCode() == 9; }},
        Activation{"EraseChip", [](TForm1& f) { return f.BtnEraseChip; }, QKeySequence(QStringLiteral("Alt+H")),
                   [](Activate& t) {
                       // Comparing the whole list proves the question was asked exactly once; code
                       // 8 shows that the answer let the command through.
                       return t.dialogs().questions == QStringList{QStringLiteral("Сумневаюсь|Уверен?")} &&
                              t.firstCode() == 8;
                   }},
        Activation{"Send", [](TForm1& f) { return f.BtnSend; }, QKeySequence(QStringLiteral("Alt+S")),
                   [](Activate& t) { return t.log().last().startsWith(QStringLiteral("write ")); }},
        Activation{"Verify", [](TForm1& f) { return f.CheckBoxVerify; }, QKeySequence(QStringLiteral("Alt+V")),
                   [](Activate& t) { return !t.window().CheckBoxVerify->isChecked(); }},
        Activation{"ReadTwice", [](TForm1& f) { return f.CheckBoxReadTwice; }, QKeySequence(QStringLiteral("Alt+A")),
                   [](Activate& t) { return t.window().engine->options().readPasses == 2; }},
        Activation{"VerifyFile", [](TForm1& f) { return f.BtnVerifyFile; }, QKeySequence(QStringLiteral("Alt+F")),
                   [](Activate& t) { return t.dialogs().fileDirs.size() == 1; }},
        Activation{"Program", [](TForm1& f) { return f.BtnProgram; }, QKeySequence(QStringLiteral("Alt+G")),
                   [](Activate& t) { return t.dialogs().fileDirs.size() == 1; }},
        // Nobody answers the stream command here: the wait for it is kept short.
        Activation{"BlankCheck",
                   [](TForm1& f) {
                       // Set here because this function is the row's one hook that gets the form
                       // before the click. 200 ms stays well below the 2000 ms that expectDone()
                       // allows.
                       tuneSession(*f.engine, [&](Session::Options& o) { o.waitBoundMs = 200; });
                       return f.BtnBlankCheck;
                   },
                   QKeySequence(QStringLiteral("Alt+N")), [](Activate& t) { return t.firstCode() == 5; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Accessibility, EveryButtonHasItsOwnKey) {
    for (QWidget* window : std::initializer_list<QWidget*>{form.get(), formLog.get()}) {
        // A fresh set for each window: keys have to differ within a window, while the two windows
        // may share one.
        QSet<QKeySequence> seen;
        for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
            if (b->parentWidget() && b->parentWidget()->inherits("QToolBar") && b != formLog->ToolButton1)
                continue;  // the tool bar's own extension arrow
            EXPECT_FALSE(b->shortcut().isEmpty()) << b->objectName().toStdString();
            // With two equal shortcuts in a window Qt reports the key as ambiguous and clicks
            // neither button, so a duplicate would silence both.
            EXPECT_FALSE(seen.contains(b->shortcut())) << b->objectName().toStdString();
            seen << b->shortcut();
        }
    }
    // The captions keep every letter; none of them gained a mnemonic mark.
    EXPECT_EQ(form->BtnWrFromFile->text(), QStringLiteral("Записать из файла"));
    // The stored tip holds no key. The key is seen only in the tip as shown, which the Alt key
    // test reads.
    EXPECT_EQ(form->BtnReadBytes->toolTip(), QStringLiteral("Читать"));
}

TEST_F(Accessibility, TabLeavesTheLogsAndTheyStayEditableWithBothScrollBars) {
    showActive();
    form->Memo1->setFocus();
    // A text editor normally takes Tab as a character. Here it must move on to the first edit box,
    // and Shift+Tab back to the Setting button, so the keyboard user is not caught in the log.
    QTest::keyClick(form->Memo1, Qt::Key_Tab);
    EXPECT_TRUE(form->Edit[1]->hasFocus());
    form->Memo1->setFocus();
    QTest::keyClick(form->Memo1, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(form->Button2->hasFocus());
    EXPECT_TRUE(mainLog().isEmpty()) << "no tab character typed";
    // The log was just found empty, so the typed word must be its whole text: leaving by Tab has
    // not made it read-only.
    QTest::keyClicks(form->Memo1, QStringLiteral("note"));
    EXPECT_EQ(form->Memo1->toPlainText(), QStringLiteral("note"));

    formLog->show();
    // Focus is real only in the active window, so the log window has to take over from the main
    // one before its own Tab check.
    formLog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(formLog.get()));
    formLog->Memo1->setFocus();
    QTest::keyClick(formLog->Memo1, Qt::Key_Tab);
    EXPECT_TRUE(formLog->ToolButton1->hasFocus());
    EXPECT_TRUE(traffic().isEmpty());

    for (TMemo* log : {form->Memo1, formLog->Memo1}) {
        // Emptied first: with nothing to scroll, bars shown only when needed would be hidden, so
        // this proves they stay.
        log->clear();
        EXPECT_TRUE(log->horizontalScrollBar()->isVisible());
        EXPECT_TRUE(log->verticalScrollBar()->isVisible());
    }
}

class EscBreaks : public Accessibility {};

TEST_F(EscBreaks, WhileSomethingRunsAndNotOtherwise) {
    showActive();
    QTest::keyClick(form.get(), Qt::Key_Escape);
    // Lets pending events run, so a frame that Esc had caused would be on the wire before the
    // check.
    pump();
    EXPECT_TRUE(wire().isEmpty()) << "nothing runs: Esc sends no reset";
    EXPECT_FALSE(form->SpBtnBreak->isChecked());

    // A write whose reset is never answered waits until Esc.
    const QString path = files.filePath(QStringLiteral("image.bin"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(16, char(0x55)));
    f.close();
    asker.files = {path};
    // Long enough that the wait cannot run out by itself first; only Esc ends this write.
    tuneSession(*form->engine, [&](Session::Options& o) { o.waitBoundMs = 30'000; });
    // Armed before the click, because the click does not return until the write is over. The timer
    // fires inside the event loop that runs meanwhile.
    QTimer::singleShot(50, form.get(), [this] { QTest::keyClick(form.get(), Qt::Key_Escape); });
    form->BtnWrFromFile->click();
    // Zero bytes, because the unanswered reset comes before the first block.
    EXPECT_EQ(lastLine(), QStringLiteral("Break 0 byte"));
    EXPECT_FALSE(form->SpBtnBreak->isChecked());
    std::vector<uint8_t> codes;
    for (const QByteArray& w : scripted->writes)
        codes.push_back(uint8_t(w[1]));
    EXPECT_EQ(codes, (std::vector<uint8_t>{255, 255})) << "the write's reset, then Break's";
}

}  // namespace
