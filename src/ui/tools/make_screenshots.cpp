// SPDX-License-Identifier: GPL-3.0-or-later
// Renders the main window and two dialogs to PNG files for the README:
//   QT_QPA_PLATFORM=offscreen zazovod_make_screenshots <output folder> [en]
// With "en" the window speaks English and the files' names end in "-en".
// The windows run over a port that opens and answers a few block reads, so
// the pictures show the program right after start-up with a port open, and
// a Read under way.

#include "programmer/Programmer.h"
#include "link/LinkClock.h"
#include "link/SerialPort.h"
#include "ui/grid/HexGridView.h"
#include "core/ProgramSettings.h"
#include "ui/frame/MainWindow.h"
#include "ui/dialogs/OperationDialog.h"
#include "ui/system/Prompts.h"
#include "ui/system/QtPrompts.h"
#include "ui/frame/UiFont.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

namespace {

// A port whose box answers the first `answers` block reads with eight
// bytes of 0x5A each and then falls silent, as if the read were still on
// its way.
class QuietPort : public SerialPort {
public:
    int answers = 0;

    bool open(const QString &) override { return true; }
    void close() override {}
    bool write(const std::uint8_t *, int) override
    {
        if (answers > 0) {
            --answers;
            QTimer::singleShot(0, [this] { answerBlock(); });
        }
        return true;
    }
    bool setDtr(bool) override { return true; }
    bool setRts(bool) override { return true; }
    void setReceiver(SerialReceiver *receiver) override { m_receiver = receiver; }

private:
    void answerBlock()
    {
        std::uint8_t reply[12] = {4, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0};
        const int sum = 4 + 8 * 0x5A;
        reply[10] = std::uint8_t(sum >> 8);
        reply[11] = std::uint8_t(sum);
        if (m_receiver)
            m_receiver->bytesArrived(reply, 12);
    }

    SerialReceiver *m_receiver = nullptr;
};

class InstantClock : public LinkClock {
public:
    void armWatchdog() override {}
    void disarmWatchdog() override {}
    bool watchdogArmed() const override { return false; }
    void blockingWait(int) override {}
    void setWatchdogHandler(std::function<void()>) override {}
};

// Shows nothing; keeps the last message box the window asked for, so that
// it can be drawn as Qt's box shows it.
class SilentPrompts : public Prompts {
public:
    QString caption;
    QString text;

    void message(const QString &boxCaption, const QString &boxText) override
    {
        caption = boxCaption;
        text = boxText;
    }
    void error(const QString &) override {}
    bool confirm(const QString &) override { return false; }
    void applicationError(const QString &) override {}
    void setFileDialogFolder(const QString &) override {}
    std::optional<QString> fileToOpen() override { return std::nullopt; }
    std::optional<QString> fileToSave() override { return std::nullopt; }
    UnsavedWork askAboutUnsavedWork(const QString &) override { return UnsavedWork::Cancel; }
    bool offerRecovery(const QString &) override { return false; }
};

bool save(QWidget *window, const QDir &out, const QString &name)
{
    const QString path = out.filePath(name);
    if (window->grab().save(path))
        return true;
    QTextStream(stderr) << "cannot write " << path << '\n';
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const bool english = argc == 3 && QByteArray(argv[2]) == "en";
    if (argc != 2 && !english) {
        QTextStream(stderr) << "usage: zazovod_make_screenshots <output folder> [en]\n";
        return 2;
    }
    const QString suffix = english ? QStringLiteral("-en.png") : QStringLiteral(".png");
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QApplication::setFont(simSunFont(12));
    // Keep the user's settings out of it.
    QTemporaryDir settings;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    storeLanguage(english ? QStringLiteral("en") : QStringLiteral("zh"));

    QuietPort port;
    auto silent = std::make_unique<SilentPrompts>();
    SilentPrompts *prompts = silent.get();
    MainWindow window(port, std::make_unique<InstantClock>(), std::move(silent));
    window.show();
    // The start-up runs once the window is on screen.
    while (!window.startedUp())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    window.item(QStringLiteral("A24C02"))->trigger();
    Image &image = window.programmer().image().BinCode;
    const QByteArray text = QByteArrayLiteral("Zazovod EEPROM programmer: 24C02 image, read at 57600 baud. ");
    for (int i = 0; i < 256; ++i)
        image[std::size_t(i)] = i < 96 ? std::uint8_t(text[i % text.size()]) : std::uint8_t(i);
    window.services().redrawGrid();
    window.grid()->selectCell(3, 2);
    bool ok = save(&window, out, QStringLiteral("main-window") + suffix);

    // A Read under way: started with its button, twelve blocks in, the
    // buttons disabled until it ends.
    OperationDialog *read = window.operationDialog(Dialog::Read);
    port.answers = 12;
    auto *progress = read->findChild<QProgressBar *>();
    QTimer waitForBlocks;
    waitForBlocks.setInterval(10);
    QObject::connect(&waitForBlocks, &QTimer::timeout, [&] {
        if (progress->value() < 12 * 8)
            return;
        waitForBlocks.stop();
        ok = save(read, out, QStringLiteral("read-dialog") + suffix) && ok;
        window.services().closeDialog(Dialog::Read);
    });
    QTimer::singleShot(0, [&] {
        read->button(DialogButton::Button1)->click();
        waitForBlocks.start();
    });
    window.item(QStringLiteral("readChip"))->trigger();

    OperationDialog *reg = window.operationDialog(Dialog::Register);
    reg->show();
    for (const char *box : {"B7", "B3", "B2"})
        reg->findChild<QCheckBox *>(QString::fromLatin1(box))->setChecked(true);
    ok = save(reg, out, QStringLiteral("register-dialog") + suffix) && ok;
    reg->hide();

    // The box a Verify ends with: every block read, the chip's 0x5A bytes
    // differ from most of the image.
    OperationDialog *verify = window.operationDialog(Dialog::Verify);
    port.answers = 256 / 8;
    QTimer::singleShot(0, [verify] { verify->button(DialogButton::Button1)->click(); });
    window.item(QStringLiteral("verifyChip"))->trigger();
    const std::unique_ptr<QMessageBox> result = QtPrompts::messageBox(prompts->caption, prompts->text);
    result->show();
    QCoreApplication::processEvents();
    ok = !prompts->text.isEmpty() && save(result.get(), out, QStringLiteral("result-box") + suffix) && ok;
    result->hide();
    return ok ? 0 : 1;
}
