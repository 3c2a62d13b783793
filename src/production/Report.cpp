// SPDX-License-Identifier: GPL-3.0-or-later
#include "production/Report.h"

#include "production/PgConnection.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QRegularExpression>

#include <algorithm>

namespace {
using Wide = unsigned __int128;

// How many of first, first + step, ... are at or below last.
std::uint64_t countOf(std::uint64_t first, std::uint64_t last, std::uint64_t step)
{
    // The guard comes first because the subtraction is unsigned and would wrap when first is past
    // last. The division drops a remainder, so last need not be one of the numbers: 100, 125 and
    // step 10 give 25 / 10 + 1 = 3, for 100, 110 and 120.
    return first > last || step == 0 ? 0 : (last - first) / step + 1;
}

// The numbers of first..last (step apart) that `logged` does not hold, as
// runs.
std::vector<NumberGap> gapsIn(std::uint64_t first, std::uint64_t last, std::uint64_t step,
                              const std::set<std::uint64_t> &logged)
{
    // Walks the logged numbers in order, with a cursor on the next number still expected. For
    // 10..30 step 5 with 15 and 20 logged, 15 closes the gap 10..10, 20 only moves the cursor on
    // to 25, and the call after the loop adds 25..30 with a count of 2.
    std::vector<NumberGap> gaps;
    const auto gap = [&](Wide from, Wide to) {
        if (from <= to)
            gaps.push_back({static_cast<std::uint64_t>(from), static_cast<std::uint64_t>(to), step,
                            static_cast<std::uint64_t>((to - from) / step + 1)});
    };
    // Wider than the numbers themselves: past a logged number near the top of 64 bits, cursor +
    // step would wrap to a small value and the last call would add a run that does not exist.
    Wide cursor = first;
    for (auto it = logged.lower_bound(first); it != logged.end() && *it <= last; ++it) {
        // The set holds the field's numbers from every line read, so some may fall between this
        // range's steps; those neither close a gap nor move the cursor. The modulo needs a step
        // above zero, which issued() ensures for database ranges.
        if ((*it - first) % step != 0 || Wide{*it} < cursor)
            continue;
        if (Wide{*it} > cursor)
            gap(cursor, Wide{*it} - step);
        cursor = Wide{*it} + step;
    }
    gap(cursor, last);
    return gaps;
}

// A field's numbers from its ranges issued, as far as they are known.
struct FieldSource {
    std::vector<ReportDatabase::Issued> ranges; // within the window
    std::optional<std::uint64_t> nextFree;      // after every number issued, at any time
    bool issuedKnown = false;
};

FieldNumbers numbersOf(const QString &name, const FieldSource &source, const std::set<std::uint64_t> &logged,
                       const std::set<std::uint64_t> &programmed)
{
    FieldNumbers numbers;
    numbers.field = name;
    numbers.programmed = programmed.size();
    // `issued` stays unset here rather than 0, which keeps "not known" apart from "none issued".
    // `programmed` comes from the log alone and is filled either way.
    if (!source.issuedKnown)
        return numbers;
    std::uint64_t issued = 0;
    for (const ReportDatabase::Issued &range : source.ranges) {
        issued += countOf(range.first, range.last, range.step);
        for (const NumberGap &gap : gapsIn(range.first, range.last, range.step, logged)) {
            numbers.notLogged.push_back(gap);
            numbers.notLoggedCount += gap.count;
        }
    }
    numbers.issued = issued;
    return numbers;
}

// A MAC address or a digest as typed: lower case, without separators.
QString plain(const QString &text)
{
    QString out = text.trimmed().toLower();
    out.remove(u'-');
    out.remove(u':');
    return out;
}

// Takes text that has been through plain(), as upper case would not match.
bool isDigest(const QString &value)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{8,64}$"));
    return hex.match(value).hasMatch();
}

// Keeps commas, braces and quotes out of the array literal that loggedIds() builds without
// quoting.
bool isLineId(const QString &id)
{
    static const QRegularExpression shape(QStringLiteral("^[0-9a-f]{32}$"));
    return shape.match(id).hasMatch();
}

