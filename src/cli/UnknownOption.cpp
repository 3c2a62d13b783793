// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/UnknownOption.h"

#include "chips/TypingDistance.h"
#include "cli/CliHelp.h"
#include "cli/CliTexts.h"

#include <array>

namespace {
// Letters of other programmers' tools and what does their work here.
struct ForeignLetter {
    const char *letter;
    CliText hint;
};
constexpr std::array kForeignLetters{
    ForeignLetter{"r", CliText::HintReadCommand},    ForeignLetter{"w", CliText::HintProgramCommand},
    ForeignLetter{"U", CliText::HintCommandPerStep}, ForeignLetter{"n", CliText::HintNoVerify},
    ForeignLetter{"E", CliText::HintEraseCommand},   ForeignLetter{"P", CliText::HintPortIsP},
};

QString dashed(const QString &name)
{
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

// What follows the option's name in the refusal: a hint, or nothing.
QString hintFor(const QString &name)
{
    for (const ForeignLetter &foreign : kForeignLetters) {
        if (name == QLatin1String(foreign.letter))
            return cliText(foreign.hint);
    }
    // One letter is one slip from every other letter: only longer names get
    // the nearest options.
    if (name.size() < 2)
        return QString();
    QStringList nearest = nearestNames(name, cliOptionLongNames());
    if (nearest.isEmpty())
        return QString();
    for (QString &option : nearest)
        option = dashed(option);
    return cliText(CliText::UsageDidYouMean).arg(nearest.join(cliText(CliText::ListOr)));
}
} // namespace

Refusal unknownOptionRefusal(const QString &name)
{
    return {QStringLiteral("unknown-option"), cliText(CliText::UsageUnknownOption).arg(dashed(name), hintFor(name))};
}
