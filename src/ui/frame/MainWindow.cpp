#include "ui/frame/MainWindow.h"

#include "programmer/Programmer.h"
#include "link/QtLinkClock.h"
#include "ui/dialogs/AboutBox.h"
#include "ui/dialogs/EraseDialog.h"
#include "image/HexText.h"
#include "image/ImageFiles.h"
#include "ui/presenter/FileCommands.h"
#include "ui/grid/GridEditor.h"
#include "ui/dialogs/HelpWindow.h"
#include "ui/grid/HexGridModel.h"
#include "ui/grid/HexGridView.h"
#include "ui/language/LanguageItems.h"
#include "ui/frame/MainMenu.h"
#include "ui/presenter/OperationPresenter.h"
#include "ui/presenter/WindowCommands.h"
#include "ui/system/FileDialogFolder.h"
#include "ui/dialogs/RegisterDialog.h"
#include "ui/presenter/PortConnection.h"
#include "ui/system/PortProblemText.h"
#include "ui/frame/Pictures.h"
#include "ui/system/PortWithReasons.h"
#include "texts/AddedTexts.h"
#include "core/ProgramSettings.h"
#include "ui/dialogs/ProgressDialog.h"
#include "ui/system/QtPrompts.h"
#include "ui/frame/StatusPanels.h"
#include "texts/Texts.h"
#include "ui/frame/ToolBar.h"
#include "ui/frame/UiFont.h"
#include "ui/frame/WindowFrame.h"
#include "ui/language/WindowLanguage.h"
#include "ui/frame/WindowSize.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QMimeData>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace {

// The client area below the menu bar at its default (and smallest) size.
constexpr QSize kClientSize(630, 405);
// How long a passing message stays in the status bar.
constexpr int kMessageMs = 8000;

std::size_t slot(Dialog dialog)
{
    return static_cast<std::size_t>(dialog);
}

} // namespace

MainWindow::MainWindow(SerialPort &port, std::unique_ptr<LinkClock> clock, std::unique_ptr<Prompts> prompts,
                     PortDescriber describer)
    : QMainWindow(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                               | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint
                               | Qt::WindowCloseButtonHint),
      m_clock(clock ? std::move(clock) : std::make_unique<QtLinkClock>()),
      m_prompts(prompts ? std::move(prompts) : std::make_unique<QtPrompts>(this)),
      m_describer(std::move(describer)),
      m_port(std::make_unique<PortWithReasons>(port, m_describer.whyNotOpened)),
      m_presenter(std::make_unique<OperationPresenter>(*this)),
      m_programmer(std::make_unique<Programmer>(*m_port, *m_clock, *m_presenter)),
      m_files(std::make_unique<FileCommands>(m_programmer->image(), m_programmer->chip(), *this)),
      m_connection(std::make_unique<PortConnection>(
          *m_programmer, *this,
          [this](Command command, bool on) { item(QString::fromLatin1(commandItemName(command)))->setEnabled(on); },
          [this](bool connecting) { showConnecting(connecting); }))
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
    connectEditing();

    // The other windows, created once in this order and kept for the whole run.
    auto *password = new RegisterDialog(*m_programmer, this);
    auto *erasure = new EraseDialog(*m_programmer, this);
    auto *read = new ReadDialog(*m_programmer, this);
    auto *verify = new VerifyDialog(*m_programmer, this);
    auto *write = new ProgramDialog(*m_programmer, this);
    m_about = new AboutBox(this);
    auto *zero = new BlankCheckDialog(*m_programmer, this);
    for (OperationDialog *dialog : std::initializer_list<OperationDialog *>{password, erasure, read, verify, write, zero})
        m_dialogs[slot(dialog->dialog())] = dialog;
    for (QDialog *dialog : findChildren<QDialog *>(Qt::FindDirectChildrenOnly))
        dialog->setWindowIcon(applicationIcon());
}

