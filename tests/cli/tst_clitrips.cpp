// SPDX-License-Identifier: GPL-3.0-or-later
// zazovod-cli where a script author or an operator used to trip: a note the
// progress bars drew over, advice that did not work when followed, and the
// habits of avrdude, minipro and flashrom users met with a bare "unknown
// option".

#include "CliProcess.h"
#include "TerminalOutput.h"
#include "LineServer.h"

#include "sim/PseudoTerminal.h"

#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <vector>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {
// What a terminal of `columns` x `rows` shows of the bytes written to it:
// enough of a VT100 for the progress display and the notes (printable
// text with the automatic wrap at the last column, CR, LF with scrolling,
// cursor up, erase in line and erase below).
class Screen {
public:
    Screen(int columns, int rows) : m_columns(columns), m_rows(rows) { clear(); }

    void show(const QByteArray &bytes)
    {
        clear();
        const QString text = QString::fromUtf8(bytes);
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (c == u'\x1b' && i + 1 < text.size() && text[i + 1] == u'[') {
                qsizetype end = i + 2;
                while (end < text.size() && (text[end].isDigit() || text[end] == u';'))
                    ++end;
                if (end < text.size())
                    control(text[end], text.mid(i + 2, end - i - 2).toInt());
                i = end;
            } else if (c == u'\r') {
                m_column = 0;
                m_pendingWrap = false;
            } else if (c == u'\n') {
                lineFeed();
                m_pendingWrap = false;
            } else if (c >= u' ') {
                put(c);
            }
        }
    }

    // The lines as a reader takes them: a row that the terminal wrapped
    // into the next is one line with it.
    QStringList lines() const
    {
        QStringList lines;
        for (int row = 0; row < m_rows; ++row) {
            if (m_continues[row] && !lines.isEmpty())
                lines.last() += m_cells[row];
            else
                lines << m_cells[row];
        }
        for (QString &line : lines)
            line = line.trimmed();
        lines.removeAll(QString());
        return lines;
    }

private:
    void clear()
    {
        m_cells.assign(m_rows, QString(m_columns, u' '));
        m_continues.assign(m_rows, false);
        m_row = m_column = 0;
        m_pendingWrap = false;
    }
    void lineFeed()
    {
        if (m_row + 1 < m_rows) {
            ++m_row;
            return;
        }
        m_cells.erase(m_cells.begin());
        m_cells.push_back(QString(m_columns, u' '));
        m_continues.erase(m_continues.begin());
        m_continues.push_back(false);
    }
    void put(QChar c)
    {
        if (m_pendingWrap) {
            m_column = 0;
            lineFeed();
            m_continues[m_row] = true;
            m_pendingWrap = false;
        }
        m_cells[m_row][m_column] = c;
        if (m_column + 1 == m_columns)
            m_pendingWrap = true;
        else
            ++m_column;
    }
    void eraseRow(int row, int from)
    {
        m_cells[row].replace(from, m_columns - from, QString(m_columns - from, u' '));
        if (from == 0)
            m_continues[row] = false;
    }
    void control(QChar final, int parameter)
    {
        m_pendingWrap = false;
        if (final == u'A') {
            m_row = std::max(0, m_row - std::max(parameter, 1));
        } else if (final == u'K') {
            eraseRow(m_row, parameter == 2 ? 0 : m_column);
        } else if (final == u'J') {
            eraseRow(m_row, m_column);
            for (int row = m_row + 1; row < m_rows; ++row)
                eraseRow(row, 0);
        }
    }

    int m_columns;
    int m_rows;
    std::vector<QString> m_cells;
    std::vector<bool> m_continues; // the row goes on from the one above
    int m_row = 0;
    int m_column = 0;
    bool m_pendingWrap = false; // the last column is written: the next character wraps
};

constexpr int kRows = 24;

// The size of the terminal whose master end is `master`.
bool resize(int master, int columns)
{
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = kRows;
    return ::ioctl(master, TIOCSWINSZ, &size) == 0;
}

// A terminal `columns` wide for a program's standard error, its master end
// read without blocking, with a terminal's own output handling (a line end
// goes back to the first column too).
bool openTerminal(PseudoTerminal &terminal, int columns)
{
    QString error;
    if (!terminal.open(&error)) {
        qWarning("%s", qPrintable(error));
        return false;
    }
    const int master = terminal.masterFd();
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    termios modes{};
    if (::tcgetattr(master, &modes) != 0)
        return false;
    modes.c_oflag |= OPOST | ONLCR;
    return ::tcsetattr(master, TCSANOW, &modes) == 0 && resize(master, columns);
}

