// SPDX-License-Identifier: GPL-3.0-or-later
#include "messages/ReplyCodeMessages.h"
#include "texts/Texts.h"

#include <QTest>

// Checks which message a reply code from the box gets when looked up by the code alone, including
// the one code that has none.
class TestReplyCodes : public QObject {
    Q_OBJECT
private slots:
    void replyCodeHasItsMessage_data();
    void replyCodeHasItsMessage();
};

void TestReplyCodes::replyCodeHasItsMessage_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message"); // empty: no message at all
    const QString unavailable = QStringLiteral("编程器不可用或通讯错误");
    QTest::newRow("10") << 10 << QStringLiteral("数据帧格式错误或未知的错误");
    // No message at all, which is not the same as the general text that unlisted codes get.
    QTest::newRow("11") << 11 << QString();
    QTest::newRow("12") << 12 << QStringLiteral("发送的数据帧CRC错误");
    QTest::newRow("13") << 13 << QStringLiteral("发送命令超时");
    QTest::newRow("14") << 14 << QStringLiteral("通讯错误！");
    QTest::newRow("15") << 15 << QStringLiteral("IC写入失败");
    QTest::newRow("19") << 19 << QStringLiteral("电源控制错误");
    // Codes without a text of their own, among them 0, 255 and the gaps around the listed ones. 16
    // is here too, although a finished erase reports it: the lookup does not know the operation.
    for (int code : {0, 4, 9, 16, 17, 18, 20, 255})
        QTest::newRow(qPrintable(QString::number(code))) << code << unavailable;
}

void TestReplyCodes::replyCodeHasItsMessage()
{
    QFETCH(int, code);
    QFETCH(QString, message);
    const auto key = replyCodeMessage(std::uint8_t(code));
    // A missing key becomes an empty string, which is how the table writes "no message".
    QCOMPARE(key ? Text(*key) : QString(), message);
}

QTEST_GUILESS_MAIN(TestReplyCodes)
#include "tst_replycodes.moc"