MainWindow::~MainWindow()
{
    // The dialogs reach the logic when they close; close them while it lives.
    for (OperationDialog *dialog : m_dialogs) {
        dialog->hide();
        delete dialog;
    }
    delete m_about;
}

void MainWindow::buildWindow()
{
    m_menu = std::make_unique<MainMenu>(
        menuBar(), this, [this](const ChipRow &row) { runCommand([this, &row] { chooseChip(*m_programmer, *this, row); }); },
        [this](int n) { openPort(n); });
    for (QMenu *menu : menuBar()->findChildren<QMenu *>())
        menu->setFont(font());
    // Each port item names its device, looked up whenever the list opens.
    QMenu *ports = m_menu->submenu(QStringLiteral("portMenu"));
    ports->setToolTipsVisible(true);
    connect(ports, &QMenu::aboutToShow, this, &MainWindow::showPortDevices);

    auto *central = new QWidget(this);
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_toolBar = new ToolBar(*m_menu, central);
    column->addWidget(m_toolBar);

    auto *panel = new QFrame(central);
    panel->setObjectName(QStringLiteral("Panel2"));
    panel->setFrameStyle(QFrame::Box | QFrame::Sunken);
    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(4, 2, 4, 4);
    m_bufferGroup = new QGroupBox(panel);
    m_bufferGroup->setObjectName(QStringLiteral("GroupBox1"));
    panelLayout->addWidget(m_bufferGroup);
    auto *groupLayout = new QVBoxLayout(m_bufferGroup);
    groupLayout->setContentsMargins(4, 4, 4, 4);
    m_gridModel = new HexGridModel(m_programmer->image().BinCode, m_programmer->chip().BufferSize, this);
    m_grid = new HexGridView(m_gridModel, [this](int column, int row) { cellSelected(column, row); },
                             m_bufferGroup);
    groupLayout->addWidget(m_grid);
    column->addWidget(panel, 1);
    setCentralWidget(central);

    m_status = new StatusPanels(this);
    setStatusBar(m_status);
    fitClientArea();
}

void MainWindow::fitClientArea()
{
    // The client area below the menu bar is 630 x 405 at first and at
    // least; the menu bar's height is known once its captions are set. A
    // screen too small for it (a large scale factor) sets the limit instead.
    const QSize defaultSize(kClientSize.width(), kClientSize.height() + menuBar()->sizeHint().height());
    const QSize largest = largestClientSize(this);
    setMinimumSize(defaultSize.boundedTo(largest));
    if (!m_sizeRestored && !isMaximized())
        resize(defaultSize.boundedTo(largest));
}

