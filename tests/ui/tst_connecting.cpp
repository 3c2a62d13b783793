// SPDX-License-Identifier: GPL-3.0-or-later
// The window while a port opens and the box settles (four seconds with a
// real box): it answers the user at once, offers no operation until the box
// is ready, says what it waits for, and ends with the commands standing as
// they would after the open.

#include "MainFormFixture.h"
#include "support/DeferringClock.h"

#include "chips/ChipCatalogue.h"
#include "texts/WindowTexts.h"
#include "texts/Texts.h"
#include "ui/dialogs/OperationDialog.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

namespace {

const QStringList kI2cCommands{QStringLiteral("readChip"), QStringLiteral("programChip"), QStringLiteral("verifyChip"),
                               QStringLiteral("blankCheck")};
const QStringList kSpiCommands{QStringLiteral("readChip"), QStringLiteral("programChip"), QStringLiteral("verifyChip"),
                               QStringLiteral("blankCheck"), QStringLiteral("statusRegister")};

// A window whose box settles only when the test lets the time pass.
struct SettlingWindow : MainFormFixture {
    DeferringClock *settling;
    SettlingWindow() : MainFormFixture(false, {}, std::make_unique<DeferringClock>())
    {
        settling = static_cast<DeferringClock *>(clock);
    }
    // The window on screen and active, as a user has it before pressing keys.
    void startActive()
    {
        start();
        activate();
    }
    // The offscreen platform leaves a closed dialog or menu the active
    // window; under a window manager the main window takes the keys again
    // by itself (the tests under X show it).
    void activate()
    {
        form->activateWindow();
        QTRY_VERIFY(QApplication::activeWindow() == form.get());
    }
    // What the status bar says of the port.
    QString statusMessage() { return form->portState(); }
    // F5 as the user presses it; the name of the dialog it opened, if any.
    QString pressF5()
    {
        return modalOpenedBy([this] { QTest::keyClick(form.get(), Qt::Key_F5); });
    }
};

} // namespace

class TestConnecting : public QObject {
    Q_OBJECT
private slots:
    void windowAnswersWhileTheBoxSettles();
    void commandsAfterAnotherPortIsChosen_data();
    void commandsAfterAnotherPortIsChosen();
    void reopenedPortShowsTheDialogOnceReady();
};

void TestConnecting::windowAnswersWhileTheBoxSettles()
{
    SettlingWindow f;
    f.startActive();
    QVERIFY(f.port.isOpen);
    QVERIFY(!f.settling->pending.empty());
    QCOMPARE(f.statusMessage(), Text(WindowText::ConnectingToBox));
    // Said beside the panels, none drawn over another: the buffer size and
    // the checksum still show.
    QWidget *said = f.form->statusBar()->findChild<QWidget *>(QStringLiteral("PortState"));
    QVERIFY(said && said->isVisible());
    for (const char *name : {"Panel0", "Panel1", "Panel2", "Panel3"}) {
        QWidget *panel = f.form->statusBar()->findChild<QWidget *>(QString::fromLatin1(name));
        QVERIFY2(panel->isVisible() && !panel->geometry().intersects(said->geometry()), name);
    }
    QVERIFY(f.form->statusBar()->rect().contains(said->geometry()));
    // The start-up has not ended: the caption comes once the box is ready.
    QVERIFY(f.form->windowTitle() != Text(TextKey::SMainCaption));
    QCOMPARE(enabledCommands(*f.form), QStringList());

    // A click on the operation menu opens it at once.
    QMenuBar *bar = f.form->menuBar();
    QAction *operations = f.form->item(QStringLiteral("operationMenu"));
    QVERIFY(operations && operations->menu());
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(operations).center());
    QTRY_VERIFY(operations->menu()->isVisible());
    // A click on the menu's title closes it again.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(operations).center());
    QTRY_VERIFY(!operations->menu()->isVisible());
    f.activate();

    // F5 before the box is ready does nothing: no dialog, nothing sent.
    QCOMPARE(f.pressF5(), QString());
    QVERIFY(f.port.writes.empty());

    f.settling->passAll();
    QCOMPARE(f.form->windowTitle(), Text(TextKey::SMainCaption));
    QCOMPARE(f.statusMessage(), QString());
    QCOMPARE(enabledCommands(*f.form), kI2cCommands);
    QCOMPARE(f.pressF5(), QStringLiteral("readDialog"));
}

