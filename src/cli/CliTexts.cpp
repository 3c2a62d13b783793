#include "cli/CliTexts.h"

#include "texts/MessagesLocale.h"

#include <QByteArray>

#include <algorithm>
#include <array>
#include <iterator>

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

namespace {
// The command line's language for the locale setting that decides it.
Language languageOfSetting(const QString &setting)
{
    // The Chinese texts are Simplified Chinese: the traditional script's
    // regions (and a locale that names the script) get English.
    static const QLatin1String traditional[] = {QLatin1String("zh_TW"), QLatin1String("zh_HK"),
                                                QLatin1String("zh_MO"), QLatin1String("zh_Hant")};
    if (!setting.startsWith(QLatin1String("zh")) || setting.contains(QLatin1String("Hant"))
        || std::any_of(std::begin(traditional), std::end(traditional),
                       [&setting](QLatin1String region) { return setting.startsWith(region); }))
        return Language::English;
    return Language::Chinese;
}
} // namespace

Language cliLanguage()
{
    static const Language language = languageOfSetting(messagesLocale());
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
