// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "texts/Texts.h"
#include "ui/presenter/WindowServices.h"

#include <array>

class AboutBox;
class HelpWindow;
class OperationDialog;
class OperationRequests;
class ProgressDialog;
class RegisterDialog;
class QWidget;

// The main window's other windows: the six operation dialogs and the About
// box, created once as the window's children and kept for the whole run,
// and the help window, made when first asked for; and what the window
// services do to the operation dialogs.
class WindowDialogs {
public:
    WindowDialogs(OperationRequests &requests, QWidget *window);
    // The dialogs reach the logic when they close: they close here, while it lives.
    ~WindowDialogs();
    WindowDialogs(const WindowDialogs &) = delete;
    WindowDialogs &operator=(const WindowDialogs &) = delete;

    OperationDialog *operationDialog(Dialog dialog) const;
    // Read, Program, Verify and Blank check; null for the others.
    ProgressDialog *progressDialog(Dialog dialog) const;
    RegisterDialog *registerDialog() const;
    AboutBox *aboutBox() const { return m_about; }
    // Null until the help is first shown.
    HelpWindow *helpWindow() const { return m_help; }

    // The About box, modeless, in front.
    void showAbout();
    void showHelp(Language language);

    void enableButton(Dialog dialog, DialogButton button, bool on);
    void setProgressMaximum(Dialog dialog, int maximum);
    void setProgressPosition(Dialog dialog, int position);
    void setProgressPhase(Dialog dialog, const QString &phase);
    void setRegisterBox(int bit, bool checked);
    void closeDialog(Dialog dialog);
    void offerCancel(Dialog dialog, bool on);

private:
    QWidget *m_window;
    std::array<OperationDialog *, 6> m_dialogs{}; // by Dialog
    AboutBox *m_about = nullptr;
    HelpWindow *m_help = nullptr;
};
