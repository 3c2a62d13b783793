// SPDX-License-Identifier: GPL-3.0-or-later
// What the window says when an operation ends, read from its message boxes
// as a person reads them, through a real X server with a window manager:
// in the English window every result of Read, Program, Verify, Blank check,
// Erase and the register dialog is English, success and failure alike, and
// the words follow the language chosen in the menu. Run under
// with_x_session.sh.
#include "PersonAtTheDesk.h"
#include "WindowTestHelpers.h"

#include "texts/FindingTexts.h"
#include "texts/Texts.h"
#include "texts/WindowTexts.h"
#include "ui/dialogs/ProgressDialog.h"

#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>

namespace {

// Tells whether any character of the text is written as in Chinese. One such character is enough,
// so a sentence that is only half translated counts too.
bool hasChinese(const QString &text)
{
    static const QRegularExpression cjk(QStringLiteral("[\\x{3000}-\\x{303F}\\x{4E00}-\\x{9FFF}\\x{FF00}-\\x{FFEF}]"));
    return text.contains(cjk);
}

// A function key in the main window, then a click on one of the dialog's
// buttons ("Button1": Read, Program, Verify, Blank check, Erase and the
// register's Write; "Button2": the register's Read).
void clickInDialog(Steps &steps, Desk &desk, const QString &functionKey, const QString &dialogName,
                   const QString &button)
{
    // These lambdas run later, inside steps.run(), when this function has returned. The strings
    // are therefore captured by value; the desk is captured by reference and must outlive the run.
    steps.when(QStringLiteral("the main window with the keyboard"), [&desk] { return desk.windowHasKeyboard(); },
               [functionKey] { person::key(functionKey); })
        .when(QStringLiteral("the dialog ") + dialogName + QStringLiteral(" with the keyboard"),
              [dialogName, button] {
                  // Until the dialog is up, the active window may be null or still the main
                  // window, so the object name is compared before the button is looked for.
                  QWidget *window = QApplication::activeWindow();
                  if (!window || !window->isVisible() || window->objectName() != dialogName)
                      return false;
                  // findChild gives null when the dialog has no button of that name. A disabled
                  // button keeps the step waiting, since a click on it would do nothing.
                  auto *push = window->findChild<QPushButton *>(button);
                  return push && push->isEnabled();
              },
              [button] {
                  // Looked up afresh, without a null check: the condition above has just found
                  // this button in the active window.
                  auto *push = QApplication::activeWindow()->findChild<QPushButton *>(button);
                  // The click goes to a place on the screen, so the button's centre is mapped from
                  // its own coordinates to global ones.
                  person::click(push->mapToGlobal(push->rect().center()));
              });
}

// Escape closes a dialog that stays open after its operation (the register
// dialog).
void closeDialog(Steps &steps, Desk &desk)
{
    // While the result's message box is up, it is itself the modal widget. Asking that no message
    // box be active makes sure that Escape reaches the dialog beneath it and not the box.
    steps.when(QStringLiteral("the dialog with the keyboard again"),
               [] { return QApplication::activeModalWidget() && !person::active<QMessageBox>(); },
               [] { person::key(QStringLiteral("Escape")); })
        .when(QStringLiteral("the main window with the keyboard"), [&desk] { return desk.windowHasKeyboard(); });
}

} // namespace

// Each test sets up a Desk, queues all its steps, and only then calls steps.run(), which plays
// them in order; the comparisons come after it, on what the steps stored. Variables that steps
// fill must therefore live until the run ends. Qt Test calls a slot ending in _data first and then
// runs the slot of the same name once for each row.
class TestWindowResults : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void englishResults_data();
    void englishResults();
    void resultsFollowTheLanguageChosen();
    void programThenVerifyOnRequest_data();
    void programThenVerifyOnRequest();
};

void TestWindowResults::initTestCase()
{
    // A failure in initTestCase makes Qt Test skip all the other tests, so nothing is clicked in
    // an unsuitable session.
    QVERIFY2(onTheXServerWithQtDialogs(), "run under with_x_session.sh");
}