void MainWindow::restoreSize()
{
    const std::optional<StoredWindow> stored = readStoredWindow();
    if (!stored)
        return;
    m_sizeRestored = true;
    resize(sizeOnScreen(this, stored->size, minimumSize()));
    if (stored->maximised)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void MainWindow::connectEditing()
{
    m_editor = new GridEditor(m_programmer->image().BinCode, *m_grid, this, [this](const QString &text) { say(text); },
                              [this] {
                                  showChecksum();
                                  refreshSelectedCell();
                              });
    const std::pair<const char *, void (GridEditor::*)()> commands[] = {
        {"undo", &GridEditor::undo},
        {"redo", &GridEditor::redo},
        {"find", &GridEditor::find},
        {"findNext", &GridEditor::findNext},
        {"goToAddress", &GridEditor::goTo},
    };
    for (const auto &command : commands) {
        GridEditor *editor = m_editor;
        const auto handler = command.second;
        connect(item(QString::fromLatin1(command.first)), &QAction::triggered, this, [this, editor, handler] {
            runCommand([editor, handler] { (editor->*handler)(); });
            giveFocusBack();
        });
    }
    m_editor->onHistoryChanged([this](bool canUndo, bool canRedo) {
        item(QStringLiteral("undo"))->setEnabled(canUndo);
        item(QStringLiteral("redo"))->setEnabled(canRedo);
    });
}

void MainWindow::say(const QString &text)
{
    if (text.isEmpty())
        m_status->clearMessage();
    else
        m_status->showMessage(text, kMessageMs);
}

QString MainWindow::statusMessage() const
{
    return m_status->currentMessage();
}

void MainWindow::connectCommands()
{
    using Handler = void (MainWindow::*)();
    const std::pair<const char *, Handler> commands[] = {
        {"readChip", &MainWindow::openReadDialog},   {"programChip", &MainWindow::openProgramDialog},   {"eraseChip", &MainWindow::openEraseDialog},
        {"verifyChip", &MainWindow::openVerifyDialog},   {"blankCheck", &MainWindow::openBlankCheckDialog}, {"statusRegister", &MainWindow::openRegisterDialog},
        {"about", &MainWindow::showAbout},   {"exit", &MainWindow::exitProgram},   {"help", &MainWindow::showHelp},
    };
    for (const auto &[name, handler] : commands) {
        connect(item(QString::fromLatin1(name)), &QAction::triggered, this,
                [this, handler] { runCommand([this, handler] { (this->*handler)(); }); });
    }
    // The commands of the logic itself.
    const std::pair<const char *, std::function<void()>> logic[] = {
        {"openFile", [this] { m_files->openChosenFile(); }},
        {"saveFile", [this] { m_files->saveToChosenFile(); }},
        {"clearBuffer", [this] { clearImage(*m_programmer, *this); }},
    };
    for (const auto &[name, command] : logic)
        connect(item(QString::fromLatin1(name)), &QAction::triggered, this, [this, command] { runCommand(command); });
    // Read twice and compare: a setting of its own, kept as soon as it changes.
    QAction *readTwice = item(QStringLiteral("readTwice"));
    readTwice->setCheckable(true);
    connect(readTwice, &QAction::toggled, this, [this](bool on) {
        m_presenter->setReadTwice(on);
        if (m_startedUp)
            storeReadTwice(on);
    });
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

QAction *MainWindow::item(const QString &name) const
{
    return m_menu->item(name);
}

OperationDialog *MainWindow::operationDialog(Dialog dialog) const
{
    return m_dialogs[slot(dialog)];
}

ProgressDialog *MainWindow::progressForm(Dialog dialog) const
{
    return qobject_cast<ProgressDialog *>(m_dialogs[slot(dialog)]);
}

RegisterDialog *MainWindow::passwordForm() const
{
    return qobject_cast<RegisterDialog *>(m_dialogs[slot(Dialog::Register)]);
}

QString MainWindow::statusText(StatusPanel panel) const
{
    return m_status->panelText(panel);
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
        restoreSize();
        centreOnScreen(this);
        // The start-up waits until the window is on screen (exposed and
        // drawn), then runs from the event loop.
        windowHandle()->installEventFilter(this);
    }
    QMainWindow::showEvent(event);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == windowHandle() && event->type() == QEvent::Expose && windowHandle()->isExposed()) {
        windowHandle()->removeEventFilter(this);
        QTimer::singleShot(0, this, &MainWindow::startUp);
    }
    return QMainWindow::eventFilter(watched, event);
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
    chooseChip(*m_programmer, *this, stored ? *stored : *findChip("A24C01"));
    m_prompts->setFileDialogFolder(fileDialogFolder(QCoreApplication::applicationDirPath()));
    if (!stored)
        m_programmer->chip().BufferSize = 128;
    m_programmer->image().fillBlank();
    m_editor->imageReplaced();
    redrawImage();
    if (!stored)
        setStatusText(StatusPanel::BufferSize, Text(TextKey::SBufferSize) + QStringLiteral(" 128"));
    // The caption says that the start-up is over; while the box still
    // settles it comes once the port has opened or failed.
    if (!m_connection->connecting())
        setWindowTitle(Text(TextKey::SMainCaption));
    m_grid->setFocus();
    m_startedUp = true;
    if (!m_startFile.isEmpty())
        openFile(std::exchange(m_startFile, QString()));
}

