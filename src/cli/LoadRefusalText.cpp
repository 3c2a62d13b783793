// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/LoadRefusalText.h"

#include "cli/CliTexts.h"
#include "cli/FileTexts.h"
#include "image/HexText.h"
#include "texts/Texts.h"
#include "messages/HexFaultText.h"

// Words the loader's refusals and overlaps as sentences in the language of the command line. A
// damaged record is first worded as name, line and reason, then set into a larger sentence, while
// a failed read goes through the wording that other callers can also use directly. Addresses and
// bytes are written in hexadecimal, counts and line numbers in decimal.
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
        // The chip's last address is one below its size: 8192 bytes give 1FFF.
        return cliText(CliText::HexBeyondWhere)
            .arg(name, QString::number(refusal.address, 16).toUpper(), QString::number(chipSize - 1, 16).toUpper());
    case LoadRefusal::Unreadable:
        break;
    }
    return unreadableText(name, inputReadProblem(refusal.reason));
}

QString hexOverlapText(const HexOverlap &overlap)
{
    return cliText(overlap.addresses == 1 ? CliText::HexOverlapOne : CliText::HexOverlapMany)
        .arg(QString::number(overlap.addresses), upperHex(overlap.address, 4), upperHex(overlap.earlier, 2),
             QString::number(overlap.earlierLine), upperHex(overlap.later, 2), QString::number(overlap.laterLine));
}

QString unreadableText(const QString &name, const QString &reason)
{
    return cliText(CliText::InputUnreadable).arg(name, reason);
}
