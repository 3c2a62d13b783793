// SPDX-License-Identifier: GPL-3.0-or-later
// The real main window, offscreen, with the real serial adapter, talking to
// the simulated box on a pseudo-terminal that the settings map to COM1.

#include "MainFormFixture.h"

#include "support/QuickClock.h"
#include "serial/QSerialPortAdapter.h"
#include "sim/BoxOnPty.h"
#include "sim/SimulatedBox.h"
#include "ui/grid/HexGridModel.h"
#include "ui/grid/HexGridView.h"
#include "ui/dialogs/ProgressDialog.h"
#include "image/HexText.h"
#include "ui/grid/GridEditor.h"
#include "ui/grid/HexGridModel.h"
#include "ui/grid/HexGridView.h"
#include "ui/dialogs/RegisterDialog.h"
#include "texts/FindingTexts.h"
#include "texts/WindowTexts.h"
#include "texts/Texts.h"

#include <QAction>
#include <QElapsedTimer>
#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

namespace {

struct WholeProgram {
    IsolatedSettings settings;
    SimulatedBox box;
    BoxOnPty sim{box};
    QSerialPortAdapter port;
    std::vector<int> waits;
    ScriptedPrompts *prompts = nullptr;
    std::unique_ptr<MainWindow> form;

    bool start(const BoxFault &fault = {}, const LineTiming &timing = {})
    {
        QString error;
        if (!sim.start(timing, fault, &error))
            return false;
        openProgramSettings()->setValue(QStringLiteral("Ports/COM1"), sim.path());
        auto scripted = std::make_unique<ScriptedPrompts>();
        prompts = scripted.get();
        form = std::make_unique<MainWindow>(port, std::make_unique<QuickClock>(waits), std::move(scripted));
        form->show();
        // The start-up runs once the window is on screen; the caption comes
        // once the box is ready.
        return QTest::qWaitFor(
            [this] { return form->startedUp() && form->windowTitle() == Text(TextKey::SMainCaption); }, 10000);
    }

    ~WholeProgram()
    {
        form.reset();
        port.close();
        sim.stop();
    }

    Programmer &programmer() { return form->programmer(); }
    int requestsSeen() { return sim.line().withBox([](SimulatedBox &b) { return b.requestCount(); }); }

    QString lastMessage() const { return prompts->messages.empty() ? QString() : prompts->messages.back().second; }

    // Chooses a menu command whose dialog starts with Button1, as a user
    // does: the command opens the dialog, the confirm button starts the
    // operation, and the command returns when the operation closed it.
    QString runDialog(const char *command)
    {
        const std::size_t before = prompts->messages.size();
        // The dialog may come only after the port has been opened again:
        // its confirm button is clicked once it is there.
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&poll] {
            if (auto *dialog = qobject_cast<OperationDialog *>(QApplication::activeModalWidget())) {
                poll.stop();
                QTest::mouseClick(dialog->button(DialogButton::Button1), Qt::LeftButton);
            }
        });
        poll.start();
        form->item(QString::fromLatin1(command))->trigger();
        // After a lost box the dialog opens only once the port has been
        // opened again, after the command has returned.
        (void)QTest::qWaitFor([&] { return prompts->messages.size() > before; }, 10000);
        poll.stop();
        return prompts->messages.size() > before ? lastMessage() : QString();
    }
};

// The specified message, without the lines the program adds under it.
QString firstLine(const QString &message)
{
    return message.section(u'\r', 0, 0);
}

} // namespace

Q_DECLARE_METATYPE(Dialog)

class TestWholeProgram : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs); }
    void startUpOpensTheMappedPort();
    void operationsThroughTheMenu_data();
    void operationsThroughTheMenu();
    void registerDialogWritesAndReadsBack();
    void editedBytesAreProgrammed();
    void silentBoxEndsInTheWatchdog();
    void unpluggedBoxIsFoundAgain_data();
    void unpluggedBoxIsFoundAgain();
    void cancelStopsAfterTheExchangeUnderWay_data();
    void cancelStopsAfterTheExchangeUnderWay();
};

