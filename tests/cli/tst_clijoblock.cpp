// SPDX-License-Identifier: GPL-3.0-or-later
// A job locked by a supervisor's key, through zazovod-cli against
// zazovod-sim: a locked job runs with its key; an edited one is refused
// with the value that changed named, before any port opens and with no
// number taken; a key in the job's folder or open to others is refused; a
// job that needs an operator's name runs only with one, and logs it; a
// job edited on purpose runs once it is locked again.

#include "CliProcess.h"
#include "ProductionLog.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QTest>

#include <sys/stat.h>

class TestCliJobLock : public CliTestCase {
    Q_OBJECT
private slots:
    void init();
    void lockedJobRuns_data();
    void lockedJobRuns();
    void editedJobRefused_data();
    void editedJobRefused();
    void keyRefused_data();
    void keyRefused();
    void operatorRequired_data();
    void operatorRequired();
    void lockedAgainAfterAnEdit();

private:
    QString job() const { return path("line/job.json"); }
    QString key() const { return path("keys/supervisor.key"); }
    QJsonObject readJob() const { return QJsonDocument::fromJson(readFile(job())).object(); }
    void writeJob(const QJsonObject &members) const { QVERIFY(writeFile(job(), QJsonDocument(members).toJson())); }
    // A key of 32 random bytes that only its owner may read, at `where`.
    void makeKey(const QString &where) const
    {
        QByteArray bytes(32, '\0');
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
        QVERIFY(writeFile(where, bytes));
        QCOMPARE(::chmod(QFile::encodeName(where).constData(), 0600), 0);
    }
    // job-lock with the supervisor's key, as a script runs it.
    void lockJob() const
    {
        const CliResult lock = runCli({"job-lock", job(), "--key", key(), "--json"}, config());
        QVERIFY2(lock.status == 0, qPrintable(lock.err));
        QCOMPARE(lock.output()["command"].toString(), QStringLiteral("job-lock"));
        QVERIFY(lock.output()["error"].isNull());
    }
    QString sha256(const QByteArray &bytes) const
    {
        return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    }
    // Nothing of the job's was taken or written: no number, no log line.
    void nothingTaken() const
    {
        QVERIFY(!QFile::exists(path("line/sn.state")));
        QVERIFY(!QFile::exists(path("line/run.log")));
    }
};

namespace {
const QByteArray kBlankChip(65536, char(0xFF));
} // namespace

void TestCliJobLock::init()
{
    renewFolder();
    QVERIFY(QDir().mkpath(path("line")));
    QVERIFY(QDir().mkpath(path("keys")));
    QVERIFY(writeFile(path("line/blank.bin"), QByteArray(256, char(0xFF))));
    writeJob(QJsonObject{
        {"command", "program"},
        {"chip", "24C02"},
        {"file", "blank.bin"},
        {"file_sha256", sha256(readFile(path("line/blank.bin")))},
        {"fields", QJsonArray{QJsonObject{{"field", "dec8@0x10:1000"}, {"state", "sn.state"}, {"end", "1999"}},
                              QJsonObject{{"field", "crc16@0x7E:0x00-0x7D"}}}},
        {"log", "run.log"},
    });
    makeKey(key());
    // The simulated chip starts blank and is kept here.
    QVERIFY(writeFile(path("chip.bin"), kBlankChip));
}

void TestCliJobLock::lockedJobRuns_data()
{
    QTest::addColumn<bool>("bySetting"); // the key named by the setting JobKey, not by --key
    QTest::newRow("the key by --key") << false;
    QTest::newRow("the key by the setting") << true;
}

