// SPDX-License-Identifier: GPL-3.0-or-later
#include "messages/HexFaultText.h"

#include "image/HexText.h"

namespace {

// Every reason in both languages; %1, %2 ... are filled in below in the
// order each template names them.
enum class Reason {
    // Chosen when the character where ':' belongs is a carriage return or line feed, so the reader
    // is not shown a bare control code.
    EmptyLine,
    NoColon,
    NoEndRecord,
    NotHexDigit,
    TooFewCharacters,
    CountMakesLength,
    // An addition to a length reason, never used alone.
    LineEndsInside,
    CutAfter,
    CutInside,
    Checksum,
    UnknownType,
    EndWithData,
    ValueLength,
    // The frame that hexFaultLine puts around a finished reason.
    OnLine,
};

struct ReasonText {
    Reason reason;
    const char *english;
    const char *chinese;
};

// The placeholders go by number, not by position, so a translation may turn them round: CutInside
// names %2 before %1 in Chinese and still gets the right values. A new Reason needs a row here, or
// its text comes out empty.
constexpr ReasonText kReasons[] = {
    {Reason::EmptyLine, "an empty line where a record should start with ':'", "空行：记录应以 ':' 开头"},
    {Reason::NoColon, "the line starts with %1, not with the ':' of a record", "行首是 %1，而不是记录开头的 ':'"},
    {Reason::NoEndRecord, "the file ends without an end record (:00000001FF)", "文件没有结束记录（:00000001FF）"},
    {Reason::NotHexDigit, "column %1 holds %2, which is not a hex digit", "第 %1 列是 %2，不是十六进制数字"},
    {Reason::TooFewCharacters, "the record is %1 characters long, a record has at least 11",
     "记录长 %1 个字符，记录至少有 11 个字符"},
    {Reason::CountMakesLength, "the record is %1 characters long, its byte count %2 makes it %3",
     "记录长 %1 个字符，按其字节数 %2 应为 %3 个字符"},
    {Reason::LineEndsInside, " (the line ends inside the record)", "（行在记录中间结束）"},
    {Reason::CutAfter, "the file ends inside a record, after %1 characters", "文件在记录中间结束，只有 %1 个字符"},
    {Reason::CutInside, "the file ends inside the record, after %1 of its %2 characters",
     "文件在记录中间结束，只有记录 %2 个字符中的 %1 个"},
    {Reason::Checksum, "checksum is %1, the record sums to %2 and needs %3", "校验和是 %1，记录之和为 %2，应为 %3"},
    {Reason::UnknownType, "record type %1 is not an Intel HEX record type (00 to 05)",
     "记录类型 %1 不是 Intel HEX 的记录类型（00 至 05）"},
    {Reason::EndWithData, "the end record carries %1 data bytes; an end record carries none",
     "结束记录带有 %1 个数据字节；结束记录不应带数据"},
    {Reason::ValueLength, "a record of type %1 carries %2 data bytes, this one %3",
     "类型 %1 的记录带 %2 个数据字节，此记录带 %3 个"},
    {Reason::OnLine, "line %1: %2", "第 %1 行：%2"},
};

// Looks the template up by its reason, so the order of the rows does not matter. Any language but
// Chinese gets the English text.
QString text(Reason reason, Language language)
{
    for (const ReasonText &entry : kReasons) {
        if (entry.reason == reason)
            return QString::fromUtf8(language == Language::Chinese ? entry.chinese : entry.english);
    }
    return {};
}

QString hexByte(int value)
{
    return upperHex(value, 2);
}

// A character as a reader sees it: printable ASCII in quotes, else its code.
QString shown(std::uint8_t c)
{
    // The range ends before 0x7F (DEL), and bytes from 0x80 up are left out too: 'G' is shown as
    // 'G' in quotes, a tab as 0x09.
    if (c >= 0x20 && c < 0x7F)
        return QStringLiteral("'%1'").arg(QLatin1Char(static_cast<char>(c)));
    return QStringLiteral("0x") + hexByte(c);
}

// Shared by TooShort and TooLong, which differ only in the note that the line ended early.
QString lengthReason(const HexFault &fault, Language language)
{
    // An expected length of 0 means no byte count is there to compare with, so only the minimum of
    // 11 characters can be named.
    if (fault.expected == 0)
        return text(Reason::TooFewCharacters, language).arg(fault.length);
    // The byte count is worked back from the expected length: 11 characters are the colon, count,
    // address, type and checksum, and each data byte adds two. An expected length of 43 gives (43
    // - 11) / 2 = 16, shown as 10 in hex.
    return text(Reason::CountMakesLength, language)
        .arg(fault.length)
        .arg(hexByte((fault.expected - 11) / 2))
        .arg(fault.expected);
}

} // namespace

QString hexFaultReason(const HexFault &fault, Language language)
{
    switch (fault.kind) {
    case HexFault::NoColon:
        if (fault.character == '\r' || fault.character == '\n')
            return text(Reason::EmptyLine, language);
        return text(Reason::NoColon, language).arg(shown(fault.character));
    case HexFault::NoEndRecord:
        return text(Reason::NoEndRecord, language);
    case HexFault::NotHexDigit:
        return text(Reason::NotHexDigit, language).arg(fault.column).arg(shown(fault.character));
    case HexFault::TooShort:
        return lengthReason(fault, language) + text(Reason::LineEndsInside, language);
    case HexFault::TooLong:
        return lengthReason(fault, language);
    case HexFault::CutByEnd:
        if (fault.expected == 0)
            return text(Reason::CutAfter, language).arg(fault.length);
        return text(Reason::CutInside, language).arg(fault.length).arg(fault.expected);
    case HexFault::Checksum:
        // The checksum needed is the two's complement of the sum, cut to one byte: a sum of E3
        // (227) gives -227 & 0xFF = 29, shown as 1D. Without the mask a negative number would go
        // to the hex formatter.
        return text(Reason::Checksum, language).arg(hexByte(fault.checksum), hexByte(fault.sum), hexByte(-fault.sum & 0xFF));
    case HexFault::UnknownType:
        return text(Reason::UnknownType, language).arg(hexByte(fault.type));
    case HexFault::EndWithData:
        return text(Reason::EndWithData, language).arg(fault.count);
    case HexFault::ValueLength:
        return text(Reason::ValueLength, language).arg(hexByte(fault.type)).arg(fault.wanted).arg(fault.count);
    }
    // Reached only by a kind that has no case above; the caller then gets an empty reason.
    return {};
}

QString hexFaultLine(const HexFault &fault, Language language)
{
    // The line number is filled in first and the reason last, so a '%' quoted in the reason is not
    // searched for placeholders again.
    return text(Reason::OnLine, language).arg(fault.line).arg(hexFaultReason(fault, language));
}
