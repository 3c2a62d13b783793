// SPDX-License-Identifier: GPL-3.0-or-later
// The JSON schema against what zazovod-cli really prints: outputs of every
// kind, from runs against zazovod-sim, validate; the same outputs with a
// producer's plausible mistake in them (a misspelt key, a status that
// cannot be, "ok" beside a failure, a member under the wrong command) are
// rejected, every one. Also what those outputs carry: job-check's numbers,
// refusals told apart, an interrupted box's status, a patch's digest.

#include "CliProcess.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>

#include <csignal>
#include <functional>

#include <sys/stat.h>

using Mutation = std::function<void(QJsonObject &)>;
// Declares the type to Qt's meta-type system, through which QTest::addColumn and QFETCH pass a
// value, so that a function can stand as a column of a data table.
Q_DECLARE_METATYPE(Mutation)

class TestCliSchema : public CliTestCase {
    Q_OBJECT
private slots:
    // QtTest calls this once, before the tests and before their _data functions, so the outputs
    // are already there when a data function builds its rows from them. When it fails, QtTest runs
    // none of the tests.
    void initTestCase();
    void everyRealOutputValidates_data();
    void everyRealOutputValidates();
    void everyProducerBugIsRejected_data();
    void everyProducerBugIsRejected();
    void refusalsAreToldApart_data();
    void refusalsAreToldApart();
    void jobCheckCarriesTheNumbers();
    void interruptedBoxHasTheRunsStatus();
    void patchReportsThePagesItWroteAndReadBack();

private:
    // The output of a run, kept under `kind`; the run must end with `status`.
    void keep(const QString &kind, const QStringList &arguments, int status);
    // Gives the digest as 64 lower-case hex digits, the form in which the outputs carry theirs.
    // The comparisons are of plain text, so the case matters, and a row of
    // everyProducerBugIsRejected_data() has the schema reject an upper-case one.
    QString sha256(const QByteArray &bytes) const
    {
        return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    }

    // Output by kind, filled by keep() during initTestCase() and only read afterwards. A test that
    // needs a changed output works on a copy, so the order of the tests does not matter to what is
    // in here.
    QMap<QString, QJsonObject> m_outputs;
    // Stays up for the whole class, with one memory shared by the runs that name its link. The
    // patch test reads back what initTestCase() programmed, so a test that writes to this box in
    // between would break it; the others use --sim or a process of their own.
    SimProcess m_sim;
};

namespace {
// ZAZOVOD_SOURCE_DIR must be a string literal set by the build: it is joined to the literal beside
// it at compile time, here and in the next constant.
const QString kSchema = QStringLiteral(ZAZOVOD_SOURCE_DIR "/docs/zazovod-cli.schema.json");
const QString kValidator = QStringLiteral(ZAZOVOD_SOURCE_DIR "/tests/cli/validate_json_outputs.py");

// The schema's verdict on `document`: empty when it validates, else what
// the validator said.
QString schemaComplaint(const QJsonObject &document, const QString &folder)
{
    // The validator is handed a folder, not a file, so an output left by the row before would be
    // judged again along with this one. Every call therefore starts from an empty folder and
    // leaves exactly one document in it. Whatever else the caller keeps in that folder is lost.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    QFile file(folder + QStringLiteral("/output.json"));
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(document).toJson()) <= 0)
        return QStringLiteral("cannot write %1").arg(file.fileName());
    // Closing flushes QFile's buffer. The validator is another process, and without this it could
    // find a file that is empty or cut short.
    file.close();
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {kValidator, kSchema, folder});
    if (!python.waitForFinished(60000))
        return QStringLiteral("the validator did not finish");
    // Both streams are joined, so the count looked for below is found whichever of them the
    // validator prints it to, and a Python traceback on standard error ends up in the test's
    // message.
    const QString said = QString::fromUtf8(python.readAllStandardOutput() + python.readAllStandardError());
    // The exit code means something only after a normal exit, so a crashed validator must not pass
    // for one that returned 0.
    if (python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0)
        return {};
    // A failure of the validator itself is no verdict of the schema.
    if (!said.contains(QLatin1String("1 outputs checked")))
        return QStringLiteral("VALIDATOR FAILED: ") + said;
    return said.trimmed();
}

// Box `index` of the output; empty when there is none.
QJsonObject box(const QJsonObject &output, int index = 0)
{
    // A member that is missing or null turns into an empty array here, so an output without boxes,
    // such as a refusal's, gives an empty object and not an error. The index must not be negative:
    // only the upper end is checked.
    const QJsonArray boxes = output[QStringLiteral("boxes")].toArray();
    return index < boxes.size() ? boxes[index].toObject() : QJsonObject();
}