void MainWindow::applyMenuTexts()
{
    m_textsLanguage = shownLanguage();
    offerLanguages(*m_menu, this);
    m_menu->applyTexts();
    m_bufferGroup->setTitle(Text(TextKey::SBufferGroup));
    setStatusText(StatusPanel::Checksum, Text(TextKey::SChecksum));
    setStatusText(StatusPanel::FileName, Text(TextKey::SFileName));
    for (Command command : kOperationCommands)
        enableCommand(command, false);
    fitClientArea();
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
    m_bufferGroup->setTitle(Text(TextKey::SBufferGroup));
    // What the panels, the hint, the chip label and the caption say stays;
    // their words change.
    const auto reword = [from](const QString &shown, auto key) {
        const QString was = Text(key, from);
        return shown.startsWith(was) ? Text(key) + shown.mid(was.size()) : shown;
    };
    setStatusText(StatusPanel::BufferSize, reword(statusText(StatusPanel::BufferSize), TextKey::SBufferSize));
    setStatusText(StatusPanel::Checksum, reword(statusText(StatusPanel::Checksum), TextKey::SChecksum));
    setStatusText(StatusPanel::FileName, reword(statusText(StatusPanel::FileName), TextKey::SFileName));
    setStatusHint(reword(statusHint(), AddedText::FileNameHint));
    setChipLabel(reword(chipLabelText(), AddedText::CurrentChip));
    setWindowTitle(reword(windowTitle(), TextKey::SMainCaption));
    showConnecting(m_connection->connecting());
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    shutDown();
    QMainWindow::closeEvent(event);
}

void MainWindow::shutDown()
{
    // A settings store that cannot be written loses the setting silently.
    const ChipRow *chip = m_programmer->chip().row;
    if (m_started)
        storeWindow({isMaximized() ? normalGeometry().size() : size(), isMaximized()});
    writeShutdownValues(m_programmer->state().PortName, chip ? QString::fromLatin1(chip->item) : QString());
}

// ---- Commands

