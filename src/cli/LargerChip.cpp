/*
 * Works out how far a HEX file's data reaches and words the advice on a chip that would hold it.
 */
#include "cli/LargerChip.h"

#include "chips/ChipNames.h"
#include "cli/Listings.h"
#include "image/HexText.h"
#include "image/ImageLoader.h"

namespace {
// The largest image any chip takes.
constexpr int kLargestChip = 65536;

QString addressText(qint64 address)
{
    return QStringLiteral("0x") + upperHex(address, 4);
}
} // namespace

QString largerChipAdvice(const ChipRow &chip, QByteArrayView hexText, bool checkChecksums)
{
    const QString family = chipFamilyName(chip);
    const std::optional<qint64> end = hexImageEnd(hexText, checkChecksums);
    // The end is one past the last byte: 512 means the data reaches 0x01FF. At 0 there is no last
    // byte to name.
    if (!end || *end == 0)
        return {};
    // An end of exactly 65536 goes on, since its last address is 0xFFFF; so the addresses shown
    // below fit in four digits.
    if (*end > kLargestChip)
        return QStringLiteral("its data reaches past 0xFFFF: no %1 chip holds it").arg(family);
    const QString reach = QStringLiteral("its data reaches %1").arg(addressText(*end - 1));
    const ChipRow *larger = smallestChipHolding(chip, *end);
    if (!larger)
        return QStringLiteral("%1: no %2 chip holds it").arg(reach, family);
    return QStringLiteral("%1: the smallest %2 chip that holds it is %3").arg(reach, family, chipName(*larger));
}
