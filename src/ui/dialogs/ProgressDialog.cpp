#include "ui/dialogs/ProgressDialog.h"

#include "texts/AddedTexts.h"
#include "programmer/Programmer.h"

#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>

namespace {

constexpr QSize kProgressClient(293, 138);

const ProgressFormRow kReadRow{
    {Dialog::Read, "readDialog", kProgressClient, false, 2, TextKey::SButtonRead, TextKey::SReadTitle, TextKey::SReadProgress},
    63,
    [](Programmer &p) { p.startRead(); }};

const ProgressFormRow kWriteRow{
    {Dialog::Program, "programDialog", kProgressClient, false, 3, TextKey::SButtonWrite, TextKey::SWriteTitle,
     TextKey::SWriteProgress},
    64,
    [](Programmer &p) { p.startProgram(); }};

const ProgressFormRow kVerifyRow{
    {Dialog::Verify, "verifyDialog", kProgressClient, false, 5, TextKey::SVerifyCaption, TextKey::SVerifyTitle,
     TextKey::SVerifyProgress},
    64,
    [](Programmer &p) { p.startVerify(); }};

const ProgressFormRow kZeroRow{
    {Dialog::BlankCheck, "blankCheckDialog", kProgressClient, false, 15, TextKey::SBlankCheckCaption, TextKey::SBlankCheckTitle,
     TextKey::SBlankCheckProgress},
    63,
    [](Programmer &p) { p.startBlankCheck(); }};

} // namespace

ProgressDialog::ProgressDialog(const ProgressFormRow &row, Programmer &programmer, QWidget *parent)
    : OperationDialog(row.frame, programmer, parent)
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

    QPushButton *start = addButton(DialogButton::Button1, QRect(74, row.buttonTop, 65, 25), TextKey::SButtonOk);
    QPushButton *exit = addButton(DialogButton::Button2, QRect(154, row.buttonTop, 65, 25), TextKey::SButtonExit);
    setTabSequence({exit, start});

    const auto startOperation = row.start;
    connect(start, &QPushButton::clicked, this, [this, startOperation] { startOperation(this->programmer()); });
    connect(exit, &QPushButton::clicked, this, &ProgressDialog::exitClicked);
    m_clock.start();
    applyProgressTexts();
}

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
    if (m_running) {
        m_estimate.progressed(position, m_clock.elapsed());
        applyProgressTexts();
    }
}

void ProgressDialog::offerCancel(bool on)
{
    m_cancelOffered = on;
    button(DialogButton::Button2)->setEnabled(on);
    applyProgressTexts();
}

void ProgressDialog::exitClicked()
{
    if (!m_cancelOffered) {
        closeDialog();
        return;
    }
    // Asked once: the operation ends after the exchange or page under way.
    button(DialogButton::Button2)->setEnabled(false);
    programmer().requestStop();
}

void ProgressDialog::applyProgressTexts()
{
    m_line->setText(m_running ? progressLine(m_estimate) : QString());
    if (m_cancelOffered)
        button(DialogButton::Button2)->setText(Text(AddedText::CancelButton));
    else if (m_running)
        button(DialogButton::Button2)->setText(Text(TextKey::SButtonExit));
}

void ProgressDialog::changeEvent(QEvent *event)
{
    OperationDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        applyProgressTexts();
}

void ProgressDialog::resetControls()
{
    m_progress->setValue(0);
    m_running = false;
    m_cancelOffered = false;
    applyProgressTexts();
}

void ProgressDialog::resetOnClose()
{
    m_progress->setValue(0);
    m_running = false;
    m_cancelOffered = false;
    m_line->clear();
}

ReadDialog::ReadDialog(Programmer &programmer, QWidget *parent) : ProgressDialog(kReadRow, programmer, parent) {}
ProgramDialog::ProgramDialog(Programmer &programmer, QWidget *parent) : ProgressDialog(kWriteRow, programmer, parent) {}
VerifyDialog::VerifyDialog(Programmer &programmer, QWidget *parent) : ProgressDialog(kVerifyRow, programmer, parent) {}
BlankCheckDialog::BlankCheckDialog(Programmer &programmer, QWidget *parent) : ProgressDialog(kZeroRow, programmer, parent) {}
