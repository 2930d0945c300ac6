// SPDX-License-Identifier: GPL-3.0-or-later
// The languages: which one the locale, --lang and Setup choose; the English window with no
// text left in Russian; every caption whole in either language at the window's sizes.
#include <algorithm>

#include <QAbstractButton>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QStyleOptionButton>
#include <QToolButton>

#include "app/cmdline.h"
#include "engine/core/reply.h"
#include "engine/core/session.h"
#include "hexview/hexview.h"
#include "hexview/tformhex.h"
#include "platform/core/language.h"
#include "platform/core/serialline.h"
#include "platform/core/tcomport.h"
#include "platform/gui/buttonkey.h"
#include "platform/gui/tcomled.h"
#include "platform/gui/tcomsetupfrm.h"
#include "support/formfixture.h"
#include "support/sessionprobe.h"

namespace {

bool hasCyrillic(const QString& s) {
    return std::any_of(s.begin(), s.end(), [](QChar c) { return c.unicode() >= 0x400 && c.unicode() <= 0x52F; });
}

// Every text of a window that a person reads or hears: captions, items, tips with their keys,
// titles, and what the accessibility interface says of each control.
QStringList textsOf(QWidget* top) {
    QStringList out;
    QList<QWidget*> all = top->findChildren<QWidget*>();
    all.prepend(top);
    for (QWidget* w : all) {
        out << w->toolTip() << w->accessibleName() << w->accessibleDescription() << w->windowTitle();
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            out << b->text() << buttonToolTip(b);
        if (auto* l = qobject_cast<QLabel*>(w))
            out << l->text();
        if (auto* g = qobject_cast<QGroupBox*>(w))
            out << g->title();
        if (auto* e = qobject_cast<QLineEdit*>(w))
            out << e->text() << e->placeholderText();
        if (auto* c = qobject_cast<QComboBox*>(w)) {
            // Each language is named in itself, so that whoever cannot read the window finds theirs.
            if (c->objectName() != QLatin1String("ComboLanguage"))
                for (int i = 0; i < c->count(); ++i)
                    out << c->itemText(i);
            out << c->currentText();
        }
        for (const QAction* a : w->actions())
            out << a->text() << a->toolTip();
        if (QAccessibleInterface* i = QAccessible::queryAccessibleInterface(w))
            out << i->text(QAccessible::Name) << i->text(QAccessible::Description);
    }
    out.removeAll(QString());
    return out;
}

// Lists read best one to a line in a failure.
std::string lines(const QStringList& l) { return l.join(QLatin1Char('\n')).toStdString(); }

QStringList cyrillicIn(const QStringList& texts) {
    QStringList out;
    for (const QString& t : texts)
        if (hasCyrillic(t))
            out << t;
    return out;
}

TEST(LanguageChoice, FollowsTheLocaleAsGettextDoesUnlessChosen) {
    const QStringList available = {QStringLiteral("ru"), QStringLiteral("en")};
    struct Case {
        const char* name;
        const char* chosen;
        const char* remembered;
        std::vector<std::pair<const char*, const char*>> env;
        const char* language;  // "" the original texts
    } cases[] = {
        {"no locale at all", "", "", {}, ""},
        {"C", "", "", {{"LANG", "C"}}, ""},
        {"C, whatever LANGUAGE says", "", "", {{"LC_ALL", "C"}, {"LANGUAGE", "en"}}, ""},
        {"POSIX", "", "", {{"LC_MESSAGES", "POSIX"}}, ""},
        {"C.UTF-8", "", "", {{"LANG", "C.UTF-8"}}, ""},
        {"Russian", "", "", {{"LANG", "ru_RU.UTF-8"}}, ""},
        {"English", "", "", {{"LANG", "en_US.UTF-8"}}, "en"},
        {"British English, messages only", "", "", {{"LANG", "ru_RU.UTF-8"}, {"LC_MESSAGES", "en_GB.UTF-8"}}, "en"},
        {"LC_ALL before LC_MESSAGES", "", "", {{"LC_ALL", "ru_RU.UTF-8"}, {"LC_MESSAGES", "en_GB.UTF-8"}}, ""},
        {"LANGUAGE before LANG", "", "", {{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "ru:en"}}, ""},
        {"LANGUAGE's first that there is", "", "", {{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "fr:en:ru"}}, "en"},
        {"a language without a translation reads English", "", "", {{"LANG", "de_DE.UTF-8"}}, "en"},
        {"--lang ru over an English locale", "ru", "", {{"LANG", "en_US.UTF-8"}}, ""},
        {"--lang en over C", "en", "", {{"LANG", "C"}}, "en"},
        {"--lang over Setup", "ru", "en", {}, ""},
        {"Setup over the locale", "", "en", {{"LANG", "ru_RU.UTF-8"}}, "en"},
        {"Setup's original texts over an English locale", "", "ru", {{"LANG", "en_US.UTF-8"}}, ""},
        {"Setup's language gone: the locale", "", "xx", {{"LANG", "en_US.UTF-8"}}, "en"},
    };
    for (const Case& c : cases) {
        QProcessEnvironment env(QProcessEnvironment::InheritFromParent);
        env.clear();
        for (const auto& [k, v] : c.env)
            env.insert(QLatin1String(k), QLatin1String(v));
        EXPECT_EQ(chooseLanguage(QLatin1String(c.chosen), QLatin1String(c.remembered), env, available),
                  QLatin1String(c.language))
            << c.name;
    }
}

TEST(LanguageChoice, TheTranslationIsFoundAndTheOptionNamesIt) {
    EXPECT_TRUE(availableLanguages().contains(QStringLiteral("en"))) << translationDirs().join(' ').toStdString();
    EXPECT_EQ(languageAsked({"chipflash", "--port", "x", "--lang", "en"}), QStringLiteral("en"));
    EXPECT_EQ(languageAsked({"chipflash", "--lang=ru"}), QStringLiteral("ru"));
    EXPECT_EQ(languageAsked({"chipflash", "--size", "4Mbit"}), std::nullopt);
    EXPECT_EQ(parseCommandLine({"chipflash", "--lang", "en"}).language, QStringLiteral("en"));
    EXPECT_EQ(parseCommandLine({"chipflash", "--lang", "RU"}).language, QString());
    const StartOptions bad = parseCommandLine({"chipflash", "--lang", "xx"});
    EXPECT_EQ(bad.action, StartOptions::Action::UsageError);
    EXPECT_TRUE(bad.text.contains(QStringLiteral("'xx'"))) << bad.text.toStdString();
}

// A window made in a language: the translation is loaded before it is built, as at start.
class InLanguage : public FormTest {
protected:
    void SetUp() override {}
    void TearDown() override {
        form.reset();
        formLog.reset();
        loadLanguage(QString());
    }
    void build(const QString& language) {
        ASSERT_TRUE(loadLanguage(language)) << language.toStdString();
        make();
    }
    // What the Setup dialog shows, read while it is open; Cancel closes it.
    QStringList setupTexts() {
        QStringList texts;
        asker.onDialog = [&](QDialog& d) {
            texts = textsOf(&d);
            return false;
        };
        form->Button2Click();
        asker.onDialog = nullptr;
        return texts;
    }
};

TEST_F(InLanguage, TheEnglishWindowHasNoTextLeftInRussian) {
    build(QStringLiteral("en"));
    form->show();
    form->BtnHexView->click();
    ASSERT_NE(form->FormHex, nullptr);
    QStringList texts = textsOf(form.get()) + textsOf(formLog.get()) + textsOf(form->FormHex) + setupTexts();
    // The frame boxes invalid: the caption and the line "Send" logs instead of sending.
    form->Edit[3]->setText(QString());
    form->BtnSend->click();
    // The erase confirmation, answered No; the LED's name with the port open.
    asker.answers = {false};
    form->BtnEraseChip->click();
    form->ComPort1->open();
    texts += textsOf(form.get());
    texts += form->mainLog() + asker.questions + asker.errors;

    EXPECT_TRUE(cyrillicIn(texts).isEmpty()) << lines(cyrillicIn(texts));
    EXPECT_EQ(form->BtnWrFromFile->text(), QStringLiteral("Write from file"));
    EXPECT_EQ(form->LbCrc->text(), QStringLiteral("Invalid data"));
    EXPECT_EQ(form->mainLog(), QStringList{QStringLiteral("Invalid data")});
    EXPECT_EQ(asker.questions, QStringList{QStringLiteral("Erase chip|Erase the whole chip?")});
    EXPECT_EQ(formLog->windowTitle(), QStringLiteral("Traffic log"));
    EXPECT_EQ(buttonToolTip(form->BtnReadBytes), QStringLiteral("Reads the chip into a file, address by address (Alt+B)"));
}

// What the session says and the errors it raises, in English too: a programmer that does not
// answer, a file that is not there, a port that is not there.
TEST_F(InLanguage, TheSessionsLinesAndTheErrorsAreEnglish) {
    ASSERT_TRUE(loadLanguage(QStringLiteral("en")));
    make(std::make_unique<SerialLine>());
    form->ComPort1->setPort(files.filePath(QStringLiteral("no-such-tty")));
    form->ComLed1->click();
    ASSERT_EQ(asker.errors.size(), 1);
    EXPECT_TRUE(asker.errors[0].startsWith(QStringLiteral("Unable to open com port"))) << asker.errors[0].toStdString();
    const QStringList portErrors = asker.errors + asker.details;
    asker.errors.clear();
    asker.details.clear();

    // A line that opens and stays silent: the wait gives up in the window's language.
    TearDown();
    ASSERT_TRUE(loadLanguage(QStringLiteral("en")));
    make();
    const QString image = files.filePath(QStringLiteral("image.bin"));
    QFile f(image);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(16, '\0'));
    f.close();
    tuneSession(*form->engine, [&](Session::Options& o) { o.waitBoundMs = 50; });
    asker.files = {files.filePath(QStringLiteral("missing.bin")), image};
    form->BtnVerifyFile->click();
    ASSERT_EQ(asker.errors.size(), 1);
    EXPECT_TRUE(asker.errors[0].startsWith(QStringLiteral("Cannot open"))) << asker.errors[0].toStdString();
    form->BtnWrFromFile->click();
    EXPECT_EQ(form->mainLog().value(0), QStringLiteral("No connection 0 byte"));
    const QStringList all = portErrors + form->mainLog() + asker.errors + asker.details;
    EXPECT_TRUE(cyrillicIn(all).isEmpty()) << lines(all);
}

