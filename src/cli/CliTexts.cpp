/*
 * Picks the command line's language from the locale and looks up its texts in that language. The
 * table here and the CliText enum expand the same CliTexts.inc, so a key's number is also its row
 * in the table.
 */
#include "cli/CliTexts.h"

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

Language languageOfLocale(const QString &lcAll, const QString &lcMessages, const QString &lang)
{
    // The Chinese texts are Simplified Chinese: the traditional script's
    // regions (and a locale that names the script) get English.
    static const QLatin1String traditional[] = {QLatin1String("zh_TW"), QLatin1String("zh_HK"),
                                                QLatin1String("zh_MO"), QLatin1String("zh_Hant")};
    // The first setting that is not empty decides alone: lcAll "C" with lang "zh_CN.UTF-8" gives
    // English.
    for (const QString &setting : {lcAll, lcMessages, lang}) {
        if (setting.isEmpty())
            continue;
        // Regions are matched as prefixes, so an encoding after them, as in "zh_TW.UTF-8", makes
        // no difference.
        if (!setting.startsWith(QLatin1String("zh")) || setting.contains(QLatin1String("Hant"))
            || std::any_of(std::begin(traditional), std::end(traditional),
                           [&setting](QLatin1String region) { return setting.startsWith(region); }))
            return Language::English;
        return Language::Chinese;
    }
    return Language::English;
}

Language cliLanguage()
{
    // The environment is read at the first call; later changes to it have no effect. An unset
    // variable comes back empty and is passed over like an empty one.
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
