// SPDX-License-Identifier: GPL-3.0-or-later
// The window takes care of what the user has, through a real X server with
// a window manager, typed and clicked into by xdotool: bytes changed by hand
// are not lost without a question (closing, opening another file,
// 清空缓冲区, which Ctrl+Z takes back); a path that is not a regular file is
// refused at once; find selects the whole match, in either letter case
// unless asked; a port that does not open is not shown as in use. Run under
// with_x_session.sh.
#include "PersonAtTheDesk.h"
#include "WindowTestHelpers.h"

#include "support/DeferringClock.h"

#include "image/HexText.h"
#include "image/ImageBuffer.h"
#include "texts/WindowTexts.h"
#include "ui/dialogs/HelpWindow.h"
#include "ui/dialogs/OperationDialog.h"
#include "ui/grid/FindDialog.h"
#include "ui/grid/GoToDialog.h"
#include "ui/grid/GridEditor.h"
#include "ui/grid/HexGridModel.h"
#include "ui/system/RecoveryFile.h"

#include <QAction>
#include <QCheckBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTest>

#include <sys/stat.h>

namespace {

// Where a person clicks on a check box or a round button: on its mark.
QPoint markOf(QAbstractButton *button)
{
    // Six pixels in from the left edge, at half height, lands on the mark however wide the layout
    // has stretched the button; the middle of a stretched check box can lie past its label, where
    // a click does nothing. The result is in screen coordinates, as the pointer needs them.
    return button->mapToGlobal(QPoint(6, button->height() / 2));
}

// The main window started without waiting for its caption: a message box of
// the start-up (a port that does not open, a file refused) keeps it from
// the keyboard, and the steps answer it.
bool showWithoutWaiting(Desk &desk, const QString &storedPort, const QString &startFile = {})
{
    // False here means there is no window at all: desk.window is still unset, so a caller has to
    // stop on false before it touches the window.
    if (!desk.plugInBox())
        return false;
    // The port goes into the settings before the window is built, so that the start-up already
    // finds it there.
    IsolatedSettings::storePort(storedPort);
    desk.window = std::make_unique<MainWindow>(desk.port, std::make_unique<QuickClock>(desk.waits));
    // The start file is handed over before show(), so it belongs to the start-up itself, as a path
    // given to the program would; an empty name means the program starts without one.
    if (!startFile.isEmpty())
        desk.window->openAfterStartUp(startFile);
    desk.window->show();
    // Exposed is all that can be asked for here. Waiting for the window to become active could
    // time out, because a box of the start-up may hold the keyboard until a later step answers it.
    return QTest::qWaitForWindowExposed(desk.window.get());
}

// A click on the first byte's cell, then two hex digits: byte 0 changes.
void typeFirstByte(Desk &desk, Steps &steps, const QString &digits)
{
    // Nothing is clicked or typed in this function; it only adds steps, which happen when the
    // caller calls run(). By then its locals are gone, so the lambdas copy the grid pointer, the
    // digits and the value, and hold a reference only to the caller's desk. The window must exist
    // already, because the grid is fetched now.
    HexGridView *grid = desk.window->grid();
    steps.when(QStringLiteral("the main window with the keyboard"), [&desk] { return desk.windowHasKeyboard(); }, [grid] {
        // The cell's place is worked out when the step runs, with the window laid out and on the
        // screen. visualRect() answers in coordinates of the viewport, so the viewport, not the
        // grid, maps it to the screen.
        const QRect cell = grid->visualRect(grid->gridModel()->index(0, 0));
        person::click(grid->viewport()->mapToGlobal(cell.center()));
    });
    // The digits are sent only once byte 0 is the current address; typed earlier, they could go to
    // another cell.
    steps.when(QStringLiteral("the first byte's cell chosen"), [grid] { return grid->currentAddress() == 0; },
               [digits] { person::type(digits); });
    // The same text serves as keystrokes and as the expected value: "A5" read in base 16 is 165,
    // 0xA5. Text that is not hex would give 0 here, so callers pass two hex digits.
    const auto value = std::uint8_t(digits.toUInt(nullptr, 16));
    // Both halves matter: the byte has reached the image, and the editor counts it as a change not
    // yet kept. The question about unsaved changes depends on the second, so no command may be
    // sent before it holds.
    steps.when(QStringLiteral("the byte typed"), [&desk, value] {
        return desk.window->programmer().image().BinCode[0] == value && desk.window->editor()->holdsUnkeptEdits();
    });
}

} // namespace

