// SPDX-License-Identifier: GPL-3.0-or-later
// Who may read the line's dashboard, and what it never shows. The test
// runs in a network namespace of its own (see CMakeLists.txt) whose
// loopback also carries 192.0.2.1, an address of "another machine" that
// is this one: a request from it comes from beyond loopback. Without the
// token such a request gets 401 (in a browser too), with it the page; a
// request from loopback needs none; listening beyond loopback without a
// token file is refused at start; the database's URI and the token appear
// in no page, no message and not in the process list.

#include "DashboardProcess.h"
#include "HeadlessBrowser.h"

#include "../cli/CliProcess.h"

#include "support/PostgresServer.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkInterface>
#include <QNetworkReply>
#include <QTest>

namespace {
constexpr const char *kOtherAddress = "192.0.2.1";
constexpr const char *kToken = "k3v9-line-dashboard-token-71";

struct Fetched {
    int status = 0;
    QByteArray body;
    QByteArray asksFor; // its WWW-Authenticate header
};

// A GET of `url` with `authorization` (none when empty), as a script sends it.
Fetched fetched(const QString &url, const QByteArray &authorization)
{
    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(url)};
    if (!authorization.isEmpty())
        request.setRawHeader("Authorization", authorization);
    QNetworkReply *reply = manager.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    Fetched result{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll(),
                   reply->rawHeader("WWW-Authenticate")};
    reply->deleteLater();
    return result;
}

QByteArray basic(const QByteArray &user, const QByteArray &password)
{
    return "Basic " + (user + ':' + password).toBase64();
}
} // namespace

class TestLineAccess : public CliTestCase {
    Q_OBJECT
private slots:
    void initTestCase();
    void tokenNeededBeyondLoopback_data();
    void tokenNeededBeyondLoopback();
    void browserSeesThePageOnlyWithTheToken();
    void startRefusedBeyondLoopbackWithoutAToken_data();
    void startRefusedBeyondLoopbackWithoutAToken();
    void uriAndTokenNeverShown();
    void databaseThatCannotBeReadIsSaidWithoutItsUri();

private:
    QString other() const { return m_base.arg(QString::fromLatin1(kOtherAddress)); }
    QString loopback() const { return m_base.arg(QStringLiteral("127.0.0.1")); }

    PostgresServer m_server;
    DashboardProcess m_dashboard;
    QString m_base; // "http://%1:PORT"
};

void TestLineAccess::initTestCase()
{
    renewFolder();
    QVERIFY2(QNetworkInterface::allAddresses().contains(QHostAddress(QString::fromLatin1(kOtherAddress))),
             "run in the network namespace CMakeLists.txt sets up, whose loopback carries 192.0.2.1");
    QString error;
    QVERIFY2(m_server.start(&error), qPrintable(error));
    const CliResult made = runCli({"db-init", m_server.uri()}, config());
    QVERIFY2(made.status == 0, qPrintable(made.err));
    QVERIFY(writeFile(path("token"), QByteArray(kToken) + '\n'));
    QVERIFY2(m_dashboard.start({m_server.uri(), "--listen", "0.0.0.0:0", "--token-file", path("token")}),
             qPrintable(m_dashboard.err));
    m_base = m_dashboard.base;
    m_base.replace(QStringLiteral("0.0.0.0"), QStringLiteral("%1"));
}

void TestLineAccess::tokenNeededBeyondLoopback_data()
{
    QTest::addColumn<bool>("fromLoopback");
    QTest::addColumn<QByteArray>("authorization");
    QTest::addColumn<int>("status");
    QTest::newRow("from loopback, no token") << true << QByteArray() << 200;
    QTest::newRow("from beyond, no token") << false << QByteArray() << 401;
    QTest::newRow("from beyond, a wrong bearer token") << false << QByteArray("Bearer k3v9-line-dashboard-token-72") << 401;
    QTest::newRow("from beyond, the token's start") << false << QByteArray("Bearer k3v9-line-dashboard") << 401;
    QTest::newRow("from beyond, a wrong password") << false << basic("li", "k3v9") << 401;
    QTest::newRow("from beyond, the bearer token") << false << QByteArray("Bearer ") + kToken << 200;
    QTest::newRow("from beyond, the token as password") << false << basic("li", kToken) << 200;
}

// A request from beyond loopback sees a page only with the token.
void TestLineAccess::tokenNeededBeyondLoopback()
{
    QFETCH(bool, fromLoopback);
    QFETCH(QByteArray, authorization);
    QFETCH(int, status);
    for (const QString &path : {QStringLiteral("/"), QStringLiteral("/shift"), QStringLiteral("/export/lines.csv")}) {
        const Fetched answer = fetched((fromLoopback ? loopback() : other()) + path, authorization);
        QVERIFY2(answer.status == status, qPrintable(path + u' ' + QString::number(answer.status)));
        if (status == 401) {
            QVERIFY(answer.asksFor.startsWith("Basic "));
            QVERIFY2(answer.body.contains("<h1>a token is needed</h1>"), answer.body.constData());
        }
    }
}

