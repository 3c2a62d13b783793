// SPDX-License-Identifier: GPL-3.0-or-later
#include "texts/Language.h"

#include "texts/MessagesLocale.h"

#include <algorithm>
#include <iterator>

namespace {

// Each front end's part of the rule.
struct LocaleRule {
    FrontEnd frontEnd;
    Language traditionalChinese; // zh_TW, zh_HK, zh_MO, the Hant script
    Language noLocale;           // C, POSIX, or nothing set
};

constexpr LocaleRule kRules[] = {
    {FrontEnd::Window, Language::Chinese, Language::Chinese},
    {FrontEnd::CommandLine, Language::English, Language::English},
};

// The prefixes take in forms with an encoding or modifier, such as C.UTF-8.
bool namesNoLocale(const QString &setting)
{
    return setting.isEmpty() || setting == QLatin1String("C") || setting == QLatin1String("POSIX")
           || setting.startsWith(QLatin1String("C.")) || setting.startsWith(QLatin1String("C@"));
}

bool namesTraditionalChinese(const QString &setting)
{
    static const QLatin1String regions[] = {QLatin1String("zh_TW"), QLatin1String("zh_HK"), QLatin1String("zh_MO"),
                                            QLatin1String("zh_Hant")};
    // Regions are matched as prefixes, so zh_TW.UTF-8 counts; the script may stand anywhere in the
    // setting.
    return setting.contains(QLatin1String("Hant"))
           || std::any_of(std::begin(regions), std::end(regions),
                          [&setting](QLatin1String region) { return setting.startsWith(region); });
}

const LocaleRule &ruleOf(FrontEnd frontEnd)
{
    // The result is dereferenced without a check for the end, so each FrontEnd value must have its
    // row in kRules.
    return *std::find_if(std::begin(kRules), std::end(kRules),
                         [frontEnd](const LocaleRule &rule) { return rule.frontEnd == frontEnd; });
}

} // namespace

Language languageOfLocale(const QString &setting, FrontEnd frontEnd)
{
    const LocaleRule &rule = ruleOf(frontEnd);
    // Comes before the zh test, which would turn an empty setting or C into English for the window
    // too.
    if (namesNoLocale(setting))
        return rule.noLocale;
    if (!setting.startsWith(QLatin1String("zh")))
        return Language::English;
    // For example, zh_TW.UTF-8 gives Chinese in the window and English on the command line, while
    // zh_CN.UTF-8 gives Chinese in both.
    return namesTraditionalChinese(setting) ? rule.traditionalChinese : Language::Chinese;
}

Language languageOfLocale(FrontEnd frontEnd)
{
    return languageOfLocale(messagesLocale(), frontEnd);
}