void TestConnecting::commandsAfterAnotherPortIsChosen_data()
{
    QTest::addColumn<QString>("happens");
    QTest::addColumn<QStringList>("offered");
    QTest::addColumn<QString>("message");

    // The box on COM2 settles: the operations of the chip chosen.
    QTest::newRow("ready") << "ready" << kI2cCommands << QString();
    // An SPI chip (with a status register, without Erase) chosen while it
    // settles.
    QTest::newRow("chip chosen meanwhile") << "chip" << kSpiCommands << QString();
    // COM2 does not open, or the adapter is pulled while the box settles:
    // nothing runs until a port opens, and the status bar says why.
    QTest::newRow("port refused") << "refused" << QStringList() << Text(TextKey::SErrPortBusy);
    QTest::newRow("line lost while settling") << "lost" << QStringList() << Text(TextKey::SErrNoProgrammer);
}

void TestConnecting::commandsAfterAnotherPortIsChosen()
{
    QFETCH(QString, happens);
    QFETCH(QStringList, offered);
    QFETCH(QString, message);

    SettlingWindow f;
    f.startActive();
    f.settling->passAll();
    QCOMPARE(enabledCommands(*f.form), kI2cCommands);

    if (happens == QLatin1String("refused"))
        f.port.unavailable.insert(QStringLiteral("COM2"));
    f.form->item(QStringLiteral("COM2"))->trigger();
    if (happens != QLatin1String("refused")) {
        QVERIFY(f.form->item(QStringLiteral("COM2"))->isChecked());
        QCOMPARE(f.statusMessage(), Text(WindowText::ConnectingToBox));
        QCOMPARE(enabledCommands(*f.form), QStringList());
        QCOMPARE(f.pressF5(), QString());
    }
    if (happens == QLatin1String("chip"))
        f.form->item(QStringLiteral("C25010"))->trigger();
    if (happens == QLatin1String("lost"))
        f.port.lose();
    f.settling->passAll();

    QCOMPARE(enabledCommands(*f.form), offered);
    QCOMPARE(f.form->item(QStringLiteral("COM2"))->isChecked(), message.isEmpty());
    QCOMPARE(f.statusMessage(), message.isEmpty() ? QString() : QStringLiteral("COM2：") + message);
    if (message.isEmpty())
        QVERIFY(f.prompts->messages.empty());
    else
        QCOMPARE(f.prompts->messages.back().second, message);
}

void TestConnecting::reopenedPortShowsTheDialogOnceReady()
{
    SettlingWindow f;
    f.startActive();
    f.settling->passAll();
    // A Verify that no box answers: the watchdog ends it, and the port is
    // to be opened again before the next operation.
    OperationDialog *verify = f.form->operationDialog(Dialog::Verify);
    whenModal([&](QWidget *) {
        QTest::mouseClick(verify->button(DialogButton::Button1), Qt::LeftButton);
        f.clock->fire();
    });
    QTest::keyClick(f.form.get(), Qt::Key_F8);
    QVERIFY(f.prompts->messages.back().second.startsWith(Text(TextKey::SErrNoProgrammer)));

    // F5 reopens the port; the dialog waits for the box to settle.
    f.activate();
    QTest::keyClick(f.form.get(), Qt::Key_F5);
    QCOMPARE(f.statusMessage(), Text(WindowText::ConnectingToBox));
    QVERIFY(!QApplication::activeModalWidget());
    QString opened;
    whenModal([&opened](QWidget *modal) {
        if (modal) {
            opened = modal->objectName();
            modal->close();
        }
    });
    f.settling->passAll();
    QTRY_COMPARE(opened, QStringLiteral("readDialog"));
}

QTEST_MAIN(TestConnecting)
#include "tst_connecting.moc"