void MainWindow::showModal(Dialog dialog)
{
    // The box stopped answering in the last operation: the port opens
    // again first, as choosing it from the menu would; the dialog shows
    // only once the box is ready again.
    if (m_presenter->portToReopen()) {
        openPort(storedPortNumber(m_programmer->state().PortName), [this, dialog] { showModal(dialog); });
        return;
    }
    m_dialogs[slot(dialog)]->exec();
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

void MainWindow::showConnecting(bool connecting)
{
    if (connecting)
        m_status->showMessage(Text(AddedText::ConnectingToBox));
    else
        m_status->clearMessage();
}

void MainWindow::showPortDevices()
{
    if (!m_describer.device)
        return;
    for (int n = 1; n <= 8; ++n) {
        QAction *port = item(QStringLiteral("COM%1").arg(n));
        const QString tip = portItemTip(port->text(), m_describer.device(port->text()));
        port->setStatusTip(tip);
        port->setToolTip(tip);
    }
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
        m_grid->setFocus();
}

void MainWindow::openFile(const QString &path)
{
    runCommand([this, &path] { m_files->openFile(path); });
    giveFocusBack();
}

namespace {
// The one local file in a drag, or nothing.
QString droppedFile(const QMimeData *data)
{
    if (!data || !data->hasUrls() || data->urls().size() != 1 || !data->urls().constFirst().isLocalFile())
        return {};
    return data->urls().constFirst().toLocalFile();
}
} // namespace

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

void MainWindow::openReadDialog()
{
    showModal(Dialog::Read);
}

void MainWindow::openProgramDialog()
{
    showModal(Dialog::Program);
}

void MainWindow::openEraseDialog()
{
    showModal(Dialog::Erase);
}

void MainWindow::openVerifyDialog()
{
    showModal(Dialog::Verify);
}

void MainWindow::openBlankCheckDialog()
{
    showModal(Dialog::BlankCheck);
}

void MainWindow::openRegisterDialog()
{
    showModal(Dialog::Register);
}

void MainWindow::showAbout()
{
    m_about->show();
    m_about->raise();
    m_about->activateWindow();
}

void MainWindow::exitProgram()
{
    close();
}

void MainWindow::showHelp()
{
    if (!m_help)
        m_help = new HelpWindow(this);
    m_help->showIn(shownLanguage());
}

// ---- The grid

void MainWindow::redrawImage()
{
    m_grid->redrawImage();
    refreshSelectedCell();
    showChecksum();
}

void MainWindow::showChecksum()
{
    setStatusText(StatusPanel::Checksum, Text(TextKey::SChecksum) + upperHex(m_gridModel->Checksum(), 8));
}

void MainWindow::cellSelected(int column, int row)
{
    setStatusText(StatusPanel::Cell, m_gridModel->selectionText(column, row));
}

void MainWindow::refreshSelectedCell()
{
    // Only a cell the user chose is shown; the redraw's own first cell is not.
    const QModelIndex cell = m_grid->currentIndex();
    if (statusText(StatusPanel::Cell).isEmpty() || !cell.isValid())
        return;
    cellSelected(cell.column() + 1, cell.row() + 1);
}

// ---- Window services

void MainWindow::showMessage(const QString &caption, const QString &text)
{
    // A port that failed to open: the reason goes on a second line.
    const QString reason = m_port->takeReason();
    m_prompts->message(caption, reason.isEmpty() ? text : text + QLatin1Char('\r') + reason);
    giveFocusBack();
}

void MainWindow::showError(const QString &text)
{
    m_prompts->error(text);
    giveFocusBack();
}

bool MainWindow::ask(const QString &text)
{
    const bool yes = m_prompts->confirm(text);
    giveFocusBack();
    return yes;
}

void MainWindow::setStatusText(StatusPanel panel, const QString &text)
{
    m_status->setPanelText(panel, text);
}

void MainWindow::setStatusHint(const QString &text)
{
    m_status->setToolTip(text);
}

void MainWindow::enableCommand(Command command, bool on)
{
    m_connection->setCommand(command, on);
}

void MainWindow::markPort(int n)
{
    if (QAction *port = item(QStringLiteral("COM%1").arg(n)))
        port->setChecked(true);
}

void MainWindow::setChipLabel(const QString &text)
{
    m_toolBar->chipLabel()->setText(text);
}

QString MainWindow::chipCaption(const QString &itemName)
{
    const QAction *chip = item(itemName);
    return chip ? chip->text() : QString();
}

void MainWindow::redrawGrid()
{
    redrawImage();
}

std::optional<QString> MainWindow::chooseFileToOpen()
{
    return m_prompts->fileToOpen();
}

std::optional<QString> MainWindow::chooseFileToSave()
{
    return m_prompts->fileToSave();
}

void MainWindow::enableDialogButton(Dialog dialog, DialogButton button, bool on)
{
    if (QPushButton *target = m_dialogs[slot(dialog)]->button(button))
        target->setEnabled(on);
}

void MainWindow::setProgressMaximum(Dialog dialog, int maximum)
{
    if (ProgressDialog *form = progressForm(dialog))
        form->startProgress(maximum);
}

void MainWindow::setProgressPosition(Dialog dialog, int position)
{
    if (ProgressDialog *form = progressForm(dialog))
        form->showProgress(position);
}

void MainWindow::setRegisterBox(int bit, bool checked)
{
    passwordForm()->box(bit)->setChecked(checked);
}

void MainWindow::closeDialog(Dialog dialog)
{
    m_dialogs[slot(dialog)]->closeDialog();
}

void MainWindow::markDifferences(const std::vector<int> &addresses)
{
    m_grid->markDifferences(addresses);
}

void MainWindow::offerCancel(Dialog dialog, bool on)
{
    if (ProgressDialog *form = progressForm(dialog))
        form->offerCancel(on);
}

void MainWindow::imageKept()
{
    m_editor->imageKept();
}

void MainWindow::imageReplaced()
{
    m_editor->imageReplaced();
}
