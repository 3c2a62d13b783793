// SPDX-License-Identifier: GPL-3.0-or-later
// The dashboard's small rules, over the inputs a browser, a user and a
// script give them: which language a browser gets, which addresses and
// ports --listen takes, and which requests the token admits.

#include "line/AccessToken.h"
#include "line/LineOptions.h"
#include "line/PageLanguage.h"

#include <QTest>

class TestLinePieces : public QObject {
    Q_OBJECT
private slots:
    void languageOfTheBrowser_data();
    void languageOfTheBrowser();
    void listenAddress_data();
    void listenAddress();
    void admitted_data();
    void admitted();
};

void TestLinePieces::languageOfTheBrowser_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QByteArray>("acceptLanguage");
    QTest::addColumn<bool>("chinese");
    QTest::newRow("nothing said") << QString() << QByteArray() << false;
    QTest::newRow("Simplified Chinese") << QString() << QByteArray("zh-CN,zh;q=0.9,en;q=0.8") << true;
    QTest::newRow("Chinese alone") << QString() << QByteArray("zh") << true;
    QTest::newRow("Hans script") << QString() << QByteArray("zh-Hans-CN") << true;
    QTest::newRow("Traditional, Taiwan") << QString() << QByteArray("zh-TW,zh;q=0.5") << false;
    QTest::newRow("Traditional, Hant") << QString() << QByteArray("zh-Hant") << false;
    QTest::newRow("English first") << QString() << QByteArray("en-GB,zh-CN;q=0.7") << false;
    QTest::newRow("Chinese weighed higher") << QString() << QByteArray("en;q=0.3, zh-CN;q=0.8") << true;
    QTest::newRow("German, then Chinese") << QString() << QByteArray("de-DE,zh;q=0.5") << true;
    QTest::newRow("German alone") << QString() << QByteArray("de-DE,fr") << false;
    QTest::newRow("Chinese refused") << QString() << QByteArray("zh;q=0, en;q=0.1") << false;
    QTest::newRow("switched to English") << QStringLiteral("en") << QByteArray("zh-CN") << false;
    QTest::newRow("switched to Chinese") << QStringLiteral("zh") << QByteArray("en-US") << true;
    QTest::newRow("a switch it does not know") << QStringLiteral("fr") << QByteArray("zh-CN") << true;
}

void TestLinePieces::languageOfTheBrowser()
{
    QFETCH(QString, chosen);
    QFETCH(QByteArray, acceptLanguage);
    QFETCH(bool, chinese);
    QCOMPARE(pageLanguage(chosen, acceptLanguage) == Language::Chinese, chinese);
}

void TestLinePieces::listenAddress_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("address"); // empty: refused
    QTest::addColumn<int>("port");
    QTest::newRow("loopback") << "127.0.0.1:8470" << "127.0.0.1" << 8470;
    QTest::newRow("every address") << "0.0.0.0:80" << "0.0.0.0" << 80;
    QTest::newRow("IPv6 loopback") << "[::1]:8470" << "::1" << 8470;
    QTest::newRow("any free port") << "127.0.0.1:0" << "127.0.0.1" << 0;
    QTest::newRow("no port") << "127.0.0.1" << QString() << 0;
    QTest::newRow("port too high") << "127.0.0.1:65536" << QString() << 0;
    QTest::newRow("port not a number") << "127.0.0.1:http" << QString() << 0;
    QTest::newRow("a name, not an address") << "localhost:8470" << QString() << 0;
    QTest::newRow("IPv6 without brackets") << "::1:8470" << QString() << 0;
    QTest::newRow("nothing before the port") << ":8470" << QString() << 0;
}

void TestLinePieces::listenAddress()
{
    QFETCH(QString, text);
    QFETCH(QString, address);
    QFETCH(int, port);
    const auto parsed = parseListenAddress(text);
    QCOMPARE(parsed.has_value(), !address.isEmpty());
    if (!parsed)
        return;
    QCOMPARE(parsed->first, QHostAddress(address));
    QCOMPARE(int(parsed->second), port);
    QCOMPARE(listenAddressText(parsed->first, parsed->second), text);
}

void TestLinePieces::admitted_data()
{
    const QByteArray token = "k3v9-line-dashboard-token-71";
    QTest::addColumn<QString>("from");
    QTest::addColumn<QByteArray>("authorization");
    QTest::addColumn<bool>("admitted");
    QTest::newRow("loopback") << "127.0.0.1" << QByteArray() << true;
    QTest::newRow("loopback, another of its addresses") << "127.0.0.2" << QByteArray() << true;
    QTest::newRow("IPv6 loopback") << "::1" << QByteArray() << true;
    QTest::newRow("loopback as IPv6 sees IPv4") << "::ffff:127.0.0.1" << QByteArray() << true;
    QTest::newRow("beyond, nothing") << "192.0.2.7" << QByteArray() << false;
    QTest::newRow("beyond, as IPv6 sees IPv4") << "::ffff:192.0.2.7" << QByteArray() << false;
    QTest::newRow("beyond, bearer") << "192.0.2.7" << "Bearer " + token << true;
    QTest::newRow("beyond, bearer in other case") << "192.0.2.7" << "bearer " + token << true;
    QTest::newRow("beyond, bearer one longer") << "192.0.2.7" << "Bearer " + token + "2" << false;
    QTest::newRow("beyond, bearer one shorter") << "192.0.2.7" << "Bearer " + token.chopped(1) << false;
    QTest::newRow("beyond, empty bearer") << "192.0.2.7" << QByteArray("Bearer ") << false;
    QTest::newRow("beyond, basic") << "192.0.2.7" << "Basic " + ("li:" + token).toBase64() << true;
    QTest::newRow("beyond, basic without a user") << "192.0.2.7" << "Basic " + (":" + token).toBase64() << true;
    QTest::newRow("beyond, basic, the token as user") << "192.0.2.7" << "Basic " + (token + ":").toBase64() << false;
    QTest::newRow("beyond, the token alone") << "192.0.2.7" << token << false;
}

void TestLinePieces::admitted()
{
    QFETCH(QString, from);
    QFETCH(QByteArray, authorization);
    QFETCH(bool, admitted);
    QCOMPARE(requestAdmitted(QHostAddress(from), authorization, "k3v9-line-dashboard-token-71"), admitted);
}

QTEST_GUILESS_MAIN(TestLinePieces)
#include "tst_linepieces.moc"
