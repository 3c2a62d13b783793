// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/LinkClock.h"
#include "texts/Texts.h"
#include "ui/dialogs/WindowDialogs.h"
#include "ui/presenter/WindowServices.h"
#include "ui/system/PortDescriber.h"
#include "ui/system/Prompts.h"

#include <QMainWindow>

#include <functional>
#include <memory>

class FileCommands;
class GridEditor;
class GridPanel;
class HexGridView;
class MainMenu;
class MainWindowSize;
class OperationPresenter;
class OperationRequests;
class PortConnection;
class PortWithReasons;
class Programmer;
class QAction;
class SerialPort;
class StatusPanels;
class ToolBar;
class WidgetServices;
class WorkKeeper;

// The main window: the menu, the toolbar, the grid's panel and the status
// bar, the owner of the program's logic (Programmer), of the other windows
// and of the window services through which the logic reaches all of them
// (WidgetServices). Start-up (startUp) runs once the window is first on
// screen, so that the user sees the window while the port settles;
// shut-down (shutDown) runs when it closes.
class MainWindow : public QMainWindow {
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
    // The program is being ended (a signal): the window closes as a close
    // does, without asking about unsaved changes; they are kept for the
    // next start instead.
    void closeWithoutQuestion();

    // The parts of the window, by their layout names.
    QAction *item(const QString &name) const;
    OperationDialog *operationDialog(Dialog dialog) const { return m_dialogs->operationDialog(dialog); }
    AboutBox *aboutBox() const { return m_dialogs->aboutBox(); }
    HelpWindow *helpWindow() const { return m_dialogs->helpWindow(); }
    HexGridView *grid() const;
    GridEditor *editor() const;
    // The status bar's passing message (what a find found), empty for none.
    QString statusMessage() const;
    QString statusText(StatusPanel panel) const;
    QString statusHint() const;
    // What the status bar says of the port (connecting, or why it cannot
    // be used); empty for nothing.
    QString portState() const;
    QString chipLabelText() const;

    // Menu commands of this window.
    void showAbout() { m_dialogs->showAbout(); }
    void showHelp() { m_dialogs->showHelp(shownLanguage()); }

    // The window services, on this window's widgets.
    WindowServices &services();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void buildWindow();
    void connectCommands();
    // The file commands' chip offer and the settings of Program.
    void connectFileAndProgramChoices();
    void startUp();
    // The texts of the menu and the window's frame in the shown language.
    void applyMenuTexts();
    // After the user chose another language: every text the window shows
    // now, in the new language.
    void showTextsInShownLanguage();
    void shutDown();
    void showModal(Dialog dialog);
    // A port command: the port opens and the box settles while the window
    // goes on; `whenReady` runs once the box is ready.
    void openPort(int n, std::function<void()> whenReady = {});
    // After a message box or a dialog: the keyboard goes back to the open
    // operation dialog, or else to the main window's grid.
    void giveFocusBack();
    // The application's general error handler around every command.
    void runCommand(const std::function<void()> &command);
    // 清空缓冲区, as a step that undo takes back.
    void clearBuffer();
    // The status bar names the file the image is from (as the file-name
    // panel shows it), or none.
    void showFileOfImage(const QString &file);

    std::unique_ptr<LinkClock> m_clock;
    std::unique_ptr<Prompts> m_prompts;
    PortDescriber m_describer;
    std::unique_ptr<PortWithReasons> m_port;
    std::unique_ptr<WidgetServices> m_services;
    std::unique_ptr<OperationPresenter> m_presenter;
    std::unique_ptr<Programmer> m_programmer;
    std::unique_ptr<OperationRequests> m_requests;
    std::unique_ptr<FileCommands> m_files;
    std::unique_ptr<PortConnection> m_connection;
    std::unique_ptr<MainWindowSize> m_size;
    std::unique_ptr<MainMenu> m_menu;
    ToolBar *m_toolBar = nullptr;
    StatusPanels *m_status = nullptr;
    GridPanel *m_gridPanel = nullptr;
    std::unique_ptr<WorkKeeper> m_work;
    std::unique_ptr<WindowDialogs> m_dialogs; // last: closed while the logic lives
    bool m_started = false;
    bool m_startedUp = false;
    bool m_closingWithoutQuestion = false;
    Language m_textsLanguage = Language::Chinese; // the language of the texts shown now
    QString m_startFile;
};
