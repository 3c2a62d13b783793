#pragma once

#include "link/LinkClock.h"
#include "ui/Prompts.h"
#include "core/WindowServices.h"

#include <QMainWindow>

#include <array>
#include <functional>
#include <memory>

class HexGridModel;
class HexGridView;
class MainMenu;
class OperationDialog;
class Programmer;
class QAction;
class QGroupBox;
class SerialPort;
class StatusPanels;
class TAboutForm;
class TPasswordForm;
class TProgressForm;
class ToolBar;

// The main window: the menu, the toolbar, the hex grid and the status bar,
// the owner of the program's logic (Programmer) and of the seven other
// windows, and the provider of the window services through which the logic
// reaches all of them. Start-up runs when it is first shown (FormShow),
// shut-down when it closes (FormClose).
class TMainForm : public QMainWindow, public WindowServices {
    Q_OBJECT
public:
    // The port is the caller's. Without a clock the window runs the link on
    // a QtLinkClock; without prompts it shows Qt message boxes and file
    // dialogs. Tests pass their own of both.
    explicit TMainForm(SerialPort &port, std::unique_ptr<LinkClock> clock = nullptr,
                       std::unique_ptr<Prompts> prompts = nullptr);
    ~TMainForm() override;

    Programmer &programmer() { return *m_programmer; }

    // The parts of the window, by their layout names.
    QAction *item(const QString &name) const;
    OperationDialog *operationDialog(Dialog dialog) const;
    TAboutForm *aboutForm() const { return m_about; }
    HexGridView *grid() const { return m_grid; }
    QString statusText(StatusPanel panel) const;
    QString statusHint() const;
    QString chipLabelText() const;

    // Menu commands of this window.
    void N3Click();
    void N4Click();
    void N5Click();
    void N6Click();
    void N10Click();
    void N29Click();
    void ABClick();
    void X1Click();
    void N12Click();
    void MenuLanguage();

    // The grid.
    void ViewBinCode();
    void StringGridSelectCell(int column, int row);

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
    bool registerBox(int bit) override;
    void setRegisterBox(int bit, bool checked) override;
    void closeDialog(Dialog dialog) override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildWindow();
    void fitClientArea();
    void connectCommands();
    void FormShow();
    void FormClose();
    void showModal(Dialog dialog);
    // The application's general error handler around every command.
    void runCommand(const std::function<void()> &command);
    TProgressForm *progressForm(Dialog dialog) const;
    TPasswordForm *passwordForm() const;

    std::unique_ptr<LinkClock> m_clock;
    std::unique_ptr<Prompts> m_prompts;
    std::unique_ptr<Programmer> m_programmer;
    std::unique_ptr<MainMenu> m_menu;
    ToolBar *m_toolBar = nullptr;
    QGroupBox *m_bufferGroup = nullptr;
    HexGridModel *m_gridModel = nullptr;
    HexGridView *m_grid = nullptr;
    StatusPanels *m_status = nullptr;
    std::array<OperationDialog *, 6> m_dialogs{}; // by Dialog
    TAboutForm *m_about = nullptr;
    bool m_started = false;
};
