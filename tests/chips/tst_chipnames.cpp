// SPDX-License-Identifier: GPL-3.0-or-later
// Chip names as typed: the catalogue's own, the names printed on the chips,
// and the suggestions for a name that fits nothing.

#include "chips/ChipNames.h"

#include <QTest>

class TestChipNames : public QObject {
    Q_OBJECT
private slots:
    void lookup_data();
    void lookup();
};

void TestChipNames::lookup_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("item");        // the catalogue row found; empty: none
    QTest::addColumn<QString>("candidates");  // the organisations offered, comma-separated
    QTest::addColumn<QString>("suggestions"); // the names offered for a name that fits nothing

    // Makers' prefixes and family letters on I2C chips.
    QTest::newRow("Atmel") << "AT24C02" << "A24C02" << "" << "";
    QTest::newRow("Microchip LC") << "24LC256" << "A24C256" << "" << "";
    QTest::newRow("Microchip AA") << "24AA02" << "A24C02" << "" << "";
    QTest::newRow("Microchip FC") << "24FC512" << "A24C512" << "" << "";
    QTest::newRow("ST") << "M24C02" << "A24C02" << "" << "";
    QTest::newRow("Catalyst") << "CAT24C16" << "A24C16" << "" << "";
    QTest::newRow("lower case") << "at24c64" << "A24C64" << "" << "";
    QTest::newRow("Microchip with the catalogue's B") << "24LC01B" << "A24C01B" << "" << "";
    QTest::newRow("Atmel's own 24C01") << "AT24C01" << "A24C01" << "" << "";
    // The 24C01 row is addressed without a device address; the 24xx01 of
    // others are not, and get the rows of that size that are.
    QTest::newRow("Microchip 24LC01 is no 24C01") << "24LC01" << "" << "" << "24C01A,24C01B";
    QTest::newRow("ST M24C01 is no 24C01") << "m24c01" << "" << "" << "24C01A,24C01B";
    // MicroWire: the organisation as the catalogue asks for it.
    QTest::newRow("Microchip MicroWire, organisation missing") << "93LC46" << "" << "93C46x8,93C46x16" << "";
    QTest::newRow("Microchip MicroWire x16") << "93LC46x16" << "B93C46B" << "" << "";
    QTest::newRow("Atmel MicroWire x8") << "AT93C66x8" << "B93C66A" << "" << "";
    QTest::newRow("Microchip AA MicroWire") << "93aa56X16" << "B93C56B" << "" << "";
    QTest::newRow("93CS has no makers' letters") << "93LCS46" << "" << "" << "93CS46";
    // SPI: the catalogue writes no letters.
    QTest::newRow("Microchip SPI LC") << "25LC640" << "C25640" << "" << "";
    QTest::newRow("Microchip SPI AA") << "25AA040" << "C25040" << "" << "";
    QTest::newRow("Atmel SPI") << "AT25256" << "C25256" << "" << "";
    // Names that fit nothing.
    QTest::newRow("a digit too many") << "24c020" << "" << "" << "24C02,24C02B";
    QTest::newRow("two digits swapped") << "93C64x8" << "" << "" << "93C46x8,93C66x8";
    QTest::newRow("a maker's name misspelt") << "24LC265" << "" << "" << "24C256";
    QTest::newRow("a size the series does not have") << "24C03" << "" << "" << "24C01,24C02,24C04,24C08";
    QTest::newRow("nothing near") << "LM358" << "" << "" << "";
    QTest::newRow("a prefix on a series without it") << "AT5045" << "" << "" << "x5045";
    QTest::newRow("family letters from another series") << "25FC640" << "" << "" << "25640";
}

void TestChipNames::lookup()
{
    QFETCH(QString, typed);
    QFETCH(QString, item);
    QFETCH(QString, candidates);
    QFETCH(QString, suggestions);
    const ChipLookup found = findChipByName(typed);
    QCOMPARE(found.row ? QString::fromLatin1(found.row->item) : QString(), item);
    QCOMPARE(found.candidates.join(u','), candidates);
    QCOMPARE(found.suggestions.join(u','), suggestions);
}

QTEST_GUILESS_MAIN(TestChipNames)
#include "tst_chipnames.moc"
