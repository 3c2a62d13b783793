// SPDX-License-Identifier: GPL-3.0-or-later
// What a new user meets in the window's first hour: the port named and
// explained, the window drawn while the port settles, files from anywhere,
// the keyboard in the operation dialogs, and dialogs drawn as laid out.
#include "MainFormFixture.h"

#include "ui/dialogs/AboutBox.h"
#include "ui/system/FileDialogFolder.h"
#include "ui/grid/HexGridView.h"
#include "ui/dialogs/OperationDialog.h"
#include "ui/system/PortProblemText.h"
#include "texts/Texts.h"

#include <QAction>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyleOptionGroupBox>
#include <QTest>
#include <QUrl>
#include <QWindow>

#include <unistd.h>

namespace {

struct DialogCase {
    const char *command;
    Dialog dialog;
};

// Where a group box's caption is drawn, and where its frame.
struct GroupParts {
    // Both rectangles are in the group box's own coordinates, so they can be compared with each
    // other and with the positions of its child widgets.
    QRect caption;
    QRect frame;
};

// Asks the widget's current style where it puts the caption and the frame, so the result holds for
// whichever style the test runs under. The option is filled by hand because QGroupBox keeps its
// own initStyleOption() protected.
GroupParts partsOf(QGroupBox *group)
{
    QStyleOptionGroupBox option;
    option.initFrom(group);
    // initFrom() copies only what every widget has, such as state, font metrics and rectangle. The
    // caption text and the list of parts must be added, or the style would lay out a box without a
    // caption.
    option.text = group->title();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    QStyle *style = group->style();
    return {style->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group),
            style->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxFrame, group)};
}

// The rows of an image that hold a visible pixel: first and last.
std::pair<int, int> inkRows(const QImage &image)
{
    // Both stay -1 for an image without ink, so a caller has to check the first value before using
    // the last.
    int first = -1;
    int last = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Fully transparent and pure white pixels both count as background.
            if (qAlpha(image.pixel(x, y)) > 0 && (image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) {
                if (first < 0)
                    first = y;
                // One inked pixel settles the row, so the scan moves on to the next one. With ink
                // in rows 5 to 9 the result is {5, 9}, whatever gaps lie between.
                last = y;
                break;
            }
        }
    }
    return {first, last};
}

} // namespace

// Lets Dialog and PortFacts be column types in the test tables. The declarations must stand at
// global scope and before the first addColumn or QFETCH that uses them.
Q_DECLARE_METATYPE(Dialog)
Q_DECLARE_METATYPE(PortFacts)

class TestNewUser : public QObject {
    Q_OBJECT
public:
    // Runs before the application object is created, as Qt Test does for a static initMain().
    static void initMain() { QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs); }

private slots:
    // The port.
    void failedOpenNamesDeviceAndReason();
    void reasonFromTheDoctor_data();
    void reasonFromTheDoctor();
    void reasonOfRealDevices_data();
    void reasonOfRealDevices();
    void portItemsNameTheirDevices();
    void windowIsDrawnAndSaysItConnectsWhileThePortSettles();
    // Files.
    void startFolder_data();
    void startFolder();
    void fileOnTheCommandLineIsLoaded();
    void droppedFileIsLoaded();
    // Keyboard in the dialogs.
    void enterPressesTheFocusedButton_data();
    void enterPressesTheFocusedButton();
    void escapeLeavesOnlyAnIdleDialog();
    void focusIsShownFromTheFirstShowing();
    // Drawn as laid out.
    void groupCaptionsSitOnTheirFrames_data();
    void groupCaptionsSitOnTheirFrames();
    void registerNoteInsideItsFrame();
    void aboutTitleClearOfTheLogo();
    void aboutLicenceInALineOfItsOwn();
};

