#include "cli/Reports.h"

#include "cli/CliTexts.h"
#include "cli/RunLog.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
QString hexByte(std::uint8_t b)
{
    return QStringLiteral("0x") + QString::number(b, 16).rightJustified(2, u'0').toUpper();
}

QString crcText(const BoxReport &r)
{
    return r.crc32 ? QStringLiteral("%1").arg(*r.crc32, 8, 16, QLatin1Char('0')) : QString();
}

QString bytesPerSecond(const BoxReport &r)
{
    return r.seconds > 0 && r.bytes > 0 ? QString::number(r.bytes / r.seconds, 'f', 0) : QStringLiteral("-");
}

void appendDifferences(QString &out, const char *what, const std::vector<ByteDifference> &list)
{
    const int shown = std::min<int>(kTextReportDifferences, static_cast<int>(list.size()));
    for (int i = 0; i < shown; ++i) {
        const ByteDifference &d = list[static_cast<std::size_t>(i)];
        out += QStringLiteral("    %1 address 0x%2  expected %3  read %4\n")
                   .arg(QLatin1String(what), QString::number(d.address, 16).rightJustified(4, u'0').toUpper(),
                        hexByte(d.expected), hexByte(d.actual));
    }
    if (list.size() > static_cast<std::size_t>(shown))
        out += QStringLiteral("    ... %1 more (--json lists all)\n").arg(list.size() - static_cast<std::size_t>(shown));
}

QJsonArray differencesJson(const std::vector<ByteDifference> &list)
{
    QJsonArray array;
    for (const ByteDifference &d : list)
        array.append(QJsonObject{{QStringLiteral("address"), d.address},
                                 {QStringLiteral("expected"), d.expected},
                                 {QStringLiteral("actual"), d.actual}});
    return array;
}
} // namespace

QString textReport(const std::vector<BoxReport> &reports, bool onlyFailures)
{
    // The fields of every line first, so that each column can take the
    // width of its widest entry.
    std::vector<QStringList> lines;
    for (const BoxReport &r : reports) {
        QStringList fields{r.port, r.chip, r.command, resultName(r.result),
                           QStringLiteral("%1 bytes").arg(r.bytes),
                           QStringLiteral("%1 s").arg(r.seconds, 0, 'f', 2),
                           QStringLiteral("%1 B/s").arg(bytesPerSecond(r)),
                           QStringLiteral("crc32 %1").arg(r.crc32 ? crcText(r) : QStringLiteral("-")),
                           QStringLiteral("sha256 %1").arg(r.sha256.isEmpty() ? QStringLiteral("-") : r.sha256)};
        if (r.serial)
            fields << QStringLiteral("serial %1").arg(r.serial->text);
        if (r.registerValue)
            fields << QStringLiteral("register %1").arg(hexByte(static_cast<std::uint8_t>(*r.registerValue)));
        if (r.fileDefines)
            fields << QStringLiteral("file defines %1 bytes").arg(*r.fileDefines);
        if (r.programs)
            fields << QStringLiteral("pages %1/%2 written").arg(r.pagesWritten).arg(r.pagesTotal);
        if (r.bytesCompared)
            fields << QStringLiteral("%1 bytes compared").arg(*r.bytesCompared);
        lines.push_back(fields);
    }
    std::vector<qsizetype> widths;
    for (const QStringList &fields : lines) {
        for (qsizetype i = 0; i < fields.size(); ++i) {
            if (static_cast<std::size_t>(i) >= widths.size())
                widths.push_back(0);
            widths[static_cast<std::size_t>(i)] = std::max(widths[static_cast<std::size_t>(i)], fields[i].size());
        }
    }

    QString out;
    int succeeded = 0;
    for (std::size_t box = 0; box < reports.size(); ++box) {
        const BoxReport &r = reports[box];
        if (r.result == BoxResult::Ok)
            ++succeeded;
        if (onlyFailures && r.result == BoxResult::Ok)
            continue;
        QStringList fields = lines[box];
        for (qsizetype i = 0; i < fields.size(); ++i)
            fields[i] = fields[i].leftJustified(widths[static_cast<std::size_t>(i)]);
        fields << r.messages.join(QStringLiteral(" / "));
        out += fields.join(QStringLiteral("  ")) + u'\n';
        for (const QString &warning : r.warnings)
            out += QStringLiteral("    warning: %1\n").arg(warning);
        appendDifferences(out, "mismatch", r.mismatches);
        appendDifferences(out, "not blank", r.notBlank);
    }
    if (reports.size() > 1)
        out += cliText(CliText::BoxesOk).arg(succeeded).arg(reports.size()) + u'\n';
    return out;
}

QByteArray jsonReport(const std::vector<BoxReport> &reports)
{
    QJsonArray array;
    for (const BoxReport &r : reports) {
        QJsonObject o{
            {QStringLiteral("port"), r.port},
            {QStringLiteral("device"), r.device.isEmpty() ? QJsonValue() : QJsonValue(r.device)},
            {QStringLiteral("file"), r.file.isEmpty() ? QJsonValue() : QJsonValue(r.file)},
            {QStringLiteral("file_size"), r.fileSize ? QJsonValue(*r.fileSize) : QJsonValue()},
            {QStringLiteral("chip"), r.chip},
            {QStringLiteral("command"), r.command},
            {QStringLiteral("result"), resultName(r.result)},
            {QStringLiteral("message"), r.messages.join(QStringLiteral(" / "))},
            {QStringLiteral("reason"), r.reason.isEmpty() ? QJsonValue() : QJsonValue(r.reason)},
            {QStringLiteral("code"), r.code ? QJsonValue(*r.code) : QJsonValue()},
            {QStringLiteral("bytes"), r.bytes},
            {QStringLiteral("seconds"), r.seconds},
            {QStringLiteral("crc32"), r.crc32 ? QJsonValue(crcText(r)) : QJsonValue()},
            {QStringLiteral("sha256"), r.sha256.isEmpty() ? QJsonValue() : QJsonValue(r.sha256)},
            {QStringLiteral("pages_written"), r.pagesWritten},
            {QStringLiteral("pages_total"), r.pagesTotal},
            {QStringLiteral("warnings"), QJsonArray::fromStringList(r.warnings)},
        };
        if (r.fileDefines)
            o.insert(QStringLiteral("file_defines"), *r.fileDefines);
        if (r.listsMismatches)
            o.insert(QStringLiteral("mismatches"), differencesJson(r.mismatches));
        if (r.listsNotBlank)
            o.insert(QStringLiteral("not_blank"), differencesJson(r.notBlank));
        if (r.registerValue)
            o.insert(QStringLiteral("register"), *r.registerValue);
        if (r.bytesCompared)
            o.insert(QStringLiteral("bytes_compared"), *r.bytesCompared);
        if (r.serial) {
            o.insert(QStringLiteral("serial"), r.serial->text);
            o.insert(QStringLiteral("serial_value"), serialValueJson(r.serial->value));
        }
        if (r.round > 0)
            o.insert(QStringLiteral("round"), r.round);
        if (!r.portProblem.isEmpty())
            o.insert(QStringLiteral("port_problem"), r.portProblem);
        array.append(o);
    }
    return QJsonDocument(array).toJson(QJsonDocument::Indented);
}
