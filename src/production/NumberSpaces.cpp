// SPDX-License-Identifier: GPL-3.0-or-later
#include "production/NumberSpaces.h"

#include <algorithm>
#include <utility>

namespace {
using Wide = unsigned __int128;
using SignedWide = __int128;

const QString kMacSpace = QStringLiteral("mac");

// The serial numbers' space of a product's field: "serial:PRODUCT/FIELD"
// (a field's name holds no slash, so the last one ends the product).
QString serialSpace(const QString &product, const QString &field)
{
    return QStringLiteral("serial:") + product + u'/' + field;
}

// x with a * x = 1 modulo m (a and m coprime, m > 1).
Wide inverseModulo(Wide a, Wide m)
{
    SignedWide oldR = static_cast<SignedWide>(a % m);
    SignedWide r = static_cast<SignedWide>(m);
    SignedWide oldS = 1;
    SignedWide s = 0;
    while (r != 0) {
        const SignedWide q = oldR / r;
        oldR = std::exchange(r, oldR - q * r);
        oldS = std::exchange(s, oldS - q * s);
    }
    const SignedWide modulus = static_cast<SignedWide>(m);
    return static_cast<Wide>(((oldS % modulus) + modulus) % modulus);
}

Wide gcd(Wide a, Wide b)
{
    while (b != 0)
        a = std::exchange(b, a % b);
    return a;
}
} // namespace

NumberSpace numberSpaceOf(const SerialField &field, const QString &product, const QStringList &jobFields)
{
    NumberSpace space;
    space.product = product;
    space.field = field.name;
    space.mac = field.format == SerialFormat::Mac;
    space.issued = issuedSpaceOf(space.mac, product, field.name);
    // MAC fields that start at one address count on together, whatever
    // their names or products: they draw from one block. The space they
    // take from is every MAC address's.
    space.counter = space.mac ? QStringLiteral("mac:") + QString::number(field.start, 16).rightJustified(12, u'0')
                              : space.issued;
    for (const QString &name : jobFields) {
        if (name != field.name)
            space.companions << name;
    }
    return space;
}

NumberSpace plainNumberSpace(const QString &name)
{
    SerialField field;
    field.name = name;
    return numberSpaceOf(field, {}, {});
}

QString issuedSpaceOf(bool mac, const QString &product, const QString &field)
{
    return mac ? kMacSpace : serialSpace(product, field);
}

bool recordedAgainst(const NumberSpace &space, const QString &recorded)
{
    if (space.mac)
        return recorded == kMacSpace;
    const QString prefix = serialSpace(space.product, QString());
    if (!recorded.startsWith(prefix))
        return false;
    const QString field = recorded.mid(prefix.size());
    if (field.contains(u'/'))
        return false;
    return field == space.field || !space.companions.contains(field);
}

std::optional<std::uint64_t> firstShared(const NumberRun &a, const NumberRun &b)
{
    const Wide low = std::max(a.first, b.first);
    const Wide high = std::min(a.last, b.last);
    if (a.step == 0 || b.step == 0 || low > high)
        return std::nullopt;
    // x = a.first + i * a.step, and x = b.first modulo b.step: i * a.step =
    // d modulo b.step, solvable when the greatest common divisor g of the
    // steps divides d; then i = i0 modulo b.step / g.
    const Wide stepA = a.step;
    const Wide stepB = b.step;
    const Wide g = gcd(stepA, stepB);
    const Wide d = (Wide{b.first} + stepB - Wide{a.first} % stepB) % stepB;
    if (d % g != 0)
        return std::nullopt;
    const Wide m = stepB / g;
    const Wide i0 = m == 1 ? 0 : (d / g) % m * inverseModulo((stepA / g) % m, m) % m;
    // The first i whose number is at or above `low`.
    const Wide lowest = (low - a.first + stepA - 1) / stepA;
    const Wide i = lowest + (i0 + m - lowest % m) % m;
    if (i > (high - a.first) / stepA)
        return std::nullopt;
    return static_cast<std::uint64_t>(Wide{a.first} + i * stepA);
}

std::optional<MetRange> firstMet(const std::vector<IssuedRange> &recorded, const NumberSpace &space,
                                 const NumberRun &rest)
{
    std::optional<MetRange> met;
    for (const IssuedRange &range : recorded) {
        if (range.numbers.last < rest.first || range.numbers.first > rest.last || !recordedAgainst(space, range.space))
            continue;
        const std::optional<std::uint64_t> shared = firstShared(rest, range.numbers);
        if (shared && (!met || *shared < met->shared))
            met = MetRange{range, *shared};
    }
    return met;
}

QStringList numberedFieldNames(const std::vector<ChipField> &fields)
{
    QStringList names;
    for (const ChipField &chip : fields) {
        if (!chip.field.isChecksum())
            names << chip.field.name;
    }
    return names;
}

NumberRun surveyWindow(const NumberSpace &space, std::uint64_t start, std::uint64_t last)
{
    constexpr std::uint64_t kMacBlock = 0xFFFFFF;
    return {space.mac ? start & ~kMacBlock : 0, std::max(start, last), 1};
}