// A bar's line: the port, the step, the bar in brackets and the percentage.
bool isBar(const QString &line)
{
    static const QRegularExpression bar(QStringLiteral(R"(^COM[1-8] [a-z]+ +\[[#.]+\] +[0-9]+%)"));
    return bar.match(line).hasMatch();
}
} // namespace

class TestCliTrips : public CliTestCase {
    Q_OBJECT
private slots:
    void init();
    void noteStaysAboveTheBars_data();
    void noteStaysAboveTheBars();
    void barsFollowTheTerminalsWidth();
    void portAdviceWorks_data();
    void portAdviceWorks();
    void habitsGetAnAnswer_data();
    void habitsGetAnAnswer();
    void partNameWithPackage();
    void formatSpellings_data();
    void formatSpellings();
    void settingsPortTooLongIsNotEchoed();
    void dataPastTheChipInOneSentence();
    void usedUpNamedAsWritten_data();
    void usedUpNamedAsWritten();
};

void TestCliTrips::init()
{
    renewFolder();
}

void TestCliTrips::noteStaysAboveTheBars_data()
{
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("boxes");
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<QStringList>("run");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<int>("status");
    const QStringList program{"program", "@image.bin"};
    const QString finish = QStringLiteral(
        "finishing the chip under way, then stopping; a second Ctrl-C stops after the exchange under way");
    QTest::newRow("Ctrl-C, a wide terminal") << 200 << 1 << SIGINT << program << finish << 130;
    QTest::newRow("Ctrl-C, the notice wraps") << 40 << 1 << SIGINT << program << finish << 130;
    QTest::newRow("Ctrl-C, three boxes, the notice wraps") << 40 << 3 << SIGINT << program << finish << 130;
    QTest::newRow("SIGTERM, the notice wraps")
        << 30 << 1 << SIGTERM << program
        << "SIGTERM received: finishing the chip under way, then stopping; a second signal stops after the exchange "
           "under way"
        << 143;
    QTest::newRow("Ctrl-C during a read, the notice wraps")
        << 50 << 1 << SIGINT << QStringList{"--verify", "read", "@dump.bin"}
        << "stopping after the exchange under way; a second Ctrl-C stops now" << 130;
}

// Standard error on a terminal: a signal arrives while a bar runs. Its
// notice is on the screen, whole, above the bars, after they are drawn
// again to the run's end.
void TestCliTrips::noteStaysAboveTheBars()
{
    QFETCH(int, columns);
    QFETCH(int, boxes);
    QFETCH(int, signalNumber);
    QFETCH(QStringList, run);
    QFETCH(QString, notice);
    QFETCH(int, status);
    QVERIFY(writeFile(path("image.bin"), pattern(65536, 3)));
    PseudoTerminal terminal;
    QVERIFY(openTerminal(terminal, columns));
    const int master = terminal.masterFd();

    CliChild cli;
    cli.process.setStandardErrorFile(terminal.path());
    QStringList ports;
    for (int box = 1; box <= boxes; ++box)
        ports << "--port" << QStringLiteral("COM%1").arg(box);
    cli.start(inFolder(QStringList{"--sim", "--chip", "24C512"} + ports + run), config());
    Screen screen(columns, kRows);
    QByteArray shown;
    const auto barRuns = [&] {
        shown += drain(master);
        screen.show(shown);
        const QStringList lines = screen.lines();
        return std::any_of(lines.begin(), lines.end(),
                           [](const QString &line) { return isBar(line) && !line.contains(QStringLiteral("]   0%")); });
    };
    QVERIFY2(QTest::qWaitFor(barRuns, 60000), shown.constData());
    QVERIFY(::kill(static_cast<pid_t>(cli.process.processId()), signalNumber) == 0);
    while (!cli.process.waitForFinished(20))
        shown += drain(master);
    const CliResult result = cli.finish();
    shown += drain(master);
    screen.show(shown);
    const QStringList lines = screen.lines();
    const QString said = lines.join(u'\n');

    QCOMPARE(result.status, status);
    const qsizetype at = lines.indexOf(QStringLiteral("zazovod-cli: ") + notice);
    QVERIFY2(at >= 0, qPrintable(said));
    // Below it the bars as the run ended, a box each, drawn after the notice
    // came: how each box ended stays on its bar at any width.
    QVERIFY2(at + boxes < lines.size(), qPrintable(said));
    for (int box = 1; box <= boxes; ++box) {
        const QString &bar = lines[at + box];
        QVERIFY2(isBar(bar) && bar.startsWith(QStringLiteral("COM%1 ").arg(box))
                     && (bar.endsWith(QStringLiteral(" ok")) || bar.endsWith(QStringLiteral(" failed"))),
                 qPrintable(said));
    }
    // No key was pressed for a signal sent by name.
    if (signalNumber != SIGINT)
        QVERIFY2(!said.contains(QStringLiteral("Ctrl-C")), qPrintable(said));
}

