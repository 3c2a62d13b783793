// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/frame/MainWindow.h"

#include "core/ProgramSettings.h"
#include "image/ImageFiles.h"
#include "link/QtLinkClock.h"
#include "programmer/Programmer.h"
#include "texts/WindowTexts.h"
#include "ui/dialogs/OperationDialog.h"
#include "ui/frame/MainMenu.h"
#include "ui/frame/MainWindowSize.h"
#include "ui/frame/OnScreen.h"
#include "ui/frame/Pictures.h"
#include "ui/frame/StatusPanels.h"
#include "ui/frame/ToolBar.h"
#include "ui/frame/UiFont.h"
#include "ui/frame/WidgetServices.h"
#include "ui/frame/WindowFrame.h"
#include "ui/frame/WindowSize.h"
#include "ui/frame/WorkKeeper.h"
#include "ui/grid/GridEditor.h"
#include "ui/grid/GridPanel.h"
#include "ui/grid/HexGridView.h"
#include "ui/language/LanguageItems.h"
#include "ui/language/Rewording.h"
#include "ui/language/WindowLanguage.h"
#include "ui/presenter/FileCommands.h"
#include "ui/presenter/OperationPresenter.h"
#include "ui/presenter/OperationRequests.h"
#include "ui/presenter/PortConnection.h"
#include "ui/presenter/WindowCommands.h"
#include "ui/system/DroppedFile.h"
#include "ui/system/FileDialogFolder.h"
#include "ui/system/PortDeviceTips.h"
#include "ui/system/PortWithReasons.h"
#include "ui/system/QtPrompts.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

MainWindow::MainWindow(SerialPort &port, std::unique_ptr<LinkClock> clock, std::unique_ptr<Prompts> prompts,
                     PortDescriber describer)
    : QMainWindow(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                               | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint
                               | Qt::WindowCloseButtonHint),
      m_clock(clock ? std::move(clock) : std::make_unique<QtLinkClock>()),
      m_prompts(prompts ? std::move(prompts) : std::make_unique<QtPrompts>(this)),
      m_describer(std::move(describer)),
      m_port(std::make_unique<PortWithReasons>(port, m_describer.whyNotOpened)),
      m_services(std::make_unique<WidgetServices>(*m_prompts, *m_port, [this] { giveFocusBack(); })),
      m_presenter(std::make_unique<OperationPresenter>(*m_services)),
      m_programmer(std::make_unique<Programmer>(*m_port, *m_clock, *m_presenter)),
      m_requests(std::make_unique<OperationRequests>(*m_programmer)),
      m_files(std::make_unique<FileCommands>(m_programmer->image(), m_programmer->chip(), *m_services)),
      m_connection(std::make_unique<PortConnection>(
          *m_programmer, *m_services,
          [this](Command command, bool on) { item(QString::fromLatin1(commandItemName(command)))->setEnabled(on); },
          [this](const QString &state) { m_status->showPortState(state); })),
      m_size(std::make_unique<MainWindowSize>(*this))
{
    setObjectName(QStringLiteral("mainWindow"));
    // The language the user chose, or the system's.
    showProgramIn(languageOf(readStoredLanguageChoice()));
    m_presenter->watch(*m_programmer);
    setWindowIcon(applicationIcon());
    setFont(simSunFont(12));
    setAcceptDrops(true);
    buildWindow();
    connectCommands();
    connectFileAndProgramChoices();
    m_gridPanel->connectEditCommands(*m_menu, [this](const std::function<void()> &command) {
        runCommand(command);
        giveFocusBack();
    });
    // 清空缓冲区 taken back: the image is the file's again.
    editor()->onWholeStep([this](const QString &file) { showFileOfImage(file); });
    m_work = std::make_unique<WorkKeeper>(
        m_programmer->image().BinCode, *editor(), *m_prompts,
        [this] { runCommand([this] { m_files->saveToChosenFile(); }); },
        [this] { return m_programmer->chip().BufferSize; });
    m_dialogs = std::make_unique<WindowDialogs>(*m_requests, this);
    m_services->attach({m_menu.get(), m_toolBar, m_status, m_gridPanel, m_dialogs.get(), m_connection.get()});
    for (QDialog *dialog : findChildren<QDialog *>(Qt::FindDirectChildrenOnly))
        dialog->setWindowIcon(applicationIcon());
}

