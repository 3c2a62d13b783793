#include "cli/Listings.h"

#include "chips/ChipCatalogue.h"
#include "chips/ChipNames.h"
#include "serial/PortDoctor.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
constexpr int kPorts = 8;

QString familyName(ChipGroup group)
{
    for (const ChipGroupInfo &info : kChipGroups) {
        if (info.group == group)
            return QString::fromLatin1(info.caption);
    }
    return {};
}

QString comName(int n)
{
    return QStringLiteral("COM%1").arg(n);
}
} // namespace

QString chipListing()
{
    QString out;
    for (const ChipRow &row : chipCatalogue()) {
        if (row.isSeparator())
            continue;
        QString extras;
        if (row.erase)
            extras += QStringLiteral("  erase");
        if (row.reg)
            extras += QStringLiteral("  reg-read reg-write");
        out += QStringLiteral("%1 %2 %3  %4%5\n")
                   .arg(chipName(row), -10)
                   .arg(familyName(row.group), -10)
                   .arg(row.BufferSize, 6)
                   .arg(QString::fromUtf8(row.caption), extras);
    }
    return out;
}

QString portListing()
{
    QString out;
    for (int n = 1; n <= kPorts; ++n) {
        const PortVerdict verdict = diagnosePort(probePort(comName(n)));
        out += QStringLiteral("%1  %2  %3\n")
                   .arg(comName(n), verdict.usable ? QStringLiteral("ok     ") : QStringLiteral("problem"),
                        verdict.state);
        if (!verdict.fix.isEmpty())
            out += QStringLiteral("      fix: %1\n").arg(verdict.fix);
    }
    return out;
}

QByteArray portListingJson()
{
    QJsonArray array;
    for (int n = 1; n <= kPorts; ++n) {
        const PortFacts facts = probePort(comName(n));
        const PortVerdict verdict = diagnosePort(facts);
        array.append(QJsonObject{
            {QStringLiteral("port"), facts.port},
            {QStringLiteral("device"), facts.device.isEmpty() ? QJsonValue() : QJsonValue(facts.device)},
            {QStringLiteral("exists"), facts.exists},
            {QStringLiteral("accessible"), facts.accessible},
            {QStringLiteral("busy"), facts.busy},
            {QStringLiteral("group"), facts.group},
            {QStringLiteral("holders"), QJsonArray::fromStringList(facts.holders)},
            {QStringLiteral("usable"), verdict.usable},
            {QStringLiteral("state"), verdict.state},
            {QStringLiteral("fix"), verdict.fix},
        });
    }
    return QJsonDocument(array).toJson(QJsonDocument::Indented);
}
