#include "cli/LoadRefusalText.h"

#include "cli/CliTexts.h"
#include "core/Texts.h"
#include "image/HexRecords.h"

namespace {

QString hexByte(int value)
{
    return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
}

// A character as a reader sees it: printable ASCII in quotes, else its code.
QString shown(std::uint8_t c)
{
    if (c >= 0x20 && c < 0x7F)
        return QStringLiteral("'%1'").arg(QLatin1Char(static_cast<char>(c)));
    return QStringLiteral("0x") + hexByte(c);
}

QString lengthReason(const HexFault &fault)
{
    if (fault.expected == 0)
        return QStringLiteral("the record is %1 characters long, a record has at least 11").arg(fault.length);
    return QStringLiteral("the record is %1 characters long, its byte count %2 makes it %3")
        .arg(fault.length)
        .arg(hexByte((fault.expected - 11) / 2))
        .arg(fault.expected);
}

QString reason(const HexFault &fault)
{
    switch (fault.kind) {
    case HexFault::NoColon:
        if (fault.character == '\r' || fault.character == '\n')
            return QStringLiteral("an empty line where a record should start with ':'");
        return QStringLiteral("the line starts with %1, not with the ':' of a record").arg(shown(fault.character));
    case HexFault::NoEndRecord:
        return QStringLiteral("the file ends without an end record (:00000001FF)");
    case HexFault::NotHexDigit:
        return QStringLiteral("column %1 holds %2, which is not a hex digit").arg(fault.column).arg(shown(fault.character));
    case HexFault::TooShort:
        return lengthReason(fault) + QStringLiteral(" (the line ends inside the record)");
    case HexFault::TooLong:
        return lengthReason(fault);
    case HexFault::CutByEnd:
        if (fault.expected == 0)
            return QStringLiteral("the file ends inside a record, after %1 characters").arg(fault.length);
        return QStringLiteral("the file ends inside the record, after %1 of its %2 characters")
            .arg(fault.length)
            .arg(fault.expected);
    case HexFault::Checksum:
        return QStringLiteral("checksum is %1, the record sums to %2 and needs %3")
            .arg(hexByte(fault.checksum), hexByte(fault.sum), hexByte(-fault.sum & 0xFF));
    case HexFault::UnknownType:
        return QStringLiteral("record type %1 is not an Intel HEX record type (00 to 05)").arg(hexByte(fault.type));
    case HexFault::EndWithData:
        return QStringLiteral("the end record carries %1 data bytes; an end record carries none").arg(fault.count);
    }
    return {};
}

} // namespace

QString hexFaultText(const QString &name, const HexFault &fault)
{
    return QStringLiteral("%1:%2: %3").arg(name).arg(fault.line).arg(reason(fault));
}

QString loadRefusalText(const QString &name, const LoadRefusal &refusal, int chipSize)
{
    switch (refusal.kind) {
    case LoadRefusal::Damaged:
        return hexFaultText(name, refusal.fault) + QStringLiteral("; a damaged HEX file is not loaded");
    case LoadRefusal::BeyondChip:
        return QStringLiteral("%1: %2 (the first at 0x%3; the chip's last address is 0x%4)")
            .arg(name, Text(TextKey::SHexAddressBeyondChip, cliLanguage()),
                 QString::number(refusal.address, 16).toUpper(), QString::number(chipSize - 1, 16).toUpper());
    case LoadRefusal::Unreadable:
        break;
    }
    return unreadableText(name, refusal.reason);
}

QString unreadableText(const QString &name, const QString &reason)
{
    return QStringLiteral("%1: %2 (%3)").arg(name, Text(TextKey::SFileOpenError, cliLanguage()), reason);
}