void TestNewUser::failedOpenNamesDeviceAndReason()
{
    // The describer is how the window learns about the devices behind its port names. Here it
    // gives a fixed reason and notes each port it is asked about, so the test needs no hardware.
    PortDescriber describer;
    QStringList asked;
    describer.whyNotOpened = [&asked](const QString &port) {
        asked << port;
        return QStringLiteral("设备 /dev/ttyUSB1 不存在：请检查编程器和连接线");
    };
    // The describer is moved into the fixture, so its functions must be set before this line. The
    // list they write to is declared earlier and outlives the fixture.
    MainFormFixture f(false, std::move(describer));
    IsolatedSettings::storePort("COM2");
    f.port.unavailable = {"COM2"};
    f.start();

    QCOMPARE(asked, QStringList{"COM2"});
    QCOMPARE(f.prompts->messages.size(), std::size_t(1));
    QCOMPARE(f.prompts->messages[0].first, QStringLiteral("错误"));
    // The general message comes first and the describer's reason follows after a carriage return,
    // both in one box.
    QCOMPARE(f.prompts->messages[0].second,
             QStringLiteral("串口被占用或没有此串口\r设备 /dev/ttyUSB1 不存在：请检查编程器和连接线"));

    // A port that opens says nothing more; the next failure is explained anew.
    f.port.unavailable.clear();
    f.form->item("COM3")->trigger();
    f.form->item("COM2")->trigger();
    // Still the one message from start-up: neither COM3 nor COM2, which can be opened by now,
    // added another.
    QCOMPARE(f.prompts->messages.size(), std::size_t(1));
    f.port.unavailable = {"COM4"};
    f.form->item("COM4")->trigger();
    QCOMPARE(f.prompts->messages.size(), std::size_t(2));
    // The describer is asked once per failure and not at all for ports that opened.
    QCOMPARE(asked, (QStringList{"COM2", "COM4"}));
}

void TestNewUser::reasonFromTheDoctor_data()
{
    QTest::addColumn<PortFacts>("facts");
    QTest::addColumn<QStringList>("parts");

    // Describes a port with nothing wrong. Each case below copies it, or a case made from it, and
    // changes only the facts that matter, so a row shows what leads to its reason.
    PortFacts ready;
    ready.port = "COM1";
    ready.device = "/dev/ttyUSB0";
    ready.exists = ready.accessible = true;
    ready.group = "dialout";
    ready.user = "ann";
    ready.settingsFile = "/home/ann/.config/Rodozu读写器.ini";

    PortFacts none = ready;
    // The other facts still say that the device exists and is accessible, so the empty device name
    // has to be noticed first. The text must then point to the settings file and its section for
    // port names.
    none.device.clear();
    QTest::newRow("no device") << none << QStringList{"COM1", "没有对应的设备", "[Ports]", ready.settingsFile};
    PortFacts gone = ready;
    // A device that is missing cannot be accessible either, so both facts are cleared.
    gone.exists = gone.accessible = false;
    QTest::newRow("missing") << gone << QStringList{"/dev/ttyUSB0", "不存在"};
    PortFacts denied = ready;
    denied.accessible = false;
    QTest::newRow("permission") << denied
                                << QStringList{"/dev/ttyUSB0", "无权", "sudo usermod -aG dialout ann", "重新登录"};
    // Built on the denied case: access still fails, but the user is already listed in the group.
    // The advice changes from joining the group to logging in again.
    PortFacts relog = denied;
    relog.inGroupListed = true;
    QTest::newRow("in the group since the last login") << relog << QStringList{"/dev/ttyUSB0", "重新登录后生效"};
    PortFacts held = ready;
    held.busy = true;
    // The holder's process number and name must reach the user as they are.
    held.holders = {"4242 (minicom)"};
    QTest::newRow("held by another program") << held << QStringList{"/dev/ttyUSB0", "其他程序占用", "4242 (minicom)"};
    PortFacts plain = ready;
    plain.notSerial = NotSerial::RegularFile;
    QTest::newRow("not a serial device") << plain << QStringList{"/dev/ttyUSB0", "不是串口设备"};
}

void TestNewUser::reasonFromTheDoctor()
{
    QFETCH(PortFacts, facts);
    QFETCH(QStringList, parts);
    // diagnosePort() decides which problem the facts show, and failedOpenReason() puts it into
    // words. Both are run together, as a wrong diagnosis would show up as the wrong text.
    const QString line = failedOpenReason(facts, diagnosePort(facts));
    // Only the parts that matter are looked for, so the wording around them may change. A failure
    // prints the whole line.
    for (const QString &part : parts)
        QVERIFY2(line.contains(part), qPrintable(line));
}

void TestNewUser::reasonOfRealDevices_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << "/dev/ttyUSB-none-here" << "不存在";
    QTest::newRow("/dev/null") << "/dev/null" << "不是串口设备";
    // The empty device tells the test to create a file of its own, since its path is known only at
    // run time.
    QTest::newRow("a plain file") << QString() << "不是串口设备";
}