void TestWindowResults::englishResults_data()
{
    // The values of each row below must follow the order and types of these columns, and QFETCH
    // asks for them by the same names.
    QTest::addColumn<QString>("chip");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("fault");    // BoxFault::Kind at the operation's first request
    QTest::addColumn<int>("badByte");  // an address of the chip that differs from the blank image, -1 none
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("firstLine");

    const int none = int(BoxFault::Kind::None);
    const int code = int(BoxFault::Kind::ErrorCode); // the box answers 13
    const int unplug = int(BoxFault::Kind::Unplug);
    const int checksum = int(BoxFault::Kind::WrongChecksum);
    const QString info = QStringLiteral("Information");
    const QString error = QStringLiteral("Error");
    const QString verifyError = QStringLiteral("data verification error");

    QTest::newRow("read") << "A24C02" << "F5" << "readDialog" << "Button1" << none << -1 << info
                          << "reading chip data finished";
    QTest::newRow("read, box error") << "A24C02" << "F5" << "readDialog" << "Button1" << code << -1 << error
                                     << "sending the command timed out";
    QTest::newRow("read, box gone") << "A24C02" << "F5" << "readDialog" << "Button1" << unplug << -1 << error
                                    << "no programmer connected, communication interrupted or device timed out";
    QTest::newRow("program") << "A24C02" << "F6" << "programDialog" << "Button1" << none << -1 << info
                             << "programming data finished";
    QTest::newRow("program, box error") << "A24C02" << "F6" << "programDialog" << "Button1" << code << -1 << error
                                        << "sending the command timed out";
    QTest::newRow("verify") << "A24C02" << "F8" << "verifyDialog" << "Button1" << none << -1 << info
                            << "data verified correct";
    // The byte at 0x21 becomes 00 while the image holds FF, hence exactly one byte in error.
    QTest::newRow("verify, differences") << "A24C02" << "F8" << "verifyDialog" << "Button1" << none << 0x21
                                         << verifyError << "bytes in error: 1";
    QTest::newRow("verify, bad frame") << "A24C02" << "F8" << "verifyDialog" << "Button1" << checksum << -1 << error
                                       << "CRC error in the data frame received";
    QTest::newRow("blank check") << "A24C02" << "F9" << "blankCheckDialog" << "Button1" << none << -1 << info
                                 << "the chip is blank";
    // A chip that is not blank is reported under the same caption as a failed verify; only the
    // text tells the two apart.
    QTest::newRow("blank check, not blank") << "A24C02" << "F9" << "blankCheckDialog" << "Button1" << none << 0x05
                                            << verifyError << "the chip is not blank";
    QTest::newRow("erase") << "B93C46A" << "F7" << "eraseDialog" << "Button1" << none << -1 << info
                           << "erase succeeded";
    QTest::newRow("erase, box error") << "B93C46A" << "F7" << "eraseDialog" << "Button1" << code << -1 << error
                                      << "erase failed";
    // The register rows are the ones whose dialog stays open after the result, so englishResults()
    // adds closeDialog() for them.
    QTest::newRow("register read") << "C25040" << "F10" << "registerDialog" << "Button2" << none << -1 << info
                                   << "register read succeeded";
    QTest::newRow("register read, box error") << "C25040" << "F10" << "registerDialog" << "Button2" << code << -1
                                              << error << "register read failed";
    QTest::newRow("register write") << "C25040" << "F10" << "registerDialog" << "Button1" << none << -1 << info
                                    << "register write succeeded";
    QTest::newRow("register write, box error") << "C25040" << "F10" << "registerDialog" << "Button1" << code << -1
                                               << error << "register write failed";
}

void TestWindowResults::englishResults()
{
    QFETCH(QString, chip);
    QFETCH(QString, key);
    QFETCH(QString, dialog);
    QFETCH(QString, button);
    QFETCH(int, fault);
    QFETCH(int, badByte);
    QFETCH(QString, caption);
    QFETCH(QString, firstLine);

    // Set before the Desk exists, because the window takes its language from the locale when it
    // starts.
    qputenv("LANG", "en_US.UTF-8");
    // A failing QVERIFY returns from the function at once; the guard puts LANG back on that path
    // as well. programThenVerifyOnRequest() sets no LANG and expects Chinese, so it depends on
    // this.
    const auto restore = qScopeGuard([] { qputenv("LANG", "C.UTF-8"); });
    Desk desk;
    // Before start() the box's memory is set directly; once the simulator runs, the box is reached
    // through withBox().
    if (badByte >= 0)
        desk.box.memory()[std::size_t(badByte)] = 0x00;
    QVERIFY(desk.start(QStringLiteral("COM1"), chip));
    // Armed only after start(), so that the 1 counts from here and meets the operation's first
    // request.
    if (fault != int(BoxFault::Kind::None))
        desk.sim->line().withBox([fault](SimulatedBox &box) { box.setFault(BoxFault{BoxFault::Kind(fault), 1}); });

    Steps steps;
    ShownBox shown;
    clickInDialog(steps, desk, key, dialog, button);
    readBox(steps, &shown, QStringLiteral("Return"));
    // Without these steps the register dialog would still be open when the run ends.
    if (dialog == u"registerDialog" && fault != int(BoxFault::Kind::Unplug))
        closeDialog(steps, desk);
    // When a step's condition does not come true, the failure message names the step being waited
    // for.
    QVERIFY2(steps.run(), qPrintable(steps.waitingFor()));

    QCOMPARE(shown.caption, caption);
    // Only the first line is compared: a failed verify, for one, adds a second line with the
    // addresses that differ.
    QCOMPARE(shown.text.section(u'\n', 0, 0), firstLine);
    // Here the whole text is searched, so later lines and the button captions must be free of
    // Chinese too.
    for (const QString &text : QStringList{shown.caption, shown.text} + shown.buttons)
        QVERIFY2(!hasChinese(text), qPrintable(text));
}