// Changes member `key` of box `index` to `value`.
void setBox(QJsonObject &output, const QString &key, const QJsonValue &value, int index = 0)
{
    // Qt's JSON classes are values: taking the array or the box out gives a copy, so each level
    // has to be put back into the one above or the change is lost. The box must exist, as the
    // index is not checked here. Passing QJsonValue() stores a JSON null and leaves the key in
    // place; it does not remove the member.
    QJsonArray boxes = output[QStringLiteral("boxes")].toArray();
    QJsonObject one = boxes[index].toObject();
    one[key] = value;
    boxes[index] = one;
    output[QStringLiteral("boxes")] = boxes;
}

QJsonObject remark(const QString &key)
{
    // One entry of a box's or field's "warnings" or "notes", with both members filled in, so that
    // in the rows using it the key is the only thing for the schema to object to.
    return QJsonObject{{QStringLiteral("key"), key}, {QStringLiteral("message"), QStringLiteral("something")}};
}

QJsonObject differences(int total)
{
    // The total and the list agree by construction: differences(3) lists addresses 0, 1 and 2,
    // each expected 1 and found 2, while differences(0) is a total of 0 with an empty list. A
    // rejection can thus not come from the two contradicting each other.
    QJsonArray listed;
    for (int i = 0; i < total; ++i)
        listed.append(QJsonObject{{"address", i}, {"expected", 1}, {"actual", 2}});
    return QJsonObject{{"total", total}, {"listed", listed}};
}
} // namespace

void TestCliSchema::keep(const QString &kind, const QStringList &arguments, int status)
{
    // A failed check below returns from keep() alone, not from initTestCase(). The failure is
    // recorded and the remaining runs still go on, but this kind is missing from the map.
    const CliResult run = runCli(inFolder(arguments), config());
    QVERIFY2(run.status == status, qPrintable(QStringLiteral("%1: status %2, %3").arg(kind).arg(run.status).arg(run.err)));
    const QJsonObject output = run.output();
    QVERIFY2(!output.isEmpty(), qPrintable(kind + QStringLiteral(": no JSON: ") + run.err));
    m_outputs.insert(kind, output);
}