// The doctor looks at the device itself.
void TestNewUser::reasonOfRealDevices()
{
    QFETCH(QString, device);
    QFETCH(QString, reason);
    // Must live until the end of the function, because the folder and the file in it are deleted
    // with this object.
    QTemporaryDir folder;
    if (device.isEmpty()) {
        device = folder.filePath("image.bin");
        // Opening for writing is enough to create the file, which stays empty. It is closed again
        // at the end of this block, before the probe looks at it.
        QFile file(device);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const PortFacts facts = probeDevice("COM1", device);
    const QString line = failedOpenReason(facts, diagnosePort(facts));
    QVERIFY2(line.contains(device) && line.contains(reason), qPrintable(line));
}

void TestNewUser::portItemsNameTheirDevices()
{
    PortDescriber describer;
    // Only COM2 has a device. The empty string for the other ports stands for no device and must
    // give the text checked for COM5.
    describer.device = [](const QString &port) {
        return port == QStringLiteral("COM2") ? QStringLiteral("/dev/ttyACM0") : QString();
    };
    MainFormFixture f(false, std::move(describer));
    f.start();
    QMenu *ports = f.form->findChild<QMenu *>("portMenu");
    QVERIFY(ports);
    // Stands in for the user opening the menu, so the texts can be checked without a popup on
    // screen.
    emit ports->aboutToShow();
    QCOMPARE(f.form->item("COM2")->statusTip(), QStringLiteral("COM2：/dev/ttyACM0"));
    QCOMPARE(f.form->item("COM2")->toolTip(), QStringLiteral("COM2：/dev/ttyACM0"));
    QCOMPARE(f.form->item("COM5")->toolTip(), QStringLiteral("COM5：没有对应的设备"));
    // QMenu does not show the tool tips of its actions unless this is switched on, so correct
    // texts alone would not reach the user.
    QVERIFY(ports->toolTipsVisible());
}

// While the port settles, the window is on screen with its menu and says
// what it waits for; afterwards the status bar is free again.
void TestNewUser::windowIsDrawnAndSaysItConnectsWhileThePortSettles()
{
    MainFormFixture f;
    QStringList seen;
    // start() returns only after the waits are over, so the state in between can be seen only from
    // inside them. The hook notes the length of the wait, whether the window is on screen, the
    // port text and a menu caption.
    f.clock->onWait = [&f, &seen](int milliseconds) {
        seen << QStringLiteral("%1 %2 %3 %4")
                    .arg(milliseconds)
                    .arg(f.form->windowHandle() && f.form->windowHandle()->isExposed() ? "on screen" : "hidden")
                    .arg(f.form->portState())
                    .arg(f.form->item("fileMenu")->text());
    };
    f.start();
    const QStringList connecting{"1000 on screen 正在连接编程器… 文件", "3000 on screen 正在连接编程器… 文件"};
    QCOMPARE(seen, connecting);
    // The connecting text must be gone once the waits are done.
    QCOMPARE(f.form->portState(), QString());

    // Choosing another port later goes through the same two waits and must show the same text.
    seen.clear();
    f.form->item("COM3")->trigger();
    QCOMPARE(seen, connecting);
    QCOMPARE(f.form->portState(), QString());
}

void TestNewUser::startFolder_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<bool>("programFolder"); // expected: the program's folder, else documents or home
    QTest::newRow("writable folder") << "writable" << true;
    QTest::newRow("folder that is gone") << "gone" << false;
    QTest::newRow("read-only folder") << "read-only" << false;
}

