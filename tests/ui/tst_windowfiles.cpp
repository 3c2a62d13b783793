// SPDX-License-Identifier: GPL-3.0-or-later
// Files in the window as people open and save them, through a real X server
// with a window manager and Qt's own file dialogs: a file loads by what it
// holds (the .bin name excepted), what is saved opens again as the same
// bytes, a HEX file too large for the chip is offered the chip that holds
// it, records that overwrite each other are said once, and the dialogs
// start where the user last was. Run under with_x_session.sh.
#include "PersonAtTheDesk.h"
#include "WindowTestHelpers.h"

#include "texts/Texts.h"
#include "texts/WindowTexts.h"
#include "ui/system/FileDialogFolder.h"

#include <QDir>
#include <QScopeGuard>
#include <QTest>

namespace {

// One Intel HEX data record with its checksum, CR LF.
QByteArray record(int address, const QByteArray &bytes)
{
    // The raw record is length, address high byte, address low byte, type 0 and the data.
    // record(0x10, DE AD BE EF) makes 04 00 10 00 DE AD BE EF, whose sum is 34C. There is one byte
    // for the length and two for the address, so at most 255 bytes and addresses up to FFFF fit.
    // Data given as a string literal ends at its first zero byte.
    QByteArray raw;
    raw.append(char(bytes.size()));
    raw.append(char(address >> 8));
    raw.append(char(address & 0xFF));
    raw.append('\0');
    raw.append(bytes);
    int sum = 0;
    for (const char c : raw)
        sum += quint8(c);
    // The checksum brings the sum of the whole record to 0 modulo 256: for 34C it is 100 - 4C =
    // B4, giving :04001000DEADBEEFB4. The outer mask is for a sum whose low byte is 0, where 100
    // has to become 00.
    raw.append(char((0x100 - (sum & 0xFF)) & 0xFF));
    return ':' + raw.toHex().toUpper() + "\r\n";
}

// The end record has no data, address 0 and type 1; its sum is 1, so its checksum is FF.
const QByteArray kEnd = ":00000001FF\r\n";

} // namespace

// Each test starts a Desk with a chip chosen by name, because the size of the buffer decides what
// fits and what an image is compared with.
class TestWindowFiles : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void openedByWhatItHolds_data();
    void openedByWhatItHolds();
    void savedFileOpensAgainAsTheSameBytes_data();
    void savedFileOpensAgainAsTheSameBytes();
    void tooLargeHexOffersTheChipThatHoldsIt();
    void overlappingRecordsAreSaidOnce();
    void fileDialogsStartWhereTheUserWas();
};

void TestWindowFiles::initTestCase()
{
    // A failure here keeps Qt Test from running the file tests, which would otherwise wait for
    // dialogs that cannot be driven.
    QVERIFY2(onTheXServerWithQtDialogs(), "run under with_x_session.sh");
}

void TestWindowFiles::openedByWhatItHolds_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("loadedAs"); // "hex", "binary", or "question" (the damaged-file question)

    const QByteArray hex = record(0x10, QByteArray::fromHex("DEADBEEF")) + kEnd;
    // Fifteen digits are left after the colon, which do not make whole bytes, so the line cannot
    // be read as a record.
    const QByteArray damaged = ":0400100DEADBEEF\r\n" + kEnd; // a digit lost in the address
    QTest::newRow("HEX named .ihx") << "fw.ihx" << hex << "hex";
    QTest::newRow("HEX named .ihex") << "fw.ihex" << hex << "hex";
    QTest::newRow("HEX named .eep") << "fw.eep" << hex << "hex";
    QTest::newRow("HEX named .txt") << "fw.txt" << hex << "hex";
    QTest::newRow("HEX without extension") << "firmware" << hex << "hex";
    // The same valid content as in the rows above loads as plain bytes under this name. For
    // damaged content the name decides as well: the HEX extensions, in either letter case, bring
    // the question, while .dat loads as binary without one.
    QTest::newRow("HEX named .bin") << "fw.bin" << hex << "binary";
    QTest::newRow("damaged, named .ihx") << "bad.ihx" << damaged << "question";
    QTest::newRow("damaged, named .IHEX") << "bad.IHEX" << damaged << "question";
    QTest::newRow("damaged, named .eep") << "bad.eep" << damaged << "question";
    QTest::newRow("damaged, named .dat") << "bad.dat" << damaged << "binary";
}

