// SPDX-License-Identifier: GPL-3.0-or-later
// The grid as an editor, through the real window and its keys: bytes typed
// over in place, undo and redo, go to an address, find bytes or a text, and
// the window's size kept from one start to the next.

#include "MainFormFixture.h"

#include "texts/WindowTexts.h"
#include "image/HexText.h"
#include "image/ImageEdits.h"
#include "ui/grid/FindDialog.h"
#include "ui/grid/GoToDialog.h"
#include "ui/grid/GridEditor.h"
#include "ui/grid/HexGridModel.h"
#include "ui/grid/HexGridView.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QRadioButton>
#include <QStatusBar>

#include <map>

namespace {

using Bytes = std::map<int, int>; // address, value

// Keys as a person presses them, into the window as the window system
// delivers them: "<Ctrl+Z>" is one key, anything else is typed.
void press(MainWindow &form, const QStringList &keys)
{
    // The keys go to the native window rather than to a widget, so shortcuts and keyboard focus
    // take part as in real use. The window must have been shown, or there is no handle.
    QWindow *window = form.windowHandle();
    for (const QString &token : keys) {
        // Shift alone gives no character. It is taken out before the next branch, which its angle
        // brackets would match as well.
        if (token == QLatin1String("<Shift>")) {
            QTest::keyClick(window, Qt::Key_Shift);
            continue;
        }
        if (token.startsWith(u'<') && token.endsWith(u'>')) {
            // Cuts off the brackets: "<Ctrl+Z>" has 8 characters, and the 6 from index 1 are
            // "Ctrl+Z". Only the first key combination of the sequence is used.
            const QKeyCombination key = QKeySequence::fromString(token.mid(1, token.size() - 2))[0];
            QTest::keyClick(window, key.key(), key.keyboardModifiers());
            continue;
        }
        for (const QChar c : token) {
            // Below 0x80 a character has a key of its own. Others, such as 中, are sent as text
            // with an unknown key.
            if (c.unicode() < 0x80)
                QTest::keyClick(window, c.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, window, Qt::Key_unknown, QString(c), {});
        }
    }
}

// Text typed into a line, one key a character, as an input method gives
// characters without a key of their own.
void typeInto(QWidget *line, const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(line, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, line, Qt::Key_unknown, QString(c), {});
    }
}

// Starts the window, selects the chip and waits until the window is active, since keys find the
// focused widget only then. Gives false if that does not happen in time, and the tests stop on it.
bool startActive(MainFormFixture &f, const char *chip)
{
    f.start();
    f.form->item(QString::fromLatin1(chip))->trigger();
    f.form->activateWindow();
    return QTest::qWaitForWindowActive(f.form.get());
}

// Works out the status bar's checksum text independently of the window. The size is rounded up to
// whole rows of 16, so a 12-byte chip is summed over 16 bytes and a 128-byte one over 128.
QString checksumOf(const Image &image, int size)
{
    quint32 sum = 0;
    for (int i = 0; i < (size + 15) / 16 * 16; ++i)
        sum += image[std::size_t(i)];
    return Text(TextKey::SChecksum) + upperHex(sum, 8);
}

// The grid's rows that the window shows whole or in part.
int rowsInView(HexGridView *grid)
{
    // rowAt gives -1 where the viewport reaches below the last row; the next line then takes the
    // model's last row instead. With rows 2 to 9 in view the result is 8.
    const int last = grid->rowAt(grid->viewport()->height() - 1);
    return (last < 0 ? grid->model()->rowCount() - 1 : last) - grid->rowAt(0) + 1;
}

