// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/Reports.h"

#include "cli/CliTexts.h"
#include "cli/JsonOutput.h"

#include <QJsonArray>

namespace {
// A port name up to this long keeps to the port column.
constexpr qsizetype kPortColumn = 16;

// Only the digits are put in upper case, not the prefix: 10 becomes "a", then "0a", then "0x0A".
QString hexByte(std::uint8_t b)
{
    return QStringLiteral("0x") + QString::number(b, 16).rightJustified(2, u'0').toUpper();
}

// Always eight lower-case digits, with leading zeros: 0x1A2B gives "00001a2b". Without a CRC the
// string is empty, and both callers put their own sign for that in its place.
QString crcText(const BoxReport &r)
{
    return r.crc32 ? QStringLiteral("%1").arg(*r.crc32, 8, 16, QLatin1Char('0')) : QString();
}

// The test on the seconds keeps a run that took no measurable time from being divided by zero; it
// shows a dash, as does a run without bytes. 4096 bytes in 2 seconds give 2048.
QString bytesPerSecond(const BoxReport &r)
{
    return r.seconds > 0 && r.bytes > 0 ? QString::number(r.bytes / r.seconds, 'f', 0) : QStringLiteral("-");
}

// A limit of 0 or less means all. With a limit of 16, 40 differences show 16 and 10 show 10.
std::size_t shownCount(std::size_t total, int listed)
{
    return listed > 0 ? std::min(total, static_cast<std::size_t>(listed)) : total;
}

// Writes the first differences, indented under their box's line. An address has at least four hex
// digits, so 0x1F reads 001F, and a longer one is not cut. An empty list adds nothing.
void appendDifferences(QString &out, CliText line, const std::vector<ByteDifference> &list, int listed)
{
    const std::size_t shown = shownCount(list.size(), listed);
    for (std::size_t i = 0; i < shown; ++i) {
        const ByteDifference &d = list[i];
        out += QStringLiteral("    ")
               + cliText(line).arg(QString::number(d.address, 16).rightJustified(4, u'0').toUpper(),
                                   hexByte(d.expected), hexByte(d.actual))
               + u'\n';
    }
    // Says what was left out and of how many: with 40 differences and 16 shown, 24 of 40.
    if (list.size() > shown)
        out += QStringLiteral("    ") + cliText(CliText::ReportMoreDifferences).arg(list.size() - shown).arg(list.size())
               + u'\n';
}

// The fields of a box's line, the port first.
QStringList reportFields(const BoxReport &r)
{
    // These nine fields are there for every box, with a dash for a missing value, so their columns
    // mean the same on each line. textReport relies on the port being at index 0. The fields added
    // below depend on the box, so from the tenth on a column may hold different things on
    // different lines.
    QStringList fields{r.port, r.chip, r.command, resultWord(r.result),
                       cliText(CliText::ReportBytes).arg(r.bytes),
                       cliText(CliText::ReportSeconds).arg(r.seconds, 0, 'f', 2),
                       cliText(CliText::ReportSpeed).arg(bytesPerSecond(r)),
                       cliText(CliText::ReportCrc).arg(r.crc32 ? crcText(r) : QStringLiteral("-")),
                       cliText(CliText::ReportSha).arg(r.sha256.isEmpty() ? QStringLiteral("-") : r.sha256)};
    // The loop starts at 1 because the serial's own text has just been written; with one field or
    // none it adds nothing.
    if (r.serial) {
        fields << cliText(CliText::ReportSerial).arg(r.serial->text);
        // The other fields written into the chip, by name.
        for (std::size_t i = 1; i < r.serial->fields.size(); ++i)
            fields << QStringLiteral("%1 %2").arg(r.serial->fields[i].name, r.serial->fields[i].text);
    }
    if (r.registerValue)
        fields << cliText(CliText::ReportRegister).arg(hexByte(static_cast<std::uint8_t>(*r.registerValue)));
    if (r.fileDefines)
        fields << cliText(CliText::ReportFileDefines).arg(*r.fileDefines);
    // Page counts mean something only for a run that programs, so they are left out otherwise
    // rather than shown as zeros.
    if (r.programs)
        fields << cliText(CliText::ReportPages).arg(r.pagesWritten).arg(r.pagesTotal);
    if (!r.writtenSha256.isEmpty())
        fields << cliText(CliText::ReportWrittenSha).arg(r.writtenSha256);
    if (r.bytesCompared)
        fields << cliText(CliText::ReportCompared).arg(*r.bytesCompared);
    if (r.code)
        fields << cliText(CliText::ReportBoxCode).arg(*r.code);
    return fields;
}

// The total is the full count even when the list is cut, so a reader can tell that entries are
// missing.
QJsonObject differencesJson(const std::vector<ByteDifference> &list, int listed)
{
    QJsonArray array;
    const std::size_t shown = shownCount(list.size(), listed);
    for (std::size_t i = 0; i < shown; ++i)
        array.append(QJsonObject{{QStringLiteral("address"), list[i].address},
                                 {QStringLiteral("expected"), list[i].expected},
                                 {QStringLiteral("actual"), list[i].actual}});
    return QJsonObject{{QStringLiteral("total"), static_cast<qint64>(list.size())},
                       {QStringLiteral("listed"), array}};
}

QJsonArray remarksJson(const std::vector<ReportRemark> &remarks)
{
    QJsonArray array;
    for (const ReportRemark &remark : remarks)
        array.append(QJsonObject{{QStringLiteral("key"), remark.key}, {QStringLiteral("message"), remark.message}});
    return array;
}

QJsonValue serialJson(const std::optional<ChipSerial> &serial)
{
    // A JSON null, not an empty object, stands for a chip without a serial.
    if (!serial)
        return QJsonValue();
    // The value as decimal digits: a number past 2^53 is not exact in a
    // JSON reader's double.
    QJsonArray fields;
    for (const ChipFieldValue &field : serial->fields)
        fields.append(QJsonObject{{QStringLiteral("name"), field.name},
                                  {QStringLiteral("text"), field.text},
                                  {QStringLiteral("value"), QString::number(field.value)}});
    return QJsonObject{{QStringLiteral("text"), serial->text},
                       {QStringLiteral("value"), QString::number(serial->value)},
                       {QStringLiteral("fields"), fields}};
}

// The cast to qint64 gives one integer type that QJsonValue can be built from, whatever type the
// report uses. A missing value becomes null, so it is not mistaken for 0.
template<typename T>
QJsonValue optionalJson(const std::optional<T> &value)
{
    return value ? QJsonValue(static_cast<qint64>(*value)) : QJsonValue();
}

// Every member is written for every box, with null where there is nothing to tell, so the objects
// all have the same shape. For the differences, null means that the box does not list them, while
// a list with a total of 0 means that it does and none were found. A round of 0 or less is written
// as null. `listed` limits the two lists of differences and nothing else.
QJsonObject boxJson(const BoxReport &r, int listed)
{
    return QJsonObject{
        {QStringLiteral("port"), r.port},
        {QStringLiteral("device"), textOrNull(r.device)},
        {QStringLiteral("round"), r.round > 0 ? QJsonValue(r.round) : QJsonValue()},
        {QStringLiteral("chip"), r.chip},
        {QStringLiteral("command"), r.command},
        {QStringLiteral("result"), resultName(r.result)},
        {QStringLiteral("status"), r.status},
        {QStringLiteral("reason"), textOrNull(r.reason)},
        {QStringLiteral("code"), optionalJson(r.code)},
        {QStringLiteral("port_problem"), textOrNull(r.portProblem)},
        {QStringLiteral("message"), textOrNull(r.messages.join(QStringLiteral(" / ")))},
        {QStringLiteral("file"), textOrNull(r.file)},
        {QStringLiteral("file_size"), optionalJson(r.fileSize)},
        {QStringLiteral("file_defines"), optionalJson(r.fileDefines)},
        {QStringLiteral("bytes"), r.bytes},
        {QStringLiteral("bytes_compared"), optionalJson(r.bytesCompared)},
        {QStringLiteral("seconds"), r.seconds},
        {QStringLiteral("crc32"), r.crc32 ? QJsonValue(crcText(r)) : QJsonValue()},
        {QStringLiteral("sha256"), textOrNull(r.sha256)},
        {QStringLiteral("written_sha256"), textOrNull(r.writtenSha256)},
        {QStringLiteral("pages_written"), r.programs ? QJsonValue(r.pagesWritten) : QJsonValue()},
        {QStringLiteral("pages_total"), r.programs ? QJsonValue(r.pagesTotal) : QJsonValue()},
        {QStringLiteral("register"), optionalJson(r.registerValue)},
        {QStringLiteral("serial"), serialJson(r.serial)},
        {QStringLiteral("mismatches"), r.listsMismatches ? QJsonValue(differencesJson(r.mismatches, listed)) : QJsonValue()},
        {QStringLiteral("not_blank"), r.listsNotBlank ? QJsonValue(differencesJson(r.notBlank, listed)) : QJsonValue()},
        {QStringLiteral("warnings"), remarksJson(r.warnings)},
        {QStringLiteral("notes"), remarksJson(r.notes)},
    };
}
} // namespace