// Bytes shown as text: to an English reader 0xC0 is a byte, "." as any that is not printable
// ASCII; the original texts read code page 1251, "А". The hex view starts the same way.
TEST_F(InLanguage, BytesAsTextAreAsciiInEnglishAndCodePage1251Otherwise) {
    const struct {
        const char* language;
        const char* line;
        bool cp1251;
    } cases[] = {{"en", "Read byte 192   [0xC0]   [.]", false}, {"", "Read byte 192   [0xC0]   [А]", true}};
    for (const auto& c : cases) {
        build(QLatin1String(c.language));
        EXPECT_EQ(decodeReply('O', 'R', 0xC0), QString::fromUtf8(c.line));
        form->BtnHexView->click();
        ASSERT_NE(form->FormHex, nullptr);
        EXPECT_EQ(form->FormHex->ActCp1251->isChecked(), c.cp1251);
        EXPECT_EQ(form->FormHex->View1->byteText(), c.cp1251 ? ByteText::Cp1251 : ByteText::Ascii);
        TearDown();
    }
}

// Chosen by the locale as the program chooses at start: the C locale shows the original texts
// even where LANGUAGE asks for English, an English locale English.
TEST_F(InLanguage, TheLocaleChoosesTheWindowsTexts) {
    QProcessEnvironment env;
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    env.insert(QStringLiteral("LANGUAGE"), QStringLiteral("en"));
    build(chooseLanguage(QString(), QString(), env, availableLanguages()));
    EXPECT_EQ(form->BtnWrFromFile->text(), QStringLiteral("Записать из файла"));
    EXPECT_EQ(form->Label1->text(), QStringLiteral("Komanda"));
    EXPECT_EQ(form->BtnReadBytes->toolTip(), QStringLiteral("Читать"));
    asker.answers = {false};
    form->BtnEraseChip->click();
    EXPECT_EQ(asker.questions, QStringList{QStringLiteral("Сумневаюсь|Уверен?")});
    TearDown();

    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("en_US.UTF-8"));
    build(chooseLanguage(QString(), QString(), env, availableLanguages()));
    EXPECT_EQ(form->BtnWrFromFile->text(), QStringLiteral("Write from file"));
    EXPECT_EQ(form->Label1->text(), QStringLiteral("Code"));
}