// Answers the next go-to or find dialog once it is open: types `typed` and
// presses Enter; keeps the problem the dialog shows when it stays open, then
// presses Escape. The answer waits as long as the returned timer lives.
std::unique_ptr<QTimer> answerDialog(const QString &typed, QString *problem, bool asText = false, bool matchCase = false)
{
    // A timer is used because the dialog runs its own event loop while the key press that opened
    // it has not returned yet; the timer fires inside that loop.
    auto poll = std::make_unique<QTimer>();
    poll->setInterval(10);
    QTimer *timer = poll.get();
    // Captures by value, including the problem pointer, so the caller's string has to outlive the
    // timer.
    QObject::connect(timer, &QTimer::timeout, [=] {
        auto *dialog = qobject_cast<InputDialog *>(QApplication::activeModalWidget());
        // Not open yet: the timer keeps running and looks again after 10 ms.
        if (!dialog || !dialog->isVisible())
            return;
        // Stopped before anything else, since qWaitFor below runs the event loop and a second
        // timeout would answer the same dialog again.
        timer->stop();
        // The go-to dialog has no choices to click and goes straight on to the typing.
        if (auto *find = qobject_cast<FindDialog *>(dialog)) {
            // On the round button, where a person clicks.
            QRadioButton *choice = asText ? find->textChoice() : find->hexChoice();
            // Six pixels from the left edge, at half height, falls on the round mark and not on
            // empty space beside the label.
            QTest::mouseClick(choice, Qt::LeftButton, {}, QPoint(6, choice->height() / 2));
            if (matchCase) {
                QCheckBox *box = find->matchCaseChoice();
                QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
            }
        }
        typeInto(dialog->line(), typed);
        QTest::keyClick(dialog->line(), Qt::Key_Return);
        // Enter closes a dialog that accepts its input, so one still visible has refused it.
        if (dialog->isVisible()) {
            *problem = dialog->problem();
            // Shown whole: as high as its lines need once the dialog has
            // laid itself out again, and inside the dialog.
            auto *label = dialog->findChild<QLabel *>(QStringLiteral("inputProblem"));
            const bool whole = QTest::qWaitFor([&] {
                return label->height() >= label->heightForWidth(label->width())
                       && dialog->rect().contains(label->geometry());
            });
            // Added to the problem text, so the caller's comparison fails and its output says how
            // much of the label was cut off.
            if (!whole)
                *problem += QStringLiteral(" (cut: %1 of %2 pixels high)").arg(label->height()).arg(label->heightForWidth(label->width()));
            // Closes the refusing dialog; without this the key press that opened it would not
            // return.
            QTest::keyClick(dialog->line(), Qt::Key_Escape);
        }
    });
    poll->start();
    return poll;
}

} // namespace

// Each test builds its own fixture and begins with startActive; if the window cannot be made
// active, the test ends there instead of sending keys to nowhere.
class TestGridEditing : public QObject {
    Q_OBJECT
public:
    static void initMain() { QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs); }

private slots:
    void typingChangesBytes_data();
    void typingChangesBytes();
    void marksGoWhenTheImageIsSavedOrReplaced();
    void undoPastASmallerChipIsRefused();
    void goTo_data();
    void goTo();
    void find_data();
    void find();
    void windowGrowsRowsAndIsRememberedForTheNextStart_data();
    void windowGrowsRowsAndIsRememberedForTheNextStart();
};