void TestWholeProgram::startUpOpensTheMappedPort()
{
    WholeProgram p;
    QVERIFY(p.start());
    QVERIFY(p.programmer().state().PortOpen);
    QCOMPARE(p.port.devicePath(), p.sim.path());
    QCOMPARE(p.waits, (std::vector<int>{1000, 3000}));
    QVERIFY(p.prompts->messages.empty());
    QVERIFY(p.form->item(QStringLiteral("COM1"))->isChecked());
    for (const char *command : {"readChip", "programChip", "verifyChip", "blankCheck"})
        QVERIFY2(p.form->item(QString::fromLatin1(command))->isEnabled(), command);
    QVERIFY(!p.form->item(QStringLiteral("eraseChip"))->isEnabled()); // 24C01 has no erase
}

void TestWholeProgram::operationsThroughTheMenu_data()
{
    QTest::addColumn<QString>("chip");
    QTest::addColumn<bool>("erase");
    QTest::newRow("24C512, 64 KiB") << "A24C512" << false;
    QTest::newRow("24C16, one-byte address") << "A24C16" << false;
    QTest::newRow("93C46 x16") << "B93C46B" << true;
    QTest::newRow("93C56 x8") << "B93C56A" << true;
    QTest::newRow("25040, upper-address flag") << "C25040" << false;
}

void TestWholeProgram::operationsThroughTheMenu()
{
    QFETCH(QString, chip);
    QFETCH(bool, erase);
    WholeProgram p;
    QVERIFY(p.start());
    p.form->item(chip)->trigger();
    const int size = p.programmer().chip().BufferSize;

    Image &image = p.programmer().image().BinCode;
    for (int i = 0; i < kImageSize; ++i)
        image[std::size_t(i)] = std::uint8_t((i * 11) ^ (i >> 7));
    const Image programmed = image;

    QCOMPARE(p.runDialog("programChip"), Text(TextKey::SWriteDone));
    QCOMPARE(p.runDialog("verifyChip"), Text(TextKey::SVerifyOk));
    p.form->item(QStringLiteral("clearBuffer"))->trigger(); // clear the image
    // The pattern repeats every 32 KiB: a 24C512 read of it also asks
    // whether the chip is smaller than the type chosen.
    QCOMPARE(firstLine(p.runDialog("readChip")), Text(TextKey::SReadDone));
    QVERIFY(std::equal(programmed.begin(), programmed.begin() + size, image.begin()));
    quint32 sum = 0;
    for (int i = 0; i < size; ++i)
        sum += programmed[std::size_t(i)];
    QCOMPARE(p.form->statusText(StatusPanel::Checksum),
             Text(TextKey::SChecksum) + QStringLiteral("%1").arg(sum, 8, 16, QLatin1Char('0')).toUpper());
    // The blank check names where the chip is not blank: address 0 holds 00.
    QCOMPARE(p.runDialog("blankCheck").section(u'\r', 0, 1),
             Text(TextKey::SChipNotBlank) + QStringLiteral("\r最先不同的地址（应为/读出）：0000h：FF/00，0001h：FF/0B，"
                                                           "0002h：FF/16，0003h：FF/21，0004h：FF/2C，0005h：FF/37，"
                                                           "0006h：FF/42，0007h：FF/4D …"));
    if (erase) {
        QCOMPARE(p.runDialog("eraseChip"), Text(TextKey::SEraseOk));
        QCOMPARE(p.runDialog("blankCheck"), Text(TextKey::SChipBlank));
    }
    const LinkState &s = p.programmer().state();
    QVERIFY(!s.AwaitingReply && !s.Reading && !s.Writing && !s.Verifying && !s.BlankChecking && !s.Erasing);
}

void TestWholeProgram::registerDialogWritesAndReadsBack()
{
    WholeProgram p;
    QVERIFY(p.start());
    p.form->item(QStringLiteral("C25640"))->trigger();
    auto *dialog = qobject_cast<RegisterDialog *>(p.form->operationDialog(Dialog::Register));
    QVERIFY(dialog);
    QList<bool> readBack;
    whenModal([&](QWidget *) {
        for (int bit : {7, 3, 2})
            dialog->box(bit)->setChecked(true);
        QTest::mouseClick(dialog->button(DialogButton::Button1), Qt::LeftButton); // write
        QTRY_COMPARE(p.lastMessage(), Text(TextKey::SRegWriteOk));
        for (int bit = 0; bit < 8; ++bit)
            dialog->box(bit)->setChecked(false);
        QTest::mouseClick(dialog->button(DialogButton::Button2), Qt::LeftButton); // read
        QTRY_COMPARE(p.lastMessage(), Text(TextKey::SRegReadOk));
        for (int bit = 0; bit < 8; ++bit)
            readBack << dialog->box(bit)->isChecked();
        QTest::mouseClick(dialog->button(DialogButton::Button3), Qt::LeftButton); // exit
    });
    p.form->item(QStringLiteral("statusRegister"))->trigger();
    QCOMPARE(readBack, (QList<bool>{false, false, true, true, false, false, false, true}));
    QCOMPARE(int(p.sim.line().withBox([](SimulatedBox &b) { return b.statusRegister(); })), 0x8C);
}