// Qt Test calls the private slots in the order declared, and a slot ending in _data fills the rows
// for the slot of the same name. Each test makes a Desk of its own, so no window or image passes
// from one to the next; what lies outside the Desk, such as LANG, has to be put back by the test
// that changes it.
class TestWindowCare : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void changedBytesAskBeforeTheyGo_data();
    void changedBytesAskBeforeTheyGo();
    void clearedBufferComesBackWithCtrlZ();
    void notARegularFileIsRefusedAtOnce_data();
    void notARegularFileIsRefusedAtOnce();
    void findSelectsTheWholeMatch_data();
    void findSelectsTheWholeMatch();
    void portThatDoesNotOpenIsNotInUse();
    void connectingIsSaidBesideThePanels();
    void goToSaysWhyWhole_data();
    void goToSaysWhyWhole();
    void keptChangesAreOfferedAtStart_data();
    void keptChangesAreOfferedAtStart();
};

void TestWindowCare::initTestCase()
{
    // When this check fails, Qt Test runs none of the tests below, so a missing X session gives
    // one clear message in place of a row of timeouts.
    QVERIFY2(onTheXServerWithQtDialogs(), "run under with_x_session.sh");
}

// The column "then" steers the test: it picks which steps follow the answer and which checks are
// made at the end. A new word there needs a branch in both places, or its row checks the question
// and nothing more.
void TestWindowCare::changedBytesAskBeforeTheyGo_data()
{
    QTest::addColumn<QString>("command"); // what would let the byte go
    QTest::addColumn<QString>("answer");  // the keys on the question
    QTest::addColumn<QString>("then");    // what follows
    QTest::addColumn<bool>("english");

    QTest::newRow("Alt+F4, Escape: the window stays") << "alt+F4" << "Escape" << "stays" << false;
    // Return is expected to leave the window open because Cancel is the preset button, which the
    // test also checks by itself.
    QTest::newRow("Alt+F4, Enter by habit: the window stays") << "alt+F4" << "Return" << "stays" << false;
    QTest::newRow("Alt+F4, Discard: the window closes") << "alt+F4" << "alt+d" << "closes" << false;
    QTest::newRow("Alt+F4, Save: saved, then closed") << "alt+F4" << "alt+s" << "saves" << false;
    // "exit" is not a key: the test takes this word as the sign to go through the menus with the
    // mouse. Any other value of the column is pressed as a key.
    QTest::newRow("文件 → 退出, Escape: the window stays") << "exit" << "Escape" << "stays" << false;
    QTest::newRow("文件 → 退出, Discard: the window closes") << "exit" << "alt+d" << "closes" << false;
    QTest::newRow("Ctrl+O, Escape: no file dialog") << "ctrl+o" << "Escape" << "stays" << false;
    QTest::newRow("Ctrl+O, Discard: the file loads") << "ctrl+o" << "alt+d" << "loads" << false;
    QTest::newRow("F11, Escape: nothing cleared") << "F11" << "Escape" << "stays" << false;
    QTest::newRow("F11, Discard: cleared") << "F11" << "alt+d" << "clears" << false;
    QTest::newRow("English window: Alt+F4, Escape") << "alt+F4" << "Escape" << "stays" << true;
    QTest::newRow("English window: F11, Discard") << "F11" << "alt+d" << "clears" << true;
}

