// SPDX-License-Identifier: GPL-3.0-or-later
#include "production/LoggedNumbers.h"

#include "production/LoggedValue.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QRegularExpression>

#include <algorithm>

namespace {
// The product a line numbered for.
QString productOf(const QJsonObject &line)
{
    const QJsonValue product = line.value(QStringLiteral("product"));
    if (product.isString())
        return product.toString();
    const QString job = line.value(QStringLiteral("job")).toObject().value(QStringLiteral("path")).toString();
    // Only a line with no `product` member takes its job's name: "jobs/board.v2.json" gives
    // "board.v2". A member that is there but null means no product, and the job is not asked.
    if (!line.contains(QStringLiteral("product")) && !job.isEmpty())
        return QFileInfo(job).completeBaseName();
    return {};
}

// A MAC address as a field writes it.
bool looksLikeMac(const QString &text)
{
    // Capital hex digits joined by dashes only; a text with colons or small letters is taken for a
    // serial.
    static const QRegularExpression mac(QStringLiteral("^[0-9A-F]{2}(-[0-9A-F]{2}){5}$"));
    return mac.match(text).hasMatch();
}
} // namespace

void LoggedNumbers::add(const QJsonObject &line)
{
    const QString product = productOf(line);
    const QJsonValue fields = line.value(QStringLiteral("fields"));
    if (!fields.isArray()) {
        // A line from before a chip carried several fields: its serial.
        const QString text = line.value(QStringLiteral("serial")).toString();
        // Old lines name no format, so the look of the text decides between MAC and serial, while
        // the number itself comes from `serial_value`. Without that number nothing is recorded.
        if (const auto value = loggedValue(line.value(QStringLiteral("serial_value")))) {
            const bool mac = looksLikeMac(text);
            const QString field = mac ? QStringLiteral("mac") : QStringLiteral("serial");
            addValue(issuedSpaceOf(mac, product, field), product, field, *value);
        }
        return;
    }
    for (const QJsonValue &entry : fields.toArray()) {
        const QJsonObject one = entry.toObject();
        const QString format = one.value(QStringLiteral("format")).toString();
        // A checksum numbers nothing.
        if (format.startsWith(QLatin1String("crc")) || format.startsWith(QLatin1String("sum")))
            continue;
        const QString field = one.value(QStringLiteral("name")).toString();
        // Here the format, not the field's name, decides whether the number is a MAC address.
        if (const auto value = loggedValue(one.value(QStringLiteral("value"))))
            addValue(issuedSpaceOf(format == QLatin1String("mac"), product, field), product, field, *value);
    }
}

void LoggedNumbers::addValue(const QString &space, const QString &product, const QString &field, std::uint64_t value)
{
    // One entry per space, product and field together, so the same field name under two products
    // keeps two lists.
    auto entry = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry &e) {
        return e.space == space && e.product == product && e.field == field;
    });
    if (entry == m_entries.end())
        entry = m_entries.insert(m_entries.end(), Entry{space, product, field, {}, true});
    // While the flag is true the list ascends, so comparing with the last value is enough: 5, 7, 6
    // clears it at 6. Equal values leave it set, and duplicates are kept.
    if (!entry->values.empty() && value < entry->values.back())
        entry->sorted = false;
    entry->values.push_back(value);
}

std::optional<LoggedNumbers::Met> LoggedNumbers::firstMet(const NumberSpace &space, const NumberRun &rest)
{
    std::optional<Met> met;
    for (Entry &entry : m_entries) {
        if (!recordedAgainst(space, entry.space))
            continue;
        // The job's other MAC field (a second network port) gives numbers
        // of its own beside it; a take that would meet them meets their
        // store's record.
        if (space.mac && entry.product == space.product && space.companions.contains(entry.field))
            continue;
        // Sorting waits until a search needs it, and the flag saves repeating it. The binary
        // searches below give wrong bounds on an unsorted list.
        if (!entry.sorted) {
            std::sort(entry.values.begin(), entry.values.end());
            entry.sorted = true;
        }
        const auto from = std::lower_bound(entry.values.begin(), entry.values.end(), rest.first);
        const auto to = std::upper_bound(from, entry.values.end(), rest.last);
        // Only numbers the run would land on count. From 100 to 110 by 4, a logged 101 leaves 1
        // and is passed over, while 108 leaves 0 and is met. The values start at rest.first, so
        // the subtraction cannot wrap; the step must not be 0.
        const auto shared = std::find_if(from, to, [&](std::uint64_t v) { return (v - rest.first) % rest.step == 0; });
        if (shared == to)
            continue;
        const bool own = entry.space == space.issued && entry.field == space.field && entry.product == space.product;
        // A shared number was found, so the range is not empty and `to - 1` is valid. This value
        // need not lie on the step: with 108 and 109 logged, it is 109.
        const std::uint64_t highest = *(to - 1);
        if (!met) {
            met = Met{*shared, highest, entry.field, own};
            continue;
        }
        // The highest is taken over every entry that shares a number, whichever entry holds the
        // first one met.
        met->highest = std::max(met->highest, highest);
        // Number, field and `own` change together so that they describe the same entry; on a tie
        // the entry found earlier stays.
        if (*shared < met->shared) {
            met->shared = *shared;
            met->field = entry.field;
            met->own = own;
        }
    }
    return met;
}

QStringList LoggedNumbers::othersIn(const NumberSpace &space, const NumberRun &window) const
{
    QStringList others;
    for (const Entry &entry : m_entries) {
        const bool own = entry.space == space.issued && entry.field == space.field && entry.product == space.product;
        // Every value is looked at, since this const method cannot sort the list first. The
        // window's step plays no part: any number between its ends counts.
        const bool within = std::any_of(entry.values.begin(), entry.values.end(),
                                        [&](std::uint64_t v) { return v >= window.first && v <= window.last; });
        if (own || !within || !recordedAgainst(space, entry.space))
            continue;
        const QString name = entry.product == space.product || entry.product.isEmpty()
                                 ? entry.field
                                 : QStringLiteral("%1 (%2)").arg(entry.field, entry.product);
        // Entries from different spaces, or one without a product, can come to the same name,
        // which is listed once.
        if (!others.contains(name))
            others << name;
    }
    return others;
}
