// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainFormFixture.h"

#include "texts/FindingTexts.h"

#include "texts/Texts.h"
#include "ui/grid/HexGridModel.h"
#include "ui/grid/HexGridView.h"
#include "ui/dialogs/OperationDialog.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

// The main window as a user meets it: every step is a mouse click or a key
// press delivered to a window, as the window system would deliver it.

enum class Redraw { ClearBuffer, OpenFile, SameChip, Read };
Q_DECLARE_METATYPE(Redraw)

namespace {

const QStringList kChip24C512{"settingsMenu", "chipTypeMenu", "I2C", "A24C512"};
const QStringList kChip24C64{"settingsMenu", "chipTypeMenu", "I2C", "A24C64"};

// A point of a widget in the coordinates of the window that holds it.
QPoint inWindow(const QWidget *widget, QPoint point)
{
    return widget->mapTo(widget->window(), point);
}

void click(QWidget *widget, QPoint point)
{
    QTest::mouseClick(widget->window()->windowHandle(), Qt::LeftButton, {}, inWindow(widget, point));
}

void press(QWidget *window, Qt::Key key, Qt::KeyboardModifiers modifiers = {})
{
    QTest::keyClick(window->windowHandle(), key, modifiers);
}

// Opens the menu bar's menu and the submenus along `path` with the mouse and
// clicks the last item.
void chooseFromMenu(MainWindow &form, const QStringList &path)
{
    QMenuBar *bar = form.menuBar();
    click(bar, bar->actionGeometry(form.item(path.front())).center());
    for (qsizetype step = 1; step < path.size(); ++step) {
        QMenu *menu = form.item(path[step - 1])->menu();
        QTRY_VERIFY(menu->isVisible());
        QAction *entry = form.item(path[step]);
        QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, {}, menu->actionGeometry(entry).center());
    }
    QTRY_VERIFY(!QApplication::activePopupWidget());
}

void clickCell(MainWindow &form, int row, int column)
{
    HexGridView *grid = form.grid();
    const QModelIndex cell = grid->model()->index(row, column);
    QVERIFY(grid->viewport()->rect().contains(grid->visualRect(cell)));
    click(grid->viewport(), grid->visualRect(cell).center());
}

// Clicks the vertical scroll bar below its handle: the view moves a page
// down, the selected cell stays.
void scrollPageDown(HexGridView *grid)
{
    QScrollBar *bar = grid->verticalScrollBar();
    click(bar, QPoint(bar->width() / 2, bar->height() * 3 / 4));
}

// A block-data reply carrying eight bytes, with its own checksum.
FakeSerialPort::Frame blockReply(std::uint8_t value)
{
    FakeSerialPort::Frame reply(12, value);
    reply[0] = 4;
    reply[9] = 0;
    const int sum = 4 + 8 * value;
    reply[10] = std::uint8_t(sum >> 8);
    reply[11] = std::uint8_t(sum);
    return reply;
}

QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

} // namespace

class TestUserInput : public QObject {
    Q_OBJECT
public:
    static void initMain() { QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs); }

private slots:
    void landingOnTheSelectedCellShowsIt_data();
    void landingOnTheSelectedCellShowsIt();
    void redrawKeepsTheRowsInView_data();
    void redrawKeepsTheRowsInView();
    void smallerChipClampsTheView();

private:
    // A started window, active, so that its shortcuts work.
    static bool startActive(MainFormFixture &f);
};

bool TestUserInput::startActive(MainFormFixture &f)
{
    f.start();
    f.form->activateWindow();
    return QTest::qWaitForWindowActive(f.form.get());
}

void TestUserInput::landingOnTheSelectedCellShowsIt_data()
{
    QTest::addColumn<int>("key"); // 0: a click on the cell
    QTest::newRow("click") << 0;
    QTest::newRow("Up in the first row") << int(Qt::Key_Up);
    QTest::newRow("Left in the first column") << int(Qt::Key_Left);
    QTest::newRow("Home in the first column") << int(Qt::Key_Home);
    QTest::newRow("PageUp in the first row") << int(Qt::Key_PageUp);
}

