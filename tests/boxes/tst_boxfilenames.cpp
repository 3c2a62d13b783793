// SPDX-License-Identifier: GPL-3.0-or-later
// The boxes' file names and ports: the name each box's file carries, and
// the ports that open one device, found before any box starts.

#include "boxes/BoxFileNames.h"
#include "boxes/SameDevice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

// Runs three table-driven tests: Qt Test calls each _data method first, then the method of the
// same name without the suffix once per row. The tests of file names and labels pass in plain
// strings and create no files. The device test builds real files and symbolic links in a temporary
// folder of its own for each row, since links can only be followed on disk.
class TestBoxFileNames : public QObject {
    Q_OBJECT
private slots:
    void fileForBox_data();
    void fileForBox();
    void portLabels_data();
    void portLabels();
    void sameDevice_data();
    void sameDevice();
};

void TestBoxFileNames::fileForBox_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("expected");
    QTest::newRow("COM port") << "dump.hex" << "COM2" << "dump-COM2.hex";
    // The folder of the output file stays, that of the port goes: only ttyUSB1 is put in, ahead of
    // the extension.
    QTest::newRow("device path") << "out/dump.bin" << "/dev/ttyUSB1" << "out/dump-ttyUSB1.bin";
    QTest::newRow("no extension") << "/tmp/dump" << "COM1" << "/tmp/dump-COM1";
}

void TestBoxFileNames::fileForBox()
{
    QFETCH(QString, file);
    QFETCH(QString, port);
    QFETCH(QString, expected);
    // The :: is needed, as the plain name would find the test method of this class, which takes no
    // arguments.
    QCOMPARE(::fileForBox(file, port), expected);
}

// Every port's files get a name no other port's files get, also when the
// device paths end alike.
void TestBoxFileNames::portLabels_data()
{
    QTest::addColumn<QStringList>("ports");
    QTest::addColumn<QString>("labels"); // comma-separated; empty: refused
    QTest::newRow("names that differ") << QStringList{"COM1", "/dev/ttyUSB0", "/dev/ttyACM0"}
                                       << "COM1,ttyUSB0,ttyACM0";
    // Both end in "box", so each label takes in the folder before it, joined with an underscore.
    QTest::newRow("one name in two folders") << QStringList{"/dev/serial/by-id/a/box", "/dev/other/box"}
                                             << "a_box,other_box";
    QTest::newRow("only the ports alike grow") << QStringList{"/dev/x/box", "/dev/ttyS0", "/dev/y/box"}
                                               << "x_box,ttyS0,y_box";
    // One folder more gives by-id_box twice, so the labels grow by another.
    QTest::newRow("alike deeper down") << QStringList{"/dev/a/by-id/box", "/dev/b/by-id/box"}
                                       << "a_by-id_box,b_by-id_box";
    // COM2 has no folder to take in, so only the path grows.
    QTest::newRow("COM name and a path ending in it") << QStringList{"COM2", "/tmp/COM2"} << "COM2,tmp_COM2";
    // Box and box count as alike, yet the labels keep their own case.
    QTest::newRow("letter case only") << QStringList{"/dev/a/Box", "/dev/b/box"} << "a_Box,b_box";
    QTest::newRow("relative and absolute") << QStringList{"box", "/dev/box"} << "box,dev_box";
    // Even the whole paths differ only in case, so no labels can tell them apart.
    QTest::newRow("paths apart in letter case only") << QStringList{"/dev/A/box", "/dev/a/box"} << "";
}

void TestBoxFileNames::portLabels()
{
    QFETCH(QStringList, ports);
    QFETCH(QString, labels);
    QString error;
    const QStringList found = ::portLabels(ports, &error);
    // A refusal returns an empty list, which joins to the empty string of its row.
    QCOMPARE(found.join(u','), labels);
    if (labels.isEmpty())
        QVERIFY2(error.contains("--port /dev/A/box and --port /dev/a/box would write files of the same name"),
                 qPrintable(error));
}

// Ports that open one device, however they are spelt, are found; other
// devices and ports that map to nothing are left alone.
void TestBoxFileNames::sameDevice_data()
{
    QTest::addColumn<QStringList>("ports"); // in the test folder
    QTest::addColumn<QString>("refusal");   // a part of it; empty: none
    QTest::newRow("two devices") << QStringList{"tty0", "tty1"} << "";
    // Each @ stands for the test folder, whose path is known only once the test runs.
    QTest::newRow("a link and its target") << QStringList{"tty0", "tty1", "link0"}
                                           << "--port @tty0 and --port @link0 are the same device (@tty0)";
    QTest::newRow("a link to a link") << QStringList{"linklink0", "tty0"} << "are the same device (@tty0)";
    QTest::newRow("two spellings") << QStringList{"./tty1", "sub/../tty1"} << "are the same device (@tty1)";
    // No such file exists to be resolved, so the two must match by their tidied paths.
    QTest::newRow("missing, two spellings") << QStringList{"none", "sub//../none"} << "are the same device (@none)";
    QTest::newRow("a COM port with nothing behind it") << QStringList{"COM8", "tty0"} << "";
}

void TestBoxFileNames::sameDevice()
{
    QFETCH(QStringList, ports);
    QFETCH(QString, refusal);
    QTemporaryDir dir;
    // The temporary folder may itself lie behind a link; the resolved path is the one the expected
    // messages are built on.
    const QString root = QFileInfo(dir.path()).canonicalFilePath();
    // The rows with "sub/.." pass through this folder.
    QVERIFY(QDir().mkpath(root + "/sub"));
    for (const char *name : {"tty0", "tty1"}) {
        QFile file(root + u'/' + QLatin1String(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QVERIFY(QFile::link(root + "/tty0", root + "/link0"));
    QVERIFY(QFile::link(root + "/link0", root + "/linklink0"));
    for (QString &port : ports) {
        if (!port.startsWith(QLatin1String("COM")))
            port = root + u'/' + port;
    }
    const auto identity = [](const QString &port) {
        // No USB adapter and no settings: COMn is nothing.
        return port.startsWith(QLatin1String("COM")) ? QString() : portIdentity(port);
    };
    const QString found = sameDeviceTwice(ports, identity);
    refusal.replace(u'@', root + u'/');
    // An empty refusal needs its own check, because contains() is true for an empty string
    // whatever was found.
    QVERIFY2(refusal.isEmpty() ? found.isEmpty() : found.contains(refusal), qPrintable(found));
}

QTEST_GUILESS_MAIN(TestBoxFileNames)
#include "tst_boxfilenames.moc"
