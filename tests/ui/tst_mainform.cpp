// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainFormFixture.h"

#include "chips/ChipCatalogue.h"
#include "ui/dialogs/AboutBox.h"
#include "ui/grid/HexGridModel.h"
#include "ui/grid/HexGridView.h"
#include "ui/frame/Pictures.h"
#include "texts/Texts.h"

#include <QAction>
#include <QDesktopServices>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include <algorithm>

namespace {

// Gives the number of the one checked action among COM1 to COM8, 0 when none is checked and -1
// when two or more are. Comparing with a single expected number therefore catches a mark left
// behind on an earlier port as well as a wrong mark.
int markedPort(MainWindow &form)
{
    int marked = 0;
    for (int n = 1; n <= 8; ++n) {
        if (form.item(QStringLiteral("COM%1").arg(n))->isChecked()) {
            // Port numbers start at 1, so a non-zero value here means that an earlier port was
            // already found checked.
            if (marked)
                return -1; // two marked: not a radio group
            marked = n;
        }
    }
    return marked;
}

// Receives the desktop's "open this address" requests.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    // Kept in order of arrival, so comparing the whole list also shows that no second request came
    // in.
    QList<QUrl> urls;
public slots:
    // Has to stay a slot named open: QDesktopServices finds it by that name through the
    // meta-object.
    void open(const QUrl &url) { urls << url; }
};

} // namespace

// Drives the real main window through its named actions, keys and mouse clicks, and reads the
// results from the window, the stored settings and the fixture's port, clock and prompts. A test
// that needs a stored port writes it before f.start(), because start-up is what reads it.
// Functions ending in _data fill the table for the test of the same name, which then runs once per
// row.
class TestMainForm : public QObject {
    Q_OBJECT
public:
    // Qt Test calls this before the application object exists. It is public but not a slot, so it
    // is not run as a test.
    static void initMain() { QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs); }

private slots:
    void startUpWithoutStoredSetting();
    void storedPortText_data();
    void storedPortText();
    void portThatCannotOpenIsReportedAndStartUpGoesOn();
    void shutDownStoresFiveValues_data();
    void shutDownStoresFiveValues();
    void disabledCommandIgnoresKeyAndButton_data();
    void disabledCommandIgnoresKeyAndButton();
    void clearBufferWorksWithCommandsDisabled();
    void chipMenusFollowTheCatalogue();
    void choosingAChipUpdatesWindow();
    void selectingACellShowsItInPanelOne();
    void failedSaveGoesToTheGeneralErrorBox();
    void aboutTwiceGivesOneBoxAndMailLinkOpensMail();
    void picturesAreBuiltIn();
};