QString resultWord(BoxResult result)
{
    // There is no default branch, so a compiler can warn when a new result has no word here; the
    // empty string below is for a value without a case.
    switch (result) {
    case BoxResult::Ok: return cliText(CliText::ResultOk);
    case BoxResult::Mismatch: return cliText(CliText::ResultMismatch);
    case BoxResult::NotBlank: return cliText(CliText::ResultNotBlank);
    case BoxResult::Error: return cliText(CliText::ResultError);
    case BoxResult::Interrupted: return cliText(CliText::ResultInterrupted);
    case BoxResult::Refused: return cliText(CliText::ResultRefused);
    }
    return {};
}

QString textReport(const std::vector<BoxReport> &reports, bool onlyFailures, int listed)
{
    // The fields of every line first, so that each column can take the
    // width of its widest entry; a port too long for its column is not
    // counted.
    std::vector<QStringList> lines;
    // Grows to the longest list of fields, since boxes may have different numbers of them.
    std::vector<qsizetype> widths;
    // All boxes are measured, including those that `onlyFailures` later skips, so the widths do
    // not depend on that choice.
    for (const BoxReport &r : reports) {
        lines.push_back(reportFields(r));
        const QStringList &fields = lines.back();
        for (qsizetype i = 0; i < fields.size(); ++i) {
            if (static_cast<std::size_t>(i) >= widths.size())
                widths.push_back(0);
            // Column 0 is the port, and one of more than 16 characters does not count. Ports of 4,
            // 5 and 40 characters give a width of 5; if all are too long the width stays 0.
            if (i > 0 || fields[i].size() <= kPortColumn)
                widths[static_cast<std::size_t>(i)] = std::max(widths[static_cast<std::size_t>(i)], fields[i].size());
        }
    }

    QString out;
    int succeeded = 0;
    for (std::size_t box = 0; box < reports.size(); ++box) {
        const BoxReport &r = reports[box];
        // Counted before the skip below, so that the summary also covers the boxes whose lines are
        // left out.
        if (r.result == BoxResult::Ok)
            ++succeeded;
        if (onlyFailures && r.result == BoxResult::Ok)
            continue;
        QStringList fields = lines[box];
        // The width of column 0 is at most 16 and covers every port that was counted, so only a
        // port too long for the column gets here. Its field is then emptied, and the padding below
        // keeps the other fields in their columns.
        if (fields[0].size() > widths[0]) {
            out += fields[0] + u'\n';
            fields[0].clear();
        }
        for (qsizetype i = 0; i < fields.size(); ++i)
            fields[i] = fields[i].leftJustified(widths[static_cast<std::size_t>(i)]);
        // The messages are added after the padding and were not measured, so a long one widens no
        // column.
        fields << r.messages.join(QStringLiteral(" / "));
        out += fields.join(QStringLiteral("  ")) + u'\n';
        for (const ReportRemark &warning : r.warnings)
            out += QStringLiteral("    ") + cliText(CliText::ReportWarning).arg(warning.message) + u'\n';
        for (const ReportRemark &note : r.notes)
            out += QStringLiteral("    ") + cliText(CliText::ReportNote).arg(note.message) + u'\n';
        // Both lists are tried for every box; an empty one prints nothing.
        appendDifferences(out, CliText::ReportMismatchAt, r.mismatches, listed);
        appendDifferences(out, CliText::ReportNotBlankAt, r.notBlank, listed);
    }
    // A single box needs no summary, as its own line says it all.
    if (reports.size() > 1)
        out += cliText(CliText::BoxesOk).arg(succeeded).arg(reports.size()) + u'\n';
    return out;
}