void TestWindowFiles::openedByWhatItHolds()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, loadedAs);

    Desk desk;
    QVERIFY(desk.start(QStringLiteral("COM9"), QStringLiteral("A24C02")));
    const QByteArray before = imageBytes(desk, 0, 256);
    const QString path = desk.write(name, content);
    // A file read as binary is cut to the chip's 256 bytes or filled up with 0xFF. The valid HEX
    // text is 34 characters long, 21 for the data record and 13 for the end record, so 222 bytes
    // of 0xFF follow it.
    const QByteArray asBinary = content.left(256) + QByteArray(256 - std::min<int>(256, content.size()), '\xFF');
    // Read as HEX, the same file changes only 0x10 to 0x13 of a blank buffer. The two expectations
    // differ from byte 0 on, a colon against 0xFF, so one cannot pass for the other.
    QByteArray asHex = QByteArray(256, '\xFF');
    asHex.replace(0x10, 4, QByteArray::fromHex("DEADBEEF"));

    const QByteArray expected = loadedAs == u"hex" ? asHex : asBinary;

    Steps steps;
    QString question;
    QMessageBox::StandardButton preset = QMessageBox::NoButton;
    desk.openFile(steps, path);
    if (loadedAs == u"question") {
        // Return takes the preset button, which is checked below to be No, so an answer given by
        // habit leaves the image alone.
        desk.answerBox(steps, &question, QStringLiteral("Return"), &preset);
        steps.when(QStringLiteral("No kept the image"), [&] { return imageBytes(desk, 0, 256) == before; });
    } else {
        steps.when(QStringLiteral("the file loaded"), [&] { return imageBytes(desk, 0, 256) == expected; });
    }
    QVERIFY2(steps.run(), qPrintable(steps.waitingFor()));

    if (loadedAs == u"question") {
        // Only the beginning is compared: the path, the question and a line break. What the
        // message says after that is left open.
        QVERIFY2(question.startsWith(shown(path + u'\r' + Text(TextKey::SAskOpenAsBin) + u'\r')), qPrintable(question));
        QCOMPARE(preset, QMessageBox::No);
        // The name panel without a file is the sign that nothing was opened, as the damaged file
        // must not be named as the source of the image.
        QCOMPARE(desk.window->statusText(StatusPanel::FileName), Text(TextKey::SFileName));
    } else {
        QCOMPARE(desk.window->statusText(StatusPanel::FileName), u'[' + path + u']');
    }
}

void TestWindowFiles::savedFileOpensAgainAsTheSameBytes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("hexText"); // the file holds Intel HEX text
    QTest::newRow(".hex") << "saved.hex" << true;
    QTest::newRow(".ihx") << "saved.ihx" << true;
    QTest::newRow(".ihex") << "saved.ihex" << true;
    QTest::newRow(".eep") << "saved.eep" << true;
    QTest::newRow(".bin") << "saved.bin" << false;
    QTest::newRow(".dat") << "saved.dat" << false;
}