void TestMainForm::startUpWithoutStoredSetting()
{
    MainFormFixture f;
    f.start();

    QVERIFY(f.port.isOpen);
    QCOMPARE(f.port.openName, QStringLiteral("COM1"));
    QCOMPARE(markedPort(*f.form), 1);
    // The clock records the waits in order: 1000 ms and then 3000 ms after the port is opened. A
    // start that opens no port must record none, as storedPortText() checks.
    QCOMPARE(f.clock->waits, (std::vector<int>{1000, 3000}));
    // eraseChip and statusRegister are absent because the start-up chip has neither command, even
    // with the port open.
    QCOMPARE(enabledCommands(*f.form), (QStringList{"readChip", "programChip", "verifyChip", "blankCheck"}));
    QCOMPARE(f.programmer().chip().BufferSize, 128);
    QCOMPARE(f.programmer().chip().ChipMode, 4);
    QCOMPARE(f.form->chipLabelText(), QStringLiteral("当前芯片：24C01---128"));

    const HexGridModel &grid = *f.form->grid()->gridModel();
    // 128 bytes at 16 to a row make 8 data rows, and row 0 holds the headings, hence 9. Column 0
    // holds the addresses, so the byte cells start at row 1, column 1.
    QCOMPARE(grid.gridRowCount(), 9);
    for (int row = 1; row <= 8; ++row) {
        for (int column = 1; column <= 16; ++column)
            QCOMPARE(grid.cellText(column, row), QStringLiteral("FF"));
    }
    // Row 8 starts after seven full rows: 7 x 16 = 112, which is 70 in hex.
    QCOMPARE(grid.cellText(0, 8), QStringLiteral("00070h:"));
    QCOMPARE(f.form->statusText(StatusPanel::BufferSize), QStringLiteral("　缓冲区大小: 128"));
    // 128 bytes of FF add up to 128 x 255 = 32640, or 7F80 in hex.
    QCOMPARE(f.form->statusText(StatusPanel::Checksum), QStringLiteral("校验和：00007F80"));
    QCOMPARE(f.form->statusText(StatusPanel::FileName), QStringLiteral("文件名："));
    // The grid has its first cell selected and the focus, but no cell was
    // chosen by the user yet.
    QCOMPARE(f.form->statusText(StatusPanel::Cell), QString());
    // The view's model has no heading row or address column, so its index (0, 0) is the grid
    // model's cell in row 1, column 1.
    QCOMPARE(f.form->grid()->currentIndex(), f.form->grid()->model()->index(0, 0));
    QCOMPARE(f.form->windowTitle(), Text(TextKey::SMainCaption));
    QCOMPARE(f.form->item("readChip")->text(), QStringLiteral("读出数据"));
    QCOMPARE(f.form->item("helpMenu")->text(), Text(TextKey::SMenuHelp));
    QCOMPARE(f.form->item("help")->text(), Text(TextKey::SMenuHelpItem));
    QVERIFY(f.prompts->messages.empty());
    QCOMPARE(f.prompts->folder, QCoreApplication::applicationDirPath() + QLatin1Char('/'));
    QCOMPARE(f.form->size().width(), 630);
    // The menu bar is left out of the 405 pixels and compared with its own size hint below, since
    // its height follows the font and style.
    QCOMPARE(f.form->centralWidget()->height() + f.form->statusBar()->height(), 405);
    QCOMPARE(f.form->menuBar()->height(), f.form->menuBar()->sizeHint().height());
}

void TestMainForm::storedPortText_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("port");        // the port opened and marked, 0 for none
    QTest::addColumn<QString>("atExit");

    // Only the fourth character picks the port, and only 1 to 8 open one. An opened port is stored
    // again under its normal name, so COM10 opens COM1 and is stored as COM1 at exit; text that
    // opens nothing is stored back unchanged.
    QTest::newRow("COM10 takes the fourth character") << "COM10" << 1 << "COM1";
    QTest::newRow("com3 in lower case") << "com3" << 3 << "COM3";
    QTest::newRow("COM8") << "COM8" << 8 << "COM8";
    QTest::newRow("COM9 opens nothing") << "COM9" << 0 << "COM9";
    QTest::newRow("COM0 opens nothing") << "COM0" << 0 << "COM0";
    QTest::newRow("two characters") << "CO" << 0 << "CO";
    QTest::newRow("no digit fourth") << "COMx" << 0 << "COMx";
    QTest::newRow("empty") << "" << 0 << "";
}

void TestMainForm::storedPortText()
{
    QFETCH(QString, stored);
    QFETCH(int, port);
    QFETCH(QString, atExit);

    MainFormFixture f;
    IsolatedSettings::storePort(stored);
    f.start();

    QCOMPARE(f.port.isOpen, port != 0);
    QCOMPARE(markedPort(*f.form), port);
    if (port) {
        QCOMPARE(f.port.openName, QStringLiteral("COM%1").arg(port));
        QCOMPARE(enabledCommands(*f.form), (QStringList{"readChip", "programChip", "verifyChip", "blankCheck"}));
    } else {
        QVERIFY(enabledCommands(*f.form).isEmpty());
        // Without an open port there is nothing to settle, so start-up must not wait at all.
        QVERIFY(f.clock->waits.empty());
    }
    // The rest of the start-up ran either way.
    QCOMPARE(f.form->chipLabelText(), QStringLiteral("当前芯片：24C01---128"));
    QCOMPARE(f.form->statusText(StatusPanel::Checksum), QStringLiteral("校验和：00007F80"));
    QCOMPARE(f.form->windowTitle(), Text(TextKey::SMainCaption));
    QVERIFY(f.prompts->messages.empty());

    // Closing the window writes the settings, so the stored value can only be checked after this.
    f.form->close();
    QCOMPARE(IsolatedSettings::stored("COMPort").toString(), atExit);
}