QString registerValues(const std::vector<BoxReport> &reports)
{
    QString out;
    for (const BoxReport &r : reports) {
        // A box that succeeded but read no register is passed over as well.
        if (r.result != BoxResult::Ok || !r.registerValue)
            continue;
        const QString value = hexByte(static_cast<std::uint8_t>(*r.registerValue));
        // The port is written whenever several boxes ran, even if only one of them gave a value,
        // so the form depends on the boxes used and not on how they fared.
        out += (reports.size() > 1 ? r.port + u' ' + value : value) + u'\n';
    }
    return out;
}

// Puts the boxes, in the order of the reports, and the summary into the object that jsonOutput
// starts from the command and status.
QJsonObject jsonReport(const std::vector<BoxReport> &reports, const QString &command, int status, int listed)
{
    QJsonArray boxes;
    int succeeded = 0;
    int refused = 0; // chips that already held a number: neither ok nor failed
    for (const BoxReport &r : reports) {
        boxes.append(boxJson(r, listed));
        if (r.result == BoxResult::Ok)
            ++succeeded;
        else if (r.result == BoxResult::Refused)
            ++refused;
    }
    QJsonObject output = jsonOutput(command, status);
    output.insert(QStringLiteral("boxes"), boxes);
    const int total = static_cast<int>(reports.size());
    // Whatever is neither ok nor refused counts as failed, an interrupted box included: of 4 boxes
    // with 2 ok and 1 refused, 1 failed.
    QJsonObject summary{{QStringLiteral("total"), total},
                        {QStringLiteral("ok"), succeeded},
                        {QStringLiteral("failed"), total - succeeded - refused}};
    // The member is there only when a chip was refused, so a reader must take its absence as 0.
    if (refused > 0)
        summary.insert(QStringLiteral("refused"), refused);
    output.insert(QStringLiteral("summary"), summary);
    return output;
}
