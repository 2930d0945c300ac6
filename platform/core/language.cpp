// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/core/language.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QTranslator>

#include "platform/core/inifile.h"

namespace {

// Picks the interface language, loads its translation and answers later queries about it. Code
// names come from the command line, the ini file or the environment; chooseLanguage() reduces them
// to a code that loadLanguage() can find in translationDirs(). The translator, its code and the
// installed flag are process-wide state behind three accessors, with no locking. Loading may come
// before the application object exists: translated() then asks the translator directly, and
// installLoadedLanguage() must be called once the object is made.
const QString kSection = QStringLiteral("chipflash");
const QString kLanguageKey = QStringLiteral("Language");

QTranslator& translator() {
    static QTranslator t;
    return t;
}
QString& loaded() {
    static QString code;
    return code;
}
bool& installed() {
    static bool on = false;
    return on;
}

QString programDir() {
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Before the application object: the program's own file, as the kernel names it.
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath();
}

// An unset locale counts as C. The dot in the prefix takes in C.UTF-8 without catching other names
// that begin with C.
bool cLocale(const QString& name) {
    return name.isEmpty() || name == QLatin1String("C") || name == QLatin1String("POSIX") ||
           name.startsWith(QLatin1String("C."));
}

}  // namespace

QStringList translationDirs() {
    const QString dir = programDir();
    // bin/../share/chipflash/translations when installed; in the build tree the programs sit
    // in the top folder or one below it, the translations in its translations/.
    return {QDir::cleanPath(dir + QStringLiteral("/../share/chipflash/translations")),
            QDir::cleanPath(dir + QStringLiteral("/translations")),
            QDir::cleanPath(dir + QStringLiteral("/../translations"))};
}

// A code found in several folders is listed once. A folder that does not exist simply yields no
// entries.
QStringList availableLanguages() {
    QStringList out{QString::fromLatin1(kOwnLanguage)};
    for (const QString& dir : translationDirs())
        for (const QString& f : QDir(dir).entryList({QStringLiteral("chipflash_*.qm")}, QDir::Files, QDir::Name)) {
            // Cuts off the 10 characters of "chipflash_" and the 3 of ".qm": "chipflash_en.qm" has
            // 15, so 15 - 13 = 2 are kept from offset 10, "en".
            const QString code = f.mid(10, f.size() - 13);
            if (!out.contains(code))
                out << code;
        }
    return out;
}

// An empty string and nullopt differ here: the first means the program's own texts were asked for,
// the second that nothing fits and the caller should try its next candidate. Blank text gives
// nullopt.
std::optional<QString> languageCode(const QString& text, const QStringList& available) {
    // A locale name: language, then _territory, .codeset, @modifier.
    QString code = text.trimmed().toLower();
    // Each pass keeps what stands before its separator: "en_gb.utf-8" becomes "en_gb", then "en".
    for (const QChar stop : {QLatin1Char('.'), QLatin1Char('@'), QLatin1Char('_'), QLatin1Char('-')})
        code = code.section(stop, 0, 0);
    if (code == QLatin1String(kOwnLanguage))
        return QString();
    if (!code.isEmpty() && available.contains(code))
        return code;
    return std::nullopt;
}

QString chooseLanguage(const QString& chosen, const QString& remembered, const QProcessEnvironment& env,
                       const QStringList& available) {
    // A remembered choice there is no translation for any more gives way to the locale.
    for (const QString& choice : {chosen, remembered})
        if (const auto code = languageCode(choice, available))
            return *code;
    QString messages;
    // The first variable that is not empty decides, even when no translation fits it.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        messages = env.value(QLatin1String(var));
        if (!messages.isEmpty())
            break;
    }
    // Under C the texts are the program's own, whatever LANGUAGE says (gettext ignores it too).
    if (cLocale(messages))
        return QString();
    QStringList wanted = env.value(QStringLiteral("LANGUAGE")).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (wanted.isEmpty())
        wanted << messages;
    // With LANG=de_DE.UTF-8, no LANGUAGE and only "ru" and "en" available, nothing matches here
    // and the last line gives "en".
    for (const QString& w : wanted)
        if (const auto code = languageCode(w, available))
            return *code;
    return available.contains(QLatin1String("en")) ? QStringLiteral("en") : QString();
}

bool loadLanguage(const QString& language) {
    // The old translation goes first, so a failed load leaves the program's own texts showing, not
    // the previous language.
    if (installed()) {
        QCoreApplication::removeTranslator(&translator());
        installed() = false;
    }
    loaded().clear();
    if (language.isEmpty()) {
        (void)translator().load(QString());  // forgets what was loaded
        return true;
    }
    bool found = false;
    for (const QString& dir : translationDirs())
        if (translator().load(QStringLiteral("chipflash_") + language, dir)) {
            found = true;
            break;
        }
    if (!found)
        return false;
    // Must be set before the call below, which does nothing while the code is empty.
    loaded() = language;
    installLoadedLanguage();
    return true;
}

QString loadedLanguage() { return loaded(); }

ByteText byteTextOfLanguage() { return loaded().isEmpty() ? ByteText::Cp1251 : ByteText::Ascii; }

// Harmless to repeat: the flag keeps the translator from being installed twice, and without an
// application object it stays down for a later call.
void installLoadedLanguage() {
    if (!loaded().isEmpty() && !installed() && QCoreApplication::instance())
        installed() = QCoreApplication::installTranslator(&translator());
}

QString translated(const char* context, const char* source) {
    if (QCoreApplication::instance())
        return QCoreApplication::translate(context, source);
    if (!loaded().isEmpty()) {
        // An empty result means the translation has no entry, so the source text is shown.
        const QString t = translator().translate(context, source);
        if (!t.isEmpty())
            return t;
    }
    return QString::fromUtf8(source);
}

QString languageName(const QString& code) {
    if (code == QLatin1String("en"))
        return QStringLiteral("English");  // not "American English": the translation is plain English
    QString name = QLocale(code).nativeLanguageName();
    if (!name.isEmpty())
        name[0] = name[0].toUpper();
    return name.isEmpty() ? code : name;
}

QString rememberedLanguage(const QString& iniPath) {
    return IniFile(iniPath).readString(kSection, kLanguageKey, QString());
}

bool rememberLanguage(const QString& iniPath, const QString& language) {
    return IniFile(iniPath).writeString(kSection, kLanguageKey, language);
}

// The last option given wins. A "--lang" with no argument after it is ignored, and a bare "--"
// ends the search.
std::optional<QString> languageAsked(const QStringList& args) {
    std::optional<QString> out;
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--"))
            break;
        if ((a == QLatin1String("--lang") || a == QLatin1String("-lang")) && i + 1 < args.size())
            out = args[++i];
        else if (a.startsWith(QLatin1String("--lang=")) || a.startsWith(QLatin1String("-lang=")))
            out = a.section(QLatin1Char('='), 1);
    }
    return out;
}
