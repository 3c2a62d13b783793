// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainFormFixture.h"

#include "ui/dialogs/OperationDialog.h"
#include "ui/dialogs/RegisterDialog.h"
#include "ui/dialogs/ProgressDialog.h"
#include "texts/WindowTexts.h"
#include "texts/Texts.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <optional>

namespace {

// Drives the operation dialogs through the real main window, with a fake serial port, a clock
// fired by hand and prompts that record their messages. Each test builds its own MainFormFixture
// and fetches the dialog it needs. Where the dialog is shown, a whenModal callback is queued
// first, then the menu item is triggered; the trigger returns once the callback, or a reply or
// timeout that follows from it, has closed the dialog. That is why the callbacks only collect
// values and the checks stand after the trigger. The helpers dirty the link state and the widgets,
// so that a later check proves a real reset.
bool linkIdle(const LinkState &state)
{
    // The flags are reached through the member pointers in kOperations, so an operation added to
    // that table is covered here without a change. One flag still set is enough to count as busy.
    for (const OperationInfo &info : kOperations) {
        if (state.*(info.flag))
            return false;
    }
    // Cleared flags are not enough: a BlockIndex left at 3 would still make the link count as
    // busy.
    return !state.AwaitingReply && state.PacksLeft == 0 && state.BlockIndex == 0 && state.NextByte == 0;
}

// Sets what linkIdle looks at, except PacksLeft, so that linkIdle holds afterwards only if the
// code under test has reset the state.
void setAllFlags(LinkState &state)
{
    for (const OperationInfo &info : kOperations)
        state.*(info.flag) = true;
    state.AwaitingReply = true;
    // The exact values do not matter as long as they are not zero, which is what linkIdle compares
    // with.
    state.BlockIndex = 3;
    state.NextByte = 5;
}

// A block-data reply carrying eight bytes, with its own checksum.
FakeSerialPort::Frame blockReply(std::uint8_t first)
{
    // Byte 0 holds the 4, bytes 1 to 8 the data, byte 9 stays zero and bytes 10 and 11 take the
    // sum.
    FakeSerialPort::Frame reply(12, 0);
    reply[0] = 4;
    // The sum starts at 4 because the leading byte counts too. With first = 120 the data add up to
    // 988, the sum is 992 or 0x3E0, and the last two bytes become 03 and E0.
    int sum = 4;
    for (int k = 0; k < 8; ++k) {
        // The cast would wrap past 255, but the tests pass at most 120, so the highest byte is
        // 127.
        reply[1 + k] = std::uint8_t(first + k);
        sum += reply[1 + k];
    }
    // High byte first.
    reply[10] = std::uint8_t(sum >> 8);
    reply[11] = std::uint8_t(sum);
    return reply;
}

// A copy of a dialog's visible texts. It is held by value, so it can be compared after spoil has
// overwritten the widgets and the dialog has closed.
struct DialogTexts {
    QString caption;
    QString title;
    QString group;
    QString note; // Label2, where the dialog has one
    QStringList buttons;
};

// Finds the labels by object name. Label1 and GroupBox are used without a check and must exist in
// the dialog; Label2 may be absent and then leaves the note empty.
DialogTexts textsOf(OperationDialog *dialog)
{
    DialogTexts texts;
    texts.caption = dialog->windowTitle();
    texts.title = dialog->findChild<QLabel *>("Label1")->text();
    texts.group = dialog->findChild<QGroupBox *>("GroupBox")->title();
    if (auto *note = dialog->findChild<QLabel *>("Label2"))
        texts.note = note->text();
    // A button the dialog does not have is skipped, so comparing the lists also checks the number
    // of buttons: two for Read, three for Register.
    for (DialogButton which : {DialogButton::Button1, DialogButton::Button2, DialogButton::Button3}) {
        if (QPushButton *button = dialog->button(which))
            texts.buttons << button->text();
    }
    return texts;
}

// Overwrites all that textsOf reads. A dialog that set its texts only once would show "x" at its
// second showing.
void spoil(OperationDialog *dialog)
{
    dialog->setWindowTitle("x");
    dialog->findChild<QLabel *>("Label1")->setText("x");
    dialog->findChild<QGroupBox *>("GroupBox")->setTitle("x");
    if (auto *note = dialog->findChild<QLabel *>("Label2"))
        note->setText("x");
    for (QPushButton *button : dialog->findChildren<QPushButton *>())
        button->setText("x");
}

} // namespace

