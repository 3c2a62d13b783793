// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/language/WindowLanguage.h"

#include "texts/MessagesLocale.h"
#include "core/ProgramSettings.h"
#include "ui/language/QtTranslations.h"

#include <QCoreApplication>
#include <QEvent>

#include <iterator>

namespace {

// Resolves which language the window uses and applies it. A choice is stored as a short word from
// one table, searched by word when reading and by choice when storing, and languageOf turns it
// into a language, asking the process's locale for System. showProgramIn then switches the text
// tables, Qt's translations and the widgets, in that order.
struct StoredChoice {
    LanguageChoice choice;
    const char *value;
};

constexpr StoredChoice kStoredChoices[] = {
    {LanguageChoice::System, "system"},
    {LanguageChoice::Chinese, "zh"},
    {LanguageChoice::English, "en"},
};

} // namespace

Language windowLanguageOfLocale(const QString &lcAll, const QString &lcMessages, const QString &lang)
{
    return languageOfLocale(messagesLocale(lcAll, lcMessages, lang), FrontEnd::Window);
}

Language systemWindowLanguage()
{
    return languageOfLocale(FrontEnd::Window);
}

Language languageOf(LanguageChoice choice)
{
    switch (choice) {
    case LanguageChoice::Chinese: return Language::Chinese;
    case LanguageChoice::English: return Language::English;
    case LanguageChoice::System: break;
    }
    return systemWindowLanguage();
}

LanguageChoice readStoredLanguageChoice()
{
    const QString stored = readStoredLanguage();
    for (const StoredChoice &entry : kStoredChoices) {
        if (stored == QLatin1String(entry.value))
            return entry.choice;
    }
    // An empty or unknown word ends here too, as does one in other letter case, since the
    // comparison is case-sensitive.
    return LanguageChoice::System;
}

void storeLanguageChoice(LanguageChoice choice)
{
    for (const StoredChoice &entry : kStoredChoices) {
        if (entry.choice == choice)
            storeLanguage(QString::fromLatin1(entry.value));
    }
}

void showProgramIn(Language language)
{
    // Set before the event goes out, so that widgets looking their texts up while handling it get
    // the new language.
    setShownLanguage(language);
    useQtTranslations(language);
    // Installing or removing a translator tells the widgets only when a
    // translation was found; they are told in any case.
    if (QCoreApplication *application = QCoreApplication::instance()) {
        QEvent changed(QEvent::LanguageChange);
        QCoreApplication::sendEvent(application, &changed);
    }
}