// One run of every kind, against one zazovod-sim.
void TestCliSchema::initTestCase()
{
    renewFolder();
    // The chip starts with the same 256 bytes as image.bin, and other.bin has a different pattern.
    // That is what makes the first verify end with 0, the second with 1, and the blank check with
    // 1.
    QVERIFY(writeFile(path("chip.bin"), chipMemory(pattern(256, 1))));
    QVERIFY(writeFile(path("image.bin"), pattern(256, 1)));
    QVERIFY(writeFile(path("other.bin"), pattern(256, 2)));
    // An Intel HEX record of 4 bytes, 01 02 03 04, at address 0x100, followed by the end record.
    // Its checksum is the two's complement of the sum: 04+01+00+00+01+02+03+04 = 0x0F, which gives
    // F1.
    QVERIFY(writeFile(path("patch.hex"), ":0401000001020304F1\n:00000001FF\n"));
    QVERIFY(m_sim.start(path("box"), {"--memory", path("chip.bin")}));
    const QString port = m_sim.link;
    const QStringList on24C02{"-p", port, "-c", "24C02", "--json"};
    keep("read", on24C02 + QStringList{"read", "@dump.bin"}, 0);
    keep("verify-equal", on24C02 + QStringList{"verify", "@image.bin"}, 0);
    keep("verify-mismatch", on24C02 + QStringList{"verify", "@other.bin"}, 1);
    keep("blank-not-blank", on24C02 + QStringList{"blank"}, 1);
    // The log written here is what the "report" run further down reads, so this run has to come
    // first.
    keep("program", on24C02 + QStringList{"program", "@image.bin", "--log", "@run.log"}, 0);
    // The simulator's erase clears all it keeps: before the patch.
    keep("erase", QStringList{"-p", port, "-c", "93C46x8", "--json", "erase"}, 0);
    keep("program-patch", QStringList{"-p", port, "-c", "24C512", "--json", "program", "@patch.hex"}, 0);
    keep("reg-write", QStringList{"-p", port, "-c", "25040", "--json", "reg-write", "0x0C"}, 0);
    keep("reg-read", QStringList{"-p", port, "-c", "25040", "--json", "reg-read"}, 0);
    // Two ports give an output with two boxes. The rows that damage only one box of a gang depend
    // on that.
    keep("gang", QStringList{"--sim", "-p", "COM1", "-p", "COM2", "-c", "24C02", "--json", "blank"}, 0);
    keep("station", QStringList{"--sim", "-c", "24C02", "--repeat-count", "2", "--json", "blank"}, 0);
    keep("port-failed", QStringList{"-p", "@nothing", "-c", "24C02", "--json", "blank"}, 3);
    keep("chips", QStringList{"chips", "25*", "--json"}, 0);
    // One port that is not there and one that is: the status is 3 although the second is fine. The
    // missing one is named first, and the row that misspells ports[].problem alters the first
    // entry.
    keep("ports", QStringList{"ports", "-p", "@nothing", "-p", port, "--json"}, 3);
    keep("report", QStringList{"report", "--log", "@run.log", "--json"}, 0);
    keep("refused-erase", on24C02 + QStringList{"erase"}, 2);
    keep("refused-no-command", QStringList{"-c", "24C02", "--json"}, 2);
    keep("refused-unknown-chip", QStringList{"-p", port, "-c", "24C020", "--json", "read", "@x.bin"}, 2);
    keep("refused-file", on24C02 + QStringList{"verify", "@missing.bin"}, 2);

    // A job, checked and locked.
    QVERIFY(QDir().mkpath(path("line")));
    QVERIFY(QDir().mkpath(path("keys")));
    QVERIFY(writeFile(path("line/image.bin"), pattern(256, 3)));
    // The serial numbers run from 1000 to 1999, written as 8 digits at 0x10 to 0x17. The checksum
    // sits at 0x7E, just behind the range 0x00-0x7D it covers, so it takes in the serial number
    // but not itself. jobCheckCarriesTheNumbers() expects exactly these values.
    const QJsonObject job{{"command", "program"},
                          {"chip", "24C02"},
                          {"file", "image.bin"},
                          {"file_sha256", sha256(pattern(256, 3))},
                          {"overwrites", true},
                          {"fields", QJsonArray{QJsonObject{{"field", "dec8@0x10:1000"}, {"state", "sn.state"}, {"end", "1999"}},
                                                QJsonObject{{"field", "crc16@0x7E:0x00-0x7D"}}}},
                          {"product", "board-a"}};
    QVERIFY(writeFile(path("line/job.json"), QJsonDocument(job).toJson()));
    // Must run before job-lock: the test of the numbers expects "locked_by" to be null in this
    // output, and to name a key in the one kept after the locking.
    keep("job-check", QStringList{"job-check", "@line/job.json", "--json"}, 0);
    QByteArray key(32, '\0');
    // fillRange() counts in 32-bit words, not bytes, so the 32 bytes of the key are 8 words.
    // Passing the size in bytes would write far past the end of the array.
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(key.data()), key.size() / 4);
    QVERIFY(writeFile(path("keys/supervisor.key"), key));
    QCOMPARE(::chmod(QFile::encodeName(path("keys/supervisor.key")).constData(), 0600), 0);
    keep("job-lock", QStringList{"job-lock", "@line/job.json", "--key", "@keys/supervisor.key", "--json"}, 0);
    keep("job-check-locked", QStringList{"job-check", "@line/job.json", "--key", "@keys/supervisor.key", "--json"}, 0);
}

void TestCliSchema::everyRealOutputValidates_data()
{
    QTest::addColumn<QString>("kind");
    // The rows come from what was kept, so a new keep() in initTestCase() is validated without any
    // change here. QMap hands out its keys sorted, so the rows run in alphabetical order and not
    // in the order of the runs.
    for (const QString &kind : m_outputs.keys())
        QTest::newRow(qPrintable(kind)) << kind;
}

void TestCliSchema::everyRealOutputValidates()
{
    QFETCH(QString, kind);
    const QString complaint = schemaComplaint(m_outputs.value(kind), path("check"));
    QVERIFY2(complaint.isEmpty(), qPrintable(complaint));
}