// QTest keeps the columns of a data table by metatype; these declarations let the two types be
// used there.
Q_DECLARE_METATYPE(Dialog)
Q_DECLARE_METATYPE(TextKey)

class TestDialogs : public QObject {
    Q_OBJECT
public:
    // QTEST_MAIN calls initMain before it creates the application object, which is when this
    // attribute has to be set.
    static void initMain() { QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs); }

private slots:
    // QTest runs a slot ending in _data first and then calls the slot of the same name once for
    // each row it added.
    void textsAppliedAtEveryShowing_data();
    void textsAppliedAtEveryShowing();
    void registerDialogRead();
    void enterOnARegisterBoxStartsNothing();
    void progressOfTheTwelveByteChipsEndsFull();
    void registerDialogClosedByTitleBarWhileReadRuns();
    void readRunsThroughTheDialog();
    void watchdogClosesTheRunningDialog();
    void languageChangeKeepsCancelAndProgress();
    void cancelledReadTwiceKeepsTheImage_data();
    void cancelledReadTwiceKeepsTheImage();
    void eraseAsksBeforeSending();
};

void TestDialogs::textsAppliedAtEveryShowing_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<Dialog>("dialog");
    QTest::addColumn<QList<TextKey>>("keys"); // caption, title, group, buttons 1..3
    QTest::addColumn<QString>("note");         // the Erase question or the register note

    using K = TextKey;
    // The keys from the fourth on are button texts, so five keys stand for a dialog with two
    // buttons.
    QTest::newRow("Read") << "readChip" << Dialog::Read
                          << QList<K>{K::SButtonRead, K::SReadTitle, K::SReadProgress, K::SButtonOk, K::SButtonExit}
                          << QString();
    QTest::newRow("Program") << "programChip" << Dialog::Program
                             << QList<K>{K::SButtonWrite, K::SWriteTitle, K::SWriteProgress, K::SButtonOk,
                                         K::SButtonExit}
                             << QString();
    QTest::newRow("Verify") << "verifyChip" << Dialog::Verify
                            << QList<K>{K::SVerifyCaption, K::SVerifyTitle, K::SVerifyProgress, K::SButtonOk,
                                        K::SButtonExit}
                            << QString();
    QTest::newRow("Blank check") << "blankCheck" << Dialog::BlankCheck
                                 << QList<K>{K::SBlankCheckCaption, K::SBlankCheckTitle, K::SBlankCheckProgress,
                                             K::SButtonOk, K::SButtonExit}
                                 << QString();
    QTest::newRow("Erase") << "eraseChip" << Dialog::Erase
                           << QList<K>{K::SEraseCaption, K::SEraseTitle, K::SEraseGroup, K::SButtonOk, K::SButtonExit}
                           << Text(TextKey::SEraseConfirm);
    // Six keys, since this dialog has three buttons: its second one reads, and exit moves to the
    // third place.
    QTest::newRow("Register") << "statusRegister" << Dialog::Register
                              << QList<K>{K::SRegDialogCaption, K::SRegDialogTitle, K::SRegBitsGroup, K::SButtonWrite,
                                          K::SButtonRead, K::SButtonExit}
                              << Text(TextKey::SRegBitsNote);
}

