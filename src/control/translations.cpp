// SPDX-License-Identifier: MIT
#include "translations.h"

#include <QLibraryInfo>
#include <QTranslator>

// Chooses Polish, English or C from a locale and loads the translators for it. load() passes the
// system locale's choice to forLanguage(), which hands the translators to the caller without
// installing them.
QLocale::Language Translations::language()
{
    return languageOf(QLocale::system());
}

QLocale::Language Translations::languageOf(const QLocale &locale)
{
    // LANGUAGE cannot turn the C locale into another: as gettext, it is read
    // only for a real locale.
    if (locale.language() == QLocale::C)
        return QLocale::C;
    // The order of the list decides: with German, Polish, English the loop passes over German and
    // returns Polish.
    for (const QString &name : locale.uiLanguages()) {
        const QLocale::Language language = QLocale(name).language();
        if (language == QLocale::Polish || language == QLocale::English)
            return language;
    }
    return QLocale::English;
}

std::vector<std::unique_ptr<QTranslator>> Translations::forLanguage(QLocale::Language language)
{
    std::vector<std::unique_ptr<QTranslator>> loaded;
    if (language == QLocale::C)
        return loaded;
    const auto load = [&loaded](const QString &name, const QString &folder, QLocale::Language in) {
        auto translator = std::make_unique<QTranslator>();
        // A catalogue that fails to load is skipped and its translator freed on return, so the
        // others still load and the list may be shorter or empty.
        if (translator->load(QLocale(in), name, QStringLiteral("_"), folder))
            loaded.push_back(std::move(translator));
    };
    load(QStringLiteral("sonarpanel"), QStringLiteral(":/i18n"), language);
    const QString qtFolder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    load(QStringLiteral("qtbase"), qtFolder, language);
    load(QStringLiteral("qtserialport"), qtFolder, language);
    return loaded;
}

std::vector<std::unique_ptr<QTranslator>> Translations::load()
{
    return forLanguage(language());
}