// Each row changes byte 0 by hand, gives a command that would lose it, answers the question and
// then waits for the outcome its row names. The question's wording is compared after the run, so a
// wrong text shows up as a comparison and not as a timeout.
void TestWindowCare::changedBytesAskBeforeTheyGo()
{
    QFETCH(QString, command);
    QFETCH(QString, answer);
    QFETCH(QString, then);
    QFETCH(bool, english);
    // LANG is set before the desk starts its window, so that the window comes up in the row's
    // language.
    qputenv("LANG", english ? "en_US.UTF-8" : "C.UTF-8");
    // The check macros return from the test at the first failure; the guard puts LANG back on
    // those ways out too, so an English row that fails does not turn the later tests English.
    const auto restore = qScopeGuard([] { qputenv("LANG", "C.UTF-8"); });
    Desk desk;
    QVERIFY(desk.start(QStringLiteral("COM1")));
    MainWindow &window = *desk.window;
    // 0x3C is neither the 0xFF of a cleared buffer nor the typed 0xA5, so the wait for the loaded
    // file cannot be met by an image that was never replaced.
    const QByteArray file = QByteArray(128, '\x3C');
    const QString path = desk.write(QStringLiteral("other.bin"), file);
    // Only a name so far: no file stands there until the Save answer writes it.
    const QString saved = desk.files.filePath(QStringLiteral("kept.bin"));

    QAction *fileMenu = window.item(QStringLiteral("fileMenu"));
    QAction *exit = window.item(QStringLiteral("exit"));

    Steps steps;
    typeFirstByte(desk, steps, QStringLiteral("A5"));
    if (command == QLatin1String("exit")) {
        desk.clickMenus(steps, {fileMenu, exit});
    } else {
        steps.when(QStringLiteral("the main window with the keyboard"), [&] { return desk.windowHasKeyboard(); },
                   [command] { person::key(command); });
    }
    // The question is filled in while the steps run, so it has to live until run() has returned.
    // The steps for file names are added after it, because their dialogs open only once it is
    // answered.
    ShownBox question;
    readBox(steps, &question, answer);
    if (then == QLatin1String("saves"))
        desk.enterFileName(steps, saved);
    if (then == QLatin1String("loads"))
        desk.enterFileName(steps, path);
    // A closed window is hidden but still owned by the desk, which is why it can be asked here and
    // again further down.
    if (then == QLatin1String("closes") || then == QLatin1String("saves"))
        steps.when(QStringLiteral("the window closed"), [&] { return !window.isVisible(); });
    if (then == QLatin1String("loads"))
        steps.when(QStringLiteral("the file loaded"), [&] { return imageHead(desk, 128) == file; });
    if (then == QLatin1String("clears"))
        steps.when(QStringLiteral("the buffer cleared"), [&] { return imageHead(desk, 128) == QByteArray(128, '\xFF'); });
    // The keyboard returning to the window shows that the box is gone and that no other dialog,
    // such as the one for opening files, has come up in its place.
    if (then == QLatin1String("stays"))
        steps.when(QStringLiteral("the main window with the keyboard again"), [&] { return desk.windowHasKeyboard(); });
    QVERIFY2(steps.run(), qPrintable(steps.waitingFor()));

    const Language language = english ? Language::English : Language::Chinese;
    QCOMPARE(question.text, Text(WindowText::UnsavedEdits, language));
    QCOMPARE(question.caption, Text(WindowText::BoxConfirm, language));
    QStringList buttons{Text(WindowText::BoxSave, language), Text(WindowText::BoxDiscard, language),
                        Text(WindowText::BoxCancel, language)};
    // The order of the buttons in a message box follows the desktop's style, so both lists are
    // sorted and only the set of captions is compared.
    buttons.sort();
    question.buttons.sort();
    QCOMPARE(question.buttons, buttons);
    QCOMPARE(question.preset, Text(WindowText::BoxCancel, language));
    // Staying means more than a visible window: the typed byte is still there and still counts as
    // unsaved, so the next attempt to leave would ask again.
    if (then == QLatin1String("stays")) {
        QVERIFY(window.isVisible());
        QCOMPARE(window.programmer().image().BinCode[0], std::uint8_t(0xA5));
        QVERIFY(window.editor()->holdsUnkeptEdits());
    }
    // Byte 0 is the one changed by hand, so finding 0xA5 at the head of the file shows that the
    // edited image was written before the window closed.
    if (then == QLatin1String("saves")) {
        QFile kept(saved);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.read(1), QByteArray("\xA5", 1));
    }
    if (then == QLatin1String("closes") || then == QLatin1String("saves")) {
        // Closed as a close does: the settings written.
        QCOMPARE(IsolatedSettings::stored(QStringLiteral("版本：")).toString(), QStringLiteral("Ver 1.0"));
    }
}