// Row 1 and column 1 hold address 0, so an address is (row - 1) * 16 + column - 1: column 16 in
// row 8 gives 112 + 15 = 0x7F. Column 17 is the character column, whose cells are reached with the
// arrow keys.
void TestGridEditing::typingChangesBytes_data()
{
    QTest::addColumn<QString>("chip");
    QTest::addColumn<int>("column"); // the cell first selected, the grid's coordinates
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<Bytes>("bytes");    // the changed bytes afterwards, all else FF
    QTest::addColumn<int>("selected");   // the address selected afterwards
    QTest::addColumn<QString>("message"); // in the status bar

    // An empty text: the row expects no message in the status bar.
    const QString none;
    QTest::newRow("two digits make a byte and move on") << "A24C01" << 1 << 2 << QStringList{"4e"} << Bytes{{0x10, 0x4E}} << 0x11 << none;
    QTest::newRow("Shift before a capital digit") << "A24C01" << 1 << 2 << QStringList{"4", "<Shift>", "E"} << Bytes{{0x10, 0x4E}} << 0x11 << none;
    QTest::newRow("a byte after a byte") << "A24C01" << 1 << 2 << QStringList{"DEAD"} << Bytes{{0x10, 0xDE}, {0x11, 0xAD}} << 0x12 << none;
    // A single digit counts as the low one, so 7 becomes 07. Enter stays on the byte, while Tab
    // and Down in the next rows store it and then move.
    QTest::newRow("Enter finishes one digit") << "A24C01" << 3 << 1 << QStringList{"7", "<Return>"} << Bytes{{0x02, 0x07}} << 0x02 << none;
    QTest::newRow("Tab finishes one digit and moves on") << "A24C01" << 3 << 1 << QStringList{"7", "<Tab>"} << Bytes{{0x02, 0x07}} << 0x03 << none;
    QTest::newRow("an arrow finishes one digit") << "A24C01" << 3 << 1 << QStringList{"A", "<Down>"} << Bytes{{0x02, 0x0A}} << 0x12 << none;
    // Escape is the one key here that throws the digit away: the byte remains FF and the selection
    // does not move.
    QTest::newRow("Escape drops one digit") << "A24C01" << 3 << 1 << QStringList{"7", "<Escape>"} << Bytes{} << 0x02 << none;
    QTest::newRow("letters that are no digits change nothing") << "A24C01" << 3 << 1 << QStringList{"xyz"} << Bytes{} << 0x02 << none;
    QTest::newRow("undo") << "A24C01" << 1 << 1 << QStringList{"1234", "<Ctrl+Z>"} << Bytes{{0x00, 0x12}} << 0x01 << none;
    // Undo and redo also select the byte they changed, so after two undos and one redo address 0
    // is selected.
    QTest::newRow("undo all, redo with Ctrl+Y") << "A24C01" << 1 << 1 << QStringList{"1234", "<Ctrl+Z>", "<Ctrl+Z>", "<Ctrl+Y>"} << Bytes{{0x00, 0x12}} << 0x00 << none;
    QTest::newRow("redo with Ctrl+Shift+Z") << "A24C01" << 1 << 1 << QStringList{"1234", "<Ctrl+Z>", "<Ctrl+Z>", "<Ctrl+Shift+Z>", "<Ctrl+Shift+Z>"} << Bytes{{0x00, 0x12}, {0x01, 0x34}} << 0x01 << none;
    // The lone 3 is first stored as 03 at address 1, and undo then takes back that change. The
    // earlier 12 at address 0 stays.
    QTest::newRow("undo finishes a half-typed byte first") << "A24C01" << 1 << 1 << QStringList{"12", "3", "<Ctrl+Z>"} << Bytes{{0x00, 0x12}} << 0x01 << none;
    // The undo goes back to address 0 and Left cannot go lower, so 34 lands there. Ctrl+Y then has
    // nothing to redo, and 12 does not return.
    QTest::newRow("a new change drops what was undone") << "A24C01" << 1 << 1 << QStringList{"12", "<Ctrl+Z>", "<Left>", "34", "<Ctrl+Y>"} << Bytes{{0x00, 0x34}} << 0x01 << none;
    // After 5A the selection cannot move on, so 6B overwrites the same byte.
    QTest::newRow("the last byte of the chip stays selected") << "A24C01" << 16 << 8 << QStringList{"5A", "6B"} << Bytes{{0x7F, 0x6B}} << 0x7F << none;
    // Address 0x0C is the first one past a chip of 12 bytes. Its cell is in the grid's only partly
    // used row and can be selected, but typing is refused with a message.
    QTest::newRow("past the chip nothing changes") << "B93C06A" << 13 << 1 << QStringList{"12"} << Bytes{} << 0x0C << Text(WindowText::EditPastChip).arg("000C");
    QTest::newRow("the last byte of a 12-byte chip") << "B93C06A" << 12 << 1 << QStringList{"12"} << Bytes{{0x0B, 0x12}} << 0x0B << none;
    QTest::newRow("characters in the character column") << "A24C01" << 17 << 2 << QStringList{"Hi!"} << Bytes{{0x10, 'H'}, {0x11, 'i'}, {0x12, '!'}} << 0x13 << none;
    // Right from the last byte cell leads to the first character of the same row. The 17
    // characters fill addresses 00 to 0F, and the Z goes to 10.
    QTest::newRow("characters go on into the next row") << "A24C01" << 16 << 1 << QStringList{"<Right>", "0123456789abcdefZ"} << Bytes{{0x00, '0'}, {0x01, '1'}, {0x02, '2'}, {0x03, '3'}, {0x04, '4'}, {0x05, '5'}, {0x06, '6'}, {0x07, '7'}, {0x08, '8'}, {0x09, '9'}, {0x0A, 'a'}, {0x0B, 'b'}, {0x0C, 'c'}, {0x0D, 'd'}, {0x0E, 'e'}, {0x0F, 'f'}, {0x10, 'Z'}} << 0x11 << none;
    QTest::newRow("undo of a character") << "A24C01" << 17 << 1 << QStringList{"ab", "<Ctrl+Z>"} << Bytes{{0x00, 'a'}} << 0x01 << none;
    // Eleven steps from the character of address 0 lead to that of 0x0B, the last one in a chip of
    // 12 bytes.
    const QStringList elevenRight(11, QStringLiteral("<Right>"));
    // The three characters all land on 0x0B, each replacing the one before, so only the z remains.
    QTest::newRow("the last character of a 12-byte chip") << "B93C06A" << 17 << 1 << elevenRight + QStringList{"xyz"} << Bytes{{0x0B, 'z'}} << 0x0B << none;
    QTest::newRow("a character past a 12-byte chip") << "B93C06A" << 17 << 1 << elevenRight + QStringList{"<Right>", "x"} << Bytes{} << 0x0C << Text(WindowText::EditPastChip).arg("000C");
    // One cell holds one byte. A character that cannot be given as a single byte leaves the image
    // and the selection alone.
    QTest::newRow("a character without a byte") << "A24C01" << 17 << 1 << QStringList{"中"} << Bytes{} << 0x00 << Text(WindowText::EditNotByteChar).arg(QStringLiteral("中"));
}

