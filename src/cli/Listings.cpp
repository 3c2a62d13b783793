// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/Listings.h"

#include "chips/ChipNames.h"
#include "programmer/BoxReport.h"
#include "cli/CliTexts.h"
#include "cli/JsonOutput.h"
#include "messages/PortDoctorText.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>

namespace {
constexpr int kPorts = 8;

// The documentation's names of the families; the window's menu calls the
// SPI family "ISP".
struct FamilyName {
    ChipGroup group;
    const char *name;
};
// A group without a row here gets an empty family name from chipFamilyName().
constexpr FamilyName kFamilyNames[] = {
    {ChipGroup::I2C, "I2C"},
    {ChipGroup::MicroWire1, "MicroWire"},
    {ChipGroup::ISP1, "SPI"},
};

QString comName(int n)
{
    return QStringLiteral("COM%1").arg(n);
}

bool matches(const ChipRow &row, const QString &pattern, const ChipLookup &named)
{
    // A chip the lookup stands for is listed even when its name and caption do not contain the
    // pattern. The exact row is compared by address, so `row` must be a reference into the
    // catalogue and not a copy; the candidates are compared by name.
    if (named.row == &row || named.candidates.contains(chipName(row)))
        return true;
    const QString caption = QString::fromUtf8(row.caption);
    if (pattern.contains(u'*') || pattern.contains(u'?')) {
        // The expression is anchored at both ends, so "24C0*" matches "24C04" but "4C0*" does not.
        // The family is not tried with a wildcard, unlike in the plain search below.
        const QRegularExpression wildcard(QRegularExpression::wildcardToRegularExpression(pattern),
                                          QRegularExpression::CaseInsensitiveOption);
        return wildcard.match(chipName(row)).hasMatch() || wildcard.match(caption).hasMatch();
    }
    return chipName(row).contains(pattern, Qt::CaseInsensitive) || caption.contains(pattern, Qt::CaseInsensitive)
           || chipFamilyName(row).contains(pattern, Qt::CaseInsensitive);
}
} // namespace

QString chipFamilyName(const ChipRow &row)
{
    for (const FamilyName &family : kFamilyNames) {
        if (family.group == row.group)
            return QString::fromLatin1(family.name);
    }
    return {};
}

std::vector<const ChipRow *> listedChips(const QString &pattern)
{
    // An empty pattern lists everything, so the lookup is skipped. The empty result is never
    // consulted, because the test in the loop stops at isEmpty().
    const ChipLookup named = pattern.isEmpty() ? ChipLookup{} : findChipByName(pattern);
    std::vector<const ChipRow *> chips;
    for (const ChipRow &row : chipCatalogue()) {
        // The catalogue also holds separator rows, which are no chips and are left out whatever
        // the pattern.
        if (!row.isSeparator() && (pattern.isEmpty() || matches(row, pattern, named)))
            chips.push_back(&row);
    }
    return chips;
}

QString chipListing(const std::vector<const ChipRow *> &chips)
{
    QString out;
    for (const ChipRow *row : chips) {
        QString extras;
        if (row->erase)
            extras += QStringLiteral("  erase");
        if (row->reg)
            extras += QStringLiteral("  reg-read reg-write");
        // A negative width aligns to the left and a positive one to the right, so a size of 256
        // takes six places with three spaces before it. Caption and extras go in with one last
        // call, so a percent sign with a digit in a caption is not taken for a place marker.
        out += QStringLiteral("%1 %2 %3  %4%5\n")
                   .arg(chipName(*row), -10)
                   .arg(chipFamilyName(*row), -10)
                   .arg(row->BufferSize, 6)
                   .arg(QString::fromUtf8(row->caption), extras);
    }
    return out;
}

QJsonArray chipListingJson(const std::vector<const ChipRow *> &chips)
{
    QJsonArray array;
    // The order of the chips passed in is kept. Erase and register become plain true or false,
    // whatever type the row keeps them in.
    for (const ChipRow *row : chips)
        array.append(QJsonObject{{QStringLiteral("name"), chipName(*row)},
                                 {QStringLiteral("family"), chipFamilyName(*row)},
                                 {QStringLiteral("size"), row->BufferSize},
                                 {QStringLiteral("caption"), QString::fromUtf8(row->caption)},
                                 {QStringLiteral("has_erase"), bool(row->erase)},
                                 {QStringLiteral("has_register"), bool(row->reg)}});
    return array;
}