MainWindow::~MainWindow() = default;

void MainWindow::buildWindow()
{
    m_menu = std::make_unique<MainMenu>(
        menuBar(), this, [this](const ChipRow &row) { runCommand([this, &row] { chooseChip(*m_programmer, *m_services, row); }); },
        [this](int n) { openPort(n); });
    for (QMenu *menu : menuBar()->findChildren<QMenu *>())
        menu->setFont(font());
    namePortDevicesWhenShown(*m_menu, m_describer.device, this);

    // The status bar first: the grid's panel shows what it selects there.
    m_status = new StatusPanels(this);
    auto *central = new QWidget(this);
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_toolBar = new ToolBar(*m_menu, central);
    column->addWidget(m_toolBar);
    m_gridPanel = new GridPanel(m_programmer->image().BinCode, m_programmer->chip().BufferSize, *m_status, this, central);
    column->addWidget(m_gridPanel, 1);
    setCentralWidget(central);
    setStatusBar(m_status);
    m_size->fit();
}

void MainWindow::connectCommands()
{
    // The operation commands open their dialogs.
    const std::pair<const char *, Dialog> dialogs[] = {
        {"readChip", Dialog::Read},         {"programChip", Dialog::Program}, {"eraseChip", Dialog::Erase},
        {"verifyChip", Dialog::Verify},     {"blankCheck", Dialog::BlankCheck}, {"statusRegister", Dialog::Register},
    };
    for (const auto &[name, dialog] : dialogs) {
        connect(item(QString::fromLatin1(name)), &QAction::triggered, this,
                [this, dialog = dialog] { runCommand([this, dialog] { showModal(dialog); }); });
    }
    // The window's own commands and those of the logic itself.
    const std::pair<const char *, std::function<void()>> commands[] = {
        {"about", [this] { showAbout(); }},
        {"exit", [this] { close(); }},
        {"help", [this] { showHelp(); }},
        {"openFile",
         [this] {
             if (m_work->mayGo())
                 m_files->openChosenFile();
         }},
        {"saveFile", [this] { m_files->saveToChosenFile(); }},
        {"clearBuffer",
         [this] {
             if (m_work->mayGo())
                 clearBuffer();
         }},
    };
    for (const auto &[name, command] : commands)
        connect(item(QString::fromLatin1(name)), &QAction::triggered, this,
                [this, command = command] { runCommand(command); });
    // Read twice and compare: a setting of its own, kept as soon as it changes.
    QAction *readTwice = item(QStringLiteral("readTwice"));
    readTwice->setCheckable(true);
    connect(readTwice, &QAction::toggled, this, [this](bool on) {
        m_presenter->setReadTwice(on);
        if (m_startedUp)
            storeReadTwice(on);
    });
}

void MainWindow::connectFileAndProgramChoices()
{
    // A file that does not fit is offered the chip that holds it, chosen
    // as its menu item chooses it.
    m_files->setChipChooser([this](const ChipRow &row) { chooseChip(*m_programmer, *m_services, row); });
    // Verify after programming: a setting of its own, off unless stored,
    // kept as soon as it changes.
    QAction *verify = item(QStringLiteral("verifyAfterProgram"));
    verify->setCheckable(true);
    connect(verify, &QAction::toggled, this, [this](bool on) {
        m_presenter->setVerifyAfterProgram(on);
        storeVerifyAfterProgram(on);
    });
    verify->setChecked(readStoredVerifyAfterProgram());
}

void MainWindow::runCommand(const std::function<void()> &command)
{
    try {
        command();
    } catch (const SaveError &failure) {
        m_prompts->applicationError(withFullStop(failure.description()));
        giveFocusBack();
    } catch (const std::exception &failure) {
        m_prompts->applicationError(withFullStop(QString::fromLocal8Bit(failure.what())));
        giveFocusBack();
    }
}

