// SPDX-License-Identifier: GPL-3.0-or-later
// The window as people use it, through a real X server with a window
// manager: files that are not what they seem, the port chosen again, a box
// that went away, checks that fail, the status fields, and the chip
// remembered from one start to the next. Run under with_x_session.sh.
#include "PersonAtTheDesk.h"
#include "WindowTestHelpers.h"

#include "support/EchoingLine.h"

#include "texts/FindingTexts.h"
#include "texts/WindowTexts.h"
#include "texts/Texts.h"
#include "messages/HexFaultText.h"
#include "image/ImageLoader.h"
#include "ui/grid/HexGridModel.h"
#include "ui/grid/HexGridView.h"
#include "ui/dialogs/HelpWindow.h"
#include "ui/dialogs/ProgressDialog.h"

#include <QAction>
#include <QLabel>
#include <QHeaderView>
#include <QScreen>
#include <QStatusBar>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTest>

class TestWindowUse : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void damagedHexIsNotTakenOnEnter();
    void hexNameSavesIntelHex();
    void longerFileIsCutOnlyAfterYes();
    void portChosenAgainOffersTheChipsOperations();
    void boxGoneWhileIdleIsOpenedAgain();
    void failedVerifyMarksWhere();
    void echoingLineIsNoBox();
    void readTwiceCatchesAStaleReply();
    void verifyBlamesTheLineForAStaleReply();
    void statusFieldsFollowTheImage();
    void chipIsRememberedForTheNextStart();
    void englishLocaleThenChineseFromTheMenu();
    void escapeCancelsARunningRead();
    void maximisedWindowShowsMoreRows();
};

void TestWindowUse::initTestCase()
{
    QVERIFY2(onTheXServerWithQtDialogs(), "run under with_x_session.sh");
}

void TestWindowUse::damagedHexIsNotTakenOnEnter()
{
    Desk desk;
    QVERIFY(desk.start(QStringLiteral("COM9")));
    const QByteArray before = imageHead(desk, 128);
    // One address digit lost: a record 16 characters long where its count makes it 17.
    const QString path = desk.write(QStringLiteral("damaged.hex"), ":030000002337A1E\r\n:00000001FF\r\n");

    Steps steps;
    QString question;
    QMessageBox::StandardButton preset = QMessageBox::NoButton;
    desk.openFile(steps, path);
    desk.answerBox(steps, &question, QStringLiteral("Return"), &preset);
    QVERIFY2(steps.run(), qPrintable(steps.waitingFor()));

    HexFault fault;
    fault.kind = HexFault::TooShort;
    fault.line = 1;
    fault.length = 16;
    fault.expected = 17;
    QCOMPARE(question, shown(path + u'\r' + Text(TextKey::SAskOpenAsBin) + u'\r' + hexFaultLine(fault, Language::Chinese)));
    QVERIFY(question.endsWith(QStringLiteral("第 1 行：记录长 16 个字符，按其字节数 03 应为 17 个字符（行在记录中间结束）")));
    QCOMPARE(preset, QMessageBox::No);
    QCOMPARE(imageHead(desk, 128), before);
}

void TestWindowUse::hexNameSavesIntelHex()
{
    Desk desk;
    QVERIFY(desk.start(QStringLiteral("COM9"), QStringLiteral("A24C02")));
    const QByteArray bytes = pattern(256, 3);
    const QString source = desk.write(QStringLiteral("image.bin"), bytes);
    const QString saved = desk.files.filePath(QStringLiteral("saved.hex"));

    Steps steps;
    desk.openFile(steps, source);
    steps.when(QStringLiteral("the file loaded"), [&] { return imageHead(desk, 256) == bytes; });
    desk.saveFile(steps, saved);
    steps.when(QStringLiteral("the file saved"), [&] { return QFileInfo(saved).size() > 0; });
    QVERIFY2(steps.run(), qPrintable(steps.waitingFor()));

    QFile file(saved);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    QVERIFY2(text.startsWith(':'), text.left(40).constData());
    const LoadResult back = loadImage(text, ImageFormat::IntelHex, 256);
    QVERIFY(std::holds_alternative<LoadedImage>(back));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(std::get<LoadedImage>(back).bytes->data()), 256), bytes);
}

