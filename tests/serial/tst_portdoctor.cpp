// SPDX-License-Identifier: GPL-3.0-or-later
// The port doctor on files, folders and pseudo-terminals of the test's
// own, with lock files and a USB serial adapter's attributes in folders of
// the test's, and the request for low latency an opened device gets.

#include "messages/PortDoctorText.h"
#include "serial/PortDoctor.h"
#include "serial/SerialDevice.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>

namespace {
// A pseudo-terminal pair; the slave's path stands for a serial device.
struct PseudoTerminal {
    int master = -1;
    int slave = -1;
    QString path;

    PseudoTerminal()
    {
        master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
            return;
        path = QString::fromLocal8Bit(::ptsname(master));
        slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    }
    ~PseudoTerminal()
    {
        if (slave >= 0)
            ::close(slave);
        if (master >= 0)
            ::close(master);
    }
};

// A process id no process has: above the kernel's largest.
constexpr qint64 kEndedPid = 2147483000;
} // namespace

class TestPortDoctor : public QObject {
    Q_OBJECT
private slots:
    void verdictOnAPath_data();
    void verdictOnAPath();
    void problemOfAFailedOpen();
    void lowLatency_data();
    void lowLatency();

private:
    QTemporaryDir m_dir;
};

// What is at the port's path, "@pty" for the pseudo-terminal; a lock file's
// contents ("@live" for a running process's id); an adapter's latency timer.
void TestPortDoctor::verdictOnAPath_data()
{
    QTest::addColumn<QString>("node");     // file, folder, missing, pty, exclusive pty, null
    QTest::addColumn<QByteArray>("lock");  // contents of LCK..ttyUSB7; empty: no lock file
    QTest::addColumn<QByteArray>("timer"); // contents of latency_timer; empty: no adapter folder
    QTest::addColumn<bool>("usable");
    QTest::addColumn<QString>("problem");
    QTest::addColumn<QString>("state"); // a part of it
    QTest::addColumn<QString>("fix");   // a part of it; empty: none

    QTest::newRow("a regular file") << "file" << QByteArray() << QByteArray() << false << "not-serial"
                                    << "ttyUSB7 is a regular file, not a serial device" << "adapter's device";
    QTest::newRow("a folder") << "folder" << QByteArray() << QByteArray() << false << "not-serial"
                              << "ttyUSB7 is a directory, not a serial device" << "adapter's device";
    QTest::newRow("nothing there") << "missing" << QByteArray() << QByteArray() << false << "missing"
                                   << "ttyUSB7 does not exist" << "check the adapter";
    QTest::newRow("a device that is no terminal") << "null" << QByteArray() << QByteArray() << false << "not-serial"
                                                 << "is a character device that is no terminal" << "adapter's";
    QTest::newRow("a terminal") << "pty" << QByteArray() << QByteArray() << true << "" << "ttyUSB7 can be opened"
                                << "";
    QTest::newRow("opened exclusively elsewhere") << "exclusive pty" << QByteArray() << QByteArray() << false
                                                  << "busy" << "ttyUSB7 is held by another process"
                                                  << "close the program";
    QTest::newRow("locked by a running process (text)")
        << "pty" << QByteArray("     @live\n") << QByteArray() << false << "busy" << "(sleep) (lock file " << "close";
    QTest::newRow("locked by a running process (QLockFile)")
        << "pty" << QByteArray("@live\nsleep\nhost\n") << QByteArray() << false << "busy" << "LCK..ttyUSB7" << "close";
    QTest::newRow("locked by a process that has ended")
        << "pty" << QByteArray("2147483000\n") << QByteArray() << true << ""
        << "names process 2147483000, which has ended" << "remove the stale lock: rm ";
    QTest::newRow("a lock file without a process id")
        << "pty" << QByteArray("garbage") << QByteArray() << true << "" << "names no process" << "rm";
    QTest::newRow("adapter with the default latency timer")
        << "pty" << QByteArray() << QByteArray("16\n") << true << "" << "holds received bytes up to 16 ms"
        << "echo 1 | sudo tee ";
    QTest::newRow("adapter at 1 ms") << "pty" << QByteArray() << QByteArray("1\n") << true << ""
                                     << "ttyUSB7 can be opened" << "";
    QTest::newRow("a slow adapter held by another") << "exclusive pty" << QByteArray() << QByteArray("16\n") << false
                                                   << "busy" << "held by another process" << "close the program";
}