void TestGridEditing::typingChangesBytes()
{
    QFETCH(QString, chip);
    QFETCH(int, column);
    QFETCH(int, row);
    QFETCH(QStringList, keys);
    QFETCH(Bytes, bytes);
    QFETCH(int, selected);
    QFETCH(QString, message);

    MainFormFixture f;
    QVERIFY(startActive(f, chip.toLatin1().constData()));
    const int size = f.programmer().chip().BufferSize;
    f.form->grid()->selectCell(column, row);
    press(*f.form, keys);

    const Image &image = f.programmer().image().BinCode;
    const HexGridModel &model = *f.form->grid()->gridModel();
    // Goes through the whole image and not just the chip, so that a stray write past the chip's
    // end is found as well.
    for (int address = 0; address < kImageSize; ++address) {
        const auto changed = bytes.find(address);
        const int expected = changed == bytes.end() ? 0xFF : changed->second;
        QVERIFY2(image[std::size_t(address)] == expected, qPrintable(QStringLiteral("at %1").arg(address, 0, 16)));
        // Changed bytes are drawn on a background of their own.
        const QModelIndex cell = model.index(address / 16, address % 16);
        // The mark is checked only inside the chip; the comparison above still covers the bytes
        // beyond it.
        if (address < size)
            QCOMPARE(model.data(cell, Qt::BackgroundRole).isValid(), changed != bytes.end());
    }
    QCOMPARE(f.form->grid()->currentAddress(), selected);
    QCOMPARE(f.form->statusText(StatusPanel::Checksum), checksumOf(image, size));
    QCOMPARE(f.form->statusMessage(), message);
    // Refusals are told in the status bar only and must not open a message box.
    QVERIFY(f.prompts->messages.empty());
}

