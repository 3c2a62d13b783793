// SPDX-License-Identifier: GPL-3.0-or-later
// The line's dashboard as a shift supervisor reads it: a PostgreSQL server
// of the test's own, its tables made by db-init with a station role and a
// reader role, three stations of zazovod-cli on zazovod-sim boxes (one of
// them ends, one box drops out, one station is killed), and zazovod-line
// connected as the reader. Its pages are read in Debian's Chromium: the
// numbers on them are those of zazovod-cli report over the same database,
// the killed station is shown as stopped within the time it promised, a
// chip is found by its MAC address, the export reads as the report's
// columns, an operator's name with markup is shown as text, and a browser
// that asks for Chinese gets Chinese.

#include "DashboardProcess.h"
#include "HeadlessBrowser.h"
#include "PageTables.h"

#include "../cli/CliProcess.h"
#include "../cli/ProgramJob.h"
#include "../cli/StationOperator.h"

#include "support/CsvRows.h"
#include "support/PostgresServer.h"

#include <QEventLoop>
#include <QtEndian>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>
#include <QUrlQuery>

#include <algorithm>
#include <map>
#include <memory>

namespace {
constexpr const char *kSerial = "dec8@0x10:1000";
constexpr const char *kMac = "mac@0xF0:02-00-00-00-10-00";
constexpr const char *kEndedOperator = "Li Wei";
constexpr const char *kMarkupOperator = "<script>alert(1)</script>";
constexpr const char *kKilledOperator = "Zhang Min";

// The body of a GET of `url` from this test, as a script would fetch it.
QByteArray fetched(const QString &url, int *status = nullptr)
{
    QNetworkAccessManager manager;
    QNetworkReply *reply = manager.get(QNetworkRequest(QUrl(url)));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    if (status)
        *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->readAll();
    reply->deleteLater();
    return body;
}

// "pass / fail / not run" as the Line now page counts a station's chips.
QString chipCounts(int pass, int fail, int notRun)
{
    return QStringLiteral("%1 / %2 / %3").arg(pass).arg(fail).arg(notRun);
}

// The report's rows of `member` by the text of `key`.
std::map<QString, QJsonObject> rowsBy(const QJsonObject &report, const QString &member, const QString &key)
{
    std::map<QString, QJsonObject> rows;
    for (const QJsonValue &row : report[member].toArray())
        rows[row[key].toString()] = row.toObject();
    return rows;
}

// A count row as the shift page's tables show it: pass, fail, not run.
QStringList countCells(const QJsonObject &row)
{
    return {QString::number(row["pass"].toInt()), QString::number(row["fail"].toInt()),
            QString::number(row["not_run"].toInt())};
}
} // namespace

class TestLinePages : public CliTestCase {
    Q_OBJECT
private slots:
    void initTestCase();
    void lineNowShowsEveryStation();
    void shiftCountsAreTheReports();
    void operatorWithMarkupShowsAsText();
    void chipFoundByItsMac();
    void exportReadsAsTheReportsColumns_data();
    void exportReadsAsTheReportsColumns();
    void browserAskingForChineseGetsChinese();
    void killedStationShowsAsStoppedInItsTime();
    void cleanupTestCase();

private:
    QString page(const QString &path, const QString &language = QStringLiteral("en")) const
    {
        QString error;
        const QString dom = HeadlessBrowser(language).dom(m_dashboard.base + path, &error);
        if (dom.isEmpty())
            qWarning("chromium: %s", qPrintable(error));
        return dom;
    }
    // The row of the Line now page of the station its operator names.
    QStringList stationRow(const QString &dom, const QString &operatorName) const
    {
        for (const QStringList &row : tableRows(dom, QStringLiteral("stations"))) {
            if (row.value(2) == operatorName)
                return row;
        }
        return {};
    }
    QJsonObject report(const QStringList &more = {})
    {
        const CliResult run = runCli(QStringList{"report", "--log", m_server.uri(), "--json"} + more, config());
        if (run.status != 0)
            qWarning("report: %s", qPrintable(run.err));
        return run.output()["report"].toObject();
    }

    PostgresServer m_server;
    SimProcess m_boxes[5];
    StationOperator m_waiting; // its second box drops out; it waits for the operator
    StationOperator m_killed;  // killed with SIGKILL while it waits
    DashboardProcess m_dashboard;
    QStringList m_portsOf[3];
};