void MainWindow::clearBuffer()
{
    const QString file = statusText(StatusPanel::FileName);
    editor()->clearImage(file == Text(TextKey::SFileName) ? QString() : file);
    forgetFileName(*m_services);
}

void MainWindow::showFileOfImage(const QString &file)
{
    if (file.isEmpty()) {
        forgetFileName(*m_services);
        return;
    }
    m_services->setStatusText(StatusPanel::FileName, file);
    m_services->setStatusHint(Text(WindowText::FileNameHint) + file);
}

WindowServices &MainWindow::services()
{
    return *m_services;
}

QAction *MainWindow::item(const QString &name) const
{
    return m_menu->item(name);
}

HexGridView *MainWindow::grid() const
{
    return m_gridPanel->grid();
}

GridEditor *MainWindow::editor() const
{
    return m_gridPanel->editor();
}

QString MainWindow::statusMessage() const
{
    return m_status->currentMessage();
}

QString MainWindow::statusText(StatusPanel panel) const
{
    return m_status->panelText(panel);
}

QString MainWindow::portState() const
{
    return m_status->portState();
}

QString MainWindow::statusHint() const
{
    return m_status->toolTip();
}

QString MainWindow::chipLabelText() const
{
    return m_toolBar->chipLabel()->text();
}

// ---- Start-up and shut-down

void MainWindow::showEvent(QShowEvent *event)
{
    if (!m_started && !event->spontaneous()) {
        m_started = true;
        m_size->restore();
        centreOnScreen(this);
        // The start-up waits until the window is on screen, then runs from
        // the event loop.
        runOnceOnScreen(this, [this] { startUp(); });
    }
    QMainWindow::showEvent(event);
}

void MainWindow::startUp()
{
    applyMenuTexts();
    // Framed by now where a window manager frames it.
    keepOnScreen(this);
    m_programmer->choosePort(readStoredPortName());
    if (const int port = storedPortNumber(m_programmer->state().PortName))
        openPort(port);
    item(QStringLiteral("readTwice"))->setChecked(readStoredReadTwice());
    // The chip chosen last; the first start, or a name no chip has, gives
    // the 24C01 of 128 bytes.
    const ChipRow *stored = findChip(readStoredChip().toLatin1().constData());
    chooseChip(*m_programmer, *m_services, stored ? *stored : *findChip("A24C01"));
    m_prompts->setFileDialogFolder(startingFolder(readStoredFileFolder(), QCoreApplication::applicationDirPath()));
    if (!stored)
        m_programmer->chip().BufferSize = 128;
    m_programmer->image().fillBlank();
    editor()->imageReplaced();
    m_gridPanel->redrawImage();
    if (!stored)
        m_status->setPanelText(StatusPanel::BufferSize, Text(TextKey::SBufferSize) + QStringLiteral(" 128"));
    // The caption says that the start-up is over; while the box still
    // settles it comes once the port has opened or failed.
    if (!m_connection->connecting())
        setWindowTitle(Text(TextKey::SMainCaption));
    grid()->setFocus();
    m_startedUp = true;
    m_work->offerKeptChanges();
    if (!m_startFile.isEmpty())
        openFile(std::exchange(m_startFile, QString()));
}

void MainWindow::applyMenuTexts()
{
    m_textsLanguage = shownLanguage();
    offerLanguages(*m_menu, this);
    m_menu->applyTexts();
    m_gridPanel->applyTexts();
    m_status->setPanelText(StatusPanel::Checksum, Text(TextKey::SChecksum));
    m_status->setPanelText(StatusPanel::FileName, Text(TextKey::SFileName));
    for (Command command : kOperationCommands)
        m_connection->setCommand(command, false);
    m_size->fit();
}

void MainWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        showTextsInShownLanguage();
    QMainWindow::changeEvent(event);
}