void TestWindowResults::resultsFollowTheLanguageChosen()
{
    // The English window verifies; 设置 → 语言 / Language → 中文 with the
    // mouse; the same verify, failing now, ends in Chinese, its second line
    // too.
    qputenv("LANG", "en_US.UTF-8");
    const auto restore = qScopeGuard([] { qputenv("LANG", "C.UTF-8"); });
    Desk desk;
    QVERIFY(desk.start(QStringLiteral("COM1"), QStringLiteral("A24C02")));
    MainWindow &window = *desk.window;
    // Items are found by object names, which stay the same when the captions change language.
    QAction *settings = window.item(QStringLiteral("settingsMenu"));
    QAction *languages = window.item(QStringLiteral("languageMenu"));
    QAction *chinese = window.item(QStringLiteral("languageChinese"));

    Steps steps;
    ShownBox english;
    ShownBox chineseBox;
    clickInDialog(steps, desk, QStringLiteral("F8"), QStringLiteral("verifyDialog"), QStringLiteral("Button1"));
    readBox(steps, &english, QStringLiteral("Return"));
    // The chip's byte is changed only once the File menu reads 文件, which is after the first
    // verify: that one still finds the chip equal to the image, the second does not.
    desk.clickMenus(steps, {settings, languages, chinese})
        .when(QStringLiteral("the window in Chinese"),
              [&] { return window.item(QStringLiteral("fileMenu"))->text() == QStringLiteral("文件"); },
              [&] { desk.sim->line().withBox([](SimulatedBox &box) { box.memory()[0x11] = 0x3C; }); });
    clickInDialog(steps, desk, QStringLiteral("F8"), QStringLiteral("verifyDialog"), QStringLiteral("Button1"));
    readBox(steps, &chineseBox, QStringLiteral("Return"));
    QVERIFY2(steps.run(), qPrintable(steps.waitingFor()));

    QCOMPARE(english.caption, QStringLiteral("Information"));
    QCOMPARE(english.text, QStringLiteral("data verified correct"));
    QCOMPARE(chineseBox.caption, QStringLiteral("数据校验错误"));
    // The image holds FF at 0x11 and the box now holds 3C, so the count is 1 and the line reads
    // 0011h：FF/3C, expected value first.
    QCOMPARE(chineseBox.text, QStringLiteral("共有错误字节 1 个\n最先不同的地址（应为/读出）：0011h：FF/3C"));
}

void TestWindowResults::programThenVerifyOnRequest_data()
{
    QTest::addColumn<bool>("verifyAfter");   // 设置 → 写入后校验 clicked first
    QTest::addColumn<QString>("trouble");    // "chip": a byte of the chip changes while it is read back;
                                             // "verify": the box answers 13 once the read back begins;
                                             // "write": the box answers 13 to the first request
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("phases"); // what the progress line begins with, in the order seen

    // Compared whole with what the test cuts from the progress line, so the closing full-width
    // colon belongs to the text.
    const QString first = QStringLiteral("写入（第 1 步，共 2 步）：");
    const QString second = QStringLiteral("校验（第 2 步，共 2 步）：");
    // No phases are expected here: without a verify to follow, the progress line does not begin
    // with a numbered step.
    QTest::newRow("programmed only") << false << "" << "信　息" << "写入数据完成" << QStringList{};
    QTest::newRow("programmed and verified") << true << "" << "信　息" << "数据校验正确" << QStringList{first, second};
    // The expected byte is the pattern's last: 8191 * 7 + 3 = 57340, whose low eight bits are FC.
    // Being the last address, it is still unread when the verify phase is first seen.
    QTest::newRow("programmed, the verify finds a difference")
        << true << "chip" << "数据校验错误" << "共有错误字节 1 个\n最先不同的地址（应为/读出）：1FFFh：FC/00"
        << QStringList{first, second};
    QTest::newRow("programmed, the box fails in the verify")
        << true << "verify" << "错误" << "发送命令超时" << QStringList{first, second};
    // The list ends with the write, which shows that no verify was begun after the failure.
    QTest::newRow("the box fails in the write, no verify follows")
        << true << "write" << "错误" << "发送命令超时" << QStringList{first};
}