void TestWindowCare::clearedBufferComesBackWithCtrlZ()
{
    // F11 by mistake beside F10: the image as the file had it, and the byte
    // typed since, come back with Ctrl+Z, still marked as changed; Ctrl+Y
    // clears again.
    Desk desk;
    // The chip is named because the test needs a buffer of 256 bytes, the size of the file written
    // below.
    QVERIFY(desk.start(QStringLiteral("COM1"), QStringLiteral("A24C02")));
    MainWindow &window = *desk.window;
    QByteArray bytes(256, '\0');
    // Five is odd, so the 256 values all differ: 1, 6, 11 and so on, passing through 0 at index 51
    // (51 * 5 + 1 = 256). A restored image that is shifted or incomplete cannot compare equal.
    // Byte 0 holds 1, so typing 5A is a real change.
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 5 + 1);
    const QString path = desk.write(QStringLiteral("image.bin"), bytes);
    QByteArray edited = bytes;
    edited[0] = char(0x5A);

    Steps steps;
    desk.openFile(steps, path);
    steps.when(QStringLiteral("the file loaded"), [&] { return imageHead(desk, 256) == bytes; });
    typeFirstByte(desk, steps, QStringLiteral("5A"));
    steps.when(QStringLiteral("the main window with the keyboard"), [&] { return desk.windowHasKeyboard(); },
               [] { person::key(QStringLiteral("F11")); });
    ShownBox question;
    readBox(steps, &question, QStringLiteral("alt+d"));
    // The wait for 0xFF everywhere comes before Ctrl+Z; without it the undo could be pressed while
    // the edited image still stood, and the next step would be met without anything having been
    // cleared.
    steps.when(QStringLiteral("the buffer cleared"), [&] { return imageHead(desk, 256) == QByteArray(256, '\xFF'); },
               [] { person::key(QStringLiteral("ctrl+z")); });
    steps.when(QStringLiteral("the bytes back"), [&] { return imageHead(desk, 256) == edited; });
    QVERIFY2(steps.run(), qPrintable(steps.waitingFor()));

    QCOMPARE(question.text, Text(WindowText::UnsavedEdits));
    // The image is the file's again, with the byte changed since.
    QCOMPARE(window.statusText(StatusPanel::FileName), u'[' + path + u']');
    // The name of the file has to come back in the hint as well as in the panel, since clearing
    // takes the image's tie to the file away.
    QCOMPARE(window.statusHint(), Text(WindowText::FileNameHint) + u'[' + path + u']');
    HexGridModel *model = window.grid()->gridModel();
    // A changed byte is known by its background: cell 0 must have one and its neighbour none. Undo
    // therefore has to bring back the marks byte by byte, not mark the whole image as changed.
    QVERIFY(model->data(model->index(0, 0), Qt::BackgroundRole).isValid());
    QVERIFY(!model->data(model->index(0, 1), Qt::BackgroundRole).isValid());
    QVERIFY(window.editor()->holdsUnkeptEdits());
    // The checksum is worked out anew from the image as it stands, which shows that the panel
    // followed the undo and does not still give the sum of the blank buffer.
    QVERIFY(window.statusText(StatusPanel::Checksum).endsWith(upperHex(imageChecksum(window.programmer().image().BinCode, 256), 8)));

    // No step answers a box here, so Ctrl+Y has to clear without asking: a question would hold the
    // keyboard and the wait for the cleared image would run out.
    Steps again;
    again.when(QStringLiteral("the main window with the keyboard"), [&] { return desk.windowHasKeyboard(); },
               [] { person::key(QStringLiteral("ctrl+y")); })
        .when(QStringLiteral("cleared again"), [&] { return imageHead(desk, 256) == QByteArray(256, '\xFF'); });
    QVERIFY2(again.run(), qPrintable(again.waitingFor()));
    // The cleared image counts as having nothing to lose, and the name panel is back to its bare
    // caption.
    QVERIFY(!window.editor()->holdsUnkeptEdits());
    QCOMPARE(window.statusText(StatusPanel::FileName), Text(TextKey::SFileName));
}

void TestWindowCare::notARegularFileIsRefusedAtOnce_data()
{
    QTest::addColumn<QString>("made");    // what the path is
    QTest::addColumn<bool>("atStart");    // given at start, or typed into the open dialog
    // The enumerator travels as an int, a type the test table knows already, and is turned back
    // into WindowText where the message is built.
    QTest::addColumn<int>("kind");        // the kind named

    // These paths are the ones that punish a careless open: a named pipe opened for reading can
    // block until somebody writes to it, and /dev/zero never comes to an end. A refusal that came
    // only after reading would leave the steps waiting.
    QTest::newRow("a named pipe typed into the open dialog") << "pipe" << false << int(WindowText::KindNamedPipe);
    QTest::newRow("a named pipe given at start") << "pipe" << true << int(WindowText::KindNamedPipe);
    QTest::newRow("a device given at start") << "/dev/null" << true << int(WindowText::KindCharacterDevice);
    QTest::newRow("a device typed into the open dialog") << "/dev/zero" << false << int(WindowText::KindCharacterDevice);
    QTest::newRow("a folder given at start") << "folder" << true << int(WindowText::KindFolder);
}