void TestNewUser::startFolder()
{
    QFETCH(QString, program);
    QFETCH(bool, programFolder);
    QTemporaryDir root;
    const QString folder = root.filePath(program);
    // The folder called gone is never created, so its path leads nowhere.
    if (program != QStringLiteral("gone"))
        QVERIFY(QDir().mkdir(folder));
    if (program == QStringLiteral("read-only")) {
        // Permission bits do not stop root, so the read-only row would fail there for no fault of
        // the program. The other rows still run.
        if (::geteuid() == 0)
            QSKIP("root may write into any folder");
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    }
    const QString chosen = fileDialogFolder(folder);
    QVERIFY(chosen.endsWith('/'));
    if (programFolder) {
        QCOMPARE(chosen, folder + '/');
    } else {
        // Which folder is chosen instead depends on the machine, so either documents or home is
        // accepted, provided that it exists and can be written to.
        QVERIFY(chosen != folder + '/');
        QVERIFY2(QFileInfo(chosen).isDir() && QFileInfo(chosen).isWritable(), qPrintable(chosen));
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        QVERIFY(chosen == documents + '/' || chosen == QDir::homePath() + '/');
    }
    // Gives the owner full access again before the temporary folder is cleared away. The result is
    // ignored, since for the folder that is gone there is nothing to change.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// zazovod file.hex: loaded after the start-up, as 文件 → 打开 loads it.
void TestNewUser::fileOnTheCommandLineIsLoaded()
{
    QTemporaryDir folder;
    const QString path = folder.filePath("image.hex");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // One record with 16 bytes for address 0, followed by the end record. The record's closing
    // byte brings its sum to zero: 10 + 78 in hex from the length and the data make 88, and 88 +
    // 78 = 100, whose low byte is 0.
    file.write(":10000000000102030405060708090A0B0C0D0E0F78\n:00000001FF\n");
    // Closing writes out buffered data, so the whole file is on disk before the window reads it.
    file.close();

    MainFormFixture f;
    // Called before start(), so the path has to be kept until the start-up is done. Loaded any
    // earlier, the bytes could be lost when the start-up chip's buffer is set up.
    f.form->openAfterStartUp(path);
    f.start();
    // 0 + 1 + ... + 15 = 120, and 112 bytes of FF: 28680.
    QCOMPARE(f.form->statusText(StatusPanel::Checksum), QStringLiteral("校验和：00007008"));
    QCOMPARE(f.form->statusText(StatusPanel::FileName), "[" + path + "]");
    QVERIFY(f.prompts->messages.empty() && f.prompts->errors.isEmpty());
}

void TestNewUser::droppedFileIsLoaded()
{
    QTemporaryDir folder;
    const QString path = folder.filePath("image.bin");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Fills the start-up chip's buffer exactly: 128 bytes of 1 add up to 128, or 80 in hex.
    file.write(QByteArray(128, '\x01'));
    file.close();

    MainFormFixture f;
    f.start();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    // The events are sent to the main window, so the centre of the grid is converted to the
    // window's coordinates.
    const QPoint at = f.form->grid()->mapTo(f.form.get(), f.form->grid()->rect().center());
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Sent in the order of a real drag: the enter event must be accepted before a drop can follow.
    QCoreApplication::sendEvent(f.form.get(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(f.form.get(), &drop);
    // Keeps the event loop running until the text matches or the time is up, so the load may
    // happen after the drop event itself has returned.
    QTRY_COMPARE(f.form->statusText(StatusPanel::Checksum), QStringLiteral("校验和：00000080"));
    QCOMPARE(f.form->statusText(StatusPanel::FileName), "[" + path + "]");

    // Two files, or no file at all, are not taken.
    QMimeData two;
    two.setUrls({QUrl::fromLocalFile(path), QUrl::fromLocalFile(path)});
    QDragEnterEvent refused(at, Qt::CopyAction, &two, Qt::LeftButton, Qt::NoModifier);
    // Clears the flag first, so an accepted event afterwards could only be the window's doing.
    refused.setAccepted(false);
    QCoreApplication::sendEvent(f.form.get(), &refused);
    QVERIFY(!refused.isAccepted());
}

void TestNewUser::enterPressesTheFocusedButton_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<Dialog>("dialog");
    QTest::addColumn<int>("tabs");     // Tab presses from the first focused control
    QTest::addColumn<bool>("closes");  // Enter closes the dialog (退出)
    QTest::addColumn<int>("sent");     // requests sent
    // The rows differ in which button has the focus at first: 退出 in Read, 确定 in Erase, 读取 in
    // Register. Enter must press the focused one and not a fixed default button.
    QTest::newRow("Read: 退出 first") << "readChip" << Dialog::Read << 0 << true << 0;
    QTest::newRow("Read: 确定 after Tab") << "readChip" << Dialog::Read << 1 << false << 1;
    QTest::newRow("Erase: 确定 first") << "eraseChip" << Dialog::Erase << 0 << false << 1;
    QTest::newRow("Erase: 退出 after Tab") << "eraseChip" << Dialog::Erase << 1 << true << 0;
    QTest::newRow("Register: 读取 first") << "statusRegister" << Dialog::Register << 0 << false << 1;
    // The focus is on a bit box here, so Enter must neither close the dialog nor send anything.
    QTest::newRow("Register: a bit box") << "statusRegister" << Dialog::Register << 2 << false << 0;
    QTest::newRow("Register: 退出 last") << "statusRegister" << Dialog::Register << 10 << true << 0;
}

void TestNewUser::enterPressesTheFocusedButton()
{
    QFETCH(QString, command);
    QFETCH(Dialog, dialog);
    QFETCH(int, tabs);
    QFETCH(bool, closes);
    QFETCH(int, sent);
    MainFormFixture f;
    f.start();
    // The chip must have the command, or its action stays disabled and no dialog opens. B93C46A
    // can be erased; C25010 serves the Read and Register rows.
    f.form->item(dialog == Dialog::Erase ? "B93C46A" : "C25010")->trigger();
    OperationDialog *form = f.form->operationDialog(dialog);
    bool stillOpen = false;
    // Set up before the command is triggered, because the trigger does not return while the modal
    // dialog is open.
    whenModal([&](QWidget *) {
        // Each Tab moves the focus, so the focused control is looked up again for every key.
        for (int i = 0; i < tabs; ++i)
            QTest::keyClick(form->focusWidget(), Qt::Key_Tab);
        QTest::keyClick(form->focusWidget(), Qt::Key_Return);
        stillOpen = form->isVisible();
        // A dialog that Enter left open has to be closed here, or the trigger below would never
        // return.
        if (stillOpen)
            form->closeDialog();
    });
    f.form->item(command)->trigger();
    // The dialog's state was noted inside the callback, since by now it is closed in either case.
    QCOMPARE(!stillOpen, closes);
    QCOMPARE(int(f.port.writes.size()), sent);
}

// Escape is 退出 while the dialog is idle; a running operation goes on.
void TestNewUser::escapeLeavesOnlyAnIdleDialog()
{
    MainFormFixture f;
    f.start();
    OperationDialog *form = f.form->operationDialog(Dialog::Verify);
    bool closedIdle = false;
    whenModal([&](QWidget *) {
        // Nothing has been started yet, so Escape must act like 退出 and close the dialog.
        QTest::keyClick(form, Qt::Key_Escape);
        closedIdle = !form->isVisible();
    });
    f.form->item("verifyChip")->trigger();
    QVERIFY(closedIdle);

    bool openWhileRunning = false;
    whenModal([&](QWidget *) {
        // Button1 starts the verification, so Escape now meets a running operation.
        QTest::mouseClick(form->button(DialogButton::Button1), Qt::LeftButton);
        QTest::keyClick(form, Qt::Key_Escape);
        // Both conditions count: a dialog that stays open while its operation was cancelled would
        // also be wrong. They are read before the clock fires, which moves the operation on.
        openWhileRunning = form->isVisible() && f.state().Verifying;
        f.clock->fire();
    });
    f.form->item("verifyChip")->trigger();
    QVERIFY(openWhileRunning);
}

// The focused button draws its focus frame from the first showing on.
void TestNewUser::focusIsShownFromTheFirstShowing()
{
    MainFormFixture f;
    f.start();
    OperationDialog *form = f.form->operationDialog(Dialog::Read);
    bool drawsFocus = false;
    whenModal([&](QWidget *) {
        // The macro on the next line returns from this lambda when it fails. The guard closes the
        // dialog on that path too, so the trigger below still returns.
        const auto close = qScopeGuard([form] { form->closeDialog(); });
        // The focus may arrive a little after the dialog is shown, hence up to two seconds of
        // waiting. On a timeout drawsFocus stays false and the last check fails as well.
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), form->button(DialogButton::Button2), 2000);
        QStyleOptionButton option;
        option.initFrom(form->button(DialogButton::Button2));
        // Having the focus is not enough: many styles draw the frame only when the second flag
        // says that the keyboard is in use, which Qt normally sets only after a key such as Tab.
        drawsFocus = (option.state & QStyle::State_HasFocus) && (option.state & QStyle::State_KeyboardFocusChange);
    });
    f.form->item("readChip")->trigger();
    QVERIFY(drawsFocus);
}