TEST_F(InLanguage, SetupRemembersTheLanguageInTheProgramsOwnSection) {
    build(QString());
    const QString ini = form->settingsPath();
    auto choose = [&](const QString& code, bool ok) {
        asker.onDialog = [&](QDialog& d) {
            auto* list = d.findChild<QComboBox*>(QStringLiteral("ComboLanguage"));
            EXPECT_NE(list, nullptr);
            if (list)
                list->setCurrentIndex(list->findData(code));
            return ok;
        };
        form->Button2Click();
    };
    choose(QStringLiteral("en"), false);
    EXPECT_EQ(rememberedLanguage(ini), QString()) << "Cancel keeps the choice";
    choose(QStringLiteral("en"), true);
    EXPECT_EQ(rememberedLanguage(ini), QStringLiteral("en"));
    choose(QStringLiteral("ru"), true);
    EXPECT_EQ(rememberedLanguage(ini), QStringLiteral("ru"));
    // The list opens on the remembered choice, each language by its own name.
    QStringList items;
    QString current;
    asker.onDialog = [&](QDialog& d) {
        auto* list = d.findChild<QComboBox*>(QStringLiteral("ComboLanguage"));
        for (int i = 0; i < list->count(); ++i)
            items << list->itemText(i);
        current = list->currentData().toString();
        return false;
    };
    form->Button2Click();
    EXPECT_EQ(items, (QStringList{QStringLiteral("As the locale says"), QStringLiteral("Русский"), QStringLiteral("English")}));
    EXPECT_EQ(current, QStringLiteral("ru"));
    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("[chipflash]\nLanguage=ru\n")) << text.toStdString();
    EXPECT_TRUE(text.startsWith("[ComPort1]\nPort=COM1\n")) << text.toStdString();
}

