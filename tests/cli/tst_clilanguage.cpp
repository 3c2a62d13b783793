// SPDX-License-Identifier: GPL-3.0-or-later
// One language per run: under a Simplified Chinese locale every line a run
// prints is Chinese (the report's labels, notes and warnings, the port
// doctor's reasons, file errors); a traditional Chinese locale gets
// English, as there are no traditional texts.

#include "CliProcess.h"

#include <QRegularExpression>
#include <QTest>

// Runs the command line under three Chinese locales and judges its output line by line. The data
// function crosses a table of command lines and exit statuses with the locales, and init writes
// the input files those commands name before each row. The test reads the locale back from the
// row's name, runs the command and compares the status first, so a run that ended otherwise than
// planned is not judged by its language. Standard output and standard error then go through two
// patterns, one that finds English and one that finds Chinese.
class TestCliLanguage : public CliTestCase {
    Q_OBJECT
private slots:
    void init();
    void everyLineInOneLanguage_data();
    void everyLineInOneLanguage();
};

namespace {
// The text without its paths (a token with a slash) and the commands it
// quotes (`zazovod-cli chips`), which are neither language.
QString withoutPaths(const QString &text)
{
    QString words = text;
    // Quotes go before the split: they hold blanks, so splitting first would leave their words
    // behind as loose tokens that no longer look quoted.
    words.remove(QRegularExpression(QStringLiteral("`[^`]*`")));
    QStringList kept;
    for (const QString &token : words.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
        if (!token.contains(u'/'))
            kept << token;
    }
    // One blank between tokens is what kEnglish looks for. Words on both sides of a dropped path
    // become neighbours: "read /tmp/x.bin failed" turns into "read failed" and counts as English.
    return kept.join(u' ');
}

// Two English words in a row: a sentence, not a command name or a key.
const QRegularExpression kEnglish(QStringLiteral("\\b[A-Za-z]{3,} [a-z]{3,}\\b"));
// Ideographs only: a line with nothing but Chinese punctuation does not count as Chinese.
const QRegularExpression kChinese(QStringLiteral("[\\x{4e00}-\\x{9fff}]"));
} // namespace