// Each showing applies the texts again and starts from a clean dialog;
// leaving by the exit button sends nothing and clears the link state.
void TestDialogs::textsAppliedAtEveryShowing()
{
    QFETCH(QString, command);
    QFETCH(Dialog, dialog);
    QFETCH(QList<TextKey>, keys);
    QFETCH(QString, note);

    MainFormFixture f;
    f.start();
    // A disabled QAction ignores trigger(). Switching these two commands on here lets all the rows
    // open their dialog without choosing a chip first.
    for (Command c : {Command::Erase, Command::Register})
        f.form->services().enableCommand(c, true);
    OperationDialog *form = f.form->operationDialog(dialog);
    // Null in a dialog without a progress bar, hence the checks inside the callback.
    auto *progress = form->findChild<QProgressBar *>("ProgressBar");
    // Counted from here, so that anything sent during the start does not disturb the comparison at
    // the end.
    const int framesBefore = int(f.port.writes.size());

    DialogTexts expected;
    expected.caption = Text(keys[0]);
    expected.title = Text(keys[1]);
    expected.group = Text(keys[2]);
    for (qsizetype i = 3; i < keys.size(); ++i)
        expected.buttons << Text(keys[i]);
    // Clicking the wrong button would start a read in the register dialog instead of leaving it.
    const DialogButton exit = dialog == Dialog::Register ? DialogButton::Button3 : DialogButton::Button2;

    // The first showing leaves changed texts, ticked boxes and a moved bar behind; the second one
    // must not show any of them.
    for (int showing = 1; showing <= 2; ++showing) {
        // Stays empty if the callback never meets the expected dialog, which tells "not opened"
        // apart from "opened with empty texts".
        std::optional<DialogTexts> seen;
        bool cleared = true;
        whenModal([&](QWidget *modal) {
            if (modal != form)
                return;
            seen = textsOf(form);
            if (progress)
                cleared = progress->value() == 0;
            if (auto *password = qobject_cast<RegisterDialog *>(form)) {
                // The eight boxes must be clear on opening. Only then are bits 0, 3 and 6 ticked,
                // as a trace for the next showing to remove.
                for (int bit = 0; bit < 8; ++bit)
                    cleared = cleared && !password->box(bit)->isChecked();
                for (int bit = 0; bit < 8; bit += 3)
                    password->box(bit)->setChecked(true);
            }
            if (progress) {
                // The maximum goes first because QProgressBar ignores a value outside its range.
                progress->setMaximum(128);
                progress->setValue(40);
            }
            spoil(form);
            // Done just before the click, so that leaving the dialog has a busy link state to
            // clear.
            setAllFlags(f.state());
            QTest::mouseClick(form->button(exit), Qt::LeftButton);
        });
        f.form->item(command)->trigger();

        QVERIFY2(seen.has_value(), "the dialog did not open modally");
        QCOMPARE(seen->caption, expected.caption);
        QCOMPARE(seen->title, expected.title);
        QCOMPARE(seen->group, expected.group);
        QCOMPARE(seen->note, note);
        QCOMPARE(seen->buttons, expected.buttons);
        QVERIFY(cleared);
        QVERIFY(!form->isVisible());
        QVERIFY(linkIdle(f.state()));
    }
    // Covers both showings: neither opening nor leaving may have sent a frame.
    QCOMPARE(int(f.port.writes.size()), framesBefore);
}