void TestMainForm::portThatCannotOpenIsReportedAndStartUpGoesOn()
{
    MainFormFixture f;
    IsolatedSettings::storePort("COM2");
    // COM2 is a valid choice that the port refuses to open. That is reported to the user, unlike
    // COM9, which is passed over without a message.
    f.port.unavailable = {"COM2"};
    f.start();

    QCOMPARE(f.prompts->messages.size(), std::size_t(1));
    QCOMPARE(f.prompts->messages[0].first, QStringLiteral("错误"));
    QCOMPARE(f.prompts->messages[0].second, QStringLiteral("串口被占用或没有此串口"));
    // Not marked as the port in use; the status bar says why.
    QCOMPARE(markedPort(*f.form), 0);
    QCOMPARE(f.form->portState(), QStringLiteral("COM2：串口被占用或没有此串口"));
    QVERIFY(enabledCommands(*f.form).isEmpty());
    QCOMPARE(f.form->chipLabelText(), QStringLiteral("当前芯片：24C01---128"));
    QCOMPARE(f.form->statusText(StatusPanel::BufferSize), QStringLiteral("　缓冲区大小: 128"));
}

void TestMainForm::shutDownStoresFiveValues_data()
{
    QTest::addColumn<bool>("byExitCommand");
    QTest::newRow("exit command") << true;
    QTest::newRow("title-bar close") << false;
}

void TestMainForm::shutDownStoresFiveValues()
{
    QFETCH(bool, byExitCommand);
    MainFormFixture f;
    f.start();
    // Shows that the value is not there beforehand, so the COM1 found after closing was written by
    // the shut-down.
    QVERIFY(!openProgramSettings()->contains("COMPort"));

    if (byExitCommand)
        f.form->item("exit")->trigger();
    else
        f.form->close();

    QVERIFY(!f.form->isVisible());
    QCOMPARE(IsolatedSettings::stored("COMPort").toString(), QStringLiteral("COM1"));
    QCOMPARE(IsolatedSettings::stored("版权所有：").toString(), QStringLiteral("公司名称"));
    QCOMPARE(IsolatedSettings::stored("版本：").toString(), QStringLiteral("Ver 1.0"));
    QVERIFY(!IsolatedSettings::stored("E-Mail：").toString().isEmpty());
    QVERIFY(!IsolatedSettings::stored("作者：").toString().isEmpty());
}

void TestMainForm::disabledCommandIgnoresKeyAndButton_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("dialog");
    // The start-up chip has no erase or register command, so those two rows need another chip
    // before an open port can enable them.
    QTest::addColumn<QString>("chip"); // one that has the command

    QTest::newRow("F5 Read") << int(Qt::Key_F5) << "ToolButton4" << "readDialog" << "A24C01";
    QTest::newRow("F6 Program") << int(Qt::Key_F6) << "ToolButton5" << "programDialog" << "A24C01";
    QTest::newRow("F7 Erase") << int(Qt::Key_F7) << "ToolButton6" << "eraseDialog" << "B93C46A";
    QTest::newRow("F8 Verify") << int(Qt::Key_F8) << "ToolButton7" << "verifyDialog" << "A24C01";
    QTest::newRow("F9 Blank check") << int(Qt::Key_F9) << "ToolButton2" << "blankCheckDialog" << "A24C01";
    QTest::newRow("F10 Register") << int(Qt::Key_F10) << "ToolButton8" << "registerDialog" << "C25040";
}

