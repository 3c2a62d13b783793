// SPDX-License-Identifier: GPL-3.0-or-later
// The window's language: the locale's (Chinese under a Chinese locale or
// none, English under any other), or the one chosen under 设置 → 语言 /
// Language, which changes every text at once and is kept for the next start.
// Under English no Chinese character is left in the menus, the toolbar's
// hints, the status bar, the dialogs, the message boxes or Qt's own dialogs;
// under Chinese every text is the table's Chinese one.

#include "MainFormFixture.h"

#include "texts/WindowTexts.h"
#include "texts/Texts.h"
#include "ui/dialogs/AboutBox.h"
#include "ui/dialogs/OperationDialog.h"
#include "ui/frame/ToolBar.h"
#include "ui/language/WindowLanguage.h"

#include <QAbstractButton>
#include <QAction>
#include <QFileDialog>
#include <QGroupBox>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

namespace {

// The locale of the test's process, as a user's session sets it.
struct Locale {
    explicit Locale(const QByteArray &lang)
    {
        qunsetenv("LC_ALL");
        qunsetenv("LC_MESSAGES");
        qputenv("LANG", lang);
    }
    ~Locale() { qputenv("LANG", "C.UTF-8"); }
};

// Every text a widget and its children show: captions, labels, buttons,
// group titles, tooltips, and the items of the menus and actions they hold.
QStringList shownTexts(QWidget *root)
{
    QStringList texts{root->windowTitle(), root->toolTip()};
    for (QWidget *widget : root->findChildren<QWidget *>()) {
        texts << widget->toolTip();
        if (auto *label = qobject_cast<QLabel *>(widget))
            texts << label->text();
        if (auto *button = qobject_cast<QAbstractButton *>(widget))
            texts << button->text();
        if (auto *group = qobject_cast<QGroupBox *>(widget))
            texts << group->title();
    }
    for (QAction *action : root->findChildren<QAction *>())
        texts << action->text() << action->toolTip();
    for (QMenu *menu : root->findChildren<QMenu *>())
        texts << menu->title();
    texts.removeAll(QString());
    return texts;
}

QStringList withChinese(const QStringList &texts)
{
    static const QRegularExpression cjk(QStringLiteral("[\\x{3000}-\\x{303F}\\x{4E00}-\\x{9FFF}\\x{FF00}-\\x{FFEF}]"));
    QStringList found;
    for (const QString &text : texts) {
        if (text.contains(cjk))
            found << text;
    }
    return found;
}

// The hints the toolbar shows when the pointer rests on its buttons.
QStringList toolbarHints(MainWindow &form)
{
    QStringList hints;
    for (QToolButton *button : form.findChildren<ToolBar *>().constFirst()->findChildren<QToolButton *>()) {
        QHelpEvent rest(QEvent::ToolTip, QPoint(2, 2), button->mapToGlobal(QPoint(2, 2)));
        QCoreApplication::sendEvent(button, &rest);
        if (QToolTip::isVisible())
            hints << QToolTip::text();
        QToolTip::hideText();
    }
    return hints;
}

// Opens each operation dialog with its key, as a user does, and takes what
// it shows.
QStringList dialogTexts(MainFormFixture &f)
{
    QStringList texts;
    for (const auto &[chip, keys] : {std::pair{"C25010", std::vector{Qt::Key_F5, Qt::Key_F6, Qt::Key_F8, Qt::Key_F9, Qt::Key_F10}},
                                    std::pair{"B93C46A", std::vector{Qt::Key_F7}}}) {
        f.form->item(QString::fromLatin1(chip))->trigger();
        for (Qt::Key key : keys) {
            bool opened = false;
            whenModal([&](QWidget *modal) {
                if (!modal)
                    return;
                opened = true;
                texts << shownTexts(modal);
                modal->close();
            });
            f.form->activateWindow();
            QTest::keyClick(f.form.get(), key);
            QCoreApplication::processEvents();
            if (!opened)
                texts << QStringLiteral("(key %1 opened no dialog)").arg(key);
        }
    }
    return texts;
}

// What a user meets in one pass over the window.
QStringList everythingShown(MainFormFixture &f)
{
    // The port items name their devices when the list opens.
    emit f.form->item(QStringLiteral("portMenu"))->menu()->aboutToShow();
    QStringList texts = shownTexts(f.form.get()) + toolbarHints(*f.form) + dialogTexts(f);
    f.form->showAbout();
    texts << shownTexts(f.form->aboutBox());
    f.form->aboutBox()->close();
    // A port that does not open: the message box's caption and text.
    f.port.unavailable.insert(QStringLiteral("COM2"));
    f.form->item(QStringLiteral("COM2"))->trigger();
    for (const auto &[caption, text] : f.prompts->messages)
        texts << caption << text;
    // Qt's own open dialog.
    QFileDialog files(f.form.get());
    files.setOption(QFileDialog::DontUseNativeDialog);
    texts << shownTexts(&files);
    return texts;
}

PortDescriber namedDevices()
{
    PortDescriber describer;
    describer.device = [](const QString &port) { return port == QLatin1String("COM1") ? QStringLiteral("/dev/ttyUSB0") : QString(); };
    return describer;
}

} // namespace

