// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/presenter/WindowServices.h"

#include <functional>

class GridPanel;
class MainMenu;
class PortConnection;
class PortWithReasons;
class Prompts;
class StatusPanels;
class ToolBar;
class WindowDialogs;

// The window services on the main window's widgets: the status bar, the
// toolbar's chip label, the menu's items, the grid's panel and the other
// windows; and the message boxes and file dialogs, after each of which the
// keyboard goes back where it belongs.
class WidgetServices : public WindowServices {
public:
    // The widgets the services reach, once the window has built them.
    struct Parts {
        const MainMenu *menu = nullptr;
        ToolBar *toolBar = nullptr;
        StatusPanels *status = nullptr;
        GridPanel *gridPanel = nullptr;
        WindowDialogs *dialogs = nullptr;
        PortConnection *connection = nullptr;
    };

    // A message names why the port did not open when `port` knows it;
    // `giveFocusBack` runs after every message box.
    WidgetServices(Prompts &prompts, PortWithReasons &port, std::function<void()> giveFocusBack);

    void attach(const Parts &parts) { m_parts = parts; }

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
    void setProgressPhase(Dialog dialog, const QString &phase) override;
    void setRegisterBox(int bit, bool checked) override;
    void closeDialog(Dialog dialog) override;
    void markDifferences(const std::vector<int> &addresses) override;
    void offerCancel(Dialog dialog, bool on) override;
    void imageKept() override;
    void imageReplaced() override;

private:
    Prompts &m_prompts;
    PortWithReasons &m_port;
    std::function<void()> m_giveFocusBack;
    Parts m_parts;
};