void TestWindowUse::longerFileIsCutOnlyAfterYes()
{
    Desk desk;
    QVERIFY(desk.start(QStringLiteral("COM9"), QStringLiteral("A24C02")));
    const QByteArray before = imageHead(desk, 256);
    const QByteArray bytes = pattern(300, 5);
    const QString path = desk.write(QStringLiteral("long.bin"), bytes);

    Steps steps;
    QString first;
    QString second;
    desk.openFile(steps, path);
    desk.answerBox(steps, &first, QStringLiteral("Return"));
    steps.when(QStringLiteral("Enter kept the image"), [&] { return imageHead(desk, 256) == before; });
    desk.openFile(steps, path);
    desk.answerBox(steps, &second, QStringLiteral("alt+y"));
    steps.when(QStringLiteral("Yes took the file's first 256 bytes"), [&] { return imageHead(desk, 256) == bytes.left(256); });
    QVERIFY2(steps.run(), qPrintable(steps.waitingFor()));

    QCOMPARE(first, shown(path + QStringLiteral("\r文件有 300 字节，当前芯片只有 256 字节：打开将丢弃文件最后的 44 字节。仍然打开？"
                                                "\r能装下此文件的本系列最小芯片：24C04---512")));
    QCOMPARE(second, first);
    QCOMPARE(desk.window->statusText(StatusPanel::FileName), u'[' + path + u']');
}

void TestWindowUse::portChosenAgainOffersTheChipsOperations()
{
    Desk desk;
    QVERIFY(desk.start(QStringLiteral("COM9"), QStringLiteral("A24C02")));
    MainWindow &window = *desk.window;
    QAction *settings = window.item(QStringLiteral("settingsMenu"));
    QAction *ports = window.item(QStringLiteral("portMenu"));
    QAction *com1 = window.item(QStringLiteral("COM1"));

    // 设置 → 串口设置 → COM1 with the mouse, then F7 and F8: only the
    // Verify dialog opens, a 24C02 has no Erase.
    Steps steps;
    QString opened;
    desk.clickMenus(steps, {settings, ports, com1})
        .when(QStringLiteral("the port ready"),
              [&] { return window.item(QStringLiteral("readChip"))->isEnabled() && desk.windowHasKeyboard(); },
              [] { person::key(QStringLiteral("F7 F8")); })
        .when(QStringLiteral("a dialog with the keyboard"),
              [&] {
                  QWidget *modal = QApplication::activeModalWidget();
                  if (!modal || !modal->isActiveWindow())
                      return false;
                  opened = modal->objectName();
                  return true;
              },
              [] { person::key(QStringLiteral("Escape")); })
        .when(QStringLiteral("the dialog closed"), [&] { return desk.windowHasKeyboard(); });
    QVERIFY2(steps.run(), qPrintable(steps.waitingFor()));

    QCOMPARE(opened, QStringLiteral("verifyDialog"));
    QVERIFY(com1->isChecked());
    for (const char *name : {"readChip", "programChip", "verifyChip", "blankCheck"})
        QVERIFY2(window.item(QString::fromLatin1(name))->isEnabled(), name);
    QVERIFY(!window.item(QStringLiteral("eraseChip"))->isEnabled());
    QVERIFY(!window.item(QStringLiteral("statusRegister"))->isEnabled());
}

void TestWindowUse::boxGoneWhileIdleIsOpenedAgain()
{
    Desk desk;
    QVERIFY(desk.start(QStringLiteral("COM1")));
    QVERIFY(desk.window->programmer().state().PortOpen);
    // The box goes away while nothing runs and comes back on another
    // device, as an adapter plugged in again does.
    desk.sim->stop();
    QVERIFY(desk.plugInBox());

    // The adapter has closed the port that went away: the next F5 opens
    // it again before its dialog shows, and the read goes through at once
    // rather than failing after the reply timeout.
    QTRY_VERIFY(!desk.window->programmer().state().PortOpen);
    Steps steps;
    QString read;
    desk.runOperation(steps, QStringLiteral("F5"), QStringLiteral("readDialog"));
    desk.answerBox(steps, &read, QStringLiteral("Return"));
    QVERIFY2(steps.run(), qPrintable(steps.waitingFor()));

    // The chip is blank: the read asks whether the type is wrong.
    QCOMPARE(read, shown(Text(TextKey::SReadDone) + u'\r' + Text(FindingText::SizeAllErased)));
    QVERIFY(desk.window->programmer().state().PortOpen);
}