// The terminal is made narrower while the bars run: the bars drawn after
// it fit the new width, and still say how the box ended.
void TestCliTrips::barsFollowTheTerminalsWidth()
{
    QVERIFY(writeFile(path("image.bin"), pattern(65536, 4)));
    PseudoTerminal terminal;
    QVERIFY(openTerminal(terminal, 150));
    const int master = terminal.masterFd();
    CliChild cli;
    cli.process.setStandardErrorFile(terminal.path());
    cli.start({"--sim", "--chip", "24C512", "program", path("image.bin")}, config());
    QByteArray shown;
    const auto wideBar = [&] {
        shown += drain(master);
        return shown.contains("/65536 B");
    };
    QVERIFY2(QTest::qWaitFor(wideBar, 60000), shown.constData());
    constexpr int kNarrow = 36;
    QVERIFY(resize(master, kNarrow));
    const qsizetype before = shown.size();
    while (!cli.process.waitForFinished(20))
        shown += drain(master);
    QCOMPARE(cli.finish().status, 0);
    shown += drain(master);
    // The last drawing of the bar: after the last "erase the line".
    const QString last = QString::fromUtf8(shown.mid(shown.lastIndexOf("\x1b[2K") + 4)).trimmed();
    QVERIFY2(shown.lastIndexOf("\x1b[2K") > before, shown.constData());
    QVERIFY2(isBar(last) && last.size() < kNarrow && last.endsWith(QStringLiteral(" ok")), qPrintable(last));
}

void TestCliTrips::portAdviceWorks_data()
{
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<int>("status");
    QTest::newRow("a read") << QStringList{"--chip", "24C02", "read", "@dump.bin"} << 3;
    QTest::newRow("the port doctor") << QStringList{"ports"} << 3;
}

// A port given by a bare name that opens nothing: the advice says how to
// map its device, and a user who does what it says then reads the chip
// through the name it gave.
void TestCliTrips::portAdviceWorks()
{
    QFETCH(QStringList, asked);
    QFETCH(int, status);
    SimProcess sim;
    QVERIFY(sim.start(path("box")));
    const CliResult refused = runCli(inFolder(QStringList{"--port", "boxA"} + asked), config());
    QCOMPARE(refused.status, status);
    static const QRegularExpression advice(QStringLiteral(
        R"((COM[1-8])=/dev/ttyUSB0 under \[Ports\] in (\S+\.ini) \(any of COM1 to COM8\), then give (COM[1-8]) as the port)"));
    const QRegularExpressionMatch match = advice.match(refused.text() + refused.err);
    QVERIFY2(match.hasMatch(), qPrintable(refused.text() + refused.err));
    QCOMPARE(match.captured(3), match.captured(1));
    // As a user edits it: the file the advice names, the line it gives with
    // the real device.
    QVERIFY2(match.captured(2).startsWith(config()), qPrintable(match.captured(2)));
    QDir().mkpath(QFileInfo(match.captured(2)).path());
    QVERIFY(writeFile(match.captured(2), QStringLiteral("[Ports]\n%1=%2\n").arg(match.captured(1), sim.link).toUtf8()));

    const CliResult followed =
        runCli(inFolder({"--json", "--port", match.captured(3), "--chip", "24C02", "read", "@dump.bin"}), config());
    QCOMPARE(followed.status, 0);
    QCOMPARE(followed.onlyBox()["result"].toString(), QStringLiteral("ok"));
    QCOMPARE(QFileInfo(followed.onlyBox()["device"].toString()).canonicalFilePath(),
             QFileInfo(sim.link).canonicalFilePath());
    QCOMPARE(readFile(path("dump.bin")).size(), 256);
}

