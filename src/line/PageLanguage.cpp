// SPDX-License-Identifier: GPL-3.0-or-later
#include "line/PageLanguage.h"

#include <QList>

#include <algorithm>
#include <optional>
#include <vector>

namespace {
// A language tag as the dashboard speaks it: nothing for one it does not.
std::optional<Language> tagLanguage(QString tag)
{
    // Entries after a comma usually begin with a space, and tags are compared without regard to
    // case.
    tag = tag.trimmed().toLower();
    if (tag == u"zh" || tag.startsWith(u"zh-")) {
        static const QStringList kTraditional{QStringLiteral("zh-tw"), QStringLiteral("zh-hk"), QStringLiteral("zh-mo"),
                                              QStringLiteral("zh-hant")};
        // Has to come before the return of Chinese: "zh-Hant-TW" matches "zh-hant-" and gives
        // English, while "zh-CN" matches none and gives Chinese.
        for (const QString &traditional : kTraditional) {
            if (tag == traditional || tag.startsWith(traditional + u'-'))
                return Language::English;
        }
        return Language::Chinese;
    }
    if (tag == u"en" || tag.startsWith(u"en-"))
        return Language::English;
    return std::nullopt;
}

struct Weighted {
    Language language;
    double weight;
    int order;
};
} // namespace

Language pageLanguage(const QString &chosen, const QByteArray &acceptLanguage)
{
    // Any other value of the switch is ignored, and the browser's header decides.
    if (chosen == u"zh")
        return Language::Chinese;
    if (chosen == u"en")
        return Language::English;
    std::vector<Weighted> offered;
    const QList<QByteArray> entries = acceptLanguage.split(',');
    for (int i = 0; i < entries.size(); ++i) {
        const QList<QByteArray> parts = entries[i].split(';');
        const std::optional<Language> language = tagLanguage(QString::fromLatin1(parts.front()));
        if (!language)
            continue;
        double weight = 1.0;
        for (int p = 1; p < parts.size(); ++p) {
            const QByteArray parameter = parts[p].trimmed();
            // A weight that is no number reads as 0, so its entry is dropped below just like one
            // with "q=0".
            if (parameter.startsWith("q="))
                weight = parameter.mid(2).toDouble();
        }
        if (weight > 0)
            offered.push_back({*language, weight, i});
    }
    if (offered.empty())
        return Language::English;
    // The comparison puts the heavier entry first and, at equal weight, the earlier one.
    // "zh-TW;q=0.5, zh-CN;q=0.9, en;q=0.9" offers English 0.5, Chinese 0.9 and English 0.9, and
    // Chinese wins by its place.
    return std::min_element(offered.begin(), offered.end(), [](const Weighted &a, const Weighted &b) {
               return a.weight != b.weight ? a.weight > b.weight : a.order < b.order;
           })->language;
}

QString languageCode(Language language)
{
    return language == Language::Chinese ? QStringLiteral("zh") : QStringLiteral("en");
}
