// SPDX-License-Identifier: GPL-3.0-or-later
// The window on a small screen at a scale factor of 2, through a real X
// server with a window manager: it starts within the screen with its status
// bar on it, and a byte is found by its address and typed over with the keys. Run under
// with_x_session.sh with QT_SCALE_FACTOR=2 (CMake sets it).
#include "PersonAtTheDesk.h"
#include "WindowTestHelpers.h"

#include "texts/Texts.h"
#include "image/HexText.h"
#include "ui/grid/GoToDialog.h"
#include "ui/grid/HexGridModel.h"
#include "ui/grid/HexGridView.h"

#include <QScreen>
#include <QStatusBar>
#include <QTest>


class TestWindowScale : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void smallScreenKeepsTheStatusBar();
};

void TestWindowScale::initTestCase()
{
    QVERIFY2(onTheXServerWithQtDialogs(), "run under with_x_session.sh");
    QCOMPARE(qgetenv("QT_SCALE_FACTOR"), QByteArray("2"));
}

void TestWindowScale::smallScreenKeepsTheStatusBar()
{
    Desk desk;
    QVERIFY(desk.start(QStringLiteral("COM9"), QStringLiteral("A24C512")));
    MainWindow &window = *desk.window;
    HexGridView *grid = window.grid();
    const QRect area = window.screen()->availableGeometry();
    // The default client size does not fit this screen: the window is
    // smaller, framed within the screen, the checksum on it.
    QVERIFY2(area.height() < 425, "the screen is meant to be too small for the default size");
    QTRY_VERIFY(window.frameGeometry() != window.geometry());
    QTRY_VERIFY2(area.contains(window.frameGeometry()),
                 qPrintable(QStringLiteral("frame %1,%2 %3x%4")
                                .arg(window.frameGeometry().x())
                                .arg(window.frameGeometry().y())
                                .arg(window.frameGeometry().width())
                                .arg(window.frameGeometry().height())));
    // The frame settles before the layout inside it does: wait for the
    // status bar and the rows as a person waits for them to be drawn.
    QTRY_VERIFY(area.contains(person::globalRect(window.statusBar())));
    QVERIFY(window.statusText(StatusPanel::Checksum).startsWith(Text(TextKey::SChecksum)));
    QTRY_VERIFY(rowsInView(grid) > 5);

    Steps steps;
    steps.when(QStringLiteral("the main window with the keyboard"), [&] { return desk.windowHasKeyboard(); },
               [] { person::key(QStringLiteral("ctrl+g")); });
    // Ctrl+G, an address, Enter; then two digits over the byte there.
    steps.when(QStringLiteral("the go-to dialog with the keyboard"),
               [] { return person::active<GoToDialog>() != nullptr; },
               [] {
                   person::type(QStringLiteral("1a0h"));
                   person::key(QStringLiteral("Return"));
               });
    steps.when(QStringLiteral("the byte at 01A0 selected"),
               [&] { return desk.windowHasKeyboard() && grid->currentAddress() == 0x1A0; },
               [] { person::type(QStringLiteral("C3")); }); // with Shift, as a person types a capital
    steps.when(QStringLiteral("the byte typed over"),
               [&] { return window.programmer().image().BinCode[0x1A0] == 0xC3; });
    QVERIFY2(steps.run(), qPrintable(steps.waitingFor()));

    QVERIFY(area.contains(person::globalRect(window.statusBar())));
    QCOMPARE(window.statusText(StatusPanel::Checksum),
             Text(TextKey::SChecksum) + upperHex(65535 * 0xFF + 0xC3, 8));
    QCOMPARE(grid->currentAddress(), 0x1A1);
    const HexGridModel &model = *grid->gridModel();
    QVERIFY(model.data(model.index(0x1A, 0), Qt::BackgroundRole).isValid());
}

QTEST_MAIN(TestWindowScale)
#include "tst_windowscale.moc"