void MainWindow::showTextsInShownLanguage()
{
    // Before the start-up the start-up sets them.
    const Language from = m_textsLanguage;
    if (!m_startedUp || from == shownLanguage())
        return;
    m_textsLanguage = shownLanguage();
    m_menu->applyTexts();
    m_gridPanel->applyTexts();
    // What the panels, the hint, the chip label and the caption say stays;
    // their words change.
    for (const auto &[panel, key] : {std::pair{StatusPanel::BufferSize, TextKey::SBufferSize},
                                     std::pair{StatusPanel::Checksum, TextKey::SChecksum},
                                     std::pair{StatusPanel::FileName, TextKey::SFileName}})
        m_status->setPanelText(panel, rewordedFrom(from, statusText(panel), key));
    m_status->setToolTip(rewordedFrom(from, statusHint(), WindowText::FileNameHint));
    m_toolBar->chipLabel()->setText(rewordedFrom(from, chipLabelText(), WindowText::CurrentChip));
    setWindowTitle(rewordedFrom(from, windowTitle(), TextKey::SMainCaption));
    m_connection->showState();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (m_closingWithoutQuestion) {
        QMainWindow::closeEvent(event);
        return;
    }
    if (m_startedUp && !m_work->mayGo()) {
        event->ignore();
        giveFocusBack();
        return;
    }
    shutDown();
    QMainWindow::closeEvent(event);
}

void MainWindow::closeWithoutQuestion()
{
    if (std::exchange(m_closingWithoutQuestion, true))
        return;
    // Stored at once: the window may be in the middle of a close whose
    // question is open, and then closes no second time.
    if (m_startedUp)
        m_work->keepForNextStart();
    shutDown();
    close();
}

void MainWindow::shutDown()
{
    // A settings store that cannot be written loses the setting silently.
    const ChipRow *chip = m_programmer->chip().row;
    if (m_started)
        m_size->store();
    writeShutdownValues(m_programmer->state().PortName, chip ? QString::fromLatin1(chip->item) : QString());
}

// ---- Commands

void MainWindow::showModal(Dialog dialog)
{
    // The box stopped answering in the last operation: the port opens
    // again first, as choosing it from the menu would; the dialog shows
    // only once the box is ready again.
    // So does a port that went away while nothing ran (an adapter unplugged,
    // the box's link ended): the adapter has closed it, and the operation
    // would otherwise wait for the watchdog.
    const bool lostWhileIdle = !m_programmer->state().PortOpen && !m_connection->connecting()
                               && storedPortNumber(m_programmer->state().PortName) != 0;
    if (m_presenter->portToReopen() || lostWhileIdle) {
        openPort(storedPortNumber(m_programmer->state().PortName), [this, dialog] { showModal(dialog); });
        return;
    }
    operationDialog(dialog)->exec();
    giveFocusBack();
}

void MainWindow::openPort(int n, std::function<void()> whenReady)
{
    m_presenter->portReopened();
    runCommand([this, n, &whenReady] {
        m_connection->open(n, [this, whenReady = std::move(whenReady)](bool ready) {
            if (m_startedUp && windowTitle().isEmpty())
                setWindowTitle(Text(TextKey::SMainCaption));
            if (ready && whenReady)
                runCommand(whenReady);
        });
    });
    giveFocusBack();
}

void MainWindow::giveFocusBack()
{
    if (QWidget *dialog = QApplication::activeModalWidget()) {
        dialog->activateWindow();
        return;
    }
    if (!isVisible())
        return;
    // Asked only when needed: a request still on its way to the window
    // manager when the next dialog opens would take the keyboard from it.
    if (!isActiveWindow())
        activateWindow();
    // During the start-up the grid gets the focus at its end, once it has
    // its first cell.
    if (m_startedUp)
        grid()->setFocus();
}

void MainWindow::openFile(const QString &path)
{
    runCommand([this, &path] {
        if (m_work->mayGo())
            m_files->openFile(path);
    });
    giveFocusBack();
}

void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    if (!droppedFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent *event)
{
    const QString path = droppedFile(event->mimeData());
    if (path.isEmpty())
        return;
    event->acceptProposedAction();
    // Loaded once the drop has ended, so that a question about the file
    // does not keep the program it came from waiting.
    QTimer::singleShot(0, this, [this, path] { openFile(path); });
}