// Follows one byte through save, undo, redo, clear and load. The mark means "differs from what was
// last saved or loaded", while undo has a history of its own; the test shows where the two part.
void TestGridEditing::marksGoWhenTheImageIsSavedOrReplaced()
{
    MainFormFixture f;
    QVERIFY(startActive(f, "A24C02"));
    QTemporaryDir dir;
    const QAction *undo = f.form->item(QStringLiteral("undo"));
    const HexGridModel &model = *f.form->grid()->gridModel();
    const QModelIndex first = model.index(0, 0);
    QVERIFY(!undo->isEnabled());

    f.form->grid()->selectCell(1, 1);
    press(*f.form, {"A5"});
    QVERIFY(model.data(first, Qt::BackgroundRole).isValid());
    QVERIFY(undo->isEnabled());

    // Saved: no mark, but the change can still be taken back, which marks it again.
    f.prompts->savePath = dir.filePath(QStringLiteral("saved.bin"));
    press(*f.form, {"<Ctrl+S>"});
    QFile saved(*f.prompts->savePath);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.read(1), QByteArray("\xA5", 1));
    QVERIFY(!model.data(first, Qt::BackgroundRole).isValid());
    QVERIFY(undo->isEnabled());
    press(*f.form, {"<Ctrl+Z>"});
    QCOMPARE(f.programmer().image().BinCode[0], std::uint8_t(0xFF));
    // The file still holds A5, so taking the change back makes the byte differ from what was
    // saved, and the mark returns.
    QVERIFY(model.data(first, Qt::BackgroundRole).isValid());

    // Cleared (no question: the byte is as saved): no mark, and undo
    // brings the byte back as it was.
    f.prompts->unsavedWorkAnswers = {UnsavedWork::Discard};
    // Ctrl+Y first brings A5 back, equal to the file, so the clear with F11 loses no unsaved work
    // and has nothing to ask.
    press(*f.form, {"<Ctrl+Y>", "<F11>"});
    QVERIFY(f.prompts->unsavedWorkQuestions.isEmpty());
    QCOMPARE(f.programmer().image().BinCode[0], std::uint8_t(0xFF));
    QVERIFY(!model.data(first, Qt::BackgroundRole).isValid());
    QVERIFY(undo->isEnabled());
    // Clearing is a new change, so nothing is left to redo, although it can itself be undone.
    QVERIFY(!f.form->item(QStringLiteral("redo"))->isEnabled());
    press(*f.form, {"<Ctrl+Z>"});
    QCOMPARE(f.programmer().image().BinCode[0], std::uint8_t(0xA5));
    // Undoing the clear restores A5, which matches the file again, hence no mark.
    QVERIFY(!model.data(first, Qt::BackgroundRole).isValid());

    // Loaded: the same, and a verify's marks still come over an edited byte.
    f.form->grid()->selectCell(2, 1);
    // An unsaved byte at address 1, which gives the open below a reason to ask.
    press(*f.form, {"3C"});
    f.prompts->openPath = *f.prompts->savePath;
    press(*f.form, {"<Ctrl+O>"});
    // The typed byte is not saved: the open asks first, and goes on once
    // the user let it go.
    QCOMPARE(f.prompts->unsavedWorkQuestions.size(), 1);
    // Address 0 comes from the file, and address 1 is FF again, so the typed 3C is gone.
    QCOMPARE(f.programmer().image().BinCode[0], std::uint8_t(0xA5));
    QCOMPARE(f.programmer().image().BinCode[1], std::uint8_t(0xFF));
    QVERIFY(!f.form->editor()->edits().anyEdited());
    // Loading empties the undo history, unlike the clear above, which could be undone.
    QVERIFY(!undo->isEnabled());
    f.form->grid()->selectCell(3, 1);
    press(*f.form, {"77"});
    // Address 2 is the byte just typed, so the cell has both an edit and a difference to show; the
    // colour below is the one for a difference.
    f.form->services().markDifferences({2});
    QCOMPARE(model.data(model.index(0, 2), Qt::BackgroundRole).value<QColor>(), QColor(0xFFFFB4B4));
}

// Undo must not change bytes the selected chip does not have, as the user could not see it happen.
// The refused step stays in the history until a chip is chosen that holds its address.
void TestGridEditing::undoPastASmallerChipIsRefused()
{
    MainFormFixture f;
    QVERIFY(startActive(f, "A24C02"));
    Image &image = f.programmer().image().BinCode;
    f.form->grid()->selectCell(1, 2);
    press(*f.form, {"11"}); // 0x10
    // Row 9 starts at 8 * 16 = 128, the first address past a 24C01.
    f.form->grid()->selectCell(1, 9);
    press(*f.form, {"22"}); // 0x80, past a 24C01
    f.form->item(QStringLiteral("A24C01"))->trigger();

    press(*f.form, {"<Ctrl+Z>"});
    QCOMPARE(image[0x80], std::uint8_t(0x22));
    // The refused step is not skipped in favour of the older one: the change at 0x10 stays as
    // well.
    QCOMPARE(image[0x10], std::uint8_t(0x11));
    QCOMPARE(f.form->statusMessage(), Text(WindowText::UndoPastChip).arg("0080"));

    // Back on the larger chip both changes can be taken back.
    f.form->item(QStringLiteral("A24C02"))->trigger();
    // The newest change goes first, 0x80 and then 0x10, which is why 0x10 ends up selected.
    press(*f.form, {"<Ctrl+Z>", "<Ctrl+Z>"});
    QCOMPARE(image[0x80], std::uint8_t(0xFF));
    QCOMPARE(image[0x10], std::uint8_t(0xFF));
    QCOMPARE(f.form->grid()->currentAddress(), 0x10);
}