class TestLanguage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs); }
    void languageOfTheLocale_data();
    void languageOfTheLocale();
    void everyTextInTheLocalesLanguage_data();
    void everyTextInTheLocalesLanguage();
    void chosenLanguageChangesEverythingAndIsKept();
};

void TestLanguage::languageOfTheLocale_data()
{
    QTest::addColumn<QString>("lcAll");
    QTest::addColumn<QString>("lcMessages");
    QTest::addColumn<QString>("lang");
    QTest::addColumn<bool>("chinese");
    QTest::newRow("nothing set") << "" << "" << "" << true;
    QTest::newRow("C") << "" << "" << "C" << true;
    QTest::newRow("C.UTF-8") << "" << "" << "C.UTF-8" << true;
    QTest::newRow("POSIX") << "POSIX" << "" << "en_US.UTF-8" << true;
    QTest::newRow("zh_CN") << "" << "" << "zh_CN.UTF-8" << true;
    QTest::newRow("zh_TW") << "" << "" << "zh_TW.UTF-8" << true;
    QTest::newRow("en_US") << "" << "" << "en_US.UTF-8" << false;
    QTest::newRow("de_DE") << "" << "" << "de_DE.UTF-8" << false;
    QTest::newRow("LC_ALL over LANG") << "en_GB.UTF-8" << "" << "zh_CN.UTF-8" << false;
    QTest::newRow("LC_MESSAGES over LANG") << "" << "zh_CN.UTF-8" << "en_US.UTF-8" << true;
}

void TestLanguage::languageOfTheLocale()
{
    QFETCH(QString, lcAll);
    QFETCH(QString, lcMessages);
    QFETCH(QString, lang);
    QFETCH(bool, chinese);
    QCOMPARE(windowLanguageOfLocale(lcAll, lcMessages, lang) == Language::Chinese, chinese);
}

void TestLanguage::everyTextInTheLocalesLanguage_data()
{
    QTest::addColumn<QByteArray>("lang");
    QTest::addColumn<bool>("chinese");
    QTest::newRow("en_US") << QByteArray("en_US.UTF-8") << false;
    QTest::newRow("zh_CN") << QByteArray("zh_CN.UTF-8") << true;
    QTest::newRow("C") << QByteArray("C") << true;
}

