#pragma once

#include "chips/ChipCatalogue.h"

#include <QByteArrayView>
#include <QString>

// For an Intel HEX file refused because its data goes past `chip`: how far
// its data reaches and the smallest chip of the same family that holds it,
// "its data reaches 0x01FF: the smallest I2C chip that holds it is 24C04",
// or "... : no I2C chip holds it". Empty when the file does not load as far
// as that (a damaged record further on).
QString largerChipAdvice(const ChipRow &chip, QByteArrayView hexText, bool checkChecksums);