void TestGridEditing::goTo_data()
{
    QTest::addColumn<QString>("chip");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("address"); // selected; -1: the dialog refuses
    QTest::addColumn<QString>("problem");

    QTest::newRow("plain hex") << "A24C512" << "1A0" << 0x1A0 << QString();
    QTest::newRow("0x in front") << "A24C512" << "0x1A0" << 0x1A0 << QString();
    QTest::newRow("h behind, lower case") << "A24C512" << "1a0h" << 0x1A0 << QString();
    QTest::newRow("the last byte of 64 KiB") << "A24C512" << "FFFF" << 0xFFFF << QString();
    QTest::newRow("spaces around") << "A24C01" << " 7f " << 0x7F << QString();
    // A 24C01 has 128 bytes, so 0x80 is the first address refused and 007F the last one offered.
    QTest::newRow("one past a 24C01") << "A24C01" << "80" << -1 << Text(WindowText::GoToPastChip).arg("0080", "128", "007F");
    // Five digits are well-formed hex, so this is refused as too large and not as a typing error.
    QTest::newRow("past 64 KiB") << "A24C512" << "10000" << -1 << Text(WindowText::GoToPastChip).arg("10000", "65536", "FFFF");
    QTest::newRow("past a 12-byte chip") << "B93C06A" << "C" << -1 << Text(WindowText::GoToPastChip).arg("000C", "12", "000B");
    QTest::newRow("not hex") << "A24C01" << "1G" << -1 << Text(WindowText::GoToNotHex).arg("1G");
    QTest::newRow("a sign") << "A24C01" << "-1" << -1 << Text(WindowText::GoToNotHex).arg("-1");
    QTest::newRow("nothing") << "A24C01" << "" << -1 << Text(WindowText::GoToNotHex).arg("");
    // With the prefix taken off no digit is left, which is treated like an empty line; the message
    // still quotes what was typed.
    QTest::newRow("only 0x") << "A24C01" << "0x" << -1 << Text(WindowText::GoToNotHex).arg("0x");
    QTest::newRow("two numbers") << "A24C01" << "1 2" << -1 << Text(WindowText::GoToNotHex).arg("1 2");
}

void TestGridEditing::goTo()
{
    QFETCH(QString, chip);
    QFETCH(QString, typed);
    QFETCH(int, address);
    QFETCH(QString, problem);

    MainFormFixture f;
    QVERIFY(startActive(f, chip.toLatin1().constData()));
    HexGridView *grid = f.form->grid();
    // Column 2 in row 1 is address 1, which a refused go-to must leave selected.
    grid->selectCell(2, 1);
    QString shown;
    // Prepared before the key press, which returns only after the dialog has closed. The timer has
    // to be kept in a variable, as dropping it would cancel the answer.
    const auto answer = answerDialog(typed, &shown);
    press(*f.form, {"<Ctrl+G>"});

    // Empty when the address was accepted, since answerDialog writes here only if the dialog stays
    // open.
    QCOMPARE(shown, problem);
    QCOMPARE(grid->currentAddress(), address < 0 ? 1 : address);
    QVERIFY(!QApplication::activeModalWidget());
    if (address >= 0) {
        // In view, and reported as the user's choice.
        QVERIFY(grid->viewport()->rect().contains(grid->visualRect(grid->currentIndex())));
        QVERIFY(f.form->statusText(StatusPanel::Cell).startsWith(u' ' + upperHex(address, 4) + u'h'));
    }
    // The keyboard is back in the grid: typing changes the byte selected.
    press(*f.form, {"00"});
    // The image held FF before, so a zero here shows that the keys reached the grid and the right
    // cell.
    QCOMPARE(f.programmer().image().BinCode[std::size_t(address < 0 ? 1 : address)], std::uint8_t(0));
}

