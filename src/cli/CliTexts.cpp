#include "cli/CliTexts.h"

#include <QByteArray>

#include <array>

namespace {
struct CliTextEntry {
    const char *english;
    const char *chinese;
};

constexpr CliTextEntry kCliTexts[] = {
#define CLI_TEXT(key, english, chinese) {english, chinese},
#include "cli/CliTexts.inc"
#undef CLI_TEXT
};
} // namespace

Language languageOfLocale(const QString &lcAll, const QString &lcMessages, const QString &lang)
{
    for (const QString &setting : {lcAll, lcMessages, lang}) {
        if (!setting.isEmpty())
            return setting.startsWith(QLatin1String("zh")) ? Language::Chinese : Language::English;
    }
    return Language::English;
}

Language cliLanguage()
{
    static const Language language = languageOfLocale(QString::fromLocal8Bit(qgetenv("LC_ALL")),
                                                      QString::fromLocal8Bit(qgetenv("LC_MESSAGES")),
                                                      QString::fromLocal8Bit(qgetenv("LANG")));
    return language;
}

QString cliText(CliText key, Language language)
{
    const CliTextEntry &entry = kCliTexts[static_cast<std::size_t>(key)];
    return QString::fromUtf8(language == Language::Chinese ? entry.chinese : entry.english);
}

QString cliText(CliText key)
{
    return cliText(key, cliLanguage());
}