// The log lines within the window, counted; the fields' numbers logged in
// any line, and their formats.
struct Counted {
    std::map<QString, std::set<std::uint64_t>> logged;
    std::map<QString, QString> formats;
};

void noteFields(const QJsonObject &line, Counted *counted)
{
    for (const auto &[field, value] : lineFieldValues(line))
        counted->logged[field].insert(value);
    for (const QJsonValue &entry : line.value(QStringLiteral("fields")).toArray()) {
        const QJsonObject field = entry.toObject();
        // try_emplace keeps the first format seen for a name; a later line with another format
        // does not change it.
        counted->formats.try_emplace(field.value(QStringLiteral("name")).toString(),
                                     field.value(QStringLiteral("format")).toString());
    }
}

bool readSources(const ReportRequest &request, PgConnection &connection, Report *report,
                 std::vector<ReportDatabase::Issued> *issued, ReportProblem *problem)
{
    const bool database = PgConnection::isUri(request.log);
    ReportDatabase reader(connection);
    if (database) {
        report->source = PgConnection::shownUri(request.log);
        // The order matters: open() begins the snapshot that the two reads after it share, and
        // each step runs only when the one before it succeeded.
        if (!reader.open(request.log, problem) || !reader.logLines(&report->read, problem)
            || !reader.issued(issued, problem))
            return false;
    } else {
        report->source = request.log;
        if (!readLogFile(request.log, &report->read, problem))
            return false;
    }
    if (request.spool.isEmpty())
        return true;
    if (!database) {
        *problem = {ReportProblemKind::SpoolNeedsDatabase, {request.spool}};
        return false;
    }
    LoggedLines spooled;
    if (!readSpool(request.spool, &spooled, problem))
        return false;
    QStringList ids;
    for (const QJsonObject &line : spooled.lines) {
        const QString id = line.value(QStringLiteral("id")).toString();
        // A spooled line without a well-formed id is not asked about. It is then missing from
        // `held` too, so the loop below reports it as pending.
        if (isLineId(id))
            ids << id;
    }
    std::set<QString> held;
    if (!reader.loggedIds(ids, &held, problem))
        return false;
    report->spoolChecked = true;
    for (const QJsonObject &line : spooled.lines) {
        if (!held.contains(line.value(QStringLiteral("id")).toString()))
            report->spoolPending.push_back(line);
    }
    return true;
}

// Where each field's numbers come from: the job's state files, or the
// database's record of what it issued. A state file that cannot be read is
// noted, and its field's numbers issued are not known.
void fieldSources(const ReportRequest &request, const std::vector<ReportDatabase::Issued> &issued,
                  std::map<QString, FieldSource> *sources, std::map<QString, const ChipField *> *jobFields,
                  std::vector<ReportProblem> *notes)
{
    for (const ReportDatabase::Issued &range : issued) {
        FieldSource &source = (*sources)[range.field];
        source.issuedKnown = true;
        // The window limits only the ranges counted as issued. nextFree below takes older and
        // newer ranges as well, since a number taken at any time is no longer left.
        if (request.window.holds(range.at))
            source.ranges.push_back(range);
        if (range.last < ~std::uint64_t{0})
            source.nextFree = std::max(source.nextFree.value_or(0), range.last + range.step);
    }
    for (const ChipField &chip : request.fields) {
        if (chip.field.isChecksum())
            continue;
        (*jobFields)[chip.field.name] = &chip;
        // The database's record was read with its log; a field with no
        // take yet has issued none.
        if (PgConnection::isUri(chip.state)) {
            (*sources)[chip.field.name].issuedKnown = PgConnection::isUri(request.log);
            // With a file log no issued rows were read, so such a field stays unknown: `issued`
            // and `left` are both unset in the report.
            continue;
        }
        std::optional<std::uint64_t> next;
        ReportProblem unread;
        if (!readStateNext(chip.state, &next, &unread)) {
            // The field's numbers issued are not known; the rest is.
            notes->push_back(unread);
            continue;
        }
        // A state file says only how far its numbers went: from the
        // field's start up to its next.
        FieldSource &source = (*sources)[chip.field.name];
        source.issuedKnown = true;
        source.nextFree = next;
        if (next && *next > chip.field.start) {
            const std::uint64_t below = *next - 1;
            // Steps back from next - 1 to the last number on the field's grid. With start 100,
            // step 10 and next 130, below is 129, (129 - 100) % 10 is 9, and last becomes 120.
            const std::uint64_t last = below - (below - chip.field.start) % chip.field.step;
            // A state file holds no times, so `at` is left empty and the range goes in whole,
            // whatever window was asked for.
            source.ranges.push_back({chip.field.name, chip.field.start, last, chip.field.step, {}});
        }
    }
}
} // namespace