void TestLinePages::initTestCase()
{
    renewFolder();
    QVERIFY(QFile::exists(QString::fromLatin1(HeadlessBrowser::kProgram)));
    QString error;
    QVERIFY2(m_server.start(&error), qPrintable(error));
    QString out;
    QVERIFY2(m_server.psql(QStringLiteral("CREATE ROLE station LOGIN; CREATE ROLE dashboard LOGIN;"), &out),
             qPrintable(out));
    const CliResult made =
        runCli({"db-init", m_server.uri(), "--station-role", "station", "--reader", "dashboard"}, config());
    QVERIFY2(made.status == 0, qPrintable(made.err));

    QVERIFY(writeFile(path("blank.bin"), QByteArray(256, '\xFF')));
    const QString station = m_server.uri(QStringLiteral("station"));
    QJsonObject job = programJob(QStringLiteral("blank.bin"), readFile(path("blank.bin")));
    job["fields"] = QJsonArray{QJsonObject{{"field", kSerial}, {"state", station}},
                               QJsonObject{{"field", kMac}, {"state", station}}};
    job["log"] = station;
    QVERIFY(writeFile(path("line.job"), QJsonDocument(job).toJson()));

    // Five boxes: the second answers its fifth request with code 13.
    for (int i = 0; i < 5; ++i) {
        const QStringList fault = i == 1 ? QStringList{"--fault", "error-code", "--fault-at", "5", "--error-code", "13"}
                                         : QStringList{};
        QVERIFY(m_boxes[i].start(path(QStringLiteral("box%1").arg(i)), fault));
    }
    m_portsOf[0] = {m_boxes[0].link, m_boxes[1].link};
    m_portsOf[1] = {m_boxes[2].link, m_boxes[3].link};
    m_portsOf[2] = {m_boxes[4].link};
    const auto portArguments = [](const QStringList &ports) {
        QStringList arguments;
        for (const QString &port : ports)
            arguments << "--port" << port;
        return arguments;
    };

    // The first station runs three rounds and ends (one chip fails).
    const CliResult ended = runCli(QStringList{"--job", path("line.job"), "--repeat-count", "3", "--operator",
                                               kEndedOperator, "--renumber"}
                                       + portArguments(m_portsOf[0]),
                                   config());
    QVERIFY2(ended.status == 4, qPrintable(ended.err));

    // The second runs two rounds, then its second box goes away and it runs
    // one more; it waits for the operator since.
    QVERIFY(m_waiting.start(QStringList{"--job", path("line.job"), "--repeat", "--operator", kMarkupOperator,
                                        "--renumber"}
                                + portArguments(m_portsOf[1]),
                            config()));
    for (int round = 1; round <= 2; ++round) {
        QVERIFY2(m_waiting.waitForQuestion(round), qPrintable(m_waiting.err));
        QVERIFY(m_waiting.type("\n"));
    }
    QVERIFY2(m_waiting.waitForQuestion(3), qPrintable(m_waiting.err));
    m_boxes[3].stop();
    QVERIFY(m_waiting.type("\n"));
    QVERIFY2(m_waiting.waitForQuestion(4), qPrintable(m_waiting.err));

    // The third runs two rounds and waits.
    QVERIFY(m_killed.start(QStringList{"--job", path("line.job"), "--repeat", "--operator", kKilledOperator,
                                       "--renumber"}
                               + portArguments(m_portsOf[2]),
                           config()));
    for (int round = 1; round <= 2; ++round) {
        QVERIFY2(m_killed.waitForQuestion(round), qPrintable(m_killed.err));
        QVERIFY(m_killed.type("\n"));
    }
    QVERIFY2(m_killed.waitForQuestion(3), qPrintable(m_killed.err));

    QVERIFY2(m_dashboard.start({m_server.uri(QStringLiteral("dashboard")), "--listen", "127.0.0.1:0", "--refresh", "2"}),
             qPrintable(m_dashboard.err));
}