void TestWindowUse::failedVerifyMarksWhere()
{
    Desk desk;
    desk.box.memory()[0x13] = 0x00;
    desk.box.memory()[0x20] = 0x5A;
    QVERIFY(desk.start(QStringLiteral("COM1")));

    Steps steps;
    QString verified;
    desk.runOperation(steps, QStringLiteral("F8"), QStringLiteral("verifyDialog"));
    desk.answerBox(steps, &verified, QStringLiteral("Return"));
    QVERIFY2(steps.run(), qPrintable(steps.waitingFor()));

    QCOMPARE(verified, shown(Text(TextKey::SVerifyErrorCountPrefix) + u'2' + Text(TextKey::SVerifyErrorCountSuffix)
                             + QStringLiteral("\r最先不同的地址（应为/读出）：0013h：FF/00，0020h：FF/5A")));
    HexGridView *grid = desk.window->grid();
    QCOMPARE(grid->currentIndex(), grid->gridModel()->index(1, 3));
    QCOMPARE(desk.window->statusText(StatusPanel::Cell), QStringLiteral(" 0013h : FF = 255"));
    QVERIFY(grid->gridModel()->isMarked(0x13) && grid->gridModel()->isMarked(0x20));
    QVERIFY(!grid->gridModel()->isMarked(0x14));

    // F11 changes the image: the marks go.
    Steps clear;
    clear.when(QStringLiteral("the main window with the keyboard"), [&] { return desk.windowHasKeyboard(); },
               [] { person::key(QStringLiteral("F11")); })
        .when(QStringLiteral("the marks gone"), [&] { return !grid->gridModel()->isMarked(0x13); });
    QVERIFY2(clear.run(), qPrintable(clear.waitingFor()));
}

void TestWindowUse::echoingLineIsNoBox()
{
    // A loopback plug on COM1: every request comes back as it went out. The
    // read fails and says so under the specified message; the image stays.
    EchoingLine echo;
    QString error;
    QVERIFY2(echo.start(&error), qPrintable(error));
    Desk desk;
    desk.com1 = echo.path();
    QVERIFY(desk.start(QStringLiteral("COM1")));
    const QByteArray before = imageHead(desk, 128);

    Steps steps;
    QString read;
    desk.runOperation(steps, QStringLiteral("F5"), QStringLiteral("readDialog"));
    desk.answerBox(steps, &read, QStringLiteral("Return"));
    QVERIFY2(steps.run(), qPrintable(steps.waitingFor()));

    QCOMPARE(read, shown(Text(TextKey::SErrNoProgrammer) + u'\n' + Text(TextKey::SErrLineEchoes)));
    QCOMPARE(imageHead(desk, 128), before);
}

void TestWindowUse::readTwiceCatchesAStaleReply()
{
    // 设置 → 读出后再读一次核对 with the mouse; then a Read during which one
    // block reply comes again in place of the next: the two reads differ,
    // the Read fails and the image stays. The next Read, on a quiet line,
    // takes the chip.
    Desk desk;
    const QByteArray chip = pattern(128, 1);
    std::copy(chip.begin(), chip.end(), desk.box.memory().begin());
    QVERIFY(desk.start(QStringLiteral("COM1")));
    MainWindow &window = *desk.window;
    QAction *settings = window.item(QStringLiteral("settingsMenu"));
    QAction *readTwice = window.item(QStringLiteral("readTwice"));
    const QByteArray before = imageHead(desk, 128);

    Steps steps;
    QString failed;
    QString read;
    desk.clickMenus(steps, {settings, readTwice})
        .when(QStringLiteral("reading twice chosen"), [&] { return readTwice->isChecked(); }, [&] {
            desk.sim->line().withBox([](SimulatedBox &box) { box.setFault(BoxFault{BoxFault::Kind::StaleReply, 5}); });
        });
    desk.runOperation(steps, QStringLiteral("F5"), QStringLiteral("readDialog"));
    desk.answerBox(steps, &failed, QStringLiteral("Return"));
    steps.when(QStringLiteral("the image as before"), [&] { return imageHead(desk, 128) == before; });
    desk.runOperation(steps, QStringLiteral("F5"), QStringLiteral("readDialog"));
    desk.answerBox(steps, &read, QStringLiteral("Return"));
    QVERIFY2(steps.run(), qPrintable(steps.waitingFor()));

    // The fifth block (0020h) first came as the fourth's bytes.
    QVERIFY2(failed.startsWith(QStringLiteral("第二次读出与第一次有 8 字节不同")), qPrintable(failed));
    QVERIFY2(failed.contains(QStringLiteral("\n最先不同的地址（应为/读出）：0020h：")), qPrintable(failed));
    QCOMPARE(read.section(u'\n', 0, 0), Text(TextKey::SReadDone));
    QCOMPARE(imageHead(desk, 128), chip);
    QCOMPARE(IsolatedSettings::stored(QStringLiteral("ReadTwice")).toBool(), true);
}