void TestWindowResults::programThenVerifyOnRequest()
{
    // A 24C64 on a line paced like the real one, so that each phase lasts
    // long enough to be seen. The image is a pattern; F6 and a click on its
    // OK button program it.
    QFETCH(bool, verifyAfter);
    QFETCH(QString, trouble);
    QFETCH(QString, caption);
    QFETCH(QString, text);
    QFETCH(QStringList, phases);

    Desk desk;
    desk.timing = LineTiming{true, 0};
    QVERIFY(desk.start(QStringLiteral("COM1"), QStringLiteral("A24C64")));
    MainWindow &window = *desk.window;
    // A reference to the window's own image: the loop changes what will be programmed, and the
    // grid is then redrawn explicitly.
    Image &image = window.programmer().image().BinCode;
    // The cast keeps the low eight bits: 03, 0A, 11 and so on, repeating every 256 bytes.
    for (int i = 0; i < 8192; ++i)
        image[std::size_t(i)] = std::uint8_t(i * 7 + 3);
    window.services().redrawGrid();
    QAction *settings = window.item(QStringLiteral("settingsMenu"));
    QAction *verify = window.item(QStringLiteral("verifyAfterProgram"));
    // The menu click toggles the item, so it has to start unchecked for one click to switch it on.
    QVERIFY(!verify->isChecked());

    Steps steps;
    if (verifyAfter) {
        desk.clickMenus(steps, {settings, verify})
            .when(QStringLiteral("verifying after programming chosen"), [&] { return verify->isChecked(); });
    }
    clickInDialog(steps, desk, QStringLiteral("F6"), QStringLiteral("programDialog"), QStringLiteral("Button1"));
    // The condition is true at once, so the fault is armed directly after the click on the button.
    if (trouble == u"write") {
        steps.when(QStringLiteral("the Program dialog's OK clicked"), [] { return true; }, [&desk] {
            desk.sim->line().withBox([](SimulatedBox &box) { box.setFault(BoxFault{BoxFault::Kind::ErrorCode, 1}); });
        });
    }
    QStringList seen;
    // Kept once found: when the message box takes over, the progress dialog is no longer the
    // active window, but its label can still be read.
    ProgressDialog *dialog = nullptr;
    // Every line the dialog shows while it runs, until the message box.
    steps.when(QStringLiteral("the Program dialog's progress, then a message box"), [&] {
        if (!dialog)
            dialog = person::active<ProgressDialog>();
        if (dialog) {
            const QString line = dialog->progressLabel()->text();
            for (const QString &phase : {QStringLiteral("写入（"), QStringLiteral("校验（")}) {
                // Cuts off the changing count and keeps the text up to and including the colon,
                // for example 写入（第 1 步，共 2 步）：.
                const QString begins = line.left(line.indexOf(u'：') + 1);
                // This condition is tried again and again while the operation runs. Noting a phase
                // only when it differs from the last one gives one entry per phase, and lets the
                // trouble below be caused once, as the verify begins.
                if (line.startsWith(phase) && (seen.isEmpty() || seen.constLast() != begins)) {
                    seen << begins;
                    if (trouble == u"chip" && phase == QStringLiteral("校验（"))
                        desk.sim->line().withBox([](SimulatedBox &box) { box.memory()[0x1FFF] = 0x00; });
                    if (trouble == u"verify" && phase == QStringLiteral("校验（"))
                        desk.sim->line().withBox(
                            [](SimulatedBox &box) { box.setFault(BoxFault{BoxFault::Kind::ErrorCode, 1}); });
                }
            }
        }
        return person::active<QMessageBox>() != nullptr;
    });
    ShownBox shown;
    readBox(steps, &shown, QStringLiteral("Return"));
    steps.when(QStringLiteral("the Program dialog closed"), [&] { return desk.windowHasKeyboard(); });
    // A larger limit than the default, since the paced line has to carry 8192 bytes out and, in
    // some rows, back again.
    QVERIFY2(steps.run(120000), qPrintable(steps.waitingFor()));

    QCOMPARE(shown.caption, caption);
    QCOMPARE(shown.text, text);
    QCOMPARE(seen, phases);
    // The lambda returns by value, so this is a copy of the chip's memory, taken after the
    // operation ended.
    const SimulatedBox::Memory chip = desk.sim->line().withBox([](SimulatedBox &b) { return b.memory(); });
    // Compares addresses 0 to 0x1FFE; the last byte is left out because the "chip" row overwrites
    // it. After a failed write there is nothing to compare.
    if (trouble != u"write")
        QVERIFY(std::equal(image.begin(), image.begin() + 8191, chip.begin()));
    QVERIFY(!window.operationDialog(Dialog::Program)->isVisible());
    // The choice must be stored when the item was clicked; in the first row, a setting never
    // written also reads as false.
    QCOMPARE(IsolatedSettings::stored(QStringLiteral("VerifyAfterProgram")).toBool(), verifyAfter);
}

// Supplies main() with the application object and runs the slots. The .moc include after it is
// needed because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestWindowResults)
#include "tst_windowresults.moc"
