// SPDX-License-Identifier: GPL-3.0-or-later
// The help: F1 and 帮助 → 帮助 open it, and it explains every menu item and
// every result message the window can show, in the window's language.

#include "MainFormFixture.h"

#include "texts/WindowTexts.h"
#include "texts/Texts.h"
#include "ui/dialogs/HelpWindow.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTextBrowser>

namespace {

// The messages a chip operation, a port or a file can end with.
constexpr TextKey kResults[] = {
    TextKey::SErrPortBusy,     TextKey::SErrNoProgrammer,    TextKey::SErrFrameFormat,
    TextKey::SErrSentFrameCrc, TextKey::SErrCommandTimeout,  TextKey::SErrComm,
    TextKey::SErrIcWrite,      TextKey::SErrPowerControl,    TextKey::SErrProgrammerUnavailable,
    TextKey::SErrLineEchoes,   TextKey::SErrLineUnsteady,    TextKey::SErrReplyFrameCrc,   TextKey::SReadDone,
    TextKey::SWriteDone,       TextKey::SVerifyOk,           TextKey::SVerifyError,
    TextKey::SChipBlank,       TextKey::SChipNotBlank,       TextKey::SEraseOk,
    TextKey::SEraseFailed,     TextKey::SRegReadOk,          TextKey::SRegReadFailed,
    TextKey::SRegWriteOk,      TextKey::SRegWriteFailed,     TextKey::SHexAddressBeyondChip,
    TextKey::SAskOpenAsBin,    TextKey::SFileOpenError,
};

QString helpText(MainWindow &form)
{
    HelpWindow *help = form.helpWindow();
    return help ? help->browser()->toPlainText() : QString();
}

// The captions of the menu items a user chooses commands from: every item of
// every menu, except the chips and the ports, which are named by their family
// and their menu.
QStringList commandCaptions(QMenuBar *bar)
{
    QStringList captions;
    std::function<void(QMenu *)> walk = [&](QMenu *menu) {
        for (QAction *action : menu->actions()) {
            if (action->isSeparator())
                continue;
            captions << action->text().remove(QLatin1Char('&'));
            const QString name = action->objectName();
            if (action->menu() && name != QLatin1String("chipTypeMenu") && name != QLatin1String("portMenu"))
                walk(action->menu());
        }
    };
    for (QAction *top : bar->actions()) {
        if (top->menu()) {
            captions << top->text().remove(QLatin1Char('&'));
            walk(top->menu());
        }
    }
    return captions;
}

} // namespace

class TestHelp : public QObject {
    Q_OBJECT
private slots:
    void f1AndTheMenuOpenTheHelp();
    void helpExplainsEveryResult_data();
    void helpExplainsEveryResult();
    void helpNamesEveryMenuItem();
    void helpSaysWhatProgramDoes_data();
    void helpSaysWhatProgramDoes();
};

void TestHelp::f1AndTheMenuOpenTheHelp()
{
    MainFormFixture f;
    f.start();
    QVERIFY(!f.form->helpWindow());
    QTest::keyClick(f.form.get(), Qt::Key_F1);
    QVERIFY(f.form->helpWindow());
    QTRY_VERIFY(f.form->helpWindow()->isVisible());
    QCOMPARE(f.form->helpWindow()->windowTitle(), Text(WindowText::HelpCaption));
    // A window beside the main window, not a modal one.
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(helpText(*f.form).contains(QStringLiteral("dialout")));

    f.form->helpWindow()->close();
    QTRY_VERIFY(!f.form->helpWindow()->isVisible());
    f.form->item(QStringLiteral("help"))->trigger();
    QTRY_VERIFY(f.form->helpWindow()->isVisible());
    QCOMPARE(f.form->findChildren<HelpWindow *>().size(), 1);
}

void TestHelp::helpExplainsEveryResult_data()
{
    QTest::addColumn<int>("language");
    QTest::newRow("Chinese") << int(Language::Chinese);
    QTest::newRow("English") << int(Language::English);
}

void TestHelp::helpExplainsEveryResult()
{
    QFETCH(int, language);
    const auto lang = static_cast<Language>(language);
    HelpWindow help;
    help.showIn(lang);
    const QString text = help.browser()->toPlainText();
    QVERIFY(text.size() > 1000);
    for (TextKey key : kResults) {
        if (!text.contains(Text(key, lang)))
            QFAIL(qPrintable(QStringLiteral("the help does not explain %1: %2").arg(textKeyName(key), Text(key, lang))));
    }
    QVERIFY(text.contains(Text(WindowText::ConnectingToBox, lang)));
    // A cancelled operation's message, with the pages of a cancelled Program
    // as the help's example gives them, and the button that cancels.
    for (const QString &cancel : {Text(WindowText::OperationCancelled, lang),
                                  Text(WindowText::PagesWrittenBeforeCancel, lang).arg(12),
                                  Text(WindowText::CancelButton, lang)}) {
        if (!text.contains(cancel))
            QFAIL(qPrintable(QStringLiteral("the help does not explain %1").arg(cancel)));
    }
}

void TestHelp::helpNamesEveryMenuItem()
{
    MainFormFixture f;
    f.start();
    f.form->showHelp();
    const QString text = helpText(*f.form);
    const QStringList captions = commandCaptions(f.form->menuBar());
    QVERIFY(captions.size() > 15);
    for (const QString &caption : captions) {
        if (!text.contains(caption))
            QFAIL(qPrintable(QStringLiteral("the help does not name the menu item %1").arg(caption)));
    }
}

void TestHelp::helpSaysWhatProgramDoes_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("row");      // how F6's row of the table begins
    QTest::addColumn<QString>("nextRow");  // and the row after it
    QTest::addColumn<QStringList>("says"); // what the row says
    QTest::addColumn<QString>("notSaid");  // what it must not claim
    QTest::newRow("Chinese") << int(Language::Chinese) << "操作 → 写入数据" << "操作 → 擦除芯片"
                             << QStringList{"写入数据完成", "不读回芯片", "设置 → 写入后校验"} << "写入芯片，然后校验";
    QTest::newRow("English") << int(Language::English) << "Operation → Program data" << "Operation → Erase chip"
                             << QStringList{"programming data finished", "without reading the chip back",
                                            "Settings → Verify after programming"}
                             << "then verifies it";
}

// F6 writes without reading back unless the verify after it is chosen: the
// help says both, and no longer that Program verifies.
void TestHelp::helpSaysWhatProgramDoes()
{
    QFETCH(int, language);
    QFETCH(QString, row);
    QFETCH(QString, nextRow);
    QFETCH(QStringList, says);
    QFETCH(QString, notSaid);
    HelpWindow help;
    help.showIn(static_cast<Language>(language));
    const QString text = help.browser()->toPlainText();
    const qsizetype at = text.indexOf(row);
    QVERIFY2(at >= 0, qPrintable(row));
    const qsizetype next = text.indexOf(nextRow, at);
    QVERIFY2(next > at, qPrintable(nextRow));
    const QString f6 = text.mid(at, next - at);
    QVERIFY2(f6.contains(QStringLiteral("F6")), qPrintable(f6));
    for (const QString &part : says)
        QVERIFY2(f6.contains(part), qPrintable(f6));
    QVERIFY2(!text.contains(notSaid), qPrintable(notSaid));
}

QTEST_MAIN(TestHelp)
#include "tst_help.moc"