// Bytes typed into the grid: the checksum follows at once, programming
// writes them into the chip, and from then on they are no longer marked.
void TestWholeProgram::editedBytesAreProgrammed()
{
    WholeProgram p;
    QVERIFY(p.start());
    p.form->item(QStringLiteral("A24C02"))->trigger();
    HexGridView *grid = p.form->grid();
    const HexGridModel &model = *grid->gridModel();
    const Image &image = p.programmer().image().BinCode;
    // 0x42 by its hex cell, 0xFF (the chip's last byte) by its character.
    grid->setFocus();
    grid->selectCell(3, 5);
    QTest::keyClicks(grid, QStringLiteral("5a"));
    grid->selectCell(16, 16);
    for (int k = 0; k < 16; ++k) // into the character column, to its last character
        QTest::keyClick(grid, Qt::Key_Right);
    QTest::keyClicks(grid, QStringLiteral("Q"));
    QCOMPARE(image[0x42], std::uint8_t(0x5A));
    QCOMPARE(image[0xFF], std::uint8_t('Q'));
    QCOMPARE(p.form->statusText(StatusPanel::Checksum),
             Text(TextKey::SChecksum) + upperHex(254 * 0xFF + 0x5A + 'Q', 8));
    for (const int address : {0x42, 0xFF})
        QVERIFY(model.data(model.index(address / 16, address % 16), Qt::BackgroundRole).isValid());

    QCOMPARE(p.runDialog("programChip"), Text(TextKey::SWriteDone));
    const auto chip = p.sim.line().withBox([](SimulatedBox &b) { return b.memory(); });
    QCOMPARE(chip[0x42], std::uint8_t(0x5A));
    QCOMPARE(chip[0xFF], std::uint8_t('Q'));
    QCOMPARE(chip[0x41], std::uint8_t(0xFF));
    QCOMPARE(chip[0x100], std::uint8_t(0xFF)); // past the chip nothing was written
    QTRY_VERIFY(!p.form->editor()->edits().anyEdited());
    for (const int address : {0x42, 0xFF})
        QVERIFY(!model.data(model.index(address / 16, address % 16), Qt::BackgroundRole).isValid());
    // The change can still be taken back, and is marked again.
    p.form->item(QStringLiteral("undo"))->trigger();
    QCOMPARE(image[0xFF], std::uint8_t(0xFF));
    QVERIFY(model.data(model.index(15, 15), Qt::BackgroundRole).isValid());
}

void TestWholeProgram::silentBoxEndsInTheWatchdog()
{
    WholeProgram p;
    QVERIFY(p.start(BoxFault{BoxFault::Kind::Silence, 3, 0}));
    const Image before = p.programmer().image().BinCode;
    QCOMPARE(p.runDialog("readChip"), Text(TextKey::SErrNoProgrammer) + QStringLiteral("\r下次操作前将重新打开串口 COM1。"));
    QVERIFY(p.programmer().image().BinCode == before);
    QVERIFY(!p.form->operationDialog(Dialog::Read)->isVisible());
    QVERIFY(!p.programmer().state().AwaitingReply && !p.programmer().state().Reading);
}

void TestWholeProgram::unpluggedBoxIsFoundAgain_data()
{
    QTest::addColumn<bool>("throughMenu");
    QTest::newRow("through the port menu") << true;
    QTest::newRow("by the next operation") << false;
}

