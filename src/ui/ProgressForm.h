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
class TProgressForm : public OperationDialog {
    Q_OBJECT
public:
    TProgressForm(const ProgressFormRow &row, Programmer &programmer, QWidget *parent);

    QProgressBar *progressBar() const { return m_progress; }

protected:
    void resetControls() override;
    void resetOnClose() override;

private:
    QProgressBar *m_progress = nullptr;
};

class TReadForm : public TProgressForm {
    Q_OBJECT
public:
    TReadForm(Programmer &programmer, QWidget *parent);
};

class TWriteForm : public TProgressForm {
    Q_OBJECT
public:
    TWriteForm(Programmer &programmer, QWidget *parent);
};

class TVerifyForm : public TProgressForm {
    Q_OBJECT
public:
    TVerifyForm(Programmer &programmer, QWidget *parent);
};

class TZeroForm : public TProgressForm {
    Q_OBJECT
public:
    TZeroForm(Programmer &programmer, QWidget *parent);
};