// The job's field decides when there is one. Without it the format name from the log is all there
// is, and a temporary six-byte field writes the MAC address.
QString FieldNumbers::text(std::uint64_t value) const
{
    if (shape)
        return shape->text(value);
    if (format == QLatin1String("mac")) {
        SerialField mac;
        mac.format = SerialFormat::Mac;
        mac.width = 6;
        return mac.text(value);
    }
    return QString::number(static_cast<qulonglong>(value));
}

// Reads all sources first, then sorts the lines into tally, chips and history, and last sets each
// field's issued numbers against the logged ones. Unreadable state files end up in `notes` and do
// not fail the report; an unreadable log or spool does.
bool makeReport(const ReportRequest &request, Report *report, ReportProblem *problem)
{
    PgConnection connection;
    std::vector<ReportDatabase::Issued> issued;
    if (!readSources(request, connection, report, &issued, problem))
        return false;
    // Has to come before the first add(), since it replaces the tally with an empty one that knows
    // the shifts.
    report->tally = LogTally(request.shifts);
    Counted counted;
    for (const QJsonObject &line : report->read.lines) {
        // Done before the window check on purpose: a number taken within the window but logged
        // after its end would otherwise show as a gap.
        noteFields(line, &counted);
        if (!request.window.holds(lineTime(line)))
            continue;
        ++report->lines;
        report->chips.push_back(line);
        report->tally.add(line);
        if (!request.chip.isEmpty() && lineIsOfChip(line, request.chip))
            report->history.push_back(line);
    }
    // A line still in the spool is kept: its numbers are not lost.
    for (const QJsonObject &line : report->spoolPending)
        noteFields(line, &counted);

    std::map<QString, FieldSource> sources;
    std::map<QString, const ChipField *> jobFields;
    fieldSources(request, issued, &sources, &jobFields, &report->notes);
    // Sets the report's order without duplicates: the job's fields as the job lists them, then
    // names known only from issued ranges, then names found only in log lines.
    QStringList names;
    for (const ChipField &chip : request.fields) {
        if (!chip.field.isChecksum())
            names << chip.field.name;
    }
    for (const auto &[name, source] : sources) {
        if (!names.contains(name))
            names << name;
    }
    for (const auto &[name, values] : counted.logged) {
        if (!names.contains(name))
            names << name;
    }
    // Used for a field without logged or programmed numbers, so that the lookups need not insert
    // an empty entry.
    const std::set<std::uint64_t> none;
    for (const QString &name : names) {
        const auto logged = counted.logged.find(name);
        const auto programmed = report->tally.programmed().find(name);
        FieldNumbers numbers = numbersOf(name, sources[name], logged == counted.logged.end() ? none : logged->second,
                                         programmed == report->tally.programmed().end() ? none : programmed->second);
        // Gives an empty format when no line named one; the job's own format replaces it below.
        numbers.format = counted.formats[name];
        if (const auto job = jobFields.find(name); job != jobFields.end()) {
            const ChipField &chip = *job->second;
            numbers.format = chip.field.formatName();
            numbers.shape = chip.field;
            // Starts no lower than the field's start, even if the store's next number lies below
            // it. With start 100, next 130, last 200 and step 10, countOf gives 70 / 10 + 1 = 8
            // left; a next past last gives 0.
            const std::uint64_t next = std::max(sources[name].nextFree.value_or(chip.field.start), chip.field.start);
            if (sources[name].issuedKnown)
                numbers.left = countOf(next, chip.last, chip.field.step);
        }
        report->numbers.push_back(numbers);
    }
    return true;
}

