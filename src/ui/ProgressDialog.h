#pragma once

#include "ui/OperationDialog.h"

class QProgressBar;

// What tells the four progress dialogs apart: one row of their table.
struct ProgressFormRow {
    OperationDialog::Frame frame;
    int buttonTop;                  // 63, or 64 in the Program and Verify dialogs
    void (*start)(Programmer &);    // what Button1 starts
};

// Read, Program, Verify and Blank check: a progress bar, the start button
// Button1 and the exit button Button2 (Button2 first in the tab order).
class ProgressDialog : public OperationDialog {
    Q_OBJECT
public:
    ProgressDialog(const ProgressFormRow &row, Programmer &programmer, QWidget *parent);

    QProgressBar *progressBar() const { return m_progress; }

protected:
    void resetControls() override;
    void resetOnClose() override;

private:
    QProgressBar *m_progress = nullptr;
};

class ReadDialog : public ProgressDialog {
    Q_OBJECT
public:
    ReadDialog(Programmer &programmer, QWidget *parent);
};

class ProgramDialog : public ProgressDialog {
    Q_OBJECT
public:
    ProgramDialog(Programmer &programmer, QWidget *parent);
};

class VerifyDialog : public ProgressDialog {
    Q_OBJECT
public:
    VerifyDialog(Programmer &programmer, QWidget *parent);
};

class BlankCheckDialog : public ProgressDialog {
    Q_OBJECT
public:
    BlankCheckDialog(Programmer &programmer, QWidget *parent);
};
