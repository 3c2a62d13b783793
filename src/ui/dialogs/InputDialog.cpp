// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dialogs/InputDialog.h"

#include "texts/WindowTexts.h"
#include "ui/frame/WindowFrame.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

InputDialog::InputDialog(const QString &name, QWidget *parent) : QDialog(parent, fixedDialogFlags(true))
{
    setObjectName(name);
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    m_prompt = new QLabel(this);
    m_line = new QLineEdit(this);
    m_line->setObjectName(QStringLiteral("inputLine"));
    m_prompt->setBuddy(m_line);
    m_body = new QVBoxLayout;
    m_problem = new QLabel(this);
    m_problem->setObjectName(QStringLiteral("inputProblem"));
    m_problem->setWordWrap(true);
    m_problem->setStyleSheet(QStringLiteral("color: #B00000;"));
    m_problem->hide();
    auto *buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QDialogButtonBox::Ok);
    m_cancel = buttons->addButton(QDialogButtonBox::Cancel);
    m_ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &InputDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &InputDialog::reject);
    layout->addWidget(m_prompt);
    layout->addWidget(m_line);
    layout->addLayout(m_body);
    layout->addWidget(m_problem);
    layout->addWidget(buttons);
    setMinimumWidth(360);
    keepFromMinimising(this);
}

QString InputDialog::problem() const
{
    return m_problem->isHidden() ? QString() : m_problem->text();
}

void InputDialog::accept()
{
    const QString wrong = check();
    if (wrong.isEmpty()) {
        QDialog::accept();
        return;
    }
    m_problem->setText(wrong);
    m_problem->show();
    // As high as the problem's lines need at the dialog's width, so that
    // none of them is cut.
    layout()->activate();
    const int needed = layout()->totalHeightForWidth(width());
    if (needed > height())
        resize(width(), needed);
    m_line->setFocus();
    m_line->selectAll();
}

void InputDialog::retranslate()
{
    m_ok->setText(Text(WindowText::DialogOk));
    m_cancel->setText(Text(WindowText::DialogCancel));
}

void InputDialog::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

bool InputDialog::run()
{
    retranslate();
    m_problem->clear();
    m_problem->hide();
    m_line->setFocus();
    m_line->selectAll();
    adjustSize();
    centreOnScreen(this);
    return exec() == QDialog::Accepted;
}
