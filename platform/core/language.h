// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The language a person reads the program in. The texts in the code are the program's own
// (Russian and English, as the programmer's operators have always read them): a Russian and
// the C locale show them as they stand; another language is a translation file beside the
// program, chipflash_<code>.qm, loaded at start.
#include <optional>

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include "platform/core/cp1251.h"

// The code of the program's own texts, as --lang and Setup name it.
inline constexpr char kOwnLanguage[] = "ru";

// Where the translations are looked for: installed beside the program's share folder, then in
// the build tree.
QStringList translationDirs();
// The languages there is a translation for ("en"), the program's own first.
QStringList availableLanguages();

// The language to show: chosen (--lang) before remembered (the Setup choice) before the
// locale's variables (LANGUAGE, LC_ALL, LC_MESSAGES, LANG), as gettext reads them. "" is the
// program's own texts: for a Russian, the C or the POSIX locale, for no locale at all, and for a
// code there is no translation for; a locale of another language with no translation of its own
// shows English where there is English, which more operators read than Russian.
QString chooseLanguage(const QString& chosen, const QString& remembered, const QProcessEnvironment& env,
                       const QStringList& available);

// "ru", "en", "en_GB.UTF-8" and the like as the code to load ("" for the program's own texts),
// or none when there is no translation for it.
std::optional<QString> languageCode(const QString& text, const QStringList& available);

// What --lang asks for (args as main() got them), read before anything else so that the help
// and the errors are shown in that language; none when it is not given.
std::optional<QString> languageAsked(const QStringList& args);

// Loads the translation of language ("" for none) and installs it in the application object,
// or in the one made next (installLoadedLanguage). False when its file is not found.
bool loadLanguage(const QString& language);
// The language loaded, "" for the program's own texts.
QString loadedLanguage();
// Puts the loaded translation into the application object made since loadLanguage().
void installLoadedLanguage();

// How the language loaded reads bytes as text: the original texts in code page 1251, a
// translation in ASCII.
ByteText byteTextOfLanguage();

// A text marked with QT_TRANSLATE_NOOP, translated also where no application object exists
// yet (the command line is read before the window's application is made).
QString translated(const char* context, const char* source);

// The name of a language in itself, for a list to choose from.
QString languageName(const QString& code);

// The language the Setup dialog chose, in our own section of comport.ini; "" none.
QString rememberedLanguage(const QString& iniPath);
bool rememberLanguage(const QString& iniPath, const QString& language);