// A locked job, unchanged, is ready and runs with its key: the chips get
// their numbers and the log its lines, as without a lock.
void TestCliJobLock::lockedJobRuns()
{
    QFETCH(bool, bySetting);
    const CliResult lock = runCli({"job-lock", job(), "--key", key()}, config());
    QVERIFY2(lock.status == 0, qPrintable(lock.err));
    const QString keyId = readJob()["lock"][QStringLiteral("key_id")].toString();
    QCOMPARE(keyId.size(), 16);
    QVERIFY2(lock.text().contains(QStringLiteral("job.json: locked by ") + keyId), qPrintable(lock.text()));
    QVERIFY(!readFile(key()).toHex().contains(keyId.toLatin1()));

    QStringList withKey{"--key", key()};
    if (bySetting) {
        QVERIFY(QDir().mkpath(config()));
        QVERIFY(writeFile(config() + QStringLiteral("/Rodozu读写器.ini"), "[General]\nJobKey=" + key().toUtf8() + "\n"));
        withKey.clear();
    }
    const CliResult check = runCli(QStringList{"job-check", job()} + withKey, config());
    QVERIFY2(check.status == 0, qPrintable(check.err));
    QVERIFY2(check.text().contains(QStringLiteral("locked by %1: it runs only as it is now").arg(keyId)),
             qPrintable(check.text()));

    // The simulated box keeps its one chip: the second round numbers it anew.
    SimProcess box;
    QVERIFY(box.start(path("box"), {"--memory", path("chip.bin")}));
    const CliResult run = runCli(
        QStringList{"--job", job(), "--port", box.link, "--repeat-count", "2", "--renumber"} + withKey, config());
    QVERIFY2(run.status == 0, qPrintable(run.err));
    box.stop();
    QCOMPARE(readFile(path("line/sn.state")), QByteArray("1002\n"));
    QList<QJsonObject> lines;
    QVERIFY(readRunLog(path("line/run.log"), &lines));
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[1]["serial"].toString(), QStringLiteral("00001001"));
    QCOMPARE(lines[1]["job"][QStringLiteral("sha256")].toString(), sha256(readFile(job())));
    QCOMPARE(readFile(path("chip.bin")).mid(0x10, 8), QByteArray("00001001"));
}

void TestCliJobLock::editedJobRefused_data()
{
    QTest::addColumn<QJsonObject>("set");         // members written over the locked job's
    QTest::addColumn<QStringList>("remove");      // members taken out of it
    QTest::addColumn<QByteArray>("image");        // a new file to program, its SHA-256 into the job; empty: none
    QTest::addColumn<QJsonObject>("lockMembers"); // digests written over the lock's
    QTest::addColumn<QString>("says");
    const QString changed = QStringLiteral("the job job.json was changed after %1 locked it: ");
    const QJsonArray otherStart{QJsonObject{{"field", "dec8@0x10:1500"}, {"state", "sn.state"}, {"end", "1999"}},
                                QJsonObject{{"field", "crc16@0x7E:0x00-0x7D"}}};
    const QJsonArray otherState{QJsonObject{{"field", "dec8@0x10:1000"}, {"state", "old.state"}, {"end", "1999"}},
                                QJsonObject{{"field", "crc16@0x7E:0x00-0x7D"}}};
    const QJsonArray oneMore{QJsonObject{{"field", "dec8@0x10:1000"}, {"state", "sn.state"}, {"end", "1999"}},
                             QJsonObject{{"field", "crc16@0x7E:0x00-0x7D"}},
                             QJsonObject{{"field", "mac@0xFA:00-11-22-00-00-00"}, {"state", "mac.state"}}};
    QByteArray otherImage(256, char(0xFF));
    otherImage[0x40] = 0x5A;
    const QString anyDigest = QString(64, u'7');

    QTest::newRow("another chip") << QJsonObject{{"chip", "24C04"}} << QStringList{} << QByteArray() << QJsonObject{}
                                  << changed + "\"chip\" changed";
    QTest::newRow("another file and its digest")
        << QJsonObject{} << QStringList{} << otherImage << QJsonObject{} << changed + "\"file_sha256\" changed";
    QTest::newRow("a field's start") << QJsonObject{{"fields", otherStart}} << QStringList{} << QByteArray()
                                     << QJsonObject{} << changed + "\"fields[0].field\" changed";
    QTest::newRow("a field's state") << QJsonObject{{"fields", otherState}} << QStringList{} << QByteArray()
                                     << QJsonObject{} << changed + "\"fields[0].state\" changed";
    QTest::newRow("a field more") << QJsonObject{{"fields", oneMore}} << QStringList{} << QByteArray() << QJsonObject{}
                                  << changed + "\"fields[2].field\" added, \"fields[2].state\" added";
    QTest::newRow("the end taken out, overwrites put in")
        << QJsonObject{{"fields", QJsonArray{QJsonObject{{"field", "dec8@0x10:1000"}, {"state", "sn.state"}},
                                             QJsonObject{{"field", "crc16@0x7E:0x00-0x7D"}}}},
                       {"overwrites", true}}
        << QStringList{} << QByteArray() << QJsonObject{}
        << changed + "\"fields[0].end\" removed, \"overwrites\" added";
    QTest::newRow("the operator no longer needed")
        << QJsonObject{{"operator_required", false}} << QStringList{} << QByteArray() << QJsonObject{}
        << changed + "\"operator_required\" changed";
    QTest::newRow("the log taken out") << QJsonObject{} << QStringList{"log"} << QByteArray() << QJsonObject{}
                                       << changed + "\"log\" removed";
    QTest::newRow("the lock's digest written over")
        << QJsonObject{{"chip", "24C04"}} << QStringList{} << QByteArray() << QJsonObject{{"chip", anyDigest}}
        << "the job job.json: its lock by %1 does not verify";
    QTest::newRow("the lock taken out") << QJsonObject{{"chip", "24C04"}} << QStringList{"lock"} << QByteArray()
                                        << QJsonObject{}
                                        << "the job job.json is not locked, and this run checks jobs with the key %1";
}

