// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dialogs/ProgressDialog.h"

#include "texts/WindowTexts.h"
#include "ui/presenter/OperationRequests.h"

#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>

namespace {

// Shows the course of a read, program, verify or blank check in one dialog class set up from four
// constant rows. The start button passes the dialog's own kind to requests(); startProgress,
// showProgress, setPhase and offerCancel then update the bar, the estimate and the two flags.
// applyProgressTexts derives the line and the exit button's caption from that state, so each
// change ends with a call to it. Showing and closing both put the state back to idle.
constexpr QSize kProgressClient(293, 138);

const ProgressDialogRow kReadRow{
    {Dialog::Read, "readDialog", kProgressClient, false, 2, TextKey::SButtonRead, TextKey::SReadTitle, TextKey::SReadProgress},
    63};

const ProgressDialogRow kProgramRow{
    {Dialog::Program, "programDialog", kProgressClient, false, 3, TextKey::SButtonWrite, TextKey::SWriteTitle,
     TextKey::SWriteProgress},
    64};

const ProgressDialogRow kVerifyRow{
    {Dialog::Verify, "verifyDialog", kProgressClient, false, 5, TextKey::SVerifyCaption, TextKey::SVerifyTitle,
     TextKey::SVerifyProgress},
    64};

const ProgressDialogRow kBlankCheckRow{
    {Dialog::BlankCheck, "blankCheckDialog", kProgressClient, false, 15, TextKey::SBlankCheckCaption, TextKey::SBlankCheckTitle,
     TextKey::SBlankCheckProgress},
    63};

} // namespace

ProgressDialog::ProgressDialog(const ProgressDialogRow &row, OperationRequests &requests, QWidget *parent)
    : OperationDialog(row.frame, requests, parent)
{
    m_progress = new QProgressBar(groupBox());
    m_progress->setObjectName(QStringLiteral("ProgressBar"));
    m_progress->setGeometry(22, 32, 249, 16);
    m_progress->setTextVisible(false);
    m_progress->setRange(0, 100);
    m_progress->setValue(0);

    // In the space between the group's caption and the bar.
    m_line = new QLabel(groupBox());
    m_line->setObjectName(QStringLiteral("ProgressLine"));
    m_line->setGeometry(22, 15, 249, 16);
    m_line->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    // The two buttons sit centred in the 293 pixel client: 74 pixels are left free on either side,
    // since 154 + 65 = 219.
    QPushButton *start = addButton(DialogButton::Button1, QRect(74, row.buttonTop, 65, 25), TextKey::SButtonOk);
    QPushButton *exit = addButton(DialogButton::Button2, QRect(154, row.buttonTop, 65, 25), TextKey::SButtonExit);
    // The exit button comes first and so has the focus on opening: an Enter pressed at once closes
    // the dialog and starts nothing.
    setTabSequence({exit, start});

    connect(start, &QPushButton::clicked, this, [this] { this->requests().start(dialog()); });
    connect(exit, &QPushButton::clicked, this, &ProgressDialog::exitClicked);
    // The clock runs on for the dialog's whole life; the estimate is handed its reading at the
    // start and at each step, so it needs no restart.
    m_clock.start();
    applyProgressTexts();
}

// The phase is kept, so setPhase may come before or after this call. The bar's value is not zeroed
// here either.
void ProgressDialog::startProgress(int maximum)
{
    m_progress->setMaximum(maximum);
    m_estimate.start(maximum, m_clock.elapsed());
    m_running = true;
    applyProgressTexts();
}

void ProgressDialog::showProgress(int position)
{
    // The 12-byte chips go to 16 against a maximum of 12; QProgressBar would
    // ignore a value above its maximum, so the bar is filled instead.
    m_progress->setValue(std::min(position, m_progress->maximum()));
    // Without a startProgress before it, a position moves the bar alone. The estimate gets the
    // position unclamped, 16 of 12 in the case above.
    if (m_running) {
        m_estimate.progressed(position, m_clock.elapsed());
        applyProgressTexts();
    }
}

void ProgressDialog::setPhase(const QString &phase)
{
    m_phase = phase;
    applyProgressTexts();
}

// Switching off disables the button for the rest of this showing; afterClosing enables it again.
void ProgressDialog::offerCancel(bool on)
{
    m_cancelOffered = on;
    button(DialogButton::Button2)->setEnabled(on);
    applyProgressTexts();
}

// One handler serves both roles of the button, and m_cancelOffered alone decides between closing
// and stopping.
void ProgressDialog::exitClicked()
{
    if (!m_cancelOffered) {
        closeDialog();
        return;
    }
    // Asked once: the operation ends after the exchange or page under way.
    button(DialogButton::Button2)->setEnabled(false);
    requests().stop();
}

void ProgressDialog::applyProgressTexts()
{
    // Phase and progress are joined without a separator, so a phase text has to bring its own
    // spacing.
    m_line->setText(m_running ? m_phase + progressLine(m_estimate) : QString());
    if (m_cancelOffered)
        button(DialogButton::Button2)->setText(Text(WindowText::CancelButton));
    else if (m_running)
        button(DialogButton::Button2)->setText(Text(TextKey::SButtonExit));
}

// A language switch during a run reaches the line and the exit button at once; the title and group
// caption wait for the next showing.
void ProgressDialog::changeEvent(QEvent *event)
{
    OperationDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        applyProgressTexts();
}

void ProgressDialog::resetControls()
{
    m_phase.clear();
    m_progress->setValue(0);
    m_running = false;
    m_cancelOffered = false;
    applyProgressTexts();
}

void ProgressDialog::resetOnClose()
{
    m_phase.clear();
    m_progress->setValue(0);
    // With this flag down, a position that arrives after closing cannot write the line again.
    m_running = false;
    m_cancelOffered = false;
    m_line->clear();
}

// The four classes add no behaviour of their own: the row passed up sets the texts, the picture,
// the button height and the operation that the start button asks for.
ReadDialog::ReadDialog(OperationRequests &requests, QWidget *parent) : ProgressDialog(kReadRow, requests, parent) {}
ProgramDialog::ProgramDialog(OperationRequests &requests, QWidget *parent) : ProgressDialog(kProgramRow, requests, parent) {}
VerifyDialog::VerifyDialog(OperationRequests &requests, QWidget *parent) : ProgressDialog(kVerifyRow, requests, parent) {}
BlankCheckDialog::BlankCheckDialog(OperationRequests &requests, QWidget *parent)
    : ProgressDialog(kBlankCheckRow, requests, parent)
{
}