void TestCliTrips::habitsGetAnAnswer_data()
{
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("said");
    const QString chip = QStringLiteral("--chip");
    QTest::newRow("minipro's -r") << QStringList{chip, "24C02", "-r", "x.bin"} << "unknown-option"
                                  << "unknown option -r: here the command read FILE reads the chip";
    QTest::newRow("minipro's -w") << QStringList{chip, "24C02", "-w", "x.bin"} << "unknown-option"
                                  << "unknown option -w: here the command program FILE writes the chip";
    QTest::newRow("avrdude's -U") << QStringList{chip, "24C02", "-U", "eeprom:w:x.hex"} << "unknown-option"
                                  << "unknown option -U: here each operation is a command: read FILE, program FILE";
    QTest::newRow("flashrom's -n") << QStringList{chip, "24C02", "-n", "program", "x.bin"} << "unknown-option"
                                   << "unknown option -n: here program --no-verify leaves out the read-back";
    QTest::newRow("minipro's -E") << QStringList{chip, "24C02", "-E"} << "unknown-option"
                                  << "unknown option -E: here the command erase erases the chip";
    QTest::newRow("avrdude's -P") << QStringList{chip, "24C02", "-P", "/dev/ttyUSB0", "read", "x.bin"}
                                  << "unknown-option"
                                  << "unknown option -P: the port is -p here; the chip is -c";
    QTest::newRow("a slip in a long option")
        << QStringList{chip, "24C02", "--no-verfy", "program", "x.bin"} << "unknown-option"
        << "unknown option --no-verfy: did you mean --no-verify?";
    QTest::newRow("two letters swapped") << QStringList{chip, "24C02", "--jsno", "blank"} << "unknown-option"
                                         << "unknown option --jsno: did you mean --json?";
    QTest::newRow("nothing near") << QStringList{chip, "24C02", "--frobnicate", "blank"} << "unknown-option"
                                  << "unknown option --frobnicate\n";
    QTest::newRow("a part as -p") << QStringList{"-p", "24C02", "read", "x.bin"} << "missing-argument"
                                  << "read needs --chip NAME: -p is the port here; the chip is -c (-c 24C02)";
    QTest::newRow("a maker's part as -p")
        << QStringList{"-p", "AT24C512", "blank"} << "missing-argument"
        << "blank needs --chip NAME: -p is the port here; the chip is -c (-c AT24C512)";
    QTest::newRow("a port as -p") << QStringList{"-p", "COM2", "read", "x.bin"} << "missing-argument"
                                  << "read needs --chip NAME (`zazovod-cli chips` lists them)";
    QTest::newRow("a misspelt command") << QStringList{chip, "24C02", "raed", "x.bin"} << "unknown-command"
                                        << "unknown command \"raed\": did you mean read?";
}

// What another tool's user types: refused (status 2) with what to type here,
// in the text and in the JSON's reason.
void TestCliTrips::habitsGetAnAnswer()
{
    QFETCH(QStringList, typed);
    QFETCH(QString, reason);
    QFETCH(QString, said);
    const CliResult text = runCli(typed, config());
    QCOMPARE(text.status, 2);
    QVERIFY2(text.err.startsWith(QStringLiteral("zazovod-cli: ") + said), qPrintable(text.err));
    const CliResult json = runCli(QStringList{"--json"} + typed, config());
    QCOMPARE(json.status, 2);
    QCOMPARE(json.error()["reason"].toString(), reason);
    QVERIFY2(json.error()["message"].toString().startsWith(said.trimmed()), json.out.constData());
}

// minipro's device names carry the package after an at sign.
void TestCliTrips::partNameWithPackage()
{
    const CliResult run =
        runCli(inFolder({"--json", "--sim", "--chip", "AT24C512@SOIC8", "read", "@dump.bin"}), config());
    QCOMPARE(run.status, 0);
    QCOMPARE(run.onlyBox()["chip"].toString(), QStringLiteral("24C512"));
    QCOMPARE(readFile(path("dump.bin")).size(), 65536);
    const CliResult listed = runCli({"chips", "24LC256@DIP8"}, config());
    QCOMPARE(listed.status, 0);
    QVERIFY2(listed.text().startsWith(QStringLiteral("24C256 ")), listed.out.constData());
}

void TestCliTrips::formatSpellings_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("hex");
    QTest::newRow("minipro's ihex") << "ihex"
                                    << "dump.dat" << true;
    QTest::newRow("intel") << "intel"
                           << "dump.dat" << true;
    QTest::newRow("INTEL") << "INTEL"
                           << "dump.bin" << true;
    QTest::newRow("raw") << "raw"
                         << "dump.hex" << false;
}

// -f takes the other tools' names of the two formats, for reading and
// writing alike.
void TestCliTrips::formatSpellings()
{
    QFETCH(QString, format);
    QFETCH(QString, file);
    QFETCH(bool, hex);
    QVERIFY(writeFile(path("chip.bin"), chipMemory(pattern(256, 9))));
    const QStringList sim{"--sim", "--sim-memory", path("chip.bin"), "--chip", "24C02", "-f", format};
    const CliResult read = runCli(sim + QStringList{"read", path(file)}, config());
    QCOMPARE(read.status, 0);
    const QByteArray written = readFile(path(file));
    if (hex) {
        QVERIFY2(written.startsWith(":10000000") && written.endsWith(":00000001FF\n"), written.left(80).constData());
    } else {
        QCOMPARE(written, pattern(256, 9));
    }
    // Read back by the same spelling, the file equals the chip.
    const CliResult verify = runCli(sim + QStringList{"verify", path(file)}, config());
    QCOMPARE(verify.status, 0);
}