void TestDialogs::registerDialogRead()
{
    MainFormFixture f;
    f.start();
    // Chosen before the trigger; unlike in textsAppliedAtEveryShowing, the register command is not
    // switched on by hand here.
    f.form->item("C25010")->trigger();
    auto *form = qobject_cast<RegisterDialog *>(f.form->operationDialog(Dialog::Register));
    QStringList checked;
    bool buttonsEnabled = false;
    bool stillOpen = false;
    bool exitLockedWhileReading = false;
    whenModal([&](QWidget *) {
        QTest::mouseClick(form->button(DialogButton::Button2), Qt::LeftButton);
        // Must be read between the request and the reply, as the reply unlocks the buttons again.
        exitLockedWhileReading = !form->button(DialogButton::Button3)->isEnabled();
        // 0x8C is 1000 1100 in binary, so bits 7, 3 and 2 are set and just those boxes must end up
        // ticked.
        f.port.burst({6, 0x8C});
        stillOpen = form->isVisible();
        buttonsEnabled = form->button(DialogButton::Button1)->isEnabled()
                         && form->button(DialogButton::Button2)->isEnabled()
                         && form->button(DialogButton::Button3)->isEnabled();
        // Counts down so that the names are collected in the order of the expected list, B7 first.
        for (int bit = 7; bit >= 0; --bit) {
            if (form->box(bit)->isChecked())
                checked << form->box(bit)->objectName();
        }
        // A finished read leaves this dialog open, so the callback has to close it or the trigger
        // below would not return.
        form->close();
    });
    f.form->item("statusRegister")->trigger();

    QCOMPARE(f.port.writes.size(), std::size_t(1));
    QCOMPARE(f.port.writes[0][0], std::uint8_t(6));
    QVERIFY(exitLockedWhileReading);
    QVERIFY(stillOpen);
    QVERIFY(buttonsEnabled);
    QCOMPARE(checked, (QStringList{"B7", "B3", "B2"}));
    QCOMPARE(f.prompts->messages.back().second, Text(TextKey::SRegReadOk));
}

void TestDialogs::enterOnARegisterBoxStartsNothing()
{
    MainFormFixture f;
    f.start();
    f.form->item("C25010")->trigger();
    auto *form = qobject_cast<RegisterDialog *>(f.form->operationDialog(Dialog::Register));
    whenModal([&](QWidget *) {
        form->box(7)->setFocus();
        // Space toggles the focused box. That is a change on the screen only and must not send
        // anything either.
        QTest::keyClick(form->box(7), Qt::Key_Space);
        QTest::keyClick(form->box(7), Qt::Key_Return);
        // In a QDialog, Return and Enter press the default button if there is one. Both keys are
        // tried, one through the box and one on the dialog itself.
        QTest::keyClick(form, Qt::Key_Enter);
        form->close();
    });
    f.form->item("statusRegister")->trigger();
    QVERIFY(f.port.writes.empty());
    QVERIFY(f.prompts->messages.empty());
}

// Blocks count in eights, so a chip of 12 bytes goes from 8 to 16. QProgressBar ignores a value
// above its maximum and would stay at 8; the position has to be limited to 12 before it reaches
// the bar.
void TestDialogs::progressOfTheTwelveByteChipsEndsFull()
{
    MainFormFixture f;
    f.start();
    auto *form = qobject_cast<ProgressDialog *>(f.form->operationDialog(Dialog::Read));
    WindowServices &windows = f.form->services();
    windows.setProgressMaximum(Dialog::Read, 12);
    windows.setProgressPosition(Dialog::Read, 8);
    QCOMPARE(form->progressBar()->value(), 8);
    windows.setProgressPosition(Dialog::Read, 16);
    QCOMPARE(form->progressBar()->value(), 12);
}

void TestDialogs::registerDialogClosedByTitleBarWhileReadRuns()
{
    MainFormFixture f;
    f.start();
    f.form->item("C25010")->trigger();
    auto *form = qobject_cast<RegisterDialog *>(f.form->operationDialog(Dialog::Register));
    bool waiting = false;
    whenModal([&](QWidget *) {
        QTest::mouseClick(form->button(DialogButton::Button2), Qt::LeftButton);
        // Proves that the close below really falls between request and reply; without it the test
        // could pass with no read under way.
        waiting = f.state().AwaitingReply && f.state().RegReading;
        form->close(); // what the title bar's close button does
    });
    f.form->item("statusRegister")->trigger();

    QVERIFY(waiting);
    QVERIFY(!form->isVisible());
    QVERIFY(linkIdle(f.state()));
    // The read had locked buttons. They must be usable again, since the same dialog object serves
    // the next showing.
    for (DialogButton which : {DialogButton::Button1, DialogButton::Button2, DialogButton::Button3})
        QVERIFY(form->button(which)->isEnabled());

    // The late reply finds nothing waiting.
    const std::size_t messages = f.prompts->messages.size();
    f.port.burst({6, 0xFF});
    QCOMPARE(f.prompts->messages.size(), messages);
    // A reply of 0xFF would tick all eight boxes if it were still taken, so one box is enough to
    // tell.
    QVERIFY(!form->box(7)->isChecked());
}