bool lineIsOfChip(const QJsonObject &line, const QString &value)
{
    const QString wanted = plain(value);
    // A value of separators alone becomes empty in plain(). It must stop here, because every
    // digest starts with an empty string.
    if (wanted.isEmpty())
        return false;
    // A miss here does not end the search: 12345678 can be the start of a digest as well as a
    // serial, so the fields are still tried.
    if (isDigest(wanted) && wanted.size() >= 8
        && line.value(QStringLiteral("chip_sha256")).toString().startsWith(wanted))
        return true;
    bool isNumber = false;
    // Parsed from the value as typed, not from `wanted`, so a MAC address with its separators is
    // not taken for a decimal number.
    const qulonglong number = value.trimmed().toULongLong(&isNumber, 10);
    const auto matches = [&](const QString &text, const QString &format, const QJsonValue &fieldValue) {
        if (!text.isEmpty() && plain(text) == wanted)
            return true;
        // The number comparison lets 12 find a decimal field written as 00000012. A value logged
        // as a string gives -1 here, so such a field matches only by its text.
        return isNumber && format.startsWith(QLatin1String("dec")) && fieldValue.toInteger(-1) >= 0
               && static_cast<qulonglong>(fieldValue.toInteger()) == number;
    };
    const QJsonValue fields = line.value(QStringLiteral("fields"));
    for (const QJsonValue &entry : fields.toArray()) {
        const QJsonObject field = entry.toObject();
        if (matches(field.value(QStringLiteral("text")).toString(), field.value(QStringLiteral("format")).toString(),
                    field.value(QStringLiteral("value"))))
            return true;
    }
    // The empty format switches the number comparison off, so the serial matches by its text
    // alone.
    return matches(line.value(QStringLiteral("serial")).toString(), QString(), QJsonValue());
}

ShiftCount shiftSoFar(const std::vector<QJsonObject> &lines, const QString &host, const QStringList &ports,
                      const std::vector<ShiftHours> &shifts, const QDateTime &moment)
{
    ShiftCount count;
    const std::optional<ShiftWorked> now = shiftAt(moment, shifts);
    if (!now)
        return count;
    // The lines may come from other hosts, ports and shifts, as linesOfShift() hands over a log
    // file whole; the filtering is done here.
    for (const QJsonObject &line : lines) {
        if (line.value(QStringLiteral("host")).toString() != host
            || !ports.contains(line.value(QStringLiteral("port")).toString()))
            continue;
        // Each line is placed by its own time with the same shift hours as `moment`; a line
        // outside all shifts is not counted.
        const std::optional<ShiftWorked> shift = shiftAt(lineTime(line), shifts);
        if (shift && shift->name() == now->name())
            count.add(lineOutcome(line));
    }
    return count;
}

bool linesOfShift(const QString &log, const QString &host, const std::vector<ShiftHours> &shifts,
                  const QDateTime &moment, std::vector<QJsonObject> *lines, ReportProblem *problem)
{
    // Stays empty when `log` is a path but not a regular file, such as a missing log or a pipe.
    // The call then succeeds with no lines.
    LoggedLines read;
    if (PgConnection::isUri(log)) {
        const std::optional<ShiftWorked> now = shiftAt(moment, shifts);
        // Without a current shift there is no start to read from, so no connection is made and
        // `lines` is left as it was.
        if (!now)
            return true;
        PgConnection connection;
        ReportDatabase reader(connection);
        if (!reader.open(log, problem) || !reader.logLinesSince(host, now->start(), &read, problem))
            return false;
    } else if (QFileInfo(log).isFile() && !readLogFile(log, &read, problem)) {
        return false;
    }
    *lines = std::move(read.lines);
    return true;
}
