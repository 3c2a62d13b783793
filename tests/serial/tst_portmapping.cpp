// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/PortMapping.h"
#include "texts/Texts.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

// Which device COM1..COM8 open when the system has no such names.
class TestPortMapping : public QObject {
    Q_OBJECT
private slots:
    void resolve_data();
    void resolve();
    void usbAdaptersInNumberOrder();
    void settingsEntryNamesTheDevice();
};

// Each row calls resolvePortDevice with plain values, so no adapter or settings file is needed. An
// empty "configured" stands for no entry, and an empty "device" means that no device was found.
void TestPortMapping::resolve_data()
{
    QTest::addColumn<QString>("portName");
    QTest::addColumn<QString>("configured");
    QTest::addColumn<QStringList>("usb");
    QTest::addColumn<QString>("device");
    // The list's order decides, not the names: COM2 takes the element at index 1, here
    // /dev/ttyACM0.
    const QStringList two{"/dev/ttyUSB0", "/dev/ttyACM0"};
    QTest::newRow("entry wins over adapters") << "COM1" << "/dev/ttyS4" << two << "/dev/ttyS4";
    QTest::newRow("COM1 is the first adapter") << "COM1" << "" << two << "/dev/ttyUSB0";
    QTest::newRow("COM2 is the second adapter") << "COM2" << "" << two << "/dev/ttyACM0";
    // COM3 would need index 2 of a list of two; the result is empty and does not fall back to
    // another adapter.
    QTest::newRow("COM3 without a third adapter") << "COM3" << "" << two << "";
    QTest::newRow("no adapters at all") << "COM1" << "" << QStringList{} << "";
    QTest::newRow("a path is opened as it is") << "/tmp/zazovod-box" << "" << two << "/tmp/zazovod-box";
    // Any other name is a device path: a bare name is a device in /dev, as
    // the serial port library takes it; a path with a slash is the path
    // typed, from the current folder.
    QTest::newRow("COM0 is no port number") << "COM0" << "" << two << "/dev/COM0";
    QTest::newRow("a bare name is in /dev") << "ttyUSB0" << "" << two << "/dev/ttyUSB0";
    // The expected paths are built from the current folder at run time, so the rows hold wherever
    // the test is started.
    const QString here = QDir::currentPath();
    QTest::newRow("a relative path") << "t1/box" << "" << two << here + "/t1/box";
    QTest::newRow("a relative path from this folder") << "./box" << "" << two << here + "/box";
}

void TestPortMapping::resolve()
{
    QFETCH(QString, portName);
    QFETCH(QString, configured);
    QFETCH(QStringList, usb);
    QFETCH(QString, device);
    QCOMPARE(resolvePortDevice(portName, configured, usb), device);
}

void TestPortMapping::usbAdaptersInNumberOrder()
{
    // Sorted as text, ttyUSB10 would come before ttyUSB2; by number 2 precedes 10. The ttyUSB
    // names go before the ttyACM ones, and a name without a pure number after its prefix is left
    // out.
    const QStringList dev{"ttyACM1", "ttyUSB10", "tty3", "ttyUSB2", "ttyS0", "ttyUSB", "ttyUSBx", "ttyACM0", "ttyUSB2.lock"};
    QCOMPARE(usbSerialDevices(dev), (QStringList{"/dev/ttyUSB2", "/dev/ttyUSB10", "/dev/ttyACM0", "/dev/ttyACM1"}));
}

void TestPortMapping::settingsEntryNamesTheDevice()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // setPath affects only QSettings objects created later, so it must come first; it also keeps
    // the user's own settings out of the test.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
    {
        // The inner block destroys this object, which writes the entry out before portDevice looks
        // for it.
        QSettings settings(QSettings::IniFormat, QSettings::UserScope, Text(TextKey::SRegistrySection));
        settings.setValue(QStringLiteral("Ports/COM3"), QStringLiteral("/tmp/zazovod-com3"));
    }
    QCOMPARE(portDevice(QStringLiteral("COM3")), QStringLiteral("/tmp/zazovod-com3"));
    QCOMPARE(portDevice(QStringLiteral("/dev/ttyS1")), QStringLiteral("/dev/ttyS1"));
}

QTEST_GUILESS_MAIN(TestPortMapping)
#include "tst_portmapping.moc"
