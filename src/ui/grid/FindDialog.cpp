// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/grid/FindDialog.h"

#include "texts/WindowTexts.h"
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

// Asks what to look for, as hex bytes or as text, and turns the typed line into bytes. check()
// parses the line and returns an error text, or an empty string when the line is accepted. It also
// stores the bytes, the letter case rule and the wording of what is sought, so ask() relies on it
// having passed before run() returns true.
FindDialog::FindDialog(QWidget *parent) : InputDialog(QStringLiteral("findDialog"), parent)
{
    m_hex = new QRadioButton(this);
    m_hex->setObjectName(QStringLiteral("findHex"));
    m_text = new QRadioButton(this);
    m_text->setObjectName(QStringLiteral("findText"));
    m_matchCase = new QCheckBox(this);
    m_matchCase->setObjectName(QStringLiteral("findMatchCase"));
    m_hex->setChecked(true);
    // Letters have a case only in a text.
    m_matchCase->setEnabled(false);
    // The two radio buttons share a parent and so exclude each other, which makes following m_text
    // enough for both directions.
    connect(m_text, &QRadioButton::toggled, m_matchCase, &QCheckBox::setEnabled);
    body()->addWidget(m_hex);
    body()->addWidget(m_text);
    body()->addWidget(m_matchCase);
    // The buttons were made without captions and get them here.
    retranslate();
}

std::optional<QByteArray> FindDialog::ask()
{
    if (!run())
        return std::nullopt;
    return m_bytes;
}

QString FindDialog::check()
{
    const QString typed = line()->text();
    const std::optional<QByteArray> bytes = m_hex->isChecked() ? parseHexBytes(typed) : textBytes(typed);
    if (!bytes)
        return m_hex->isChecked() ? Text(WindowText::FindNotHex).arg(typed.trimmed()) : Text(WindowText::FindNotText);
    // Stored only after a successful parse, so a refused line leaves the earlier results alone.
    m_bytes = *bytes;
    // Hex input ignores the case box, so the bytes 41 and 61 stay distinct.
    m_letters = m_text->isChecked() && !m_matchCase->isChecked() ? LetterCase::Ignored : LetterCase::Matched;
    // Hex is shown in one form however it was typed: the bytes 0x0A and 0xFF read "0A FF".
    m_sought = m_hex->isChecked() ? QString::fromLatin1(bytes->toHex(' ').toUpper())
                                  : u'\u201C' + typed + u'\u201D';
    return {};
}

void FindDialog::retranslate()
{
    InputDialog::retranslate();
    setWindowTitle(Text(WindowText::FindCaption));
    prompt()->setText(Text(WindowText::FindPrompt));
    m_hex->setText(Text(WindowText::FindAsHex));
    m_text->setText(Text(WindowText::FindAsText));
    m_matchCase->setText(Text(WindowText::FindMatchCase));
}