void TestMainForm::disabledCommandIgnoresKeyAndButton()
{
    QFETCH(int, key);
    QFETCH(QString, button);
    QFETCH(QString, dialog);
    QFETCH(QString, chip);

    MainFormFixture f;
    // COM9 opens no port, which leaves the chip commands disabled for the first half of the test.
    IsolatedSettings::storePort("COM9");
    f.start();
    f.form->activateWindow();
    // Shortcuts react only in the active window. Without this wait the first check could pass
    // merely because the key never arrived.
    QVERIFY(QTest::qWaitForWindowActive(f.form.get()));
    auto *toolButton = f.form->findChild<QToolButton *>(button);
    QVERIFY(toolButton);

    const auto pressKey = [&] { QTest::keyClick(f.form.get(), Qt::Key(key)); };
    const auto clickButton = [&] { QTest::mouseClick(toolButton, Qt::LeftButton); };
    // An empty name means that no modal dialog came up.
    QCOMPARE(modalOpenedBy(pressKey), QString());
    QCOMPARE(modalOpenedBy(clickButton), QString());

    // Once a port is open the same key and button open the dialog.
    f.form->item(chip)->trigger();
    f.form->item("COM1")->trigger();
    QCOMPARE(modalOpenedBy(pressKey), dialog);
    QCOMPARE(modalOpenedBy(clickButton), dialog);
}

void TestMainForm::clearBufferWorksWithCommandsDisabled()
{
    MainFormFixture f;
    IsolatedSettings::storePort("COM9");
    f.start();
    f.form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.form.get()));
    Image &image = f.programmer().image().BinCode;
    std::fill(image.begin(), image.end(), 0x00);
    // This address lies far beyond the 128 bytes of the start-up chip, so the check below shows
    // that the whole image is cleared and not just the part in the grid.
    image[0x1234] = 0x12;
    // As a load or a read puts bytes into the image: none changed by hand.
    f.form->services().imageReplaced();

    QTest::keyClick(f.form.get(), Qt::Key_F11);

    QVERIFY(std::all_of(image.begin(), image.end(), [](std::uint8_t b) { return b == 0xFF; }));
    QCOMPARE(f.form->statusText(StatusPanel::Checksum), QStringLiteral("校验和：00007F80"));
}

void TestMainForm::chipMenusFollowTheCatalogue()
{
    MainFormFixture f;
    // The menus are complete once the window is built, so this test does not call start().
    QMenu *chipTypes = f.form->item("chipTypeMenu")->menu();
    QStringList entries;
    for (QAction *entry : chipTypes->actions())
        entries << entry->objectName();
    QCOMPARE(entries, (QStringList{"I2C", "N19", "MicroWire1", "N21", "ISP1"}));

    int chips = 0;
    for (const ChipGroupInfo &group : kChipGroups) {
        const QList<QAction *> items = f.form->item(group.name)->menu()->actions();
        QStringList names;
        QStringList expected;
        for (QAction *item : items)
            names << item->objectName() + (item->isSeparator() ? "|" : "=" + item->text());
        // Walks the catalogue in its own order, so the menu must match it in order as well as in
        // content. Separators count as entries and are told apart by the bar after their name.
        for (const ChipRow &row : chipCatalogue()) {
            if (row.group != group.group)
                continue;
            expected << QString::fromLatin1(row.item)
                            + (row.isSeparator() ? QStringLiteral("|") : "=" + QString::fromUtf8(row.caption));
            chips += row.isSeparator() ? 0 : 1;
        }
        QCOMPARE(names, expected);
    }
    // The loop above compares the menus with the catalogue only; the fixed total also notices a
    // chip that is gone from both.
    QCOMPARE(chips, 41);
}

void TestMainForm::choosingAChipUpdatesWindow()
{
    MainFormFixture f;
    f.start();
    f.form->item("A24C512")->trigger();
    // 65536 bytes fill 4096 rows, plus the heading row. Going from this large chip to a 12-byte
    // one next also tests that the grid shrinks.
    QCOMPARE(f.form->grid()->gridModel()->gridRowCount(), 4097);
    f.form->item("B93C06A")->trigger();

    // The spacing after the colon differs from the start-up text, so the string is compared
    // exactly.
    QCOMPARE(f.form->statusText(StatusPanel::BufferSize), QStringLiteral("　缓冲区大小:12"));
    QCOMPARE(f.form->chipLabelText(), QStringLiteral("当前芯片：93C06---12x8"));
    QVERIFY(f.form->item("eraseChip")->isEnabled());
    QVERIFY(!f.form->item("statusRegister")->isEnabled());
    QCOMPARE(f.form->grid()->model()->rowCount(), 1);
    // The sum covers the full grid row: 16 x 255 = 4080, or FF0 in hex, although the buffer size
    // shown is 12.
    QCOMPARE(f.form->statusText(StatusPanel::Checksum), QStringLiteral("校验和：00000FF0"));
}