// A settings file's port that no port name can be (200 KB of it) is
// refused with its start and length, not repeated in full.
void TestCliTrips::settingsPortTooLongIsNotEchoed()
{
    const QString settings = config() + QStringLiteral("/Rodozu读写器.ini");
    QDir().mkpath(config());
    QVERIFY(writeFile(settings, "[General]\nCOMPort=" + QByteArray(200000, 'x') + "\n"));
    const CliResult run = runCli({"--chip", "24C02", "read", path("dump.bin")}, config());
    QCOMPARE(run.status, 2);
    QVERIFY2(run.err.size() < 1000, qPrintable(run.err.left(1000)));
    QVERIFY2(run.err.startsWith(QStringLiteral("zazovod-cli: the setting COMPort in %1 is no port name (it begins "
                                               "\"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...\" and holds 200000 "
                                               "characters): give the port with --port")
                                    .arg(settings)),
             qPrintable(run.err));
    QVERIFY(!QFile::exists(path("dump.bin")));
}

// The refusal of data past the chip is one sentence, in both languages.
void TestCliTrips::dataPastTheChipInOneSentence()
{
    QVERIFY(writeFile(path("far.hex"), ":0101000000FE\n:00000001FF\n"));
    const QStringList arguments{"--sim", "--chip", "24C02", "program", path("far.hex")};
    const CliResult english = runCli(arguments, config());
    QCOMPARE(english.status, 2);
    QVERIFY2(english.err.contains(QStringLiteral(
                 "far.hex: the file's data addresses lie beyond the chip's highest address (the first at 0x100; "
                 "the chip's last address is 0xFF)")),
             qPrintable(english.err));
    const CliResult chinese = runCli(arguments, config(), 120000, QStringLiteral("zh_CN.UTF-8"));
    QCOMPARE(chinese.status, 2);
    QVERIFY2(chinese.err.contains(QStringLiteral("far.hex：文件数据地址大于当前芯片最大储存地址（第一个在 0x100；")),
             qPrintable(chinese.err));
    QVERIFY2(!chinese.err.contains(QStringLiteral("。（")), qPrintable(chinese.err));
    // An input that cannot be opened: one sentence too, without a stray space.
    const CliResult missing = runCli({"--sim", "--chip", "24C02", "program", path("missing.bin")}, config(), 120000,
                                     QStringLiteral("zh_CN.UTF-8"));
    QCOMPARE(missing.status, 2);
    QVERIFY2(missing.err.contains(QStringLiteral("missing.bin：文件打开错误：没有这个文件")), qPrintable(missing.err));
}

void TestCliTrips::usedUpNamedAsWritten_data()
{
    addDatabaseRows("state files");
}

// A MAC field whose block is used up names its next and last addresses as
// MAC addresses, as they were given, not as decimal numbers; one number
// short is "no number left", not "fewer than 1 numbers", on files and on
// the line's database alike.
void TestCliTrips::usedUpNamedAsWritten()
{
    QFETCH(bool, database);
    START_LINE_SERVER_IF(database, server);
    QVERIFY(writeFile(path("blank.bin"), QByteArray(256, char(0xFF))));
    const QString state = database ? server->uri() : path("mac.state");
    QStringList run{"--sim",
                    "--chip",
                    "24C02",
                    "--serial",
                    "mac@0xFA:00-11-22-00-00-00",
                    "--serial-state",
                    state,
                    "--serial-end",
                    "00-11-22-00-00-01",
                    "--repeat-count",
                    "3",
                    "--renumber",
                    "program",
                    path("blank.bin")};
    if (database)
        run << "--log" << server->uri() << "--spool" << path("line.spool");
    const CliResult used = runCli(run, config());
    QCOMPARE(used.status, 2);
    QVERIFY2(used.err.contains(QStringLiteral(
                 "no serial number left: the next, 00-11-22-00-00-02, is past the last, 00-11-22-00-00-01")),
             qPrintable(used.err));
    QVERIFY2(!used.err.contains(QStringLiteral("fewer than 1 ")), qPrintable(used.err));
}

QTEST_GUILESS_MAIN(TestCliTrips)
#include "tst_clitrips.moc"