// A table of mistakes a producer of this output could make, each applied
// to a real output; the schema must reject every one.
void TestCliSchema::everyProducerBugIsRejected_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<Mutation>("mutation");
    const auto row = [](const char *name, const char *kind, Mutation mutation) {
        QTest::newRow(name) << QString::fromLatin1(kind) << mutation;
    };
    // Keys that are no key of the program's.
    row("misspelt box reason", "verify-mismatch", [](QJsonObject &o) { setBox(o, "reason", "mismatchh"); });
    // A real key in the wrong place: "unknown-chip" is the reason of a refused run, not of a box.
    // The row with "box-error" in error.reason does the reverse, so one shared list of reasons in
    // the schema would let both through.
    row("box reason of a refusal", "verify-mismatch", [](QJsonObject &o) { setBox(o, "reason", "unknown-chip"); });
    row("unknown port_problem", "port-failed", [](QJsonObject &o) { setBox(o, "port_problem", "unkown-device"); });
    row("unknown ports[].problem", "ports", [](QJsonObject &o) {
        QJsonArray ports = o["ports"].toArray();
        QJsonObject first = ports[0].toObject();
        first["problem"] = "mising";
        ports[0] = first;
        o["ports"] = ports;
    });
    row("misspelt error.reason", "refused-unknown-chip",
        [](QJsonObject &o) { o["error"] = QJsonObject{{"reason", "unkown-chip"}, {"message", "x"}}; });
    row("error.reason of a box's outcome", "refused-file",
        [](QJsonObject &o) { o["error"] = QJsonObject{{"reason", "box-error"}, {"message", "x"}}; });
    row("unknown warning key", "read", [](QJsonObject &o) { setBox(o, "warnings", QJsonArray{remark("chip-all-zer0")}); });
    row("a note's key as a warning", "read", [](QJsonObject &o) { setBox(o, "warnings", QJsonArray{remark("chip-blank")}); });
    row("unknown note key", "read", [](QJsonObject &o) { setBox(o, "notes", QJsonArray{remark("chip-empty")}); });
    row("misspelt reason in the report", "report", [](QJsonObject &o) {
        QJsonObject report = o["report"].toObject();
        report["reasons"] = QJsonArray{QJsonObject{{"outcome", "fail"}, {"reason", "no-replyy"}, {"code", QJsonValue()}, {"count", 1}}};
        o["report"] = report;
    });
    row("job warning of an unknown key", "job-check", [](QJsonObject &o) {
        QJsonObject job = o["job"].toObject();
        QJsonArray fields = job["fields"].toArray();
        QJsonObject first = fields[0].toObject();
        first["warnings"] = QJsonArray{remark("numbers-shard")};
        fields[0] = first;
        job["fields"] = fields;
        o["job"] = job;
    });
    // Statuses that cannot be.
    row("status 7", "program", [](QJsonObject &o) { o["status"] = 7; });
    row("status 5", "program", [](QJsonObject &o) { o["status"] = 5; });
    // A signal's status is 128 plus its number, and signal numbers start at 1, so 128 itself is
    // never the status of an interrupted run.
    row("status 128", "program", [](QJsonObject &o) { o["status"] = 128; });
    row("box status 7", "verify-mismatch", [](QJsonObject &o) { setBox(o, "status", 7); });
    // ok beside a failure.
    row("ok with status 1", "program", [](QJsonObject &o) { setBox(o, "status", 1); o["status"] = 1; });
    row("ok with status 4", "read", [](QJsonObject &o) { setBox(o, "status", 4); o["status"] = 4; });
    row("ok with reason box-error", "program", [](QJsonObject &o) { setBox(o, "reason", "box-error"); });
    row("ok with reason mismatch", "verify-equal", [](QJsonObject &o) { setBox(o, "reason", "mismatch"); });
    row("ok with mismatches", "verify-equal", [](QJsonObject &o) { setBox(o, "mismatches", differences(3)); });
    // The damage is in the second box, so a schema that looked only at the first would be caught
    // here.
    row("ok with bytes not blank", "gang", [](QJsonObject &o) { setBox(o, "not_blank", differences(2), 1); });
    row("ok with a port problem", "program", [](QJsonObject &o) { setBox(o, "port_problem", "busy"); });
    row("status 0 with a mismatch", "verify-mismatch", [](QJsonObject &o) { setBox(o, "status", 0); o["status"] = 0; });
    // Only the run's status changes, and the box keeps its 1, so this row is about the run against
    // its boxes. The row above sets both to 0, which leaves the box's own result as the
    // contradiction.
    row("run status 0 with a failed box", "verify-mismatch", [](QJsonObject &o) { o["status"] = 0; });
    // The first box becomes a consistent link failure, error with no-reply and 4, while the second
    // stays ok. The only thing wrong is that the run says 1 although no box ended with 1.
    row("run status 1 with a box at 4", "gang", [](QJsonObject &o) {
        o["status"] = 1;
        setBox(o, "result", "error");
        setBox(o, "reason", "no-reply");
        setBox(o, "status", 4);
    });
    row("mismatch without differences", "verify-mismatch", [](QJsonObject &o) { setBox(o, "mismatches", differences(0)); });
    row("mismatch with mismatches null", "verify-mismatch", [](QJsonObject &o) { setBox(o, "mismatches", QJsonValue()); });
    row("mismatch with status 4", "verify-mismatch", [](QJsonObject &o) { setBox(o, "status", 4); o["status"] = 4; });
    row("mismatch with reason done", "verify-mismatch", [](QJsonObject &o) { setBox(o, "reason", "done"); });
    row("not blank without bytes", "blank-not-blank", [](QJsonObject &o) { setBox(o, "not_blank", differences(0)); });
    row("error with reason done", "port-failed", [](QJsonObject &o) { setBox(o, "reason", "done"); });
    row("error with reason null", "port-failed", [](QJsonObject &o) { setBox(o, "reason", QJsonValue()); });
    row("error with status 1", "port-failed", [](QJsonObject &o) { setBox(o, "status", 1); o["status"] = 1; });
    row("port problem with status 4", "port-failed", [](QJsonObject &o) { setBox(o, "status", 4); o["status"] = 4; });
    // Result, reason and the run's 130, which is 128 + 2 for SIGINT, all fit together; just the
    // box's 4 is wrong. The next row turns this round, with the right status and the wrong reason.
    row("interrupted with the link's status", "program", [](QJsonObject &o) {
        setBox(o, "result", "interrupted");
        setBox(o, "reason", "interrupted");
        setBox(o, "status", 4);
        o["status"] = 130;
    });
    row("interrupted with reason no-reply", "program", [](QJsonObject &o) {
        setBox(o, "result", "interrupted");
        setBox(o, "reason", "no-reply");
        setBox(o, "status", 130);
        o["status"] = 130;
    });
    row("a signal's status on a box that ended ok", "program", [](QJsonObject &o) { setBox(o, "status", 130); o["status"] = 130; });
    row("refused chip with reason box-error", "program", [](QJsonObject &o) {
        setBox(o, "result", "refused");
        setBox(o, "reason", "box-error");
        setBox(o, "status", 1);
        o["status"] = 1;
    });
    // The summary and the boxes.
    row("summary null while boxes ran", "program", [](QJsonObject &o) { o["summary"] = QJsonValue(); });
    row("summary null while a gang ran", "gang", [](QJsonObject &o) { o["summary"] = QJsonValue(); });
    row("summary null after a station's chips", "station", [](QJsonObject &o) { o["summary"] = QJsonValue(); });
    row("a station's round 0", "station", [](QJsonObject &o) { setBox(o, "round", 0); });
    row("status 0 with a failure counted", "program",
        [](QJsonObject &o) { o["summary"] = QJsonObject{{"total", 1}, {"ok", 0}, {"failed", 1}}; });
    // Captured by value in the lambdas below, because they run in the test function, long after
    // this local has gone.
    const QJsonObject programmed = box(m_outputs.value(QStringLiteral("program")));
    row("refusal with a box", "refused-erase", [programmed](QJsonObject &o) { o["boxes"] = QJsonArray{programmed}; });
    row("refusal with a summary", "refused-erase",
        [](QJsonObject &o) { o["summary"] = QJsonObject{{"total", 0}, {"ok", 0}, {"failed", 0}}; });
    row("refusal with status 0", "refused-erase", [](QJsonObject &o) { o["status"] = 0; });
    row("refusal with status 3", "refused-erase", [](QJsonObject &o) { o["status"] = 3; });
    // The summary is made to count the added box, so the output agrees with itself and is wrong
    // only for having boxes under this command.
    row("boxes under chips", "chips", [programmed](QJsonObject &o) {
        o["boxes"] = QJsonArray{programmed};
        o["summary"] = QJsonObject{{"total", 1}, {"ok", 1}, {"failed", 0}};
    });
    // Members of one command under another.
    row("chips under read", "read", [](QJsonObject &o) { o["chips"] = QJsonArray{}; });
    row("ports under program", "program", [](QJsonObject &o) { o["ports"] = QJsonArray{}; });
    row("report under verify", "verify-equal", [](QJsonObject &o) { o["report"] = QJsonObject{}; });
    row("job under read", "read", [](QJsonObject &o) { o["job"] = QJsonObject{}; });
    row("chips missing under chips", "chips", [](QJsonObject &o) { o.remove("chips"); });
    row("job missing under job-check", "job-check", [](QJsonObject &o) { o.remove("job"); });
    row("a box of another command", "verify-equal", [](QJsonObject &o) { setBox(o, "command", "program"); });
    row("an alias as the command", "read", [](QJsonObject &o) { o["command"] = "dump"; });
    row("register under read", "read", [](QJsonObject &o) { setBox(o, "register", 12); });
    // 64 times the letter a has the form of a proper digest, so it is the member's presence under
    // verify that must be rejected, not its value. The empty differences(0) in the next two rows
    // serve the same end.
    row("pages' digest under verify", "verify-equal", [](QJsonObject &o) { setBox(o, "written_sha256", QString(64, u'a')); });
    row("bytes not blank under program", "program", [](QJsonObject &o) { setBox(o, "not_blank", differences(0)); });
    row("mismatches under blank", "blank-not-blank", [](QJsonObject &o) { setBox(o, "mismatches", differences(0)); });
    // Done by hand because setBox() can only assign. A null and a missing key are different
    // mistakes: a program of a whole image carries this member as null, so the key has to be
    // there.
    row("box without the pages' digest", "program-patch", [](QJsonObject &o) {
        QJsonArray boxes = o["boxes"].toArray();
        QJsonObject one = boxes[0].toObject();
        one.remove("written_sha256");
        boxes[0] = one;
        o["boxes"] = boxes;
    });
    row("job digest in upper case", "job-check", [](QJsonObject &o) {
        QJsonObject job = o["job"].toObject();
        job["file_sha256"] = job["file_sha256"].toString().toUpper();
        o["job"] = job;
    });
    // "next" is an object holding the number's value and its text as written to the chip. Here it
    // is flattened to the value alone.
    row("job number as a bare integer text", "job-check", [](QJsonObject &o) {
        QJsonObject job = o["job"].toObject();
        QJsonArray fields = job["fields"].toArray();
        QJsonObject first = fields[0].toObject();
        first["next"] = "1000";
        fields[0] = first;
        job["fields"] = fields;
        o["job"] = job;
    });
}