void TestMainForm::selectingACellShowsItInPanelOne()
{
    MainFormFixture f;
    f.start();
    f.programmer().image().BinCode[0x12] = 0x5A;
    // The byte was written straight into the image, which the window does not notice by itself.
    f.form->services().redrawGrid();

    HexGridView *grid = f.form->grid();
    const QModelIndex cell = grid->model()->index(1, 2); // grid row 2, column 3
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
    // Model row 1, column 2 is address 1 x 16 + 2 = 18, or 12 in hex, and 5A is 90 in decimal.
    QCOMPARE(f.form->statusText(StatusPanel::Cell), QStringLiteral(" 0012h : 5A = 90"));

    QTest::keyClick(grid, Qt::Key_Right);
    QCOMPARE(f.form->statusText(StatusPanel::Cell), QStringLiteral(" 0013h : FF = 255"));
}

void TestMainForm::failedSaveGoesToTheGeneralErrorBox()
{
    MainFormFixture f;
    f.start();
    // The save prompt answers with a path in a folder that does not exist, so writing the file
    // fails.
    f.prompts->savePath = QStringLiteral("/nonexistent-folder/image.bin");
    f.form->item("saveFile")->trigger();

    QCOMPARE(f.prompts->applicationErrors.size(), qsizetype(1));
    QVERIFY(f.prompts->applicationErrors[0].endsWith(QLatin1Char('.')));
    QVERIFY(f.prompts->messages.empty());
    QVERIFY(f.form->isVisible());
}

void TestMainForm::aboutTwiceGivesOneBoxAndMailLinkOpensMail()
{
    MainFormFixture f;
    f.start();
    f.form->item("about")->trigger();
    // The box is not modal, so the first trigger returns at once and the second meets a box that
    // is already open.
    f.form->item("about")->trigger();

    const QList<AboutBox *> boxes = f.form->findChildren<AboutBox *>();
    QCOMPARE(boxes.size(), qsizetype(1));
    QVERIFY(boxes[0]->isVisible());
    QVERIFY(!boxes[0]->isModal());
    QVERIFY(QTest::qWaitForWindowActive(boxes[0]));

    UrlRecorder recorder;
    QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &recorder, "open");
    QTest::mouseClick(boxes[0]->mailLink(), Qt::LeftButton);
    // The handler is registered for the whole process while the recorder is a local object. It is
    // removed before the checks, since a failing check leaves the function at once.
    QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
    QCOMPARE(recorder.urls, (QList<QUrl>{QUrl("mailto:" + Text(TextKey::SContactMail))}));
    QVERIFY(boxes[0]->isVisible());
}

void TestMainForm::picturesAreBuiltIn()
{
    for (int index = 0; index < 16; ++index) {
        const QImage picture = imageListPixmap(index).toImage();
        QCOMPARE(picture.size(), QSize(32, 32));
        // Drawn, not blank: opaque pixels in more than one colour.
        QSet<QRgb> colours;
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                // Transparent and half-transparent pixels are skipped, so leftover colour values
                // behind them cannot make an empty picture look drawn.
                if (qAlpha(picture.pixel(x, y)) == 255)
                    colours.insert(picture.pixel(x, y));
            }
        }
        QVERIFY2(colours.size() > 3, qPrintable(QStringLiteral("image list entry %1").arg(index)));
    }
    QVERIFY(!warningPixmap().isNull());
    QVERIFY(!registerBitsPixmap().isNull());
    QCOMPARE(logoPixmap().size(), QSize(136, 72));
    QVERIFY(!applicationIcon().isNull());
}

// Supplies main() with a QApplication. The moc output is included below because classes with
// Q_OBJECT are defined in this source file.
QTEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
