// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/LoadRefusalText.h"

#include "cli/CliTexts.h"
#include "cli/FileTexts.h"
#include "texts/Texts.h"
#include "messages/HexFaultText.h"

QString hexFaultText(const QString &name, const HexFault &fault)
{
    return QStringLiteral("%1:%2: %3").arg(name).arg(fault.line).arg(hexFaultReason(fault, cliLanguage()));
}

QString loadRefusalText(const QString &name, const LoadRefusal &refusal, int chipSize)
{
    switch (refusal.kind) {
    case LoadRefusal::Damaged:
        return cliText(CliText::HexNotLoaded).arg(hexFaultText(name, refusal.fault));
    case LoadRefusal::BeyondChip:
        return cliText(CliText::HexBeyondWhere)
            .arg(name, QString::number(refusal.address, 16).toUpper(), QString::number(chipSize - 1, 16).toUpper());
    case LoadRefusal::Unreadable:
        break;
    }
    return unreadableText(name, inputReadProblem(refusal.reason));
}

QString unreadableText(const QString &name, const QString &reason)
{
    return cliText(CliText::InputUnreadable).arg(name, reason);
}