// A row per station: who runs it, its boxes (the one away counted), the
// chips of its shift as the report counts them on its ports, and whether
// it runs, waits or has ended.
void TestLinePages::lineNowShowsEveryStation()
{
    const QString dom = page(QStringLiteral("/"));
    QCOMPARE(tableRows(dom, QStringLiteral("stations")).size(), 3);
    const QJsonObject counted = report();
    const std::map<QString, QJsonObject> byPort = rowsBy(counted, QStringLiteral("stations"), QStringLiteral("port"));
    struct Expected {
        const char *operatorName;
        int station;
        const char *boxes;
        const char *state;
    };
    const Expected expected[] = {
        {kEndedOperator, 0, "2 / 0", "ended"},
        {kMarkupOperator, 1, "1 / 1", "waiting"},
        {kKilledOperator, 2, "1 / 0", "waiting"},
    };
    for (const Expected &station : expected) {
        const QStringList row = stationRow(dom, QString::fromUtf8(station.operatorName));
        QVERIFY2(row.size() == 10, qPrintable(QString::fromUtf8(station.operatorName) + QStringLiteral(": ") + row.join(u'|')));
        int pass = 0, fail = 0, notRun = 0;
        for (const QString &port : m_portsOf[station.station]) {
            QVERIFY2(byPort.count(port), qPrintable(port));
            pass += byPort.at(port)["pass"].toInt();
            fail += byPort.at(port)["fail"].toInt();
            notRun += byPort.at(port)["not_run"].toInt();
        }
        QCOMPARE(row[1], m_portsOf[station.station].join(QStringLiteral(", ")));
        QCOMPARE(row[4], QString::fromLatin1(station.boxes));
        QCOMPARE(row[6], chipCounts(pass, fail, notRun));
        QCOMPARE(row[9], QString::fromLatin1(station.state));
    }
    // The failed chip of the first station, and the box that went away, are
    // its last failures.
    QVERIFY2(stationRow(dom, kEndedOperator)[7].contains(m_boxes[1].link), qPrintable(stationRow(dom, kEndedOperator)[7]));
    QVERIFY2(stationRow(dom, kMarkupOperator)[7].contains(m_boxes[3].link),
             qPrintable(stationRow(dom, kMarkupOperator)[7]));
}

// Per station, operator and hour, and per reason, the shift page's numbers
// are the report's over the same database.
void TestLinePages::shiftCountsAreTheReports()
{
    const QString dom = page(QStringLiteral("/shift"));
    const QJsonObject counted = report();
    const std::map<QString, QJsonObject> operators = rowsBy(counted, QStringLiteral("operators"), QStringLiteral("operator"));
    const QList<QStringList> shown = tableRows(dom, QStringLiteral("operators"));
    QCOMPARE(shown.size(), qsizetype(operators.size()));
    for (const QStringList &row : shown) {
        QVERIFY2(operators.count(row.value(0)), qPrintable(row.join(u'|')));
        QCOMPARE(row.mid(1, 3), countCells(operators.at(row[0])));
    }
    // One PC runs the three stations: its row holds every chip, and so do
    // the hours together.
    const QStringList total = countCells(counted["total"].toObject());
    const QList<QStringList> stations = tableRows(dom, QStringLiteral("stations"));
    QCOMPARE(stations.size(), 1);
    QCOMPARE(stations[0].mid(1, 3), total);
    int hourPass = 0, hourFail = 0, hourNotRun = 0;
    for (const QStringList &row : tableRows(dom, QStringLiteral("hours"))) {
        hourPass += row.value(1).toInt();
        hourFail += row.value(2).toInt();
        hourNotRun += row.value(3).toInt();
    }
    QCOMPARE((QStringList{QString::number(hourPass), QString::number(hourFail), QString::number(hourNotRun)}), total);
    // The box's fault failed a chip, the box that went away left one not run.
    QVERIFY2(total[1].toInt() >= 1 && total[2].toInt() >= 1, qPrintable(total.join(u' ')));

    QList<QStringList> reasons;
    for (const QJsonValue &reason : counted["reasons"].toArray())
        reasons << QStringList{reason["outcome"].toString(), reason["reason"].toString(),
                               reason["code"].isNull() ? QStringLiteral("–") : QString::number(reason["code"].toInt()),
                               QString::number(reason["count"].toInt())};
    QList<QStringList> shownReasons = tableRows(dom, QStringLiteral("reasons"));
    std::sort(reasons.begin(), reasons.end());
    std::sort(shownReasons.begin(), shownReasons.end());
    QCOMPARE(shownReasons, reasons);
    // The yield over the shift ends at the shift's yield so far: its last
    // point stands that high on the chart's 200 points from 100 % down to 0.
    static const QRegularExpression kPoint(QStringLiteral("<circle cx=\"[0-9.]+\" cy=\"([0-9.]+)\""));
    QString lastHeight;
    for (const QRegularExpressionMatch &point : kPoint.globalMatch(dom))
        lastHeight = point.captured(1);
    const double yield = total[0].toDouble() / (total[0].toDouble() + total[1].toDouble());
    QVERIFY2(!lastHeight.isEmpty(), "no point of the yield");
    QCOMPARE(lastHeight, QString::number(10 + 200 * (1 - yield), 'f', 1));
}