void TestPortDoctor::verdictOnAPath()
{
    QFETCH(QString, node);
    QFETCH(QByteArray, lock);
    QFETCH(QByteArray, timer);
    QFETCH(bool, usable);
    QFETCH(QString, problem);
    QFETCH(QString, state);
    QFETCH(QString, fix);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString device = dir.filePath("ttyUSB7");
    PseudoTerminal pty;
    QVERIFY(!pty.path.isEmpty() && pty.slave >= 0);
    if (node == "file") {
        QFile file(device);
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (node == "folder") {
        QVERIFY(QDir(dir.path()).mkdir("ttyUSB7"));
    } else if (node == "null") {
        QVERIFY(QFile::link("/dev/null", device));
    } else if (node.endsWith("pty")) {
        QVERIFY(QFile::link(pty.path, device));
        if (node == "exclusive pty")
            QCOMPARE(::ioctl(pty.slave, TIOCEXCL), 0);
    }

    DoctorPaths paths;
    paths.lockFolders = {dir.filePath("lock")};
    paths.usbSerialDevices = dir.filePath("usb-serial");
    QProcess holder;
    if (!lock.isEmpty()) {
        if (lock.contains("@live")) {
            holder.start("sleep", {"30"});
            QVERIFY(holder.waitForStarted());
            lock.replace("@live", QByteArray::number(holder.processId()));
        }
        QVERIFY(QDir(dir.path()).mkpath("lock"));
        QFile file(dir.filePath("lock/LCK..ttyUSB7"));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(lock) == lock.size());
    }
    if (!timer.isEmpty()) {
        QVERIFY(QDir(dir.path()).mkpath("usb-serial/ttyUSB7"));
        QFile file(dir.filePath("usb-serial/ttyUSB7/latency_timer"));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(timer) == timer.size());
    }

    const PortFacts facts = probeDevice(device, device, paths);
    const PortVerdict verdict = diagnosePort(facts);
    holder.kill();
    holder.waitForFinished();
    const PortVerdictText words = portVerdictText(facts, verdict);
    QCOMPARE(verdict.usable(), usable);
    QCOMPARE(portProblemName(verdict.finding), problem);
    QVERIFY2(words.state.contains(state), qPrintable(words.state));
    QVERIFY2(fix.isEmpty() ? words.fix.isEmpty() : words.fix.contains(fix), qPrintable(words.fix));
    // The latency command names the adapter's own attribute file.
    if (words.fix.contains("tee"))
        QVERIFY2(words.fix.contains(dir.filePath("usb-serial/ttyUSB7/latency_timer")), qPrintable(words.fix));
}

// The one line a run reports when a port does not open: the device and
// what is wrong with it, with the fix; nothing for a port found usable.
void TestPortDoctor::problemOfAFailedOpen()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath("box");
    QVERIFY(QFile(file).open(QIODevice::WriteOnly));
    const PortDiagnosis notSerial = examinePort("COM3", file);
    const QString reason = portProblemText(notSerial);
    QCOMPARE(notSerial.facts.device, file);
    QCOMPARE(portProblemName(notSerial.verdict.finding), QString("not-serial"));
    const QString expected = QString("%1 is a regular file, not a serial device: give the adapter's device "
                                     "(/dev/ttyUSB0, /dev/serial/by-id/...), or name a device for it: "
                                     "COM3=/dev/ttyUSB0 under [Ports] in ")
                                 .arg(file);
    QVERIFY2(reason.startsWith(expected), qPrintable(reason));
    QVERIFY(!reason.contains(u'\n'));

    PseudoTerminal pty;
    QVERIFY(!pty.path.isEmpty());
    const PortDiagnosis none = examinePort(pty.path);
    QCOMPARE(none.facts.device, pty.path);
    QCOMPARE(portProblemText(none), QString());
    QCOMPARE(portProblemName(none.verdict.finding), QString());
}

void TestPortDoctor::lowLatency_data()
{
    QTest::addColumn<QString>("device"); // "@pty": a pseudo-terminal's slave
    QTest::addColumn<LowLatency>("expected");
    // A pseudo-terminal is not asked; any other device is, and one without
    // a serial driver refuses.
    QTest::newRow("pseudo-terminal: not asked") << "@pty" << LowLatency::Skipped;
    QTest::newRow("no serial driver: asked, refused") << "/dev/null" << LowLatency::Refused;
}

void TestPortDoctor::lowLatency()
{
    QFETCH(QString, device);
    QFETCH(LowLatency, expected);
    PseudoTerminal pty;
    QVERIFY(pty.slave >= 0);
    int fd = pty.slave;
    if (device != "@pty")
        fd = ::open(QFile::encodeName(device).constData(), O_RDWR | O_NOCTTY);
    QVERIFY(fd >= 0);
    QCOMPARE(requestLowLatency(fd), expected);
    if (fd != pty.slave)
        ::close(fd);
}

QTEST_GUILESS_MAIN(TestPortDoctor)
#include "tst_portdoctor.moc"