// --- every caption whole ---

// The room a control gives its text, and the text, where the style draws it.
struct Room {
    QString text;
    int need = 0;
    int have = 0;
};

Room roomOf(QWidget* w) {
    Room r;
    const QFontMetrics fm(w->font());
    QStyle* st = w->style();
    const int frame = st->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, w);
    if (auto* c = qobject_cast<QCheckBox*>(w)) {
        QStyleOptionButton opt;
        opt.initFrom(c);
        opt.text = c->text();
        r.text = c->text();
        r.have = st->subElementRect(QStyle::SE_CheckBoxContents, &opt, c).width();
        r.need = fm.horizontalAdvance(r.text);
    } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        // Inside the button's frame, with a little air on each side.
        r.text = b->text();
        r.have = b->width() - 2 * frame;
        r.need = fm.horizontalAdvance(r.text) + 4;
    } else if (auto* l = qobject_cast<QLabel*>(w)) {
        r.text = l->text();
        r.have = l->contentsRect().width();
        r.need = fm.horizontalAdvance(r.text);
    }
    return r;
}

// Each text whole: for an editable list every entry it can show, in the room its edit field has.
QStringList cutOff(QWidget* top) {
    QStringList out;
    QList<QWidget*> all = top->findChildren<QWidget*>();
    for (QWidget* w : all) {
        if (qobject_cast<QComboBox*>(w)) {
            auto* c = static_cast<QComboBox*>(w);
            if (!c->isEditable() || !c->isVisibleTo(top))
                continue;
            // As the edit field decides whether to scroll: its margins, the cursor, the bearings.
            const QFontMetrics fm(c->lineEdit()->font());
            const int extra = 4 + 1 + std::max(0, -fm.minLeftBearing()) + std::max(0, -fm.minRightBearing());
            for (int i = 0; i < c->count(); ++i)
                if (fm.horizontalAdvance(c->itemText(i)) + extra > c->lineEdit()->width())
                    out << QStringLiteral("%1 \"%2\": %3 px in %4")
                               .arg(c->objectName(), c->itemText(i))
                               .arg(fm.horizontalAdvance(c->itemText(i)) + extra)
                               .arg(c->lineEdit()->width());
            continue;
        }
        // Hidden labels too: what the file name label holds is its hint's caption.
        if (!qobject_cast<QLabel*>(w) && !w->isVisibleTo(top))
            continue;
        const Room r = roomOf(w);
        if (!r.text.isEmpty() && r.need > r.have)
            out << QStringLiteral("%1 \"%2\": %3 px in %4").arg(w->objectName(), r.text).arg(r.need).arg(r.have);
    }
    // Nor does a control grown to its text cover another.
    const QList<QWidget*> placed = top->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (int i = 0; i < placed.size(); ++i)
        for (int j = i + 1; j < placed.size(); ++j)
            if (placed[i]->isVisibleTo(top) && placed[j]->isVisibleTo(top) && !placed[i]->isWindow() &&
                !placed[j]->isWindow() && placed[i]->geometry().intersects(placed[j]->geometry()))
                out << QStringLiteral("%1 meets %2").arg(placed[i]->objectName(), placed[j]->objectName());
    return out;
}