void TestWindowUse::verifyBlamesTheLineForAStaleReply()
{
    // A Read takes the chip into the image; then a Verify during which one
    // block reply comes again in place of the next: that block differs, is
    // read again, reads otherwise, and the Verify says the line is unsteady,
    // with no count of differing bytes and no marks.
    Desk desk;
    const QByteArray chip = pattern(128, 2);
    std::copy(chip.begin(), chip.end(), desk.box.memory().begin());
    QVERIFY(desk.start(QStringLiteral("COM1")));

    Steps steps;
    QString read;
    QString verified;
    desk.runOperation(steps, QStringLiteral("F5"), QStringLiteral("readDialog"));
    desk.answerBox(steps, &read, QStringLiteral("Return"));
    steps.when(QStringLiteral("the chip in the image"), [&] { return imageHead(desk, 128) == chip; }, [&] {
        desk.sim->line().withBox([](SimulatedBox &box) { box.setFault(BoxFault{BoxFault::Kind::StaleReply, 5}); });
    });
    desk.runOperation(steps, QStringLiteral("F8"), QStringLiteral("verifyDialog"));
    desk.answerBox(steps, &verified, QStringLiteral("Return"));
    QVERIFY2(steps.run(), qPrintable(steps.waitingFor()));

    QCOMPARE(verified, shown(Text(TextKey::SErrLineUnsteady)));
    const HexGridModel *model = desk.window->grid()->gridModel();
    for (int at = 0; at < 128; ++at)
        QVERIFY2(!model->isMarked(at), qPrintable(QString::number(at)));
    QCOMPARE(imageHead(desk, 128), chip);
}

void TestWindowUse::statusFieldsFollowTheImage()
{
    Desk desk;
    QVERIFY(desk.start(QStringLiteral("COM9"), QStringLiteral("A24C02")));
    MainWindow &window = *desk.window;
    HexGridView *grid = window.grid();
    const QByteArray bytes = pattern(256, 9);
    const QString path = desk.write(QStringLiteral("cells.bin"), bytes);
    const QString blank = QString(16, QChar(0xFF));
    const auto cellPanel = [&] { return window.statusText(StatusPanel::Cell); };

    Steps steps;
    // A click on the character cell of the first row names that row.
    steps.when(QStringLiteral("the main window with the keyboard"), [&] { return desk.windowHasKeyboard(); }, [&] {
        const QRect cell = grid->visualRect(grid->gridModel()->index(0, HexGridModel::kCharColumn - 1));
        person::click(grid->viewport()->mapToGlobal(cell.center()));
    });
    QString firstRow;
    steps.when(QStringLiteral("the first row's character cell named"), [&] {
        firstRow = cellPanel();
        return !firstRow.isEmpty();
    }, [] { person::key(QStringLiteral("ctrl+End")); });
    // Ctrl+End goes to the last row's character cell: still on the chip.
    QString lastRow;
    steps.when(QStringLiteral("the last row named"), [&] {
        lastRow = cellPanel();
        return lastRow.startsWith(QStringLiteral(" 00F0h"));
    });
    desk.openFile(steps, path);
    QString loaded;
    QString loadedCharacters;
    steps.when(QStringLiteral("the file loaded"), [&] {
        loaded = cellPanel();
        loadedCharacters = grid->gridModel()->cellText(HexGridModel::kCharColumn, 16);
        return imageHead(desk, 256) == bytes;
    }, [] { person::key(QStringLiteral("F11")); });
    steps.when(QStringLiteral("the image cleared"), [&] { return imageHead(desk, 256) == QByteArray(256, '\xFF'); });
    QVERIFY2(steps.run(), qPrintable(steps.waitingFor()));

    QCOMPARE(firstRow, QStringLiteral(" 0000h : ") + blank);
    QCOMPARE(lastRow, QStringLiteral(" 00F0h : ") + blank);
    // The loaded file's characters, not the blank chip's.
    QCOMPARE(loaded, QStringLiteral(" 00F0h : ") + loadedCharacters);
    QVERIFY(loaded != lastRow);
    // The image is no longer the file's.
    QCOMPARE(window.statusText(StatusPanel::FileName), Text(TextKey::SFileName));
    QCOMPARE(window.statusHint(), QString());
    QCOMPARE(cellPanel(), lastRow);
}