// A row reaches the same refusal by one of two ways, the start-up or the open dialog. After it the
// test makes sure that nothing was loaded and that the window still works.
void TestWindowCare::notARegularFileIsRefusedAtOnce()
{
    QFETCH(QString, made);
    QFETCH(bool, atStart);
    QFETCH(int, kind);
    Desk desk;
    QString path = made;
    // The pipe and the folder get names ending in .hex and .bin, as ordinary images have, so the
    // refusal has to come from what the path is and not from how it is called. The pipe has no
    // writer at any time.
    if (made == QLatin1String("pipe")) {
        path = desk.files.filePath(QStringLiteral("firmware.hex"));
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    }
    if (made == QLatin1String("folder")) {
        path = desk.files.filePath(QStringLiteral("image.bin"));
        QVERIFY(QDir().mkdir(path));
    }

    Steps steps;
    QString refused;
    // At start the refusal box is up before the window ever has the keyboard, so this way must not
    // wait for it; the other way starts normally and types the path into the dialog.
    if (atStart) {
        QVERIFY(showWithoutWaiting(desk, QStringLiteral("COM1"), path));
    } else {
        QVERIFY(desk.start(QStringLiteral("COM1")));
        desk.openFile(steps, path);
    }
    // The buffer of a fresh window is blank, so the 128 bytes must still be 0xFF after the
    // refusal.
    const QByteArray before(128, '\xFF');
    desk.answerBox(steps, &refused, QStringLiteral("Return"));
    steps.when(QStringLiteral("the main window with the keyboard"), [&] { return desk.windowHasKeyboard(); });
    QVERIFY2(steps.run(), qPrintable(steps.waitingFor()));

    QCOMPARE(refused, shown(path + u'\r' + Text(WindowText::NotRegularFile).arg(Text(WindowText(kind)))));
    QCOMPARE(imageHead(desk, 128), before);
    QCOMPARE(desk.window->statusText(StatusPanel::FileName), Text(TextKey::SFileName));
    // The window goes on: F5 reads the chip.
    Steps read;
    // Only the first line of the closing message is compared, so whatever the lines after it say
    // does not matter here.
    QString done;
    desk.runOperation(read, QStringLiteral("F5"), QStringLiteral("readDialog"));
    desk.answerBox(read, &done, QStringLiteral("Return"));
    QVERIFY2(read.run(), qPrintable(read.waitingFor()));
    QCOMPARE(done.section(u'\n', 0, 0), Text(TextKey::SReadDone));
}

void TestWindowCare::findSelectsTheWholeMatch_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("matchCase"); // 区分大小写 ticked
    // With no match, the selection made before the search stays as it was: the single cell at
    // address 0. That is why the row without a find expects -1 here and still 1 selected cell. The
    // 12 of the other rows is the length of "Hello, world".
    QTest::addColumn<int>("found");      // the first byte selected, -1 for none
    QTest::addColumn<int>("selected");   // byte cells selected

    QTest::newRow("a text in another case, by default") << "hello, WORLD" << false << 0x4C << 12;
    QTest::newRow("a text in its case, when asked") << "hello, WORLD" << true << -1 << 1;
    QTest::newRow("a text as it is, when asked") << "Hello, world" << true << 0x4C << 12;
}

