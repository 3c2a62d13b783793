// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dialogs/WindowDialogs.h"

#include "ui/dialogs/AboutBox.h"
#include "ui/dialogs/EraseDialog.h"
#include "ui/dialogs/HelpWindow.h"
#include "ui/dialogs/ProgressDialog.h"
#include "ui/dialogs/RegisterDialog.h"

#include <QCheckBox>
#include <QPushButton>

#include <initializer_list>

namespace {
// Owns the operation dialogs and routes calls about a Dialog value to the right window. The
// constructor files each dialog in m_dialogs under its own kind, and this conversion gives the
// index for filing and lookup alike. Calls about progress go through progressDialog, whose cast
// yields null for other kinds, so they are quietly dropped there. The help window is made on first
// use.
std::size_t slot(Dialog dialog)
{
    return static_cast<std::size_t>(dialog);
}
} // namespace

WindowDialogs::WindowDialogs(OperationRequests &requests, QWidget *window) : m_window(window)
{
    // Created in this order.
    auto *registerDialog = new RegisterDialog(requests, window);
    auto *eraseDialog = new EraseDialog(requests, window);
    auto *readDialog = new ReadDialog(requests, window);
    auto *verifyDialog = new VerifyDialog(requests, window);
    auto *programDialog = new ProgramDialog(requests, window);
    m_about = new AboutBox(window);
    auto *blankCheckDialog = new BlankCheckDialog(requests, window);
    // Filed by the dialog's own kind, so the creation order need not match the enum. The calls
    // below use a slot without a null test, so every Dialog value needs its entry here.
    for (OperationDialog *dialog : std::initializer_list<OperationDialog *>{registerDialog, eraseDialog, readDialog,
                                                                            verifyDialog, programDialog, blankCheckDialog})
        m_dialogs[slot(dialog->dialog())] = dialog;
}

WindowDialogs::~WindowDialogs()
{
    for (OperationDialog *dialog : m_dialogs) {
        // Hidden while the object is still whole: the hide event calls the virtual resetOnClose,
        // and once the base destructor runs, a subclass's override would no longer be reached.
        dialog->hide();
        delete dialog;
    }
    delete m_about;
}

OperationDialog *WindowDialogs::operationDialog(Dialog dialog) const
{
    return m_dialogs[slot(dialog)];
}

ProgressDialog *WindowDialogs::progressDialog(Dialog dialog) const
{
    return qobject_cast<ProgressDialog *>(m_dialogs[slot(dialog)]);
}

RegisterDialog *WindowDialogs::registerDialog() const
{
    return qobject_cast<RegisterDialog *>(m_dialogs[slot(Dialog::Register)]);
}

// show() does nothing for a box already open behind other windows; raise and activate bring that
// one forward.
void WindowDialogs::showAbout()
{
    m_about->show();
    m_about->raise();
    m_about->activateWindow();
}

// The language is passed on every call, so a window made earlier follows a later change of
// language.
void WindowDialogs::showHelp(Language language)
{
    if (!m_help)
        m_help = new HelpWindow(m_window);
    m_help->showIn(language);
}

// A button the dialog lacks, such as Button3 of the Read dialog, is ignored.
void WindowDialogs::enableButton(Dialog dialog, DialogButton button, bool on)
{
    if (QPushButton *target = m_dialogs[slot(dialog)]->button(button))
        target->setEnabled(on);
}

// More than a range change: this marks the operation as running and starts its time estimate, so
// it has to come before the positions.
void WindowDialogs::setProgressMaximum(Dialog dialog, int maximum)
{
    if (ProgressDialog *progress = progressDialog(dialog))
        progress->startProgress(maximum);
}

void WindowDialogs::setProgressPosition(Dialog dialog, int position)
{
    if (ProgressDialog *progress = progressDialog(dialog))
        progress->showProgress(position);
}

void WindowDialogs::setProgressPhase(Dialog dialog, const QString &phase)
{
    if (ProgressDialog *progress = progressDialog(dialog))
        progress->setPhase(phase);
}

// The bit must be 0..7, as box() does not check it.
void WindowDialogs::setRegisterBox(int bit, bool checked)
{
    registerDialog()->box(bit)->setChecked(checked);
}

// Harmless for a dialog that is already hidden, since OperationDialog::closeDialog tests for that.
void WindowDialogs::closeDialog(Dialog dialog)
{
    m_dialogs[slot(dialog)]->closeDialog();
}

void WindowDialogs::offerCancel(Dialog dialog, bool on)
{
    if (ProgressDialog *progress = progressDialog(dialog))
        progress->offerCancel(on);
}