struct FitCase {
    const char* name;
    const char* language;
    QSize grow;  // beyond the design size
};

class CaptionsFit : public InLanguage, public ::testing::WithParamInterface<FitCase> {};

TEST_P(CaptionsFit, EveryTextIsWholeWhateverItShows) {
    const FitCase& c = GetParam();
    build(QLatin1String(c.language));
    form->show();
    formLog->show();
    form->resize(form->size() + c.grow);
    formLog->resize(formLog->size() + c.grow);
    pump(5);
    EXPECT_TRUE(cutOff(form.get()).isEmpty()) << lines(cutOff(form.get())) << "at start";
    EXPECT_TRUE(cutOff(formLog.get()).isEmpty()) << lines(cutOff(formLog.get()));
    form->BtnHexView->click();
    ASSERT_NE(form->FormHex, nullptr);
    form->FormHex->resize(form->FormHex->size() + c.grow);
    pump(5);
    EXPECT_TRUE(cutOff(form->FormHex).isEmpty()) << lines(cutOff(form->FormHex));

    // What the transfers and the frame boxes put there, the longest of each.
    form->Edit1Change();
    pump(5);
    EXPECT_TRUE(cutOff(form.get()).isEmpty()) << lines(cutOff(form.get())) << form->LbCrc->text().toStdString();
    EXPECT_TRUE(form->LbCrc->text().startsWith(QStringLiteral("Crc 58")));
    form->Edit[1]->setText(QString());
    emit form->engine->countChanged(4294967295u);
    emit form->engine->writeBegun(524288);
    emit form->engine->rateChanged(123456.0, 45296);
    emit form->engine->writingFrom(QStringLiteral("/tmp/a chip image with a long name, 4 Mbit.bin"));
    pump(30);
    EXPECT_TRUE(cutOff(form.get()).isEmpty()) << lines(cutOff(form.get())) << "during a transfer";
    // The panels are in the status bar, not beyond it.
    for (QLabel* panel : {form->StatusPanel0, form->StatusPanel1})
        EXPECT_LE(panel->geometry().right(), form->StatusBar1->width()) << panel->text().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Languages, CaptionsFit,
                         ::testing::Values(FitCase{"Original", "", {0, 0}}, FitCase{"English", "en", {0, 0}},
                                           FitCase{"OriginalEnlarged", "", {300, 200}},
                                           FitCase{"EnglishEnlarged", "en", {300, 200}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(InLanguage, TheSetupDialogsTextsAreWhole) {
    for (const char* language : {"", "en"}) {
        build(QLatin1String(language));
        QStringList cut;
        asker.onDialog = [&](QDialog& d) {
            d.show();
            pump(5);
            cut = cutOff(&d);
            return false;
        };
        form->Button2Click();
        EXPECT_TRUE(cut.isEmpty()) << language << "\n" << lines(cut);
        TearDown();
    }
}

}  // namespace