void TestCliSchema::everyProducerBugIsRejected()
{
    QFETCH(QString, kind);
    QFETCH(Mutation, mutation);
    // value() returns an empty object for a kind that was never kept. Without this check a
    // mistyped kind in the table could be rejected for being empty, and the row would pass without
    // testing its mistake.
    QVERIFY2(m_outputs.contains(kind), qPrintable(kind));
    QJsonObject output = m_outputs.value(kind);
    mutation(output);
    // Guards against a row that sets what the output already holds, for instance upper-casing a
    // digest that has no letters. The schema would rightly accept such an output, and the failure
    // would be blamed on it.
    QVERIFY2(output != m_outputs.value(kind), "the mistake changes nothing");
    const QString complaint = schemaComplaint(output, path("check"));
    QVERIFY2(!complaint.isEmpty(), "the schema takes it");
    // A validator that broke down also gives a non-empty complaint, which would otherwise count as
    // a rejection and turn every row green.
    QVERIFY2(!complaint.startsWith(QLatin1String("VALIDATOR FAILED")), qPrintable(complaint));
}

void TestCliSchema::refusalsAreToldApart_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("reason");
    QTest::newRow("erase on a 24C02") << QStringList{"--sim", "-c", "24C02", "erase"} << "erase-not-supported";
    QTest::newRow("reg-read on a 24C02") << QStringList{"--sim", "-c", "24C02", "reg-read"} << "no-register";
    QTest::newRow("reg-write on a 93C46") << QStringList{"--sim", "-c", "93C46x8", "reg-write", "1"} << "no-register";
    // 300 is more than a byte can hold. The chip does have a register, so the value is what gets
    // refused, unlike in the two rows above.
    QTest::newRow("reg-write 300") << QStringList{"--sim", "-c", "25040", "reg-write", "300"} << "bad-value";
    QTest::newRow("a port given twice") << QStringList{"--sim", "-p", "COM1", "-p", "COM1", "-c", "24C02", "blank"}
                                        << "port-twice";
    QTest::newRow("no command") << QStringList{"--sim", "-c", "24C02"} << "usage";
    QTest::newRow("read without its FILE") << QStringList{"--sim", "-c", "24C02", "read"} << "missing-argument";
    QTest::newRow("a chip not named") << QStringList{"--sim", "blank"} << "missing-argument";
    QTest::newRow("an argument too many") << QStringList{"--sim", "-c", "24C02", "blank", "x"} << "unexpected-argument";
    QTest::newRow("--max-mismatches x") << QStringList{"--sim", "-c", "24C02", "--max-mismatches", "x", "blank"}
                                        << "bad-value";
    // The chip is named without its organisation; the erase and reg-write runs say 93C46x8 and get
    // past this point.
    QTest::newRow("a chip in two organisations") << QStringList{"--sim", "-c", "93C46", "blank"} << "chip-ambiguous";
    QTest::newRow("unknown chip") << QStringList{"--sim", "-c", "24C020", "blank"} << "unknown-chip";
}