// The rows rely on the bytes find() puts into the image: DE AD BE EF at 0x20 and 0x60, Hello at
// 0x40, CA FE from 0x7F and 12 34 56 from 0x90.
void TestGridEditing::find_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("asText");
    QTest::addColumn<int>("from");      // the address selected first
    QTest::addColumn<int>("nexts");     // F3 pressed after the find
    QTest::addColumn<int>("found");     // selected afterwards
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("problem"); // the find dialog refuses
    QTest::addColumn<bool>("matchCase");  // 区分大小写 ticked
    QTest::addColumn<int>("selected");    // byte cells selected afterwards

    const QString none;
    // Only the chip size is filled in here; each row gives the marker still open the text it
    // searched for.
    const QString notFound = Text(WindowText::FindNotFound).arg("128");
    QTest::newRow("hex bytes") << "DE AD BE EF" << false << 0 << 0 << 0x20 << none << none << false << 4;
    QTest::newRow("hex without spaces, lower case") << "deadbeef" << false << 0 << 0 << 0x20 << none << none << false << 4;
    // The search begins one byte after the selection, so a match already selected at 0x20 is
    // passed over and 0x60 found.
    QTest::newRow("from the byte after the selected one") << "DE AD BE EF" << false << 0x20 << 0 << 0x60 << none << none << false << 4;
    QTest::newRow("F3 finds the next") << "DE AD BE EF" << false << 0 << 1 << 0x60 << none << none << false << 4;
    // The find gives 0x20, the first F3 0x60, and the second starts again from the top and reports
    // that it did.
    QTest::newRow("F3 goes round once and says so") << "DE AD BE EF" << false << 0 << 2 << 0x20 << Text(WindowText::FindWrapped).arg("0020") << none << false << 4;
    QTest::newRow("text") << "Hello" << true << 0 << 0 << 0x40 << none << none << false << 5;
    QTest::newRow("text in another case by default") << "hELLO" << true << 0 << 0 << 0x40 << none << none << false << 5;
    // The same letters as the row before the last, but with the case box ticked they no longer
    // match, so the single selected cell stays.
    QTest::newRow("text in its case when asked") << "hello" << true << 0 << 0 << 0 << notFound.arg(QStringLiteral("“hello”")) << none << true << 1;
    QTest::newRow("text in its case, typed so") << "Hello" << true << 0 << 0 << 0x40 << none << none << true << 5;
    QTest::newRow("the same text as hex") << "48 65 6C 6C 6F" << false << 0x50 << 0 << 0x40 << Text(WindowText::FindWrapped).arg("0040") << none << false << 5;
    QTest::newRow("not found") << "12 34" << false << 0x33 << 0 << 0x33 << notFound.arg("12 34") << none << false << 1;
    QTest::newRow("not found again with F3") << "12 34" << false << 0x33 << 1 << 0x33 << notFound.arg("12 34") << none << false << 1;
    // CA at 0x7F is the last byte of the chip and FE lies one past it, so the pair must not count
    // as a match.
    QTest::newRow("bytes across the chip's end are not in it") << "CA FE" << false << 0 << 0 << 0 << notFound.arg("CA FE") << none << false << 1;
    QTest::newRow("bytes past the chip are not in it") << "12 34 56" << false << 0 << 0 << 0 << notFound.arg("12 34 56") << none << false << 1;
    // Three digits do not make whole bytes. The dialog refuses this itself, so no search runs and
    // the status bar stays empty.
    QTest::newRow("a digit short") << "DE A" << false << 0 << 0 << 0 << none << Text(WindowText::FindNotHex).arg("DE A") << false << 1;
    QTest::newRow("no hex") << "DX" << false << 0 << 0 << 0 << none << Text(WindowText::FindNotHex).arg("DX") << false << 1;
    QTest::newRow("no text") << "" << true << 0 << 0 << 0 << none << Text(WindowText::FindNotText) << false << 1;
    QTest::newRow("a character of two bytes") << "中" << true << 0 << 0 << 0 << none << Text(WindowText::FindNotText) << false << 1;
}