void TestDialogs::readRunsThroughTheDialog()
{
    MainFormFixture f;
    f.start();
    auto *form = qobject_cast<ProgressDialog *>(f.form->operationDialog(Dialog::Read));
    int blocks = 0;
    int maximum = 0;
    QList<int> positions;
    // The box answers each request once the event loop runs again.
    f.port.onWrite = [&](const FakeSerialPort::Frame &) {
        maximum = form->progressBar()->maximum();
        // Takes the old value of blocks, so the replies start at 0, 8, 16 and so on up to 120.
        const std::uint8_t first = std::uint8_t(blocks++ * 8);
        // The form and first are captured by value because this lambda runs after the write
        // handler has returned.
        QTimer::singleShot(0, [&f, &positions, form, first] {
            positions << form->progressBar()->value();
            f.port.burst(blockReply(first));
        });
    };
    // Only starts the read. The dialog closes by itself after the last block, which lets the
    // trigger below return.
    whenModal([&](QWidget *) { QTest::mouseClick(form->button(DialogButton::Button1), Qt::LeftButton); });
    f.form->item("readChip")->trigger();

    // 16 blocks of 8 bytes make the 128 bytes of the chip.
    QCOMPARE(blocks, 16);
    QCOMPARE(maximum, 128);
    // The bar moves forward through the chip.
    QVERIFY(std::is_sorted(positions.begin(), positions.end()));
    // Needed beside is_sorted, which also accepts a bar that never moved.
    QVERIFY(positions.first() < positions.last());
    QVERIFY(positions.last() <= 128);
    QVERIFY(!form->isVisible());
    QCOMPARE(form->progressBar()->value(), 0);
    QCOMPARE(f.prompts->messages.back().second, Text(TextKey::SReadDone));
    // The grid shows the bytes 0..127 that were read: their sum is 8128.
    QCOMPARE(f.form->statusText(StatusPanel::Checksum), QStringLiteral("校验和：00001FC0"));
    QVERIFY(linkIdle(f.state()));
}

void TestDialogs::watchdogClosesTheRunningDialog()
{
    MainFormFixture f;
    f.start();
    OperationDialog *form = f.form->operationDialog(Dialog::Verify);
    bool startLockedWhileRunning = false;
    QString exitWhileRunning;
    whenModal([&](QWidget *) {
        QTest::mouseClick(form->button(DialogButton::Button1), Qt::LeftButton);
        startLockedWhileRunning = !form->button(DialogButton::Button1)->isEnabled();
        // The exit button is the operation's Cancel button while it runs.
        if (form->button(DialogButton::Button2)->isEnabled())
            exitWhileRunning = form->button(DialogButton::Button2)->text();
        // Runs the timeout at once, with no reply sent, so the test does not wait in real time.
        f.clock->fire();
    });
    f.form->item("verifyChip")->trigger();

    QVERIFY(startLockedWhileRunning);
    QCOMPARE(exitWhileRunning, Text(WindowText::CancelButton));
    // The same button must have its idle text back, not only be enabled.
    QCOMPARE(form->button(DialogButton::Button2)->text(), Text(TextKey::SButtonExit));
    QVERIFY(!form->isVisible());
    QCOMPARE(f.prompts->messages.back().first, Text(TextKey::SCaptionError));
    // A second line says the port will be opened again before the next operation.
    QCOMPARE(f.prompts->messages.back().second,
             Text(TextKey::SErrNoProgrammer) + QStringLiteral("\r下次操作前将重新打开串口 COM1。"));
    QVERIFY(form->button(DialogButton::Button1)->isEnabled());
    QVERIFY(form->button(DialogButton::Button2)->isEnabled());
    QVERIFY(linkIdle(f.state()));
}