void TestWholeProgram::unpluggedBoxIsFoundAgain()
{
    // The box goes away in the middle of a Read: the Read ends at once with
    // the watchdog's message, which says the port will be opened again, and
    // leaves the image alone; once the box is back, choosing COM1 in the
    // menu finds it, and so does the next Read by itself.
    QFETCH(bool, throughMenu);
    WholeProgram p;
    QVERIFY(p.start(BoxFault{BoxFault::Kind::Unplug, 3, 0}));
    Image &image = p.programmer().image().BinCode;
    image.fill(0x3C);
    const Image before = image;
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(p.runDialog("readChip"), Text(TextKey::SErrNoProgrammer) + QStringLiteral("\r下次操作前将重新打开串口 COM1。"));
    QVERIFY(clock.elapsed() < 3000); // sooner than this test's watchdog
    QVERIFY(image == before);
    QVERIFY(!p.programmer().state().PortOpen);
    QTRY_COMPARE(p.sim.replugs(), 1);
    openProgramSettings()->setValue(QStringLiteral("Ports/COM1"), p.sim.path());
    if (throughMenu) {
        p.form->item(QStringLiteral("COM1"))->trigger();
        QVERIFY(p.programmer().state().PortOpen);
        // Read is offered again once the box has settled.
        QTRY_VERIFY(p.form->item(QStringLiteral("readChip"))->isEnabled());
    }
    // A blank chip: the second line asks whether the type is wrong.
    QCOMPARE(p.runDialog("readChip"), Text(TextKey::SReadDone) + u'\r' + Text(FindingText::SizeAllErased));
    QVERIFY(p.programmer().state().PortOpen);
    QVERIFY(std::all_of(image.begin(), image.begin() + 128, [](std::uint8_t b) { return b == 0xFF; }));
}

void TestWholeProgram::cancelStopsAfterTheExchangeUnderWay_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<Dialog>("dialog");
    QTest::addColumn<bool>("escape");      // Escape instead of a click on 取消
    QTest::addColumn<int>("mostAfter");   // requests the box may still see after the cancel
    QTest::addColumn<QString>("nextRun"); // the first line of the message of the run after the cancel
    // A block read finishes the exchange under way; Program the page under
    // way, up to its 16 data packs, the request in flight counted too.
    QTest::newRow("Read, 取消 clicked") << "readChip" << Dialog::Read << false << 1 << Text(TextKey::SReadDone);
    QTest::newRow("Read, Escape") << "readChip" << Dialog::Read << true << 1 << Text(TextKey::SReadDone);
    QTest::newRow("Verify, 取消 clicked") << "verifyChip" << Dialog::Verify << false << 1 << Text(TextKey::SVerifyOk);
    QTest::newRow("Blank check, Escape") << "blankCheck" << Dialog::BlankCheck << true << 1
                                         << Text(TextKey::SChipNotBlank);
    QTest::newRow("Program, 取消 clicked") << "programChip" << Dialog::Program << false << 17
                                         << Text(TextKey::SWriteDone);
    QTest::newRow("Program, Escape") << "programChip" << Dialog::Program << true << 17 << Text(TextKey::SWriteDone);
}

