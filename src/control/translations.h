// SPDX-License-Identifier: MIT
#ifndef TRANSLATIONS_H
#define TRANSLATIONS_H

#include <QLocale>
#include <QString>

#include <memory>
#include <vector>

class QTranslator;

// The texts of the link's callers (the shot controller, the words for what the
// link reports) and of the programs built on them are written in Polish; an
// English translation is built into the library, and a Polish one of the few
// texts written in English (an emulated board's scene errors). The library installs no
// translator: a program loads the translators for the user's language and
// installs them once, after its application object exists and before it makes
// its first text (a form's retranslateUi runs once):
//
//     QCoreApplication app(argc, argv);
//     const auto translators = Translations::load();
//     for (const auto &translator : translators)
//         QCoreApplication::installTranslator(translator.get());
//
// translators must outlive every text the program makes.
namespace Translations {

// The language of the user's locale, as QLocale::uiLanguages() gives it, so
// with LANGUAGE honoured: Polish for Polish, English for any other language;
// C for the C and POSIX locales, which keep the Polish texts as written for
// scripts and tests. Of a LANGUAGE list the first of Polish and English wins.
QLocale::Language language();
QLocale::Language languageOf(const QLocale &locale);

// The translators for language: this project's texts and Qt's own (its
// dialogs, the command line's help, the serial port's errors), those from
// QLibraryInfo::TranslationsPath, where the system has them. None for C.
std::vector<std::unique_ptr<QTranslator>> forLanguage(QLocale::Language language);
// Those for the user's language.
std::vector<std::unique_ptr<QTranslator>> load();

} // namespace Translations

#endif // TRANSLATIONS_H