// The window may switch language while an operation runs: Qt then sends
// LanguageChange, and the running dialog sets its Cancel button and its
// progress line again, in the new language.
void TestDialogs::languageChangeKeepsCancelAndProgress()
{
    MainFormFixture f;
    f.start();
    auto *form = qobject_cast<ProgressDialog *>(f.form->operationDialog(Dialog::Verify));
    QPushButton *exit = form->button(DialogButton::Button2);
    QString exitAfterChange;
    QString lineAfterChange;
    // A start value that is not empty, so the empty line expected later must have come from the
    // dialog.
    QString lineWhenIdle = QStringLiteral("unset");
    whenModal([&](QWidget *) {
        QEvent idleChange(QEvent::LanguageChange);
        // sendEvent delivers at once, so the event can live on the stack and the label can be read
        // on the next line.
        QCoreApplication::sendEvent(form, &idleChange);
        lineWhenIdle = form->progressLabel()->text();
        QTest::mouseClick(form->button(DialogButton::Button1), Qt::LeftButton);
        // Wipes the running texts; only handling the language change can bring them back.
        exit->setText(QStringLiteral("x"));
        form->progressLabel()->setText(QStringLiteral("x"));
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(form, &change);
        exitAfterChange = exit->text();
        // 8 of 128 bytes is 6.25 per cent, which the line gives as 6.
        lineAfterChange = form->progressLabel()->text();
        f.clock->fire();
    });
    f.form->item("verifyChip")->trigger();

    QCOMPARE(lineWhenIdle, QString());
    QCOMPARE(exitAfterChange, Text(WindowText::CancelButton));
    // The first block request has gone out: 8 of the 24C01's 128 bytes.
    QCOMPARE(lineAfterChange,
             Text(WindowText::ProgressDone).arg(QStringLiteral("6"), QStringLiteral("8"), QStringLiteral("128")));
    QCOMPARE(exit->text(), Text(TextKey::SButtonExit));
}

void TestDialogs::cancelledReadTwiceKeepsTheImage_data()
{
    QTest::addColumn<int>("cancelAt"); // the block request (from 1) answered after the cancel
    QTest::addColumn<bool>("escape");
    // At request 5 four blocks, or 32 bytes, have already come in, so there is partial data that
    // must not reach the image.
    QTest::newRow("first read, 取消") << 5 << false;
    QTest::newRow("first read, Escape") << 5 << true;
    // The first read went well and has already filled the image.
    QTest::newRow("second read, 取消") << 16 + 5 << false;
    QTest::newRow("second read, Escape") << 16 + 5 << true;
    // Request 17 opens the second read: the first is complete, and nothing of the second has
    // arrived yet.
    QTest::newRow("the second read's first request") << 16 + 1 << false;
}