// Each refusal has its own key, and its status stays 2.
void TestCliSchema::refusalsAreToldApart()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, reason);
    // These runs are made afresh and not taken from the kept outputs. All of them use --sim, so
    // they need no box and leave the shared one alone.
    const CliResult run = runCli(arguments + QStringList{"--json"}, config());
    QCOMPARE(run.status, 2);
    QCOMPARE(run.error()["reason"].toString(), reason);
    QVERIFY(run.json().isEmpty());
    const QString complaint = schemaComplaint(run.output(), path("check"));
    QVERIFY2(complaint.isEmpty(), qPrintable(complaint));
}

// job-check --json says what its text says: the job, its file and the
// file's digest, each field's next and last number and how many are left.
void TestCliSchema::jobCheckCarriesTheNumbers()
{
    const QJsonObject output = m_outputs.value(QStringLiteral("job-check"));
    const QJsonObject job = output["job"].toObject();
    QCOMPARE(job["command"].toString(), QStringLiteral("program"));
    QCOMPARE(job["chip"].toString(), QStringLiteral("24C02"));
    QVERIFY2(job["file"].toString().endsWith(QLatin1String("line/image.bin")), qPrintable(job["file"].toString()));
    QCOMPARE(job["file_sha256"].toString(), sha256(pattern(256, 3)));
    QCOMPARE(job["product"].toString(), QStringLiteral("board-a"));
    // isNull() is true for a JSON null only; a missing key gives an undefined value, for which it
    // is false. This and the other isNull() checks therefore also prove that the member is
    // present.
    QVERIFY(job["locked_by"].isNull());
    const QJsonArray fields = job["fields"].toArray();
    QCOMPARE(fields.size(), 2);
    const QJsonObject serial = fields[0].toObject();
    QCOMPARE(serial["format"].toString(), QStringLiteral("dec8"));
    QCOMPARE(serial["address"].toInt(), 0x10);
    QCOMPARE(serial["next"].toObject()["value"].toString(), QStringLiteral("1000"));
    // The same number as it goes onto the chip, padded with zeros to the 8 digits of dec8.
    QCOMPARE(serial["next"].toObject()["text"].toString(), QStringLiteral("00001000"));
    QCOMPARE(serial["last"].toObject()["value"].toString(), QStringLiteral("1999"));
    // Both ends count: 1999 - 1000 + 1 = 1000.
    QCOMPARE(serial["chips_left"].toInteger(), 1000);
    QVERIFY(serial["over"].isNull());
    const QJsonObject checksum = fields[1].toObject();
    QCOMPARE(checksum["format"].toString(), QStringLiteral("crc16"));
    QCOMPARE(checksum["over"].toObject()["from"].toInt(), 0);
    QCOMPARE(checksum["over"].toObject()["to"].toInt(), 0x7D);
    QVERIFY(checksum["next"].isNull() && checksum["chips_left"].isNull());
    // After numbers are taken, job-check says the next ones.
    const CliResult run =
        runCli({"--job", path("line/job.json"), "--key", path("keys/supervisor.key"), "-p", "COM1", "--sim"}, config());
    QVERIFY2(run.status == 0, qPrintable(run.err));
    const CliResult again =
        runCli({"job-check", path("line/job.json"), "--key", path("keys/supervisor.key"), "--json"}, config());
    QVERIFY2(again.status == 0, qPrintable(again.err));
    const QJsonArray fieldsAfter = again.output()["job"].toObject()["fields"].toArray();
    QCOMPARE(fieldsAfter.size(), 2);
    const QJsonObject after = fieldsAfter[0].toObject();
    // The run above programmed one simulated chip and used up 1000, so 1001 is next and 1999 -
    // 1001 + 1 = 999 are left. The numbers moved on disk, which is why the kept output, made
    // earlier, still says 1000.
    QCOMPARE(after["next"].toObject()["value"].toString(), QStringLiteral("1001"));
    QCOMPARE(after["chips_left"].toInteger(), 999);
    // Locked, it names the key.
    const QJsonObject locked = m_outputs.value(QStringLiteral("job-check-locked"))["job"].toObject();
    QCOMPARE(locked["locked_by"].toString().size(), 16);
}