// A name typed with markup is shown as typed and runs nothing: the
// document holds it as text and no script element.
void TestLinePages::operatorWithMarkupShowsAsText()
{
    for (const QString &path : {QStringLiteral("/"), QStringLiteral("/shift")}) {
        const QString dom = page(path);
        QVERIFY2(dom.contains(QStringLiteral("&lt;script&gt;alert(1)&lt;/script&gt;")), qPrintable(path));
        QVERIFY2(!dom.contains(QStringLiteral("<script"), Qt::CaseInsensitive), qPrintable(path));
    }
    QCOMPARE(stationRow(page(QStringLiteral("/")), kMarkupOperator).value(2), QString::fromLatin1(kMarkupOperator));
}

// A chip's MAC address, as a label shows it, finds every line of it: the
// lines the report's history of it holds, with its serial number.
void TestLinePages::chipFoundByItsMac()
{
    QString lines;
    QVERIFY(m_server.psql(QStringLiteral("SELECT line::text FROM zazovod_log WHERE line->>'result' = 'ok' ORDER BY id "
                                         "LIMIT 1 OFFSET 2"),
                          &lines));
    const QJsonObject line = QJsonDocument::fromJson(lines.toUtf8()).object();
    QString mac, serial;
    for (const QJsonValue &field : line["fields"].toArray()) {
        if (field["format"].toString() == u"mac")
            mac = field["text"].toString();
        else
            serial = field["text"].toString();
    }
    QVERIFY2(!mac.isEmpty() && !serial.isEmpty(), qPrintable(lines));
    // Typed with colons and in lower case, as a scanner may give it.
    const QString typed = mac.toLower().replace(u'-', u':');
    const QJsonArray history = report({"--chip-history", mac})["history"].toArray();
    QVERIFY(!history.isEmpty());

    QUrlQuery query;
    query.addQueryItem(QStringLiteral("q"), typed);
    const QString dom = page(QStringLiteral("/chip?") + query.toString(QUrl::FullyEncoded));
    const QList<QStringList> rows = tableRows(dom, QStringLiteral("found"));
    QCOMPARE(rows.size(), history.size());
    for (const QStringList &row : rows) {
        QVERIFY2(row.value(7).contains(mac) && row.value(7).contains(serial), qPrintable(row.join(u'|')));
        QCOMPARE(row.value(6), QStringLiteral("yes"));
    }
    const QString none = page(QStringLiteral("/chip?q=02-00-00-FF-FF-FF"));
    QVERIFY2(none.contains(QStringLiteral("the log holds no chip 02-00-00-FF-FF-FF")), qPrintable(none));
}

void TestLinePages::exportReadsAsTheReportsColumns_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("report");
    QTest::newRow("the shift's lines") << "lines.csv" << QStringList{"--csv", "--table", "chips"};
    QTest::newRow("per operator") << "operators.csv" << QStringList{};
}

// The export opens as columns; the shift's lines are the report's lines of
// chips, column for column.
void TestLinePages::exportReadsAsTheReportsColumns()
{
    QFETCH(QString, file);
    QFETCH(QStringList, report);
    int status = 0;
    const QByteArray csv = fetched(m_dashboard.base + QStringLiteral("/export/") + file, &status);
    QCOMPARE(status, 200);
    const std::optional<QList<QStringList>> rows = csvRows(csv);
    QVERIFY2(rows && rows->size() > 1, csv.constData());
    for (const QStringList &row : *rows)
        QCOMPARE(row.size(), rows->front().size());
    if (report.isEmpty()) {
        QCOMPARE(rows->front(), (QStringList{"operator", "pass", "fail", "not_run", "yield_percent"}));
        QCOMPARE(rows->size(), 4);
        return;
    }
    const CliResult run = runCli(QStringList{"report", "--log", m_server.uri()} + report, config());
    QVERIFY2(run.status == 0, qPrintable(run.err));
    QCOMPARE(*rows, *csvRows(run.out));
}