void TestGridEditing::find()
{
    QFETCH(QString, typed);
    QFETCH(bool, asText);
    QFETCH(int, from);
    QFETCH(int, nexts);
    QFETCH(int, found);
    QFETCH(QString, message);
    QFETCH(QString, problem);
    QFETCH(bool, matchCase);
    QFETCH(int, selected);

    MainFormFixture f;
    QVERIFY(startActive(f, "A24C01"));
    Image &image = f.programmer().image().BinCode;
    // Writes straight into the image, past the editor. The length is not checked, so the bytes
    // must fit behind the address.
    const auto put = [&image](int address, const QByteArray &bytes) {
        std::copy(bytes.begin(), bytes.end(), image.begin() + address);
    };
    put(0x20, QByteArray::fromHex("DEADBEEF"));
    put(0x60, QByteArray::fromHex("DEADBEEF"));
    put(0x40, "Hello");
    put(0x7F, QByteArray::fromHex("CAFE"));      // its second byte past the 128 of a 24C01
    put(0x90, QByteArray::fromHex("123456"));
    // The window does not learn of the direct writes by itself; the redraw brings the grid in line
    // with the image.
    f.form->services().redrawGrid();
    f.form->grid()->selectAddress(from);

    QString shown;
    const auto answer = answerDialog(typed, &shown, asText, matchCase);
    press(*f.form, {"<Ctrl+F>"});
    // F3 repeats the last search without opening the dialog, so one prepared answer is enough.
    for (int n = 0; n < nexts; ++n)
        press(*f.form, {"<F3>"});

    QCOMPARE(shown, problem);
    // A search that finds nothing, or that the dialog refuses, must leave the selection at its
    // starting address.
    QCOMPARE(f.form->grid()->currentAddress(), found);
    // The whole match is selected, its first byte current.
    QCOMPARE(f.form->grid()->selectionModel()->selectedIndexes().size(), selected);
    QCOMPARE(f.form->statusMessage(), message);
    QVERIFY(!QApplication::activeModalWidget());
}

void TestGridEditing::windowGrowsRowsAndIsRememberedForTheNextStart_data()
{
    QTest::addColumn<bool>("maximised");
    QTest::newRow("resized") << false;
    QTest::newRow("maximised") << true;
}

void TestGridEditing::windowGrowsRowsAndIsRememberedForTheNextStart()
{
    QFETCH(bool, maximised);
    MainFormFixture f;
    QVERIFY(startActive(f, "A24C512"));
    MainWindow &form = *f.form;
    HexGridView *grid = form.grid();
    const QSize first = form.size();
    const int rowsAtFirst = rowsInView(grid);
    // Smaller than the default it does not go.
    QCOMPARE(form.minimumSize(), first);

    // The full width of all columns, kept to show that a wider window does not stretch them.
    const int columnsWidth = grid->horizontalHeader()->length();
    const QSize larger = first + QSize(120, 110);
    // Resized before it is maximised, so that the maximised case also has a normal size of its own
    // to remember.
    form.resize(larger);
    if (maximised)
        form.showMaximized();
    // In whole numbers 110 / 18 is 6, so at least six more rows must show. The check is repeated
    // for a while because the layout follows the resize only later.
    QTRY_VERIFY(rowsInView(grid) >= rowsAtFirst + 110 / 18);
    // The columns stay as they were: the width added is margin.
    QCOMPARE(grid->horizontalHeader()->length(), columnsWidth);
    // The status bar is inside the window, the checksum in it.
    QVERIFY(form.rect().contains(QRect(form.statusBar()->mapTo(&form, QPoint(0, 0)), form.statusBar()->size())));
    // Closed before the second window is built, so that one starts from the state the first has
    // left behind.
    form.close();

    // A second window on the same settings starts the way the first was left.
    FakeSerialPort port;
    // Built by hand with new fakes and not through the fixture. The port is declared first, so it
    // outlives the window that refers to it.
    MainWindow second(port, std::make_unique<FakeLinkClock>(), std::make_unique<ScriptedPrompts>());
    second.show();
    QTRY_VERIFY(second.startedUp());
    QTRY_COMPARE(second.isMaximized(), maximised);
    if (!maximised)
        QCOMPARE(second.size(), larger);
    // Leaving the maximised state must give the size set before it, so both cases end at the same
    // size.
    second.showNormal();
    QTRY_COMPARE(second.size(), larger);
}

QTEST_MAIN(TestGridEditing)
#include "tst_gridediting.moc"