void TestNewUser::groupCaptionsSitOnTheirFrames_data()
{
    QTest::addColumn<Dialog>("dialog");
    QTest::newRow("Program") << Dialog::Program;
    QTest::newRow("Erase") << Dialog::Erase;
    QTest::newRow("Register") << Dialog::Register;
}

void TestNewUser::groupCaptionsSitOnTheirFrames()
{
    QFETCH(Dialog, dialog);
    MainFormFixture f;
    f.start();
    OperationDialog *form = f.form->operationDialog(dialog);
    // Shown without being run as a modal dialog, so the layout is real and the test goes straight
    // on.
    form->show();
    auto *group = form->findChild<QGroupBox *>("GroupBox");
    const GroupParts parts = partsOf(group);
    // Hidden before the checks, since a failing check returns at once and would leave the dialog
    // on screen.
    form->hide();
    // The caption crosses the frame's top line, inside its left and right edges.
    QVERIFY2(parts.caption.top() < parts.frame.top() && parts.caption.bottom() > parts.frame.top(),
             qPrintable(QStringLiteral("caption %1..%2, frame top %3")
                            .arg(parts.caption.top()).arg(parts.caption.bottom()).arg(parts.frame.top())));
    QVERIFY(parts.caption.left() > parts.frame.left() && parts.caption.right() < parts.frame.right());
}