// An operation cancelled an eighth of the way through a 24C64 on a line
// paced like the real one: the box sees at most the request under way after
// the cancel, the message says the operation was cancelled (Program: how many
// pages were written, which is what the chip holds), the image and the grid
// are as they were, and the same dialog then runs the operation to its end.
void TestWholeProgram::cancelStopsAfterTheExchangeUnderWay()
{
    QFETCH(QString, command);
    QFETCH(Dialog, dialog);
    QFETCH(bool, escape);
    QFETCH(int, mostAfter);
    QFETCH(QString, nextRun);
    const bool program = dialog == Dialog::Program;
    WholeProgram p;
    QVERIFY(p.start({}, LineTiming{true, 0}));
    p.form->item(QStringLiteral("A24C64"))->trigger();
    const int size = p.programmer().chip().BufferSize;
    QCOMPARE(size, 8192);

    Image pattern{};
    for (int i = 0; i < kImageSize; ++i)
        pattern[std::size_t(i)] = std::uint8_t((i * 7) ^ (i >> 8));
    if (!program)
        p.sim.line().withBox([&](SimulatedBox &b) { std::copy(pattern.begin(), pattern.end(), b.memory().begin()); });
    Image &image = p.programmer().image().BinCode;
    // A Read that took any block would show in an image unlike the chip.
    if (dialog == Dialog::Read)
        image.fill(0x3C);
    else
        image = pattern;
    p.form->services().redrawGrid();
    const Image before = image;
    const QString checksumBefore = p.form->statusText(StatusPanel::Checksum);
    const QString fileBefore = p.form->statusText(StatusPanel::FileName);

    auto *form = qobject_cast<ProgressDialog *>(p.form->operationDialog(dialog));
    QVERIFY(form);
    QPushButton *exit = form->button(DialogButton::Button2);
    const std::size_t messagesBefore = p.prompts->messages.size();
    QString exitWhileRunning;
    bool exitEnabledWhileRunning = false;
    QString lineWhileRunning;
    int requestsAtCancel = -1;
    whenModal([&](QWidget *) {
        QTest::mouseClick(form->button(DialogButton::Button1), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(form->progressBar()->value() >= size / 8, 20000);
        exitWhileRunning = exit->text();
        exitEnabledWhileRunning = exit->isEnabled();
        lineWhileRunning = form->progressLabel()->text();
        requestsAtCancel = p.requestsSeen();
        if (escape)
            QTest::keyClick(form, Qt::Key_Escape);
        else
            QTest::mouseClick(exit, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(p.prompts->messages.size() > messagesBefore, 10000);
    });
    p.form->item(command)->trigger();

    QCOMPARE(exitWhileRunning, Text(WindowText::CancelButton));
    QVERIFY(exitEnabledWhileRunning);
    QVERIFY2(lineWhileRunning.contains(QStringLiteral("%")) && lineWhileRunning.contains(QStringLiteral("/8192")),
             qPrintable(lineWhileRunning));
    QVERIFY(!form->isVisible());
    QCOMPARE(p.prompts->messages.size(), messagesBefore + 1);
    // What was under way may reach the box after the cancel; nothing more.
    const int requestsAfterCancel = p.requestsSeen() - requestsAtCancel;
    QVERIFY2(requestsAfterCancel <= mostAfter, qPrintable(QString::number(requestsAfterCancel)));
    QCOMPARE(p.prompts->messages.back().first, Text(TextKey::SCaptionInfo));
    const QString message = p.prompts->messages.back().second;
    if (program) {
        const QRegularExpressionMatch number = QRegularExpression(QStringLiteral("(\\d+)")).match(message);
        QVERIFY2(number.hasMatch(), qPrintable(message));
        const int written = number.captured(1).toInt();
        QCOMPARE(message, Text(WindowText::OperationCancelled) + u'\r'
                              + Text(WindowText::PagesWrittenBeforeCancel).arg(written));
        QVERIFY(written >= 8 && written < 64);
        // The chip holds exactly the pages the message names, the rest is blank.
        const SimulatedBox::Memory chip = p.sim.line().withBox([](SimulatedBox &b) { return b.memory(); });
        const int writtenBytes = written * kProgramPageSize;
        QVERIFY(std::equal(chip.begin(), chip.begin() + writtenBytes, pattern.begin()));
        QVERIFY(std::all_of(chip.begin() + writtenBytes, chip.begin() + size,
                            [](std::uint8_t b) { return b == 0xFF; }));
    } else {
        QCOMPARE(message, Text(WindowText::OperationCancelled));
    }
    QVERIFY(image == before);
    QCOMPARE(p.form->statusText(StatusPanel::Checksum), checksumBefore);
    QCOMPARE(p.form->statusText(StatusPanel::FileName), fileBefore);
    const HexGridModel *grid = p.form->grid()->gridModel();
    for (int address = 0; address < size; ++address)
        QVERIFY2(!grid->isMarked(address), qPrintable(QString::number(address)));

    // The dialog is as it was: the next run goes to the end.
    QCOMPARE(firstLine(p.runDialog(qPrintable(command))), nextRun);
    QCOMPARE(exit->text(), Text(TextKey::SButtonExit));
    if (program) {
        const SimulatedBox::Memory chip = p.sim.line().withBox([](SimulatedBox &b) { return b.memory(); });
        QVERIFY(std::equal(chip.begin(), chip.begin() + size, pattern.begin()));
    }
    if (dialog == Dialog::Read)
        QVERIFY(std::equal(image.begin(), image.begin() + size, pattern.begin()));
}

QTEST_MAIN(TestWholeProgram)
#include "tst_wholeprogram.moc"
