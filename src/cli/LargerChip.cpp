#include "cli/LargerChip.h"

#include "chips/ChipNames.h"
#include "cli/Listings.h"
#include "image/ImageLoader.h"

namespace {
// The largest image any chip takes.
constexpr int kLargestChip = 65536;

QString addressText(qint64 address)
{
    return QStringLiteral("0x") + QString::number(address, 16).toUpper().rightJustified(4, u'0');
}
} // namespace

QString largerChipAdvice(const ChipRow &chip, QByteArrayView hexText, bool checkChecksums)
{
    const QString family = chipFamilyName(chip);
    const LoadResult result = loadImage(hexText, ImageFormat::IntelHex, kLargestChip, checkChecksums);
    if (const auto *refusal = std::get_if<LoadRefusal>(&result)) {
        if (refusal->kind != LoadRefusal::BeyondChip)
            return {};
        return QStringLiteral("its data reaches past 0xFFFF: no %1 chip holds it").arg(family);
    }
    const std::vector<bool> &defined = std::get<LoadedImage>(result).defined;
    qint64 last = static_cast<qint64>(defined.size()) - 1;
    while (last >= 0 && !defined[static_cast<std::size_t>(last)])
        --last;
    if (last < 0)
        return {};
    const QString reach = QStringLiteral("its data reaches %1").arg(addressText(last));
    const ChipRow *larger = smallestChipHolding(chip, last + 1);
    if (!larger)
        return QStringLiteral("%1: no %2 chip holds it").arg(reach, family);
    return QStringLiteral("%1: the smallest %2 chip that holds it is %3").arg(reach, family, chipName(*larger));
}