void TestWindowUse::chipIsRememberedForTheNextStart()
{
    // A 300-byte file named at start loads onto the 24C04 the user chose
    // last time, with no question and no error.
    QTemporaryDir folder;
    const QByteArray bytes = pattern(300, 11);
    const QString path = folder.filePath(QStringLiteral("start.bin"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    }
    {
        Desk desk;
        QVERIFY(desk.start(QStringLiteral("COM9"), QStringLiteral("A24C04"), path));
        QCOMPARE(desk.window->chipLabelText(), QStringLiteral("当前芯片：24C04---512"));
        QCOMPARE(desk.window->statusText(StatusPanel::BufferSize), Text(TextKey::SBufferSize) + QStringLiteral("512"));
        QCOMPARE(imageHead(desk, 300), bytes);

        // A HEX file with data at 0x300 does not fit: the question names the
        // smallest chip of the family that holds it and offers it; Enter
        // says No and keeps the chip.
        const QString far = desk.write(QStringLiteral("far.hex"), ":0103000055A7\r\n:00000001FF\r\n");
        Steps steps;
        QString error;
        desk.openFile(steps, far);
        desk.answerBox(steps, &error, QStringLiteral("Return"));
        // The window closes as a person closes it, through the window manager.
        steps.when(QStringLiteral("the main window with the keyboard"), [&] { return desk.windowHasKeyboard(); },
                   [] { person::key(QStringLiteral("alt+F4")); })
            .when(QStringLiteral("the window closed"), [&] { return !desk.window->isVisible(); });
        QVERIFY2(steps.run(), qPrintable(steps.waitingFor()));
        QCOMPARE(error, shown(far + u'\r' + Text(TextKey::SHexAddressBeyondChip)
                              + QStringLiteral("\r能装下此文件的本系列最小芯片：24C08----1K\r改用该芯片并打开此文件？")));
        QCOMPARE(IsolatedSettings::stored(QStringLiteral("Chip")).toString(), QStringLiteral("A24C04"));
    }
}

void TestWindowUse::englishLocaleThenChineseFromTheMenu()
{
    // Under an English locale the window speaks English and F1 opens the
    // help in English; 设置 → 语言 / Language → 中文, clicked through the
    // menus, turns every caption Chinese at once.
    qputenv("LANG", "en_US.UTF-8");
    const auto restore = qScopeGuard([] { qputenv("LANG", "C.UTF-8"); });
    Desk desk;
    QVERIFY(desk.start(QStringLiteral("COM1")));
    MainWindow &window = *desk.window;
    QStringList captions;
    for (QAction *top : window.menuBar()->actions())
        captions << top->text();
    QCOMPARE(captions, (QStringList{"File", "Edit", "Operation", "Settings", "Help"}));
    QVERIFY(window.statusText(StatusPanel::Checksum).startsWith(QStringLiteral("Checksum: ")));
    QCOMPARE(window.chipLabelText(), QStringLiteral("Chip: 24C01---128"));

    QAction *settings = window.item(QStringLiteral("settingsMenu"));
    QAction *languages = window.item(QStringLiteral("languageMenu"));
    QAction *chinese = window.item(QStringLiteral("languageChinese"));
    Steps steps;
    steps.when(QStringLiteral("the main window with the keyboard"), [&] { return desk.windowHasKeyboard(); },
               [] { person::key(QStringLiteral("F1")); })
        .when(QStringLiteral("the help in English with the keyboard"),
              [&] {
                  return window.helpWindow() && window.helpWindow()->isActiveWindow()
                         && window.helpWindow()->windowTitle() == QStringLiteral("Help");
              },
              [] { person::key(QStringLiteral("Escape")); })
        .when(QStringLiteral("the help closed, the main window with the keyboard"),
              [&] { return !window.helpWindow()->isVisible() && desk.windowHasKeyboard(); });
    desk.clickMenus(steps, {settings, languages, chinese})
        .when(QStringLiteral("the window in Chinese"),
              [&] { return window.item(QStringLiteral("fileMenu"))->text() == QStringLiteral("文件"); });
    QVERIFY2(steps.run(), qPrintable(steps.waitingFor()));
    QVERIFY(chinese->isChecked());
    QCOMPARE(window.windowTitle(), Text(TextKey::SMainCaption, Language::Chinese));
    QCOMPARE(window.chipLabelText(), QStringLiteral("当前芯片：24C01---128"));
    QCOMPARE(IsolatedSettings::stored(QStringLiteral("Language")).toString(), QStringLiteral("zh"));
}

void TestWindowUse::escapeCancelsARunningRead()
{
    // A 24C64 on a line paced like the real one: the read takes about four
    // seconds, long enough to see the time left and press Escape.
    Desk desk;
    desk.timing = LineTiming{true, 0};
    for (int i = 0; i < SimulatedBox::kMemorySize; ++i)
        desk.box.memory()[std::size_t(i)] = std::uint8_t(i * 7 + 3);
    QVERIFY(desk.start(QStringLiteral("COM1"), QStringLiteral("A24C64")));
    Image &image = desk.window->programmer().image().BinCode;
    image.fill(0x3C);
    desk.window->services().redrawGrid();
    const Image before = image;
    const QString checksumBefore = desk.window->statusText(StatusPanel::Checksum);
    ProgressDialog *dialog = nullptr;
    QString lineWhenCancelled;

    Steps steps;
    QString cancelled;
    desk.runOperation(steps, QStringLiteral("F5"), QStringLiteral("readDialog"));
    steps.when(QStringLiteral("the time left on the Read dialog"),
               [&] {
                   dialog = person::active<ProgressDialog>();
                   return dialog && dialog->progressLabel()->text().contains(QStringLiteral("剩余"));
               },
               [&] {
                   lineWhenCancelled = dialog->progressLabel()->text();
                   person::key(QStringLiteral("Escape"));
               });
    desk.answerBox(steps, &cancelled, QStringLiteral("Return"));
    QVERIFY2(steps.run(), qPrintable(steps.waitingFor()));

    QCOMPARE(cancelled, Text(WindowText::OperationCancelled));
    QVERIFY2(lineWhenCancelled.contains(QStringLiteral("/8192 字节")), qPrintable(lineWhenCancelled));
    QVERIFY(image == before);
    QCOMPARE(desk.window->statusText(StatusPanel::Checksum), checksumBefore);

    // The same keys read the chip to its end.
    Steps again;
    QString read;
    desk.runOperation(again, QStringLiteral("F5"), QStringLiteral("readDialog"));
    desk.answerBox(again, &read, QStringLiteral("Return"));
    QVERIFY2(again.run(), qPrintable(again.waitingFor()));
    QCOMPARE(read.section(u'\n', 0, 0), Text(TextKey::SReadDone));
    const SimulatedBox::Memory chip = desk.sim->line().withBox([](SimulatedBox &b) { return b.memory(); });
    QVERIFY(std::equal(image.begin(), image.begin() + 8192, chip.begin()));
}

namespace {
// A double click on the window's title bar, as a person maximises a window
// and makes it normal again.
void doubleClickTitle(const QWidget *window)
{
    const QRect frame = window->frameGeometry();
    const QPoint at(frame.center().x(), frame.top() + (window->geometry().top() - frame.top()) / 2);
    person::xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                     QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("1")});
}
} // namespace