// The first cell is selected from the start; landing on it reports it, at
// start and again after a load has redrawn the grid under it.
void TestUserInput::landingOnTheSelectedCellShowsIt()
{
    QFETCH(int, key);
    MainFormFixture f;
    QVERIFY(startActive(f));
    QTemporaryDir dir;
    const auto land = [&] {
        if (key)
            press(f.form.get(), Qt::Key(key));
        else
            clickCell(*f.form, 0, 0);
    };

    land();
    QCOMPARE(f.form->statusText(StatusPanel::Cell), QStringLiteral(" 0000h : FF = 255"));

    f.prompts->openPath = writeFile(dir, "a.bin", "\x5A\x01");
    press(f.form.get(), Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(f.programmer().image().BinCode[0], std::uint8_t(0x5A));
    land();
    QCOMPARE(f.form->statusText(StatusPanel::Cell), QStringLiteral(" 0000h : 5A = 90"));
    QCOMPARE(f.form->grid()->currentIndex(), f.form->grid()->model()->index(0, 0));
}

void TestUserInput::redrawKeepsTheRowsInView_data()
{
    QTest::addColumn<Redraw>("redraw");
    QTest::newRow("clear the buffer, F11") << Redraw::ClearBuffer;
    QTest::newRow("load a file, Ctrl+O") << Redraw::OpenFile;
    QTest::newRow("the same chip again") << Redraw::SameChip;
    QTest::newRow("the end of a Read, F5") << Redraw::Read;
}

// With the first cell selected and the view scrolled away from it, a
// redraw leaves the rows in view where they were.
void TestUserInput::redrawKeepsTheRowsInView()
{
    QFETCH(Redraw, redraw);
    MainFormFixture f;
    QVERIFY(startActive(f));
    chooseFromMenu(*f.form, kChip24C512);
    HexGridView *grid = f.form->grid();
    QCOMPARE(grid->model()->rowCount(), 4096);
    for (int page = 0; page < 5; ++page)
        scrollPageDown(grid);
    const int top = grid->verticalScrollBar()->value();
    QVERIFY(top > grid->height() / 18);

    QTemporaryDir dir;
    switch (redraw) {
    case Redraw::ClearBuffer:
        press(f.form.get(), Qt::Key_F11);
        break;
    case Redraw::OpenFile:
        f.prompts->openPath = writeFile(dir, "a.bin", QByteArray(4096, '\x33'));
        press(f.form.get(), Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(f.programmer().image().BinCode[4095], std::uint8_t(0x33));
        break;
    case Redraw::SameChip:
        chooseFromMenu(*f.form, kChip24C512);
        break;
    case Redraw::Read: {
        auto *read = f.form->operationDialog(Dialog::Read);
        // The box answers each request once the event loop runs again.
        f.port.onWrite = [&f](const FakeSerialPort::Frame &) {
            QTimer::singleShot(0, [&f] { f.port.burst(blockReply(0x44)); });
        };
        whenModal([read](QWidget *) {
            QPushButton *start = read->button(DialogButton::Button1);
            click(start, start->rect().center());
        });
        press(f.form.get(), Qt::Key_F5);
        // A chip of one byte value repeats its first half: the second line asks about it.
        QCOMPARE(f.prompts->messages.back().second,
                 Text(TextKey::SReadDone) + u'\r' + Text(FindingText::SizeSecondHalfRepeats));
        QCOMPARE(f.programmer().image().BinCode[65535], std::uint8_t(0x44));
        break;
    }
    }

    QCOMPARE(grid->verticalScrollBar()->value(), top);
    QCOMPARE(grid->currentIndex(), grid->model()->index(0, 0));
    QCOMPARE(f.form->statusText(StatusPanel::Cell), QString());
}

// A smaller chip keeps the view as far down as its rows reach.
void TestUserInput::smallerChipClampsTheView()
{
    MainFormFixture f;
    QVERIFY(startActive(f));
    chooseFromMenu(*f.form, kChip24C512);
    HexGridView *grid = f.form->grid();
    for (int page = 0; page < 3; ++page)
        scrollPageDown(grid);
    press(f.form.get(), Qt::Key_End, Qt::ControlModifier); // the selection goes to the last row
    QCOMPARE(grid->currentIndex().row(), 4095);
    QCOMPARE(grid->verticalScrollBar()->value(), grid->verticalScrollBar()->maximum());

    chooseFromMenu(*f.form, kChip24C64);
    QCOMPARE(grid->model()->rowCount(), 512);
    QScrollBar *bar = grid->verticalScrollBar();
    QVERIFY(bar->maximum() > 0 && bar->maximum() < 512);
    QCOMPARE(bar->value(), bar->maximum());
    // The last row of the smaller chip is in view.
    const QRect lastRow = grid->visualRect(grid->model()->index(511, 0));
    QVERIFY(grid->viewport()->rect().intersects(lastRow));
}

QTEST_MAIN(TestUserInput)
#include "tst_userinput.moc"