void TestWindowCare::findSelectsTheWholeMatch()
{
    QFETCH(QString, typed);
    QFETCH(bool, matchCase);
    QFETCH(int, found);
    QFETCH(int, selected);
    Desk desk;
    QVERIFY(desk.start(QStringLiteral("COM1")));
    MainWindow &window = *desk.window;
    // The text runs over the end of a row (0x4C to 0x57).
    const QByteArray text("Hello, world");
    Image &image = window.programmer().image().BinCode;
    // The text is copied straight into the image, past the editor, so the grid has to be told to
    // redraw. From 0x4C, row 4 column 12, four bytes fill that row and eight go on in row 5, so a
    // selection that stops at the row's end would be caught.
    std::copy(text.begin(), text.end(), image.begin() + 0x4C);
    window.services().redrawGrid();
    // A known starting point: the row without a match compares against exactly this cell.
    window.grid()->selectAddress(0);

    // The pointer is set by the condition that finds the dialog and used by the steps after it,
    // which hold it by reference. It is null until then, so the steps that use it have to stay
    // behind that one.
    FindDialog *dialog = nullptr;
    Steps steps;
    steps.when(QStringLiteral("the main window with the keyboard"), [&] { return desk.windowHasKeyboard(); },
               [] { person::key(QStringLiteral("ctrl+f")); })
        .when(QStringLiteral("the find dialog with the keyboard"),
              [&] {
                  dialog = person::active<FindDialog>();
                  return dialog != nullptr;
              },
              [&] { person::click(markOf(dialog->textChoice())); })
        .when(QStringLiteral("text chosen"), [&] { return dialog->textChoice()->isChecked(); }, [&] {
            // Off unless the user ticks it.
            QVERIFY(!dialog->matchCaseChoice()->isChecked());
            // With nothing to tick there is no click, and the next condition holds at once because
            // the box is already off.
            if (matchCase)
                person::click(markOf(dialog->matchCaseChoice()));
        })
        .when(QStringLiteral("match case as asked"), [&] { return dialog->matchCaseChoice()->isChecked() == matchCase; },
              [&] { person::click(dialog->line()->mapToGlobal(dialog->line()->rect().center())); })
        .when(QStringLiteral("the line with the keyboard"), [&] { return dialog->line()->hasFocus(); },
              [&] { person::type(typed); })
        .when(QStringLiteral("the text typed"), [&] { return dialog->line()->text() == typed; },
              [] { person::key(QStringLiteral("Return")); })
        .when(QStringLiteral("the find dialog closed"), [&] { return desk.windowHasKeyboard(); });
    QVERIFY2(steps.run(), qPrintable(steps.waitingFor()));

    HexGridView *grid = window.grid();
    QCOMPARE(grid->currentAddress(), found < 0 ? 0 : found);
    QCOMPARE(grid->selectionModel()->selectedIndexes().size(), selected);
    if (found < 0) {
        // The status bar names the 128 bytes searched and the text as it was typed, in curly
        // quotes, not as it might have been folded for the comparison.
        QCOMPARE(window.statusMessage(),
                 Text(WindowText::FindNotFound).arg(QStringLiteral("128"), u'\u201C' + typed + u'\u201D'));
        return;
    }
    // The selection model promises no order for its cells, so the addresses are sorted before they
    // are compared. A cell's address is its row times 16 plus its column: row 4, column 12 is 76,
    // or 0x4C.
    QList<int> addresses;
    for (const QModelIndex &cell : grid->selectionModel()->selectedIndexes())
        addresses << cell.row() * 16 + cell.column();
    std::sort(addresses.begin(), addresses.end());
    // The expected run has no gap: 0x4C up to 0x57 for twelve bytes.
    QList<int> expected;
    for (int a = found; a < found + selected; ++a)
        expected << a;
    QCOMPARE(addresses, expected);
}

void TestWindowCare::portThatDoesNotOpenIsNotInUse()
{
    // COM2 names a device that is not there: after its message the port is
    // not marked, F5 does nothing and the status bar says why; COM1, chosen
    // with the mouse, opens the box and offers the operations again.
    Desk desk;
    // The setting has to be written before the window starts, since the start-up is what opens the
    // port.
    openProgramSettings()->setValue(QStringLiteral("Ports/COM2"), desk.files.filePath(QStringLiteral("no-such-device")));
    QVERIFY(showWithoutWaiting(desk, QStringLiteral("COM2")));
    MainWindow &window = *desk.window;
    QAction *settings = window.item(QStringLiteral("settingsMenu"));
    QAction *ports = window.item(QStringLiteral("portMenu"));
    QAction *com1 = window.item(QStringLiteral("COM1"));
    QAction *com2 = window.item(QStringLiteral("COM2"));

    Steps steps;
    QString failed;
    bool readDialogShown = false;
    desk.answerBox(steps, &failed, QStringLiteral("Return"));
    // F5, then F1: the keys come in order, so the help shows only once F5
    // has done whatever it does.
    steps.when(QStringLiteral("the main window with the keyboard"), [&] { return desk.windowHasKeyboard(); },
               [] { person::key(QStringLiteral("F5 F1")); })
        .when(QStringLiteral("the help with the keyboard"), [&] {
            // The condition is asked again and again while waiting, so the flag remembers a read
            // dialog seen at any of those moments, even if it has closed by the time the help
            // appears.
            readDialogShown = readDialogShown || window.operationDialog(Dialog::Read)->isVisible();
            return window.helpWindow() && window.helpWindow()->isActiveWindow();
        }, [] { person::key(QStringLiteral("Escape")); })
        .when(QStringLiteral("the help closed"), [&] { return desk.windowHasKeyboard(); });
    QVERIFY2(steps.run(), qPrintable(steps.waitingFor()));
    QVERIFY2(failed.startsWith(Text(TextKey::SErrPortBusy)), qPrintable(failed));
    QVERIFY(!com2->isChecked());
    QCOMPARE(window.portState(), QStringLiteral("COM2：") + Text(TextKey::SErrPortBusy));
    // No port means no command on offer, which is also why F5 led to nothing.
    QCOMPARE(enabledCommands(window), QStringList());
    QVERIFY(!readDialogShown);

    Steps choose;
    // The box counts as ready once reading is offered; checking the mark and the list of commands
    // any sooner could catch the connection half made.
    desk.clickMenus(choose, {settings, ports, com1})
        .when(QStringLiteral("the box ready"), [&] { return window.item(QStringLiteral("readChip"))->isEnabled(); });
    QVERIFY2(choose.run(), qPrintable(choose.waitingFor()));
    QVERIFY(com1->isChecked());
    QCOMPARE(window.portState(), QString());
    QCOMPARE(enabledCommands(window),
             (QStringList{QStringLiteral("readChip"), QStringLiteral("programChip"), QStringLiteral("verifyChip"),
                          QStringLiteral("blankCheck")}));
}