void TestWindowFiles::savedFileOpensAgainAsTheSameBytes()
{
    QFETCH(QString, name);
    QFETCH(bool, hexText);

    Desk desk;
    QVERIFY(desk.start(QStringLiteral("COM9"), QStringLiteral("A24C02")));
    const QByteArray bytes = pattern(256, 13);
    const QString source = desk.write(QStringLiteral("image.bin"), bytes);
    const QString saved = desk.files.filePath(name);

    // Open, save under the name, clear with F11, open the saved file.
    Steps steps;
    desk.openFile(steps, source);
    steps.when(QStringLiteral("the file loaded"), [&] { return imageBytes(desk, 0, 256) == bytes; });
    desk.saveFile(steps, saved);
    // A file that exists may still be empty, so the wait is for its first bytes. F11 then clears
    // without a question, because the image has just been saved; no step answers a box here.
    steps.when(QStringLiteral("the file saved"), [&] { return QFileInfo(saved).size() > 0; })
        .when(QStringLiteral("the main window with the keyboard"), [&] { return desk.windowHasKeyboard(); },
              [] { person::key(QStringLiteral("F11")); })
        .when(QStringLiteral("the image cleared"), [&] { return imageBytes(desk, 0, 256) == QByteArray(256, '\xFF'); });
    desk.openFile(steps, saved);
    // The wait is for the file's name and not for its bytes, so a file that loads wrongly fails in
    // the comparison below, which shows the difference, and not as a timeout. The cleared image
    // before it makes sure the bytes can come only from the saved file.
    steps.when(QStringLiteral("the saved file loaded"), [&] {
        return desk.window->statusText(StatusPanel::FileName) == u'[' + saved + u']';
    });
    QVERIFY2(steps.run(), qPrintable(steps.waitingFor()));

    QCOMPARE(imageBytes(desk, 0, 256), bytes);
    QFile file(saved);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // Intel HEX text starts with a colon, which tells the two forms apart without reading further;
    // the binary form must equal the 256 bytes exactly, with nothing added.
    QCOMPARE(text.startsWith(':'), hexText);
    if (!hexText)
        QCOMPARE(text, bytes);
}

void TestWindowFiles::tooLargeHexOffersTheChipThatHoldsIt()
{
    // A HEX file with data at 0x300 on the 24C02: No keeps the image and the
    // chip; Yes switches to the 24C08 and loads the file.
    Desk desk;
    QVERIFY(desk.start(QStringLiteral("COM9"), QStringLiteral("A24C02")));
    const QByteArray before = imageBytes(desk, 0, 256);
    // 0x300 is 768, far past the 256 bytes of the 24C02 but inside the 1024 of the 24C08, whose
    // last address is 3FF. A chip of 512 bytes would still be too small, so the offer has to skip
    // it.
    const QString far = desk.write(QStringLiteral("far.hex"), record(0x300, "\x55\x66") + kEnd);

    Steps steps;
    QString first;
    QString second;
    QMessageBox::StandardButton preset = QMessageBox::NoButton;
    desk.openFile(steps, far);
    desk.answerBox(steps, &first, QStringLiteral("Return"), &preset);
    steps.when(QStringLiteral("Enter kept the image"), [&] { return imageBytes(desk, 0, 256) == before; });
    // The same file is opened again after No: the refusal has to leave the chip as it was, so the
    // second question must come and, as checked below, read just like the first.
    desk.openFile(steps, far);
    desk.answerBox(steps, &second, QStringLiteral("alt+y"));
    steps.when(QStringLiteral("Yes loaded the file on the larger chip"),
               [&] { return imageBytes(desk, 0x300, 2) == QByteArray("\x55\x66"); });
    QVERIFY2(steps.run(), qPrintable(steps.waitingFor()));

    QCOMPARE(first, shown(far + u'\r' + Text(TextKey::SHexAddressBeyondChip)
                          + QStringLiteral("\r能装下此文件的本系列最小芯片：24C08----1K\r改用该芯片并打开此文件？")));
    QCOMPARE(preset, QMessageBox::No);
    QCOMPARE(second, first);
    QCOMPARE(desk.window->chipLabelText(), QStringLiteral("当前芯片：24C08----1K"));
    QCOMPARE(desk.window->statusText(StatusPanel::BufferSize), Text(TextKey::SBufferSize) + QStringLiteral("1K"));
    QCOMPARE(desk.window->statusText(StatusPanel::FileName), u'[' + far + u']');
    // The file gives only two bytes at 0x300, so everything before them has to be blank on the new
    // chip.
    QCOMPARE(imageBytes(desk, 0, 256), QByteArray(256, '\xFF'));
}