// Read twice and compare: a cancel in either read leaves the image as it was
// before the Read, sends nothing after the exchange under way, and the next
// Read runs through both reads.
void TestDialogs::cancelledReadTwiceKeepsTheImage()
{
    QFETCH(int, cancelAt);
    QFETCH(bool, escape);
    MainFormFixture f;
    f.start();
    f.form->item("readTwice")->trigger();
    auto *form = qobject_cast<ProgressDialog *>(f.form->operationDialog(Dialog::Read));
    QPushButton *exit = form->button(DialogButton::Button2);
    // A reference, so the comparison after the cancel sees the live image, while before is a copy.
    Image &image = f.programmer().image().BinCode;
    image.fill(0x3C);
    // The fill above goes straight into the image; the redraw brings the window's checksum up to
    // date before it is kept for comparison.
    f.form->services().redrawGrid();
    const Image before = image;
    const QString checksumBefore = f.form->statusText(StatusPanel::Checksum);

    int requests = 0;
    // Kept apart from cancelAt so that the second run below can switch the cancel off.
    int stopAt = cancelAt;
    QString exitWhenCancelled;
    // The box answers each request once the event loop runs again; the
    // cancel comes while a request waits for its answer.
    f.port.onWrite = [&](const FakeSerialPort::Frame &) {
        const int request = ++requests;
        // Both reads get the same bytes: requests 5 and 21 each give 32 as the first byte.
        const auto first = std::uint8_t(((request - 1) % 16) * 8);
        QTimer::singleShot(0, [&, request, first] {
            if (request == stopAt) {
                exitWhenCancelled = exit->text();
                if (escape)
                    QTest::keyClick(form, Qt::Key_Escape);
                else
                    QTest::mouseClick(exit, Qt::LeftButton);
            }
            // Sent after a cancel too: the exchange under way gets its answer, and the request
            // count below shows that no further one follows.
            f.port.burst(blockReply(first));
        });
    };
    whenModal([&](QWidget *) { QTest::mouseClick(form->button(DialogButton::Button1), Qt::LeftButton); });
    f.form->item("readChip")->trigger();

    QCOMPARE(exitWhenCancelled, Text(WindowText::CancelButton));
    QCOMPARE(requests, cancelAt);
    QVERIFY(!form->isVisible());
    QCOMPARE(f.prompts->messages.back().first, Text(TextKey::SCaptionInfo));
    QCOMPARE(f.prompts->messages.back().second, Text(WindowText::OperationCancelled));
    QVERIFY(image == before);
    QCOMPARE(f.form->statusText(StatusPanel::Checksum), checksumBefore);
    QVERIFY(linkIdle(f.state()));

    requests = 0;
    // Requests are counted from 1, so 0 never matches and this run goes to its end.
    stopAt = 0;
    whenModal([&](QWidget *) { QTest::mouseClick(form->button(DialogButton::Button1), Qt::LeftButton); });
    f.form->item("readChip")->trigger();
    // Two reads of 16 blocks each; a leftover from the cancelled run would change the count.
    QCOMPARE(requests, 32);
    QCOMPARE(f.prompts->messages.back().second, Text(TextKey::SReadDone));
    QCOMPARE(f.form->statusText(StatusPanel::Checksum), QStringLiteral("校验和：00001FC0"));
}

void TestDialogs::eraseAsksBeforeSending()
{
    MainFormFixture f;
    f.start();
    f.form->item("B93C46A")->trigger();
    OperationDialog *form = f.form->operationDialog(Dialog::Erase);
    // Not zero, so that the check for zero below fails if the callback never ran.
    std::size_t sentWhileAsking = 99;
    QString question;
    whenModal([&](QWidget *) {
        sentWhileAsking = f.port.writes.size();
        question = form->findChild<QLabel *>("Label2")->text();
        QTest::mouseClick(form->button(DialogButton::Button1), Qt::LeftButton);
        // The reply arrives after the click has sent the request; the dialog then closes without a
        // further click.
        f.port.burst({16});
    });
    f.form->item("eraseChip")->trigger();

    QCOMPARE(sentWhileAsking, std::size_t(0));
    QCOMPARE(question, Text(TextKey::SEraseConfirm));
    QCOMPARE(f.port.writes.size(), std::size_t(1));
    QCOMPARE(f.port.writes[0][0], std::uint8_t(5));
    QCOMPARE(f.prompts->messages.back().second, Text(TextKey::SEraseOk));
    QVERIFY(!form->isVisible());
}

// Supplies main() with a QApplication. The moc output is included below because the Q_OBJECT class
// is declared in this source file.
QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