void TestCliLanguage::init()
{
    // Qt Test calls init before each data row, so what one row's run writes must not reach the
    // next.
    renewFolder();
    QVERIFY(writeFile(path("short.bin"), pattern(100, 1)));
    // 300 bytes are more than the 256 of a 24C02, while short.bin with 100 fits.
    QVERIFY(writeFile(path("big.bin"), pattern(300, 2)));
    // The first record's bytes 01 00 00 00 00 add up to 01, so its checksum would have to be FF;
    // FE makes the record damaged. The end record after it is well formed.
    QVERIFY(writeFile(path("bad.hex"), ":0100000000FE\n:00000001FF\n"));
    QVERIFY(writeFile(path("other.bin"), pattern(256, 3)));
    QVERIFY(writeFile(path("plain"), "not a device"));
    // The state would give 1001 next, but behind.log already holds 1002: this pair makes the
    // "state behind the log" row fail.
    QVERIFY(writeFile(path("behind.state"), "1001\n"));
    QVERIFY(writeFile(path("behind.log"), "{\"serial\":\"00001002\",\"serial_value\":1002}\n"));
    // The second line stops in the middle of its JSON and has no line end, as after an interrupted
    // write. The row that uses it still expects status 0.
    QVERIFY(writeFile(path("torn.log"), "{\"a\":1}\n{\"b\""));
    // A job with a lock in a folder of its own, and two keys beside it.
    QVERIFY(QDir().mkpath(path("line")));
    QVERIFY(writeFile(path("line/locked.json"),
                      "{\"command\": \"program\", \"chip\": \"24C02\", \"file\": \"short.bin\", \"file_sha256\": \""
                          + QByteArray(64, '0') + "\", \"lock\": {\"key_id\": \"0123456789abcdef\", \"members\": {}, "
                          "\"mac\": \"" + QByteArray(64, '0') + "\"}}"));
    QVERIFY(writeFile(path("open.key"), QByteArray(32, 'k')));
    // Set explicitly, as the umask would otherwise decide whether group and others can read the
    // key.
    QVERIFY(QFile::setPermissions(path("open.key"), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                        | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    QVERIFY(writeFile(path("other.key"), QByteArray(32, 'o')));
    // Readable by its owner alone, so that the refusal in its row is about the wrong key and not
    // about permissions.
    QVERIFY(QFile::setPermissions(path("other.key"), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
}

void TestCliLanguage::everyLineInOneLanguage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    // Rows that start with this prefix use the simulated box and need no port; those that test
    // ports, jobs or the chip name itself spell out their arguments.
    const QStringList sim{"--sim", "-c", "24C02"};
    const struct {
        const char *name;
        QStringList arguments;
        int status;
    } runs[] = {
        {"read of a blank chip", sim + QStringList{"read", "@x.bin"}, 0},
        {"program a short file", sim + QStringList{"program", "@short.bin"}, 0},
        {"verify with differences", sim + QStringList{"verify", "@other.bin", "--max-mismatches", "3"}, 1},
        {"port that does not exist", QStringList{"-c", "24C02", "-p", "@nothing", "read", "@x.bin"}, 3},
        {"file too large", sim + QStringList{"program", "@big.bin"}, 2},
        {"damaged HEX file", sim + QStringList{"program", "@bad.hex"}, 2},
        {"folder missing", sim + QStringList{"read", "@nodir/x.bin"}, 2},
        {"port doctor", QStringList{"ports", "-p", "@plain", "-p", "@nothing"}, 3},
        {"misspelt chip", QStringList{"-c", "24C99", "read", "@x.bin"}, 2},
        {"misspelt command", sim + QStringList{"raed", "@x.bin"}, 2},
        {"serial number without its place", sim + QStringList{"--serial", "dec8", "program", "@short.bin"}, 2},
        {"options that contradict", sim + QStringList{"--repeat", "--repeat-count", "2", "program", "@short.bin"}, 2},
        {"log that is the file to program", sim + QStringList{"program", "@short.bin", "--log", "@short.bin"}, 2},
        {"log that is not a log", sim + QStringList{"read", "@x.bin", "--log", "@other.bin"}, 2},
        {"state behind the log",
         sim + QStringList{"program", "@other.bin", "--serial", "dec8@0x10:1000", "--serial-state", "@behind.state",
                           "--log", "@behind.log", "--serial-overwrites"},
         2},
        {"log with a torn last line", sim + QStringList{"read", "@x.bin", "--log", "@torn.log"}, 0},
        {"a field over the file's data",
         sim + QStringList{"program", "@other.bin", "--serial", "dec8@0x10:1", "--serial-state", "@s.state"}, 2},
        {"fields that overlap",
         sim + QStringList{"program", "@short.bin", "--serial", "dec8@0x10:1", "--serial-state", "@a.state", "--serial",
                           "le2@0x12:1", "--serial-state", "@b.state"},
         2},
        {"a MAC group address",
         sim + QStringList{"program", "@short.bin", "--serial", "mac@0:01-00-5E-00-00-01", "--serial-state", "@m.state"}, 2},
        {"an option with a job", QStringList{"--job", "@job.json", "--no-verify"}, 2},
        {"a job that is no JSON", QStringList{"job-check", "@plain"}, 2},
        {"a locked job without a key", QStringList{"job-check", "@line/locked.json"}, 2},
        {"a key open to others", QStringList{"job-check", "@line/locked.json", "--key", "@open.key"}, 2},
        {"a job locked by another key", QStringList{"job-check", "@line/locked.json", "--key", "@other.key"}, 2},
        {"a database URI with a password",
         sim + QStringList{"program", "@short.bin", "--serial", "dec8@0x10:1", "--serial-state",
                           "postgresql:///line?host=/nowhere&password=secret"},
         2},
        {"db-init without a database", QStringList{"db-init", "@plain"}, 2},
        {"a state file that holds no number",
         sim + QStringList{"program", "@short.bin", "--serial", "dec8@0x10:1", "--serial-state", "@plain"}, 2},
        {"a station's rounds", sim + QStringList{"--repeat-count", "2", "verify", "@other.bin"}, 1},
    };
    for (const auto &run : runs) {
        // The locale is the last part of the row's name, and the test reads it from there. "port
        // doctor" gives "port doctor, zh_CN.UTF-8" and two more rows, all expecting status 3.
        for (const char *lang : {"zh_CN.UTF-8", "zh_TW.UTF-8", "zh_HK.UTF-8"})
            QTest::addRow("%s, %s", run.name, lang) << run.arguments << run.status;
    }
}

void TestCliLanguage::everyLineInOneLanguage()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    // Counted from the end, so a comma inside a run's own name would do no harm.
    const QString lang = QString::fromLatin1(QTest::currentDataTag()).section(QStringLiteral(", "), -1);
    const CliResult run = runCli(inFolder(arguments), config(), 60000, lang);
    QCOMPARE(run.status, status);
    const QStringList lines = (run.text() + run.err).split(u'\n', Qt::SkipEmptyParts);
    // Without output the loop below would check nothing and the row would pass.
    QVERIFY(!lines.isEmpty());
    const bool chinese = lang.startsWith(QLatin1String("zh_CN"));
    for (const QString &line : lines) {
        const QString words = withoutPaths(line);
        if (chinese) {
            QVERIFY2(!kEnglish.match(words).hasMatch(), qPrintable(line));
            // A line made only of paths and quoted commands has no words left and passes; any
            // other line needs at least one Chinese character, so a lone English word fails here
            // although kEnglish needs two.
            QVERIFY2(kChinese.match(words).hasMatch() || words.isEmpty(), qPrintable(line));
        } else {
            // The whole line is searched, paths and quotes included, so the test folder's own path
            // must hold no Chinese characters either.
            QVERIFY2(!kChinese.match(line).hasMatch(), qPrintable(line));
        }
    }
}

QTEST_GUILESS_MAIN(TestCliLanguage)
#include "tst_clilanguage.moc"