void TestWindowCare::connectingIsSaidBesideThePanels()
{
    // While the box settles, a 24C08 chosen with the mouse: "正在连接编程器…"
    // stands beside "缓冲区大小:1K" and the checksum, over none of them.
    Desk desk;
    QVERIFY(desk.plugInBox());
    IsolatedSettings::storePort(QStringLiteral("COM1"));
    auto clock = std::make_unique<DeferringClock>();
    // The clock is about to be moved into the window, so a plain pointer is kept to let the
    // waiting time pass later. It is good only as long as the window lives.
    DeferringClock *settling = clock.get();
    // The window is built by hand in place of desk.start(), because this test needs a clock that
    // holds the settling back, so that the connecting state lasts while the mouse is used.
    desk.window = std::make_unique<MainWindow>(desk.port, std::move(clock));
    desk.window->show();
    MainWindow &window = *desk.window;
    QTRY_VERIFY(window.startedUp() && window.isActiveWindow());
    QCOMPARE(window.portState(), Text(WindowText::ConnectingToBox));

    QAction *settings = window.item(QStringLiteral("settingsMenu"));
    QAction *chips = window.item(QStringLiteral("chipTypeMenu"));
    QAction *i2c = window.item(QStringLiteral("I2C"));
    QAction *chip = window.item(QStringLiteral("A24C08"));
    // A name that finds nothing should fail here, before the menus are clicked.
    QVERIFY(settings && chips && i2c && chip);
    Steps steps;
    desk.clickMenus(steps, {settings, chips, i2c, chip})
        .when(QStringLiteral("the 24C08 chosen"),
              [&] { return window.statusText(StatusPanel::BufferSize).endsWith(QStringLiteral("1K")) && desk.windowHasKeyboard(); });
    QVERIFY2(steps.run(), qPrintable(steps.waitingFor()));

    QStatusBar *bar = window.statusBar();
    QWidget *said = bar->findChild<QWidget *>(QStringLiteral("PortState"));
    QCOMPARE(window.portState(), Text(WindowText::ConnectingToBox));
    // geometry() is given in coordinates of the parent, so comparing it with the bar and the
    // panels needs them all to lie directly in the status bar.
    QVERIFY(said->isVisible() && bar->rect().contains(said->geometry()));
    // The name doubles as the failure message, so a failed check tells which panel was hidden or
    // covered.
    for (const char *name : {"Panel0", "Panel1", "Panel2", "Panel3"}) {
        QWidget *panel = bar->findChild<QWidget *>(QString::fromLatin1(name));
        QVERIFY2(panel->isVisible() && !panel->geometry().intersects(said->geometry()), name);
    }
    // Nothing is drawn over the panels as a passing message either.
    QCOMPARE(bar->currentMessage(), QString());

    // Only now is the wait allowed to end. The readiness arrives through the event loop, hence a
    // check that is repeated until it holds.
    settling->passAll();
    QTRY_VERIFY(window.item(QStringLiteral("readChip"))->isEnabled());
    QCOMPARE(window.portState(), QString());
    QVERIFY(!said->isVisible());
}

void TestWindowCare::goToSaysWhyWhole_data()
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<QString>("typed");
    // The line is read as hex: 80 is 128, one past the last address 7F of a 128-byte chip. In the
    // next row it is the G that makes the text no hex number.
    QTest::newRow("past the chip") << false << "80";
    QTest::newRow("not hex") << false << "1G";
    QTest::newRow("past the chip, in English") << true << "80";
}