// An edited locked job is refused with what changed named, by a run before
// any port opens (a port that does not open would be status 3) and before
// any number is taken or chip touched, and by job-check.
void TestCliJobLock::editedJobRefused()
{
    QFETCH(QJsonObject, set);
    QFETCH(QStringList, remove);
    QFETCH(QByteArray, image);
    QFETCH(QJsonObject, lockMembers);
    QFETCH(QString, says);
    QJsonObject members = readJob();
    members.insert("operator_required", true);
    writeJob(members);
    lockJob();
    members = readJob();
    const QString keyId = members["lock"][QStringLiteral("key_id")].toString();
    says = says.arg(keyId);
    for (auto it = set.begin(); it != set.end(); ++it)
        members.insert(it.key(), it.value());
    for (const QString &member : remove)
        members.remove(member);
    if (!image.isEmpty()) {
        QVERIFY(writeFile(path("line/blank.bin"), image));
        members.insert("file_sha256", sha256(image));
    }
    if (!lockMembers.isEmpty()) {
        QJsonObject lock = members["lock"].toObject();
        QJsonObject digests = lock["members"].toObject();
        for (auto it = lockMembers.begin(); it != lockMembers.end(); ++it)
            digests.insert(it.key(), it.value());
        lock.insert("members", digests);
        members.insert("lock", lock);
    }
    writeJob(members);

    SimProcess box;
    QVERIFY(box.start(path("box"), {"--memory", path("chip.bin")}));
    const CliResult run = runCli(
        {"--job", job(), "--key", key(), "--port", box.link, "--repeat-count", "2", "--operator", "Li Wei"}, config());
    box.stop();
    QCOMPARE(run.status, 2);
    QVERIFY2(run.err.contains(says), qPrintable(run.err));
    QCOMPARE(readFile(path("chip.bin")), kBlankChip);
    nothingTaken();

    const CliResult unplugged =
        runCli({"--job", job(), "--key", key(), "--port", path("nothing"), "--operator", "Li Wei"}, config());
    QCOMPARE(unplugged.status, 2);
    QVERIFY2(unplugged.err.contains(says), qPrintable(unplugged.err));

    const CliResult check = runCli({"job-check", job(), "--key", key(), "--json"}, config());
    QCOMPARE(check.status, 2);
    QCOMPARE(check.error()["reason"].toString(), QStringLiteral("job-lock-refused"));
    QVERIFY2(check.error()["message"].toString().contains(says), qPrintable(check.error()["message"].toString()));
    nothingTaken();
}