// A box that a signal stops has the run's status, 128 + the signal's
// number, not a link failure's 4.
void TestCliSchema::interruptedBoxHasTheRunsStatus()
{
    // A simulator of its own, paced so that reading a 24C512 lasts long enough to be interrupted
    // midway. The shared one is not touched by the broken-off read.
    SimProcess sim;
    QVERIFY(sim.start(path("slow"), {"--paced"}));
    CliChild cli;
    cli.start({"--chip", "24C512", "--port", sim.link, "--progress", "--json", "read", path("slow.bin")}, config());
    // bytesAvailable(), peek() and waitForReadyRead() work on the current read channel, and the
    // progress is looked for on standard error, not among the JSON.
    cli.process.setReadChannel(QProcess::StandardError);
    QElapsedTimer waited;
    waited.start();
    // peek() leaves the bytes in the buffer, so the text is still there for finish() to collect.
    // Each pass looks at everything received so far, so a progress line that arrives in two pieces
    // is found as well.
    while (!QString::fromLocal8Bit(cli.process.peek(cli.process.bytesAvailable())).contains(QLatin1String(" read 10% "))) {
        // Ends the wait when the program has already exited or after a minute; otherwise a read
        // that never reaches 10% would hang the test.
        QVERIFY2(cli.process.state() == QProcess::Running && waited.elapsed() < 60000, "the read did not get under way");
        cli.process.waitForReadyRead(100);
    }
    QCOMPARE(::kill(static_cast<pid_t>(cli.process.processId()), SIGINT), 0);
    const CliResult run = cli.finish(30000);
    QCOMPARE(run.status, 128 + SIGINT);
    QCOMPARE(run.output()["status"].toInt(), 128 + SIGINT);
    QCOMPARE(run.onlyBox()["result"].toString(), QStringLiteral("interrupted"));
    QCOMPARE(run.onlyBox()["reason"].toString(), QStringLiteral("interrupted"));
    QCOMPARE(run.onlyBox()["status"].toInt(), 128 + SIGINT);
    const QString complaint = schemaComplaint(run.output(), path("check"));
    QVERIFY2(complaint.isEmpty(), qPrintable(complaint));
}