// A browser that comes without the token is not shown the page (a
// browser with a window asks for the token then; one without a window
// gives up), given as the password, the token shows it.
void TestLineAccess::browserSeesThePageOnlyWithTheToken()
{
    QString error;
    const QString refused = HeadlessBrowser().dom(other() + QStringLiteral("/"), &error);
    QVERIFY2(!refused.contains(QStringLiteral("no station has reported yet")), qPrintable(refused));
    QString given = other();
    given.replace(QStringLiteral("http://"), QStringLiteral("http://li:%1@").arg(QString::fromLatin1(kToken)));
    const QString shown = HeadlessBrowser().dom(given + QStringLiteral("/"), &error);
    QVERIFY2(shown.contains(QStringLiteral("no station has reported yet")), qPrintable(shown + error));
}

void TestLineAccess::startRefusedBeyondLoopbackWithoutAToken_data()
{
    QTest::addColumn<QString>("listen");
    QTest::newRow("another address") << QStringLiteral("192.0.2.1:0");
    QTest::newRow("every address") << QStringLiteral("0.0.0.0:0");
    QTest::newRow("every IPv6 address") << QStringLiteral("[::]:0");
}

void TestLineAccess::startRefusedBeyondLoopbackWithoutAToken()
{
    QFETCH(QString, listen);
    DashboardProcess refused;
    QCOMPARE(refused.runToEnd({m_server.uri(), "--listen", listen}), 2);
    QVERIFY2(refused.err.contains(QStringLiteral("listening beyond loopback (%1) needs --token-file").arg(listen)),
             qPrintable(refused.err));
}

// Neither the URI nor the token is in a page, in what the program wrote
// or in its command line as the process list shows it; a URI with a
// password is refused without repeating it.
void TestLineAccess::uriAndTokenNeverShown()
{
    const QString uri = m_server.uri();
    const QByteArray secrets[] = {uri.toUtf8(), m_server.socketFolder().toUtf8(), kToken};
    QByteArray seen;
    for (const QString &path : {QStringLiteral("/"), QStringLiteral("/shift"), QStringLiteral("/chip?q=1000"),
                                QStringLiteral("/export"), QStringLiteral("/export/lines.json"),
                                QStringLiteral("/nowhere")})
        seen += fetched(other() + path, QByteArray("Bearer ") + kToken).body;
    QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(m_dashboard.process.processId()));
    QVERIFY(commandLine.open(QIODevice::ReadOnly));
    const QByteArray listed = commandLine.readAll();
    QVERIFY2(listed.contains("--token-file"), listed.constData());
    m_dashboard.readWhatCame();
    for (const QByteArray &secret : secrets) {
        QVERIFY2(!seen.contains(secret), secret.constData());
        QVERIFY2(!listed.contains(secret), listed.constData());
        QVERIFY2(!m_dashboard.err.toUtf8().contains(secret), qPrintable(m_dashboard.err));
    }

    DashboardProcess withPassword;
    const QString given = QStringLiteral("postgresql://zazovod:s3cret-pw@/line?host=%1").arg(m_server.socketFolder());
    QCOMPARE(withPassword.runToEnd({given}), 2);
    QVERIFY2(withPassword.err.contains(QStringLiteral("the database URI holds a password")), qPrintable(withPassword.err));
    QVERIFY2(!withPassword.err.contains(QStringLiteral("s3cret-pw")), qPrintable(withPassword.err));
}

// While the database is away, the pages say so (503), the program writes
// it once, and neither names the URI; once it is back the pages are.
void TestLineAccess::databaseThatCannotBeReadIsSaidWithoutItsUri()
{
    QVERIFY(m_server.stopFor(QStringLiteral("fast")));
    const Fetched away = fetched(loopback() + QStringLiteral("/"), {});
    QCOMPARE(away.status, 503);
    QVERIFY2(away.body.contains("cannot read the database"), away.body.constData());
    QVERIFY(!away.body.contains(m_server.socketFolder().toUtf8()));
    QVERIFY(m_server.startAgain());
    const Fetched back = fetched(loopback() + QStringLiteral("/"), {});
    QCOMPARE(back.status, 200);
    m_dashboard.readWhatCame();
    QVERIFY2(m_dashboard.err.contains(QStringLiteral("cannot read the line's database")), qPrintable(m_dashboard.err));
    QVERIFY2(m_dashboard.err.contains(QStringLiteral("the database can be read again")), qPrintable(m_dashboard.err));
    QVERIFY2(!m_dashboard.err.contains(m_server.socketFolder()), qPrintable(m_dashboard.err));
}

QTEST_GUILESS_MAIN(TestLineAccess)
#include "tst_lineaccess.moc"