void TestCliJobLock::keyRefused_data()
{
    QTest::addColumn<QString>("where");  // the key file, in the test's folder
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("bytes");      // its size; 0: no key file there
    QTest::addColumn<QString>("link");   // a link to it that is given as the key; empty: none
    QTest::addColumn<QString>("jobLink"); // a link to the job that is given as the job; empty: none
    QTest::addColumn<QString>("says");
    const QString inFolder = QStringLiteral("the key %1 lies in the job's folder");
    const QString open = QStringLiteral("the key %2 is open to others than its owner (mode %1) and is refused");
    QTest::newRow("in the job's folder") << "line/supervisor.key" << 0600 << 32 << "" << "" << inFolder;
    QTest::newRow("in a folder inside the job's") << "line/keys/supervisor.key" << 0600 << 32 << "" << "" << inFolder;
    QTest::newRow("in the job's folder through a link") << "line/supervisor.key" << 0600 << 32 << "keys/link.key" << ""
                                                        << inFolder;
    QTest::newRow("beside the job a link names") << "line/supervisor.key" << 0600 << 32 << "" << "elsewhere/job.json"
                                                 << inFolder;
    QTest::newRow("readable by all") << "keys/open.key" << 0644 << 32 << "" << "" << open.arg("0644");
    QTest::newRow("readable by the group") << "keys/group.key" << 0640 << 32 << "" << "" << open.arg("0640");
    QTest::newRow("writable by others") << "keys/written.key" << 0602 << 32 << "" << "" << open.arg("0602");
    QTest::newRow("too short") << "keys/short.key" << 0600 << 8 << "" << ""
                               << "the key %1 has 8 bytes, fewer than 16";
    QTest::newRow("not there") << "keys/missing.key" << 0600 << 0 << "" << "" << "the key %1 does not exist";
}

// A key that anyone but its owner may read, or that lies where the job
// lies, locks nothing and checks nothing: job-lock leaves the job as it
// was, a run of the locked job and job-check are refused.
void TestCliJobLock::keyRefused()
{
    QFETCH(QString, where);
    QFETCH(int, mode);
    QFETCH(int, bytes);
    QFETCH(QString, link);
    QFETCH(QString, jobLink);
    QFETCH(QString, says);
    QString named = job();
    if (!jobLink.isEmpty()) {
        QVERIFY(QDir().mkpath(QFileInfo(path(jobLink)).absolutePath()));
        QVERIFY(QFile::link(job(), path(jobLink)));
        named = path(jobLink);
    }
    if (bytes > 0) {
        QVERIFY(QDir().mkpath(QFileInfo(path(where)).absolutePath()));
        QVERIFY(writeFile(path(where), QByteArray(bytes, 'k')));
        QCOMPARE(::chmod(QFile::encodeName(path(where)).constData(), mode_t(mode)), 0);
    }
    if (!link.isEmpty())
        QVERIFY(QFile::link(path(where), path(link)));
    const QString given = path(link.isEmpty() ? where : link);
    says = says.arg(given);

    const QByteArray unlocked = readFile(job());
    const CliResult lock = runCli({"job-lock", named, "--key", given, "--json"}, config());
    QCOMPARE(lock.status, 2);
    QCOMPARE(lock.error()["reason"].toString(), QStringLiteral("job-key-refused"));
    QVERIFY2(lock.err.contains(says), qPrintable(lock.err));
    QCOMPARE(readFile(job()), unlocked);

    lockJob();
    const CliResult run = runCli({"--job", named, "--key", given, "--sim", "--repeat-count", "1"}, config());
    QCOMPARE(run.status, 2);
    QVERIFY2(run.err.contains(says), qPrintable(run.err));
    nothingTaken();
    const CliResult check = runCli({"job-check", named, "--key", given, "--json"}, config());
    QCOMPARE(check.status, 2);
    QCOMPARE(check.error()["reason"].toString(), QStringLiteral("job-key-refused"));
    QVERIFY2(check.error()["message"].toString().contains(says), qPrintable(check.error()["message"].toString()));
}

void TestCliJobLock::operatorRequired_data()
{
    QTest::addColumn<QStringList>("options"); // with --job
    QTest::addColumn<QString>("says");        // the refusal; empty: it runs
    QTest::newRow("no --operator") << QStringList{} << "the job job.json needs the operator's name: give --operator";
    QTest::newRow("an empty name") << QStringList{"--operator", ""} << "--operator needs a name";
    QTest::newRow("a blank name") << QStringList{"--operator", "  \t "} << "--operator needs a name";
    QTest::newRow("a name") << QStringList{"--operator", "Li Wei"} << "";
}

