#include "ui/language/WindowLanguage.h"

#include "texts/MessagesLocale.h"
#include "core/ProgramSettings.h"
#include "ui/language/QtTranslations.h"

#include <QCoreApplication>
#include <QEvent>

#include <iterator>

namespace {

struct StoredChoice {
    LanguageChoice choice;
    const char *value;
};

constexpr StoredChoice kStoredChoices[] = {
    {LanguageChoice::System, "system"},
    {LanguageChoice::Chinese, "zh"},
    {LanguageChoice::English, "en"},
};

bool namesNoLocale(const QString &setting)
{
    return setting == QLatin1String("C") || setting == QLatin1String("POSIX") || setting.startsWith(QLatin1String("C."))
           || setting.startsWith(QLatin1String("C@"));
}

// The window's language for the locale setting that decides it; none set
// is no locale, as C is.
Language languageOfSetting(const QString &setting)
{
    return setting.isEmpty() || setting.startsWith(QLatin1String("zh")) || namesNoLocale(setting) ? Language::Chinese
                                                                                                 : Language::English;
}

} // namespace

Language windowLanguageOfLocale(const QString &lcAll, const QString &lcMessages, const QString &lang)
{
    return languageOfSetting(messagesLocale(lcAll, lcMessages, lang));
}

Language systemWindowLanguage()
{
    return languageOfSetting(messagesLocale());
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
    setShownLanguage(language);
    useQtTranslations(language);
    // Installing or removing a translator tells the widgets only when a
    // translation was found; they are told in any case.
    if (QCoreApplication *application = QCoreApplication::instance()) {
        QEvent changed(QEvent::LanguageChange);
        QCoreApplication::sendEvent(application, &changed);
    }
}