void TestNewUser::registerNoteInsideItsFrame()
{
    MainFormFixture f;
    f.start();
    OperationDialog *form = f.form->operationDialog(Dialog::Register);
    form->show();
    auto *group = form->findChild<QGroupBox *>("GroupBox");
    auto *note = group->findChild<QLabel *>("Label2");
    // boundingRect() measures from the start of the baseline, so its top is negative. Adding the
    // label's position and the font's ascent puts the text into the group's coordinates: with the
    // label at y = 20 and an ascent of 12, a top of -12 becomes 20.
    const QRect text = note->fontMetrics().boundingRect(note->text()).translated(note->pos() + QPoint(0, note->fontMetrics().ascent()));
    const GroupParts parts = partsOf(group);
    form->hide();
    QVERIFY2(text.top() > parts.frame.top() && text.right() < parts.frame.right(),
             qPrintable(QStringLiteral("text %1,%2..%3 frame top %4 right %5")
                            .arg(text.left()).arg(text.top()).arg(text.right())
                            .arg(parts.frame.top()).arg(parts.frame.right())));
    // A label lower than one line of its font would cut the text off, even if the position is
    // right.
    QVERIFY(note->height() >= note->fontMetrics().height());
}

// The product name is drawn below the logo's ink, not over it.
void TestNewUser::aboutTitleClearOfTheLogo()
{
    MainFormFixture f;
    f.start();
    AboutBox *about = f.form->aboutBox();
    about->show();
    auto *logo = about->findChild<QLabel *>("Image1");
    auto *title = about->findChild<QLabel *>("Label1");
    const QImage picture = logo->pixmap().toImage();
    const auto [firstInk, lastInk] = inkRows(picture);
    // The picture's rows count from its own top, so the label's position is added to reach the
    // coordinates of the title.
    const int logoInkBottom = logo->y() + lastInk;
    const QFontMetrics metrics(title->font());
    // Works out where the first text line starts when it is centred vertically in the label. With
    // 20 pixels of room and a font height of 14, the text begins 3 pixels below the top of the
    // contents.
    const int textTop = title->y() + title->contentsRect().top()
                        + (title->contentsRect().height() - metrics.height()) / 2;
    about->hide();
    // Without any ink the last row would be -1 and the comparison below would pass without showing
    // anything.
    QVERIFY(firstInk >= 0);
    QVERIFY2(textTop > logoInkBottom, qPrintable(QStringLiteral("text top %1, logo ink to %2").arg(textTop).arg(logoInkBottom)));
    // Moving the title down to clear the logo must not push it out of the panel.
    QVERIFY(title->y() + title->height() <= about->findChild<QWidget *>("Panel1")->height());
}

// The licence line is whole inside the box, clear of the other texts and
// of the Close button.
void TestNewUser::aboutLicenceInALineOfItsOwn()
{
    MainFormFixture f;
    f.start();
    AboutBox *about = f.form->aboutBox();
    about->show();
    auto *licence = about->findChild<QLabel *>("Licence");
    QVERIFY(licence);
    QVERIFY2(licence->text().contains(QStringLiteral("GPL")), qPrintable(licence->text()));
    // geometry() is relative to the parent, so the licence line is compared with the group's
    // rectangle and with widgets found inside that group.
    const QWidget *group = licence->parentWidget();
    const QRect inGroup = licence->geometry();
    QVERIFY(group->rect().contains(inGroup));
    // A label narrower than its text would cut the line short.
    QVERIFY(inGroup.width() >= licence->fontMetrics().horizontalAdvance(licence->text()));
    for (const char *other : {"Label3", "Label4", "Label5", "Button1"}) {
        const auto *widget = group->findChild<QWidget *>(other);
        // The widget must be found first, so a renamed control fails here under its name instead
        // of being passed over.
        QVERIFY2(widget && !widget->geometry().intersects(inGroup), other);
    }
    about->hide();
}

// Builds a QApplication, which the widgets need, and runs the private slots as tests. The moc
// output follows because the test class is defined in this source file.
QTEST_MAIN(TestNewUser)
#include "tst_newuser.moc"
