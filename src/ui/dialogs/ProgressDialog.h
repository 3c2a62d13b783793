// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/dialogs/OperationDialog.h"
#include "ui/presenter/ProgressEstimate.h"

#include <QElapsedTimer>

class QProgressBar;

// What tells the four progress dialogs apart: one row of their table.
// Button1 starts the dialog's own operation.
struct ProgressDialogRow {
    OperationDialog::Frame frame;
    int buttonTop; // 63, or 64 in the Program and Verify dialogs
};

// Read, Program, Verify and Blank check: a progress bar, the start button
// Button1 and the exit button Button2 (Button2 first in the tab order).
// While an operation runs, a line above the bar says how far it has come and
// how long the rest will take, and the exit button may be its Cancel button.
class ProgressDialog : public OperationDialog {
    Q_OBJECT
public:
    ProgressDialog(const ProgressDialogRow &row, OperationRequests &requests, QWidget *parent);

    QProgressBar *progressBar() const { return m_progress; }
    // The line above the bar ("37%，24576/65536 字节，剩余 0:21"); empty
    // while nothing runs.
    QLabel *progressLabel() const { return m_line; }

    // An operation of `maximum` bytes begins.
    void startProgress(int maximum);
    // It has come to `position`.
    void showProgress(int position);
    // What the progress line says before the progress: the phase of an
    // operation of two (Program, then its verify); empty for none.
    void setPhase(const QString &phase);
    // The exit button reads 取消, enabled, and stops the running operation
    // (on), or reads 退出 again, disabled until the dialog closes (off).
    void offerCancel(bool on);

protected:
    void resetControls() override;
    void resetOnClose() override;
    void changeEvent(QEvent *event) override;

private:
    void exitClicked();
    // The texts this dialog sets while an operation runs, in the window's language.
    void applyProgressTexts();

    QProgressBar *m_progress = nullptr;
    QLabel *m_line = nullptr;
    ProgressEstimate m_estimate;
    QElapsedTimer m_clock;
    QString m_phase;
    bool m_running = false;       // the line shows the estimate
    bool m_cancelOffered = false; // the exit button is the Cancel button
};

class ReadDialog : public ProgressDialog {
    Q_OBJECT
public:
    ReadDialog(OperationRequests &requests, QWidget *parent);
};

class ProgramDialog : public ProgressDialog {
    Q_OBJECT
public:
    ProgramDialog(OperationRequests &requests, QWidget *parent);
};

class VerifyDialog : public ProgressDialog {
    Q_OBJECT
public:
    VerifyDialog(OperationRequests &requests, QWidget *parent);
};

class BlankCheckDialog : public ProgressDialog {
    Q_OBJECT
public:
    BlankCheckDialog(OperationRequests &requests, QWidget *parent);
};