void TestWindowFiles::overlappingRecordsAreSaidOnce()
{
    // In the English window: a file that repeats its own bytes loads
    // without a word; then one whose later record gives 0x3FFE and 0x3FFF
    // other bytes (as two of Debian's Arduino bootloaders do) loads as the
    // later record says, and one message says so on its second line.
    qputenv("LANG", "en_US.UTF-8");
    const auto restore = qScopeGuard([] { qputenv("LANG", "C.UTF-8"); });
    Desk desk;
    QVERIFY(desk.start(QStringLiteral("COM9"), QStringLiteral("A24C128")));
    // The records sit at the very end of the 24C128, whose last address is 3FFF. The second record
    // here gives 3FFE and 3FFF the 33 and 44 they already have, so there is nothing to report.
    const QString repeats = desk.write(QStringLiteral("repeats.hex"), record(0x3FFC, "\x11\x22\x33\x44")
                                                                           + record(0x3FFE, "\x33\x44") + kEnd);
    // The first record puts 11 22 33 44 at 3FFC to 3FFF. The second starts at 3FFD with the same
    // 22, then changes 33 to AA and 44 to BB: three addresses are given twice, but only two get
    // other bytes, and those are the ones the message counts.
    const QString overlaps = desk.write(QStringLiteral("boot.hex"), record(0x3FFC, "\x11\x22\x33\x44")
                                                                         + record(0x3FFD, "\x22\xAA\xBB") + kEnd);

    Steps steps;
    QString said;
    QString caption;
    desk.openFile(steps, repeats);
    // No step answers a box after this file. If one came up, it would keep the keyboard and the
    // next file could not be opened, so the steps would stop there.
    steps.when(QStringLiteral("the repeating file loaded"),
               [&] { return desk.window->statusText(StatusPanel::FileName) == u'[' + repeats + u']'; });
    desk.openFile(steps, overlaps);
    steps.when(QStringLiteral("a message box with the keyboard"), [&] {
        auto *box = person::active<QMessageBox>();
        if (!box)
            return false;
        // The text and the caption are read inside the condition, while the box is certainly open;
        // the Return that follows closes it.
        said = box->text();
        caption = box->windowTitle();
        return true;
    }, [] { person::key(QStringLiteral("Return")); });
    steps.when(QStringLiteral("the main window with the keyboard"), [&] { return desk.windowHasKeyboard(); });
    QVERIFY2(steps.run(), qPrintable(steps.waitingFor()));

    QCOMPARE(caption, QStringLiteral("Information"));
    QCOMPARE(said, overlaps + QStringLiteral("\n2 addresses are given other bytes by later records of the file (loaded "
                                             "as the later records say): the first is 3FFEh, given 33 on line 1 and AA "
                                             "on line 2"));
    QCOMPARE(imageBytes(desk, 0x3FFC, 4), QByteArray("\x11\x22\xAA\xBB"));
    QCOMPARE(desk.window->statusText(StatusPanel::FileName), u'[' + overlaps + u']');
}