// A job that needs an operator's name runs only with one, locked or not,
// and every line of its log names the operator.
void TestCliJobLock::operatorRequired()
{
    QFETCH(QStringList, options);
    QFETCH(QString, says);
    QJsonObject members = readJob();
    members.insert("operator_required", true);
    writeJob(members);
    const CliResult check = runCli({"job-check", job()}, config());
    QVERIFY2(check.status == 0, qPrintable(check.err));
    QVERIFY2(check.text().contains(QStringLiteral("an operator's name is needed (--operator)")),
             qPrintable(check.text()));

    for (const bool locked : {false, true}) {
        if (locked)
            lockJob();
        // A new chip each time.
        QVERIFY(writeFile(path("chip.bin"), kBlankChip));
        SimProcess box;
        QVERIFY(box.start(path("box"), {"--memory", path("chip.bin")}));
        QStringList arguments{"--job", job(), "--port", box.link, "--repeat-count", "1"};
        if (locked)
            arguments << "--key" << key();
        const CliResult run = runCli(arguments + options, config());
        box.stop();
        if (!says.isEmpty()) {
            QCOMPARE(run.status, 2);
            QVERIFY2(run.err.contains(says), qPrintable(run.err));
            QCOMPARE(readFile(path("chip.bin")), kBlankChip);
            nothingTaken();
            continue;
        }
        QVERIFY2(run.status == 0, qPrintable(run.err));
        QList<QJsonObject> lines;
        QVERIFY(readRunLog(path("line/run.log"), &lines));
        QCOMPARE(lines.size(), locked ? 2 : 1);
        QCOMPARE(lines.last()["operator"].toString(), QStringLiteral("Li Wei"));
        QCOMPARE(lines.last()["serial"].toString(), locked ? QStringLiteral("00001001") : QStringLiteral("00001000"));
    }
}

// The supervisor's round: a job named through a link is locked where it
// lies (the link stays a link, the file keeps its mode); an edit is
// refused until the job is locked again, and then it runs as edited.
void TestCliJobLock::lockedAgainAfterAnEdit()
{
    QVERIFY(QDir().mkpath(path("shared")));
    QVERIFY(QFile::link(job(), path("shared/job.json")));
    QCOMPARE(::chmod(QFile::encodeName(job()).constData(), 0640), 0);
    const CliResult lock = runCli({"job-lock", path("shared/job.json"), "--key", key()}, config());
    QVERIFY2(lock.status == 0, qPrintable(lock.err));
    QVERIFY(QFileInfo(path("shared/job.json")).isSymLink());
    QVERIFY(readJob().contains(QStringLiteral("lock")));
    struct stat status {};
    QCOMPARE(::stat(QFile::encodeName(job()).constData(), &status), 0);
    QCOMPARE(status.st_mode & 07777, mode_t(0640));

    QJsonObject members = readJob();
    members.insert("fields", QJsonArray{QJsonObject{{"field", "dec8@0x10:1000"}, {"state", "sn.state"}, {"end", "1500"}},
                                        QJsonObject{{"field", "crc16@0x7E:0x00-0x7D"}}});
    writeJob(members);
    const CliResult edited = runCli({"job-check", job(), "--key", key()}, config());
    QCOMPARE(edited.status, 2);
    QVERIFY2(edited.err.contains(QStringLiteral("\"fields[0].end\" changed")), qPrintable(edited.err));

    lockJob();
    const CliResult check = runCli({"job-check", job(), "--key", key()}, config());
    QVERIFY2(check.status == 0, qPrintable(check.err));
    QVERIFY2(check.text().contains(QStringLiteral("the last 00001500")), qPrintable(check.text()));
    const CliResult run = runCli({"--job", job(), "--key", key(), "--sim", "--repeat-count", "1"}, config());
    QVERIFY2(run.status == 0, qPrintable(run.err));
    QCOMPARE(readFile(path("line/sn.state")), QByteArray("1001\n"));
}

QTEST_GUILESS_MAIN(TestCliJobLock)
#include "tst_clijoblock.moc"