QString chipListing()
{
    return chipListing(listedChips(QString()));
}

std::vector<PortCheck> checkPorts(const QStringList &asked)
{
    QStringList ports = asked;
    // An empty list means the default ports, COM1 up to kPorts.
    if (ports.isEmpty()) {
        for (int n = 1; n <= kPorts; ++n)
            ports << comName(n);
    }
    std::vector<PortCheck> checks;
    for (const QString &port : ports) {
        PortFacts facts = probePort(port);
        // Must come before the facts are moved into the list, since a moved-from object may have
        // lost its texts. The verdict is kept beside the facts, so text, JSON and exit status all
        // rest on the same probe.
        const PortVerdict verdict = diagnosePort(facts);
        checks.push_back({std::move(facts), verdict});
    }
    return checks;
}

QString portListing(const std::vector<PortCheck> &checks)
{
    // Four is the length of "COM1". A longer name widens the column for all lines: with
    // "/dev/ttyUSB0" it becomes 12.
    qsizetype width = 4;
    for (const PortCheck &check : checks)
        width = std::max(width, check.facts.port.size());
    QString out;
    for (const PortCheck &check : checks) {
        const PortVerdictText words = portVerdictText(check.facts, check.verdict, cliLanguage());
        // The width is made negative so that names align to the left, and cast because arg() takes
        // an int.
        out += QStringLiteral("%1  %2  %3\n")
                   .arg(check.facts.port, -static_cast<int>(width))
                   .arg(check.verdict.usable() ? cliText(CliText::PortOk) : cliText(CliText::PortProblem),
                        words.state);
        // The advice goes on an indented line of its own, and only when there is some.
        if (!words.fix.isEmpty())
            out += QStringLiteral("      ") + cliText(CliText::PortFix).arg(words.fix) + u'\n';
    }
    return out;
}

QJsonArray portListingJson(const std::vector<PortCheck> &checks)
{
    QJsonArray array;
    for (const PortCheck &check : checks) {
        const PortFacts &facts = check.facts;
        const PortVerdictText words = portVerdictText(facts, check.verdict, cliLanguage());
        // serial_device is false for a port that does not exist, whatever notSerial says. A
        // negative latency means there is no value and becomes null, while 0 stays a number. Empty
        // texts that pass through textOrNull() become null.
        array.append(QJsonObject{
            {QStringLiteral("port"), facts.port},
            {QStringLiteral("device"), textOrNull(facts.device)},
            {QStringLiteral("exists"), facts.exists},
            {QStringLiteral("serial_device"), facts.exists && facts.notSerial == NotSerial::No},
            {QStringLiteral("accessible"), facts.accessible},
            {QStringLiteral("busy"), facts.busy},
            {QStringLiteral("group"), textOrNull(facts.group)},
            {QStringLiteral("holders"), QJsonArray::fromStringList(facts.holders)},
            {QStringLiteral("lock_file"), textOrNull(facts.lockFile)},
            {QStringLiteral("latency_timer_ms"),
             facts.latencyTimerMs < 0 ? QJsonValue() : QJsonValue(facts.latencyTimerMs)},
            {QStringLiteral("usable"), check.verdict.usable()},
            {QStringLiteral("problem"), textOrNull(portProblemName(check.verdict.finding))},
            {QStringLiteral("state"), words.state},
            {QStringLiteral("fix"), textOrNull(words.fix)},
        });
    }
    return array;
}

int portsStatus(const QStringList &asked, const std::vector<PortCheck> &checks)
{
    // Decided by what was asked for and not by what was checked, so this needs the same list that
    // checkPorts() was given.
    if (asked.isEmpty())
        return ExitStatus::Ok;
    // One unusable port among those asked for is enough for the failure status.
    const bool problem = std::any_of(checks.begin(), checks.end(),
                                     [](const PortCheck &check) { return !check.verdict.usable(); });
    return problem ? ExitStatus::PortFailed : ExitStatus::Ok;
}

QString portListing()
{
    return portListing(checkPorts());
}