// The browser's language chooses the page's, and the switch the other.
void TestLinePages::browserAskingForChineseGetsChinese()
{
    const QString chinese = page(QStringLiteral("/"), QStringLiteral("zh-CN"));
    QVERIFY2(chinese.contains(QStringLiteral("<h1>生产线现状</h1>")), qPrintable(chinese.left(2000)));
    QCOMPARE(stationRow(chinese, QString::fromLatin1(kEndedOperator)).value(9), QStringLiteral("已结束"));
    const QString english = page(QStringLiteral("/?lang=en"), QStringLiteral("zh-CN"));
    QVERIFY2(english.contains(QStringLiteral("<h1>Line now</h1>")), qPrintable(english.left(2000)));

    // A picture of it as the browser draws it: a PNG of the size asked for.
    // ZAZOVOD_LINE_SCREENSHOTS names a folder to keep the pictures in.
    const QString pictures = qEnvironmentVariable("ZAZOVOD_LINE_SCREENSHOTS", folder());
    for (const auto &[language, name] : {std::pair{"en", "line-en.png"}, std::pair{"zh-CN", "line-zh.png"}}) {
        const QString file = QDir(pictures).filePath(QString::fromLatin1(name));
        QString error;
        QVERIFY2(HeadlessBrowser(QString::fromLatin1(language)).screenshot(m_dashboard.base + "/", file, 1400, 480, &error),
                 qPrintable(error));
        const QByteArray png = readFile(file);
        QVERIFY2(png.startsWith("\x89PNG\r\n\x1a\n") && png.mid(12, 4) == "IHDR", qPrintable(file));
        QCOMPARE(qFromBigEndian<quint32>(png.constData() + 16), 1400u);
        QCOMPARE(qFromBigEndian<quint32>(png.constData() + 20), 480u);
    }
}

// A station killed without a word is shown as stopped once it has not
// been heard of for the time it promised its next heartbeat in (longer
// than a round takes), and not before; the one that waits for its
// operator is not.
void TestLinePages::killedStationShowsAsStoppedInItsTime()
{
    QCOMPARE(stationRow(page(QStringLiteral("/")), kKilledOperator).value(9), QStringLiteral("waiting"));
    QString promised;
    QVERIFY(m_server.psql(QStringLiteral("SELECT stopped_after FROM zazovod_stations WHERE operator = 'Zhang Min'"),
                          &promised));
    const double stoppedAfter = promised.toDouble();
    QVERIFY2(stoppedAfter > 0, qPrintable(promised));

    QElapsedTimer sinceKill;
    m_killed.cli.process.kill();
    sinceKill.start();
    m_killed.cli.process.waitForFinished();
    // The page is read again and again, as the browser refreshes it, until
    // the station shows as stopped: at most its promise after the kill,
    // with a browser's start on a busy machine to spare.
    const qint64 latest = qint64(stoppedAfter * 1000) + 15000;
    QString row;
    while (sinceKill.elapsed() < latest) {
        const QStringList cells = stationRow(page(QStringLiteral("/")), kKilledOperator);
        row = cells.join(u'|');
        if (cells.value(9) == u"stopped")
            break;
    }
    QVERIFY2(row.endsWith(QStringLiteral("|stopped")), qPrintable(row));
    QVERIFY2(sinceKill.elapsed() < latest, qPrintable(QString::number(sinceKill.elapsed())));
    QCOMPARE(stationRow(page(QStringLiteral("/")), kMarkupOperator).value(9), QStringLiteral("waiting"));
}

void TestLinePages::cleanupTestCase()
{
    for (StationOperator *station : {&m_waiting, &m_killed}) {
        if (station->cli.process.state() != QProcess::NotRunning) {
            station->type("q\n");
            station->finish();
        }
    }
}

QTEST_GUILESS_MAIN(TestLinePages)
#include "tst_linepages.moc"
