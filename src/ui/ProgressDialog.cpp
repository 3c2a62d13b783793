/*
 * Builds the four progress dialogs from one class and a table row each, which supplies the frame,
 * the height of the buttons and the function the start button calls. The dialog only starts the
 * operation; moving the bar and closing at the end are left to whoever follows the operation's
 * events.
 */
#include "ui/ProgressDialog.h"

#include "programmer/Programmer.h"

#include <QGroupBox>
#include <QProgressBar>
#include <QPushButton>

namespace {

constexpr QSize kProgressClient(293, 138);

// Each row's lambda captures nothing, which is what lets it convert to the plain function pointer
// in ProgressFormRow.
const ProgressFormRow kReadRow{
    {Dialog::Read, "readDialog", kProgressClient, false, 2, TextKey::SButtonRead, TextKey::SReadTitle, TextKey::SReadProgress},
    63,
    [](Programmer &p) { p.blockRead().startRead(); }};

const ProgressFormRow kWriteRow{
    {Dialog::Program, "programDialog", kProgressClient, false, 3, TextKey::SButtonWrite, TextKey::SWriteTitle,
     TextKey::SWriteProgress},
    64,
    [](Programmer &p) { p.program().start(); }};

const ProgressFormRow kVerifyRow{
    {Dialog::Verify, "verifyDialog", kProgressClient, false, 5, TextKey::SVerifyCaption, TextKey::SVerifyTitle,
     TextKey::SVerifyProgress},
    64,
    [](Programmer &p) { p.blockRead().startVerify(); }};

const ProgressFormRow kZeroRow{
    {Dialog::BlankCheck, "blankCheckDialog", kProgressClient, false, 15, TextKey::SBlankCheckCaption, TextKey::SBlankCheckTitle,
     TextKey::SBlankCheckProgress},
    63,
    [](Programmer &p) { p.blockRead().startBlankCheck(); }};

} // namespace

ProgressDialog::ProgressDialog(const ProgressFormRow &row, Programmer &programmer, QWidget *parent)
    : OperationDialog(row.frame, programmer, parent)
{
    m_progress = new QProgressBar(groupBox());
    m_progress->setObjectName(QStringLiteral("ProgressBar"));
    m_progress->setGeometry(22, 32, 249, 16);
    m_progress->setTextVisible(false);
    // A range to begin with; OperationPresenter sets the maximum to the operation's own total at
    // each start.
    m_progress->setRange(0, 100);
    m_progress->setValue(0);

    QPushButton *start = addButton(DialogButton::Button1, QRect(74, row.buttonTop, 65, 25), TextKey::SButtonOk);
    QPushButton *exit = addButton(DialogButton::Button2, QRect(154, row.buttonTop, 65, 25), TextKey::SButtonExit);
    // Exit comes first and so has the focus on opening: an Enter pressed at once leaves the dialog
    // instead of starting, say, a Write.
    setTabSequence({exit, start});

    // Copied out of the row, so the click handler keeps no reference to the constructor's
    // parameter.
    const auto startOperation = row.start;
    connect(start, &QPushButton::clicked, this, [this, startOperation] { startOperation(this->programmer()); });
    connect(exit, &QPushButton::clicked, this, &ProgressDialog::closeDialog);
}

void ProgressDialog::resetControls()
{
    m_progress->setValue(0);
}

// Cleared on closing as well as before showing, so a hidden dialog does not keep the position of
// its last operation.
void ProgressDialog::resetOnClose()
{
    m_progress->setValue(0);
}

ReadDialog::ReadDialog(Programmer &programmer, QWidget *parent) : ProgressDialog(kReadRow, programmer, parent) {}
ProgramDialog::ProgramDialog(Programmer &programmer, QWidget *parent) : ProgressDialog(kWriteRow, programmer, parent) {}
VerifyDialog::VerifyDialog(Programmer &programmer, QWidget *parent) : ProgressDialog(kVerifyRow, programmer, parent) {}
BlankCheckDialog::BlankCheckDialog(Programmer &programmer, QWidget *parent) : ProgressDialog(kZeroRow, programmer, parent) {}
