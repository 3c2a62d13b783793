#pragma once

#include "link/LinkClock.h"
#include "ui/system/PortDescriber.h"
#include "ui/system/Prompts.h"
#include "ui/presenter/WindowServices.h"
#include "texts/Texts.h"

#include <QMainWindow>

#include <array>
#include <functional>
#include <memory>

class FileCommands;
class GridEditor;
class HexGridModel;
class OperationPresenter;
class HexGridView;
class MainMenu;
class OperationDialog;
class PortConnection;
class PortWithReasons;
class Programmer;
class QAction;
class QGroupBox;
class SerialPort;
class StatusPanels;
class AboutBox;
class HelpWindow;
class RegisterDialog;
class ProgressDialog;
class ToolBar;

// The main window: the menu, the toolbar, the hex grid and the status bar,
// the owner of the program's logic (Programmer) and of the seven other
// windows, and the provider of the window services through which the logic
// reaches all of them. Start-up (startUp) runs once the window is first on
// screen, so that the user sees the window while the port settles;
// shut-down (shutDown) runs when it closes.
class MainWindow : public QMainWindow, public WindowServices {
    Q_OBJECT
public:
    // The port is the caller's. Without a clock the window runs the link on
    // a QtLinkClock; without prompts it shows Qt message boxes and file
    // dialogs. Tests pass their own of both. The describer names the device
    // of each port and why an open failed.
    explicit MainWindow(SerialPort &port, std::unique_ptr<LinkClock> clock = nullptr,
                       std::unique_ptr<Prompts> prompts = nullptr, PortDescriber describer = {});
    ~MainWindow() override;

    Programmer &programmer() { return *m_programmer; }
    // Whether the start-up has run to its end.
    bool startedUp() const { return m_startedUp; }

    // Loads a file into the image exactly as 文件 → 打开 does with the path
    // chosen: from the command line, or dropped on the window.
    void openFile(const QString &path);
    // The file to load once the start-up has run.
    void openAfterStartUp(const QString &path) { m_startFile = path; }

    // The parts of the window, by their layout names.
    QAction *item(const QString &name) const;
    OperationDialog *operationDialog(Dialog dialog) const;
    AboutBox *aboutForm() const { return m_about; }
    HelpWindow *helpWindow() const { return m_help; }
    HexGridView *grid() const { return m_grid; }
    GridEditor *editor() const { return m_editor; }
    // The status bar's passing message (what a find found), empty for none.
    QString statusMessage() const;
    QString statusText(StatusPanel panel) const;
    QString statusHint() const;
    QString chipLabelText() const;

    // Menu commands of this window.
    void openReadDialog();
    void openProgramDialog();
    void openEraseDialog();
    void openVerifyDialog();
    void openBlankCheckDialog();
    void openRegisterDialog();
    void showAbout();
    void exitProgram();
    void showHelp();
    void applyMenuTexts();

    // The grid.
    void redrawImage();
    void cellSelected(int column, int row);
    // The selected-cell panel again after the image or the chip changed.
    void refreshSelectedCell();

    // Window services.
    void showMessage(const QString &caption, const QString &text) override;
    void showError(const QString &text) override;
    bool ask(const QString &text) override;
    void setStatusText(StatusPanel panel, const QString &text) override;
    void setStatusHint(const QString &text) override;
    void enableCommand(Command command, bool on) override;
    void markPort(int n) override;
    void setChipLabel(const QString &text) override;
    QString chipCaption(const QString &itemName) override;
    void redrawGrid() override;
    std::optional<QString> chooseFileToOpen() override;
    std::optional<QString> chooseFileToSave() override;
    void enableDialogButton(Dialog dialog, DialogButton button, bool on) override;
    void setProgressMaximum(Dialog dialog, int maximum) override;
    void setProgressPosition(Dialog dialog, int position) override;
    void setRegisterBox(int bit, bool checked) override;
    void closeDialog(Dialog dialog) override;
    void markDifferences(const std::vector<int> &addresses) override;
    void offerCancel(Dialog dialog, bool on) override;
    void imageKept() override;
    void imageReplaced() override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void buildWindow();
    void fitClientArea();
    // The size and state the user left the window in, on this screen.
    void restoreSize();
    void connectEditing();
    void showChecksum();
    // A passing message in the status bar; empty takes it away.
    void say(const QString &text);
    void connectCommands();
    void startUp();
    // After the user chose another language: every text the window shows
    // now, in the new language.
    void showTextsInShownLanguage();
    void shutDown();
    void showModal(Dialog dialog);
    // A port command: the port opens and the box settles while the window
    // goes on; `whenReady` runs once the box is ready.
    void openPort(int n, std::function<void()> whenReady = {});
    // The status bar says that the window waits for the box, or no longer.
    void showConnecting(bool connecting);
    void showPortDevices();
    // After a message box or a dialog: the keyboard goes back to the open
    // operation dialog, or else to the main window's grid.
    void giveFocusBack();
    // The application's general error handler around every command.
    void runCommand(const std::function<void()> &command);
    ProgressDialog *progressForm(Dialog dialog) const;
    RegisterDialog *passwordForm() const;

    std::unique_ptr<LinkClock> m_clock;
    std::unique_ptr<Prompts> m_prompts;
    PortDescriber m_describer;
    std::unique_ptr<PortWithReasons> m_port;
    std::unique_ptr<OperationPresenter> m_presenter;
    std::unique_ptr<Programmer> m_programmer;
    std::unique_ptr<FileCommands> m_files;
    std::unique_ptr<PortConnection> m_connection;
    std::unique_ptr<MainMenu> m_menu;
    ToolBar *m_toolBar = nullptr;
    QGroupBox *m_bufferGroup = nullptr;
    HexGridModel *m_gridModel = nullptr;
    HexGridView *m_grid = nullptr;
    StatusPanels *m_status = nullptr;
    GridEditor *m_editor = nullptr;
    std::array<OperationDialog *, 6> m_dialogs{}; // by Dialog
    AboutBox *m_about = nullptr;
    HelpWindow *m_help = nullptr; // made when first asked for
    bool m_started = false;
    bool m_sizeRestored = false; // the user's own size, not the default
    bool m_startedUp = false;
    Language m_textsLanguage = Language::Chinese; // the language of the texts shown now
    QString m_startFile;
};