// A patch program names the digest of the pages it wrote, as read back,
// and `bytes` counts those pages.
void TestCliSchema::patchReportsThePagesItWroteAndReadBack()
{
    const QJsonObject patch = box(m_outputs.value(QStringLiteral("program-patch")));
    // The four patched bytes at 0x100 lie within one 128-byte page, 0x100 to 0x17F, and a page is
    // written whole. Hence one page and 128 bytes, not 4.
    QCOMPARE(patch["pages_written"].toInt(), 1);
    QCOMPARE(patch["bytes"].toInt(), 128);
    QVERIFY(patch["sha256"].isNull()); // the rest of the chip was not read
    // The page at 0x100, as the chip holds it now.
    const CliResult read = runCli({"-p", m_sim.link, "-c", "24C512", "read", path("after-patch.bin")}, config());
    QVERIFY2(read.status == 0, qPrintable(read.err));
    // The digest covers the full page, so all 128 bytes are cut out of the dump, including the 124
    // that the patch file does not mention.
    const QByteArray page = readFile(path("after-patch.bin")).mid(0x100, 128);
    QCOMPARE(page.left(4), QByteArray::fromHex("01020304"));
    QCOMPARE(patch["written_sha256"].toString(), sha256(page));
    // The text report names it too, for the page as it is written now.
    QVERIFY(writeFile(path("patch-again.hex"), ":0401000005060708E1\n:00000001FF\n"));
    const CliResult text = runCli({"-p", m_sim.link, "-c", "24C512", "program", path("patch-again.hex")}, config());
    QVERIFY2(text.status == 0, qPrintable(text.err));
    // The expected page after the second patch: its four new bytes, then the other 124 as read
    // before. This holds only because the dump was taken before that patch was programmed.
    const QByteArray changed = QByteArray::fromHex("05060708") + page.mid(4);
    QVERIFY2(text.text().contains(QStringLiteral("written pages sha256 ") + sha256(changed)), qPrintable(text.text()));
    // A whole program has no such digest: its sha256 is the chip's.
    const QJsonObject whole = box(m_outputs.value(QStringLiteral("program")));
    QVERIFY(whole["written_sha256"].isNull());
    QCOMPARE(whole["sha256"].toString(), sha256(pattern(256, 1)));
}

// Supplies a main() with a QCoreApplication, so the test needs no display. The moc file is
// included below because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestCliSchema)
#include "tst_clischema.moc"