void TestLanguage::everyTextInTheLocalesLanguage()
{
    QFETCH(QByteArray, lang);
    QFETCH(bool, chinese);
    Locale locale(lang);
    MainFormFixture f(false, namedDevices());
    f.start();
    const QStringList shown = everythingShown(f);
    QVERIFY(!shown.filter(QStringLiteral("opened no dialog")).size());
    const Language language = chinese ? Language::Chinese : Language::English;

    if (!chinese) {
        QCOMPARE(withChinese(shown), QStringList());
    } else {
        // The texts of the table, as they were.
        for (TextKey key : {TextKey::SMenuFile, TextKey::SMenuRead, TextKey::SBufferGroup, TextKey::SReadTitle,
                            TextKey::SButtonRead, TextKey::SButtonExit, TextKey::SVerifyCaption, TextKey::SEraseConfirm,
                            TextKey::SRegBitsNote, TextKey::SErrPortBusy})
            QVERIFY2(shown.contains(Text(key, Language::Chinese)), textKeyName(key));
        for (const char *text : {"关于......", "关　闭", "打开", "烧录数据", "片擦除", "清空缓冲区", "读出后再读一次核对",
                                 "COM1：/dev/ttyUSB0", "COM2：没有对应的设备"})
            QVERIFY2(shown.contains(QString::fromUtf8(text)), text);
        // Qt's own dialog speaks Chinese too.
        QVERIFY(!withChinese(shownTexts(new QFileDialog(f.form.get()))).isEmpty());
    }
    QCOMPARE(f.form->windowTitle(), Text(TextKey::SMainCaption, language));
    // The About box names the licence, in the locale's language.
    QVERIFY(shown.contains(Text(WindowText::AboutLicence, language)));
    QVERIFY(f.form->chipLabelText().startsWith(Text(WindowText::CurrentChip, language)));
    QVERIFY(f.form->statusText(StatusPanel::Checksum).startsWith(Text(TextKey::SChecksum, language)));
}

void TestLanguage::chosenLanguageChangesEverythingAndIsKept()
{
    Locale locale("C.UTF-8");
    MainFormFixture f;
    f.start();
    QAction *english = f.form->item(QStringLiteral("languageEnglish"));
    QVERIFY(f.form->item(QStringLiteral("languageSystem"))->isChecked());
    QCOMPARE(f.form->item(QStringLiteral("fileMenu"))->text(), QStringLiteral("文件"));
    const QString fileName = QStringLiteral("[/tmp/image.bin]");
    f.form->services().setStatusText(StatusPanel::FileName, fileName);
    const QString checksum = f.form->statusText(StatusPanel::Checksum).mid(Text(TextKey::SChecksum).size());

    // Through the menu, as a user chooses it.
    QMenu *settings = f.form->item(QStringLiteral("settingsMenu"))->menu();
    QMenu *languages = f.form->item(QStringLiteral("languageMenu"))->menu();
    QMenuBar *bar = f.form->menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(settings->menuAction()).center());
    QTRY_VERIFY(settings->isVisible());
    QTest::mouseClick(settings, Qt::LeftButton, {}, settings->actionGeometry(languages->menuAction()).center());
    QTRY_VERIFY(languages->isVisible());
    QTest::mouseClick(languages, Qt::LeftButton, {}, languages->actionGeometry(english).center());
    QTRY_COMPARE(f.form->item(QStringLiteral("fileMenu"))->text(), QStringLiteral("File"));
    QVERIFY(english->isChecked());
    QCOMPARE(f.form->windowTitle(), Text(TextKey::SMainCaption, Language::English));
    QCOMPARE(f.form->statusText(StatusPanel::Checksum), Text(TextKey::SChecksum, Language::English) + checksum);
    QCOMPARE(f.form->statusText(StatusPanel::FileName), fileName);
    QCOMPARE(f.form->chipLabelText(), QStringLiteral("Chip: 24C01---128"));
    QCOMPARE(withChinese(shownTexts(f.form.get())), QStringList());
    QCOMPARE(IsolatedSettings::stored(QStringLiteral("Language")).toString(), QStringLiteral("en"));

    // The next start, on the same settings, under the same locale.
    f.form = std::make_unique<MainWindow>(f.port, std::make_unique<FakeLinkClock>(), std::make_unique<ScriptedPrompts>());
    f.start();
    QCOMPARE(f.form->item(QStringLiteral("fileMenu"))->text(), QStringLiteral("File"));
    QVERIFY(f.form->item(QStringLiteral("languageEnglish"))->isChecked());

    // Following the system again: the locale is none, so Chinese.
    f.form->item(QStringLiteral("languageSystem"))->trigger();
    QTRY_COMPARE(f.form->item(QStringLiteral("fileMenu"))->text(), QStringLiteral("文件"));
    QCOMPARE(f.form->windowTitle(), Text(TextKey::SMainCaption, Language::Chinese));
    QCOMPARE(f.form->chipLabelText(), QStringLiteral("当前芯片：24C01---128"));
    QCOMPARE(IsolatedSettings::stored(QStringLiteral("Language")).toString(), QStringLiteral("system"));
}

QTEST_MAIN(TestLanguage)
#include "tst_language.moc"