void TestWindowFiles::fileDialogsStartWhereTheUserWas()
{
    Desk desk;
    QVERIFY(desk.start(QStringLiteral("COM9"), QStringLiteral("A24C02")));
    // The folder is made before the file is written into it, and it is not one the dialogs would
    // start in by themselves.
    QVERIFY(QDir(desk.files.path()).mkpath(QStringLiteral("work")));
    const QString folder = desk.files.filePath(QStringLiteral("work"));
    const QByteArray bytes = pattern(256, 21);
    const QString path = desk.write(QStringLiteral("work/image.bin"), bytes);

    // Ctrl+O: the kinds offered; a file of the folder opened; then Ctrl+S
    // starts in that folder, and Escape.
    Steps steps;
    // These are filled in by the conditions, which look at a dialog while it is open, and compared
    // only after the run. The first dialog is left with Escape, so it is the file opened
    // afterwards that sets the folder.
    QStringList filters;
    QString selected;
    QString saveFolder;
    steps.when(QStringLiteral("the main window with the keyboard"), [&] { return desk.windowHasKeyboard(); },
               [] { person::key(QStringLiteral("ctrl+o")); })
        .when(QStringLiteral("the open dialog"), [&] {
            auto *dialog = person::active<QFileDialog>();
            if (!dialog)
                return false;
            filters = dialog->nameFilters();
            selected = dialog->selectedNameFilter();
            return true;
        }, [] { person::key(QStringLiteral("Escape")); })
        .when(QStringLiteral("the open dialog closed"), [&] { return desk.windowHasKeyboard(); });
    desk.openFile(steps, path);
    steps.when(QStringLiteral("the file loaded"), [&] { return imageBytes(desk, 0, 256) == bytes; },
               [] { person::key(QStringLiteral("ctrl+s")); })
        .when(QStringLiteral("the save dialog"), [&] {
            auto *dialog = person::active<QFileDialog>();
            if (!dialog)
                return false;
            saveFolder = dialog->directory().absolutePath();
            return true;
        }, [] { person::key(QStringLiteral("Escape")); })
        .when(QStringLiteral("the save dialog closed"), [&] { return desk.windowHasKeyboard(); });
    QVERIFY2(steps.run(), qPrintable(steps.waitingFor()));
    QCOMPARE(filters, (QStringList{"HEX 和 BIN 文件 (*.hex *.ihx *.bin)", "BIN文件(*.bin)", "HEX文件(*.hex)", "所有文件(*)"}));
    // The filter preset in the dialog is the first, which takes in both HEX and BIN names.
    QCOMPARE(selected, filters.constFirst());
    QCOMPARE(saveFolder, folder);

    // The next start opens in that folder; once it is gone, in the folder
    // the dialogs start in without one.
    const auto openDialogFolder = [&desk](QString *where) {
        // The window works on the desk's port, so it goes first and the port is closed after it;
        // start() then makes a new window, as a new start of the program would, with the settings
        // kept.
        desk.window.reset();
        desk.port.close();
        if (!desk.start(QStringLiteral("COM9"), QStringLiteral("A24C02")))
            return false;
        // The new steps take the folder from the dialog and leave it with Escape, so looking does
        // not change what is remembered.
        Steps again;
        again.when(QStringLiteral("the main window with the keyboard"), [&] { return desk.windowHasKeyboard(); },
                   [] { person::key(QStringLiteral("ctrl+o")); })
            .when(QStringLiteral("the open dialog"), [where] {
                auto *dialog = person::active<QFileDialog>();
                if (!dialog)
                    return false;
                *where = dialog->directory().absolutePath() + u'/';
                return true;
            }, [] { person::key(QStringLiteral("Escape")); })
            .when(QStringLiteral("the open dialog closed"), [&] { return desk.windowHasKeyboard(); });
        const bool ran = again.run();
        // The lambda returns a bool, so the check macros, which return nothing, cannot be used in
        // it; the step that did not come is written out as a warning and the caller does the
        // check.
        if (!ran)
            qWarning("waiting for %s", qPrintable(again.waitingFor()));
        return ran;
    };
    QString nextStart;
    QVERIFY(openDialogFolder(&nextStart));
    QCOMPARE(nextStart, folder + u'/');
    // The remembered folder goes together with the file in it, so the next start finds a setting
    // that points nowhere.
    QVERIFY(QDir(folder).removeRecursively());
    QString withoutIt;
    QVERIFY(openDialogFolder(&withoutIt));
    // The expected folder comes from the same function the program has for it, starting from the
    // application's own folder, so the test does not depend on where it is run.
    QCOMPARE(withoutIt, fileDialogFolder(QCoreApplication::applicationDirPath()));
}

QTEST_MAIN(TestWindowFiles)
#include "tst_windowfiles.moc"