void TestWindowCare::goToSaysWhyWhole()
{
    // The reason under the line, all of its lines inside the dialog.
    QFETCH(bool, english);
    QFETCH(QString, typed);
    qputenv("LANG", english ? "en_US.UTF-8" : "C.UTF-8");
    const auto restore = qScopeGuard([] { qputenv("LANG", "C.UTF-8"); });
    Desk desk;
    QVERIFY(desk.start(QStringLiteral("COM1")));
    // Both pointers are filled in by conditions of the steps and outlive them, because the failure
    // message and the last check use them too.
    GoToDialog *dialog = nullptr;
    QLabel *problem = nullptr;
    Steps steps;
    steps.when(QStringLiteral("the main window with the keyboard"), [&] { return desk.windowHasKeyboard(); },
               [] { person::key(QStringLiteral("ctrl+g")); })
        .when(QStringLiteral("the go-to dialog with its line"),
              [&] {
                  dialog = person::active<GoToDialog>();
                  return dialog && dialog->line()->hasFocus();
              },
              [&] { person::type(typed); })
        .when(QStringLiteral("the address typed"), [&] { return dialog->line()->text() == typed; },
              [] { person::key(QStringLiteral("Return")); })
        .when(QStringLiteral("the reason shown whole"), [&] {
            // heightForWidth() gives the height the wrapped text needs at the label's present
            // width. A label that is lower cuts lines off, and one that reaches past the dialog's
            // edge hides them, so both are ruled out before Escape is pressed.
            problem = dialog->findChild<QLabel *>(QStringLiteral("inputProblem"));
            return problem->isVisible() && problem->height() >= problem->heightForWidth(problem->width())
                   && dialog->rect().contains(problem->geometry());
        }, [] { person::key(QStringLiteral("Escape")); })
        .when(QStringLiteral("the dialog closed"), [&] { return desk.windowHasKeyboard(); });
    // If the steps stop before the label is found, the pointer is still null and the message gives
    // 0 for both heights.
    QVERIFY2(steps.run(), qPrintable(steps.waitingFor() + QStringLiteral(": the reason %1 of %2 pixels high")
                                         .arg(problem ? problem->height() : 0)
                                         .arg(problem ? problem->heightForWidth(problem->width()) : 0)));
    QVERIFY(!problem->text().isEmpty());
}

void TestWindowCare::keptChangesAreOfferedAtStart_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("taken");
    // Return takes the preset button, Yes. Escape has to count as No, so that dismissing the box
    // loads nothing.
    QTest::newRow("Enter takes them back") << "Return" << true;
    QTest::newRow("No leaves the buffer blank") << "alt+n" << false;
    QTest::newRow("Escape leaves the buffer blank") << "Escape" << false;
}

void TestWindowCare::keptChangesAreOfferedAtStart()
{
    // What a signal left beside the settings when it ended the program: the
    // next start offers it, and it goes once answered.
    QFETCH(QString, answer);
    QFETCH(bool, taken);
    Desk desk;
    QByteArray kept(128, '\xFF');
    // Two bytes apart from each other in an otherwise blank image: the first also serves below to
    // look for the mark of a changed cell.
    kept[3] = char(0x12);
    kept[100] = char(0x34);
    // The recovery file must be there before the window starts, because the offer is made during
    // the start-up. The offer's box is also why the window is shown without waiting for the
    // keyboard.
    QVERIFY(keepForRecovery(kept));
    QVERIFY(showWithoutWaiting(desk, QStringLiteral("COM1")));

    Steps steps;
    QString offer;
    QMessageBox::StandardButton preset = QMessageBox::NoButton;
    desk.answerBox(steps, &offer, answer, &preset);
    steps.when(QStringLiteral("the main window with the keyboard"), [&] { return desk.windowHasKeyboard(); });
    QVERIFY2(steps.run(), qPrintable(steps.waitingFor()));

    QCOMPARE(offer, Text(WindowText::RecoveryOffer).arg(recoveryFilePath()));
    QCOMPARE(preset, QMessageBox::Yes);
    // The file is gone after any of the three answers, so a refused offer is not made again at the
    // next start.
    QVERIFY(!QFile::exists(recoveryFilePath()));
    QCOMPARE(imageHead(desk, 128), taken ? kept : QByteArray(128, '\xFF'));
    // Taken back, they are changes not saved anywhere: closing asks.
    QCOMPARE(desk.window->editor()->holdsUnkeptEdits(), taken);
    // Byte 3 is one of the two that differ from a blank buffer, so it carries the mark of a
    // changed byte exactly when the bytes were taken back.
    HexGridModel *model = desk.window->grid()->gridModel();
    QCOMPARE(model->data(model->index(0, 3), Qt::BackgroundRole).isValid(), taken);
}

// QTEST_MAIN supplies main() with a QApplication. The class is declared in a .cpp file, so the
// code that moc makes for its Q_OBJECT has to be included after it.
QTEST_MAIN(TestWindowCare)
#include "tst_windowcare.moc"
