// SPDX-License-Identifier: GPL-3.0-or-later
#include "texts/Language.h"
#include "texts/Texts.h"

#include <QSet>
#include <QTest>

// Checks the program's texts against spelled-out expected values, and the language each front end
// takes from a locale setting. Qt Test runs the private slots in order and calls each slot once
// per row that its _data twin adds, so the column names and types there must match the QFETCH
// lines. The slots share no state.
class TestTexts : public QObject {
    Q_OBJECT
private slots:
    void tableIsCompleteAndUnique();
    void exactTexts_data();
    void exactTexts();
    void mainCaptionHasItsParts();
    void localeChoosesEachFrontEndsLanguage_data();
    void localeChoosesEachFrontEndsLanguage();
};

// Casts 0 to kTextCount - 1 to TextKey, which presupposes keys numbered from 0 without gaps.
void TestTexts::tableIsCompleteAndUnique()
{
    // Pinned by hand: adding or removing a text fails here until the number changes with it.
    QCOMPARE(kTextCount, 79);
    QSet<QString> names;
    for (int i = 0; i < kTextCount; ++i) {
        const auto key = TextKey(i);
        QVERIFY2(!Text(key).isEmpty(), textKeyName(key));
        names.insert(QString::fromLatin1(textKeyName(key)));
    }
    // The set drops duplicates, so two keys sharing a name would leave 78 names against 79 keys.
    QCOMPARE(names.size(), kTextCount);
}

void TestTexts::exactTexts_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("length");
    // The key travels as an int, which needs no metatype declaration, and its name labels the row
    // in a failure. The length is counted by hand in UTF-16 units as a second check on the
    // literal: 确, U+3000 and 定 make 3.
    auto row = [](TextKey key, const char16_t *text, int length) {
        QTest::newRow(textKeyName(key)) << int(key) << QString::fromUtf16(text) << length;
    };
    // Spaced words: one U+3000 between the two characters.
    row(TextKey::SButtonOk, u"确\u3000定", 3);
    row(TextKey::SButtonExit, u"退\u3000出", 3);
    row(TextKey::SButtonRead, u"读\u3000取", 3);
    row(TextKey::SButtonWrite, u"写\u3000入", 3);
    row(TextKey::SVerifyCaption, u"校\u3000验", 3);
    row(TextKey::SBlankCheckCaption, u"查\u3000空", 3);
    row(TextKey::SEraseCaption, u"擦\u3000除", 3);
    row(TextKey::SEraseGroup, u"提\u3000示", 3);
    row(TextKey::SCaptionInfo, u"信\u3000息", 3);
    // Colons: ASCII after the buffer size, full-width after checksum and file name.
    row(TextKey::SBufferSize, u"\u3000缓冲区大小:", 7);
    row(TextKey::SChecksum, u"校验和\uFF1A", 4);
    row(TextKey::SFileName, u"文件名\uFF1A", 4);
    // ASCII commas, full-width question mark and exclamation mark.
    row(TextKey::SAskOpenAsBin, u"非Hex文件或文件损坏,以Bin格式打开\uFF1F", 21);
    row(TextKey::SErrNoProgrammer, u"没有连接编程器,通讯中断或设备超时", 17);
    row(TextKey::SErrComm, u"通讯错误\uFF01", 5);
    row(TextKey::SEraseConfirm, u"擦除芯片中所有数据\uFF0C继续吗\uFF1F", 14);
    // The spaces around the verify count.
    row(TextKey::SVerifyErrorCountPrefix, u"共有错误字节 ", 7);
    row(TextKey::SVerifyErrorCountSuffix, u" 个", 2);
    // Two keys may carry the same text; what must be unique is the key's name.
    row(TextKey::SMenuHelp, u"帮助", 2);
    row(TextKey::SMenuHelpItem, u"帮助", 2);
    row(TextKey::SRegistrySection, u"Rodozu读写器", 9);
    row(TextKey::SHexAddressBeyondChip, u"文件数据地址大于当前芯片最大储存地址\u3002", 19);
}

void TestTexts::exactTexts()
{
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(int, length);
    QCOMPARE(Text(TextKey(key)), text);
    QCOMPARE(Text(TextKey(key)).size(), length);
}

void TestTexts::mainCaptionHasItsParts()
{
    // An ASCII space, a description, U+3000, the maker, U+3000, an address.
    const QString caption = Text(TextKey::SMainCaption);
    QVERIFY(caption.startsWith(QLatin1Char(' ')));
    // mid(1) drops the leading space. A doubled U+3000 would yield an empty fourth part and fail
    // the count.
    const QStringList parts = caption.mid(1).split(QChar(0x3000));
    // QCOMPARE leaves the function on failure, so parts[2] below is reached with three parts
    // present.
    QCOMPARE(parts.size(), 3);
    for (const QString &part : parts)
        QVERIFY(!part.trimmed().isEmpty());
    QVERIFY(parts[2].contains(QLatin1Char('@')));
    QVERIFY(Text(TextKey::SContactMail).contains(QLatin1Char('@')));
}

// One rule for both front ends, with each one's part: the window speaks
// Chinese under any Chinese locale and under none; the command line only
// under a Simplified Chinese one.
void TestTexts::localeChoosesEachFrontEndsLanguage_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<bool>("windowChinese");
    QTest::addColumn<bool>("commandLineChinese");
    QTest::newRow("zh_CN") << "zh_CN.UTF-8" << true << true;
    QTest::newRow("zh_SG") << "zh_SG" << true << true;
    QTest::newRow("zh") << "zh" << true << true;
    QTest::newRow("zh_TW") << "zh_TW.UTF-8" << true << false;
    QTest::newRow("zh_HK") << "zh_HK.UTF-8" << true << false;
    QTest::newRow("zh_MO") << "zh_MO" << true << false;
    // Here a script stands between language and territory, so the territory is not the second
    // field.
    QTest::newRow("zh_Hant") << "zh_Hant_TW.UTF-8" << true << false;
    QTest::newRow("C") << "C" << true << false;
    QTest::newRow("C.UTF-8") << "C.UTF-8" << true << false;
    QTest::newRow("POSIX") << "POSIX" << true << false;
    QTest::newRow("none") << "" << true << false;
    QTest::newRow("en_US") << "en_US.UTF-8" << false << false;
    QTest::newRow("de_DE") << "de_DE.UTF-8" << false << false;
    // A language's name is not its code: without zh, neither front end turns Chinese.
    QTest::newRow("Chinese spelled out") << "Chinese" << false << false;
}

void TestTexts::localeChoosesEachFrontEndsLanguage()
{
    QFETCH(QString, setting);
    QFETCH(bool, windowChinese);
    QFETCH(bool, commandLineChinese);
    // Compares two bools, so a false row says that the language is not Chinese, not which one it
    // is.
    QCOMPARE(languageOfLocale(setting, FrontEnd::Window) == Language::Chinese, windowChinese);
    QCOMPARE(languageOfLocale(setting, FrontEnd::CommandLine) == Language::Chinese, commandLineChinese);
}

// Runs on a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestTexts)
#include "tst_texts.moc"