void TestWindowUse::maximisedWindowShowsMoreRows()
{
    Desk desk;
    QVERIFY(desk.start(QStringLiteral("COM9"), QStringLiteral("A24C512")));
    MainWindow &window = *desk.window;
    HexGridView *grid = window.grid();
    const QSize first = window.size();
    const int rowsAtFirst = rowsInView(grid);
    const int columnsWidth = grid->horizontalHeader()->length();
    QRect screenArea;
    int rowsMaximised = 0;

    Steps steps;
    steps.when(QStringLiteral("the main window framed, with the keyboard"),
               [&] { return desk.windowHasKeyboard() && window.frameGeometry() != window.geometry(); },
               [&] { doubleClickTitle(&window); })
        .when(QStringLiteral("the window maximised with more rows"),
              [&] {
                  rowsMaximised = rowsInView(grid);
                  return window.isMaximized() && rowsMaximised > rowsAtFirst + 10;
              },
              [&] {
                  screenArea = window.screen()->availableGeometry();
                  QVERIFY(screenArea.contains(person::globalRect(window.statusBar())));
                  doubleClickTitle(&window);
              })
        .when(QStringLiteral("the window back at its size"),
              [&] { return !window.isMaximized() && window.size() == first && rowsInView(grid) == rowsAtFirst; });
    QVERIFY2(steps.run(), qPrintable(steps.waitingFor()));
    QVERIFY(screenArea.isValid());
    // The sixteen byte columns and the character column as they were.
    QCOMPARE(grid->horizontalHeader()->length(), columnsWidth);
}

QTEST_MAIN(TestWindowUse)
#include "tst_windowuse.moc"
