// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/grid/GoToDialog.h"

#include "texts/WindowTexts.h"
#include "image/ByteSearch.h"
#include "image/HexText.h"

#include <QLabel>
#include <QLineEdit>

// Turns a typed hex address into a number inside the chip. ask() sets the chip size before the
// dialog runs, because check() measures the address against it and leaves the result in m_address
// for ask() to return.
GoToDialog::GoToDialog(QWidget *parent) : InputDialog(QStringLiteral("goToDialog"), parent)
{
    retranslate();
}

std::optional<int> GoToDialog::ask(int chipSize)
{
    m_chipSize = chipSize;
    if (!run())
        return std::nullopt;
    return m_address;
}

QString GoToDialog::check()
{
    const QString typed = line()->text().trimmed();
    const std::optional<int> address = parseHexAddress(typed);
    if (!address)
        return Text(WindowText::GoToNotHex).arg(typed);
    // Addresses count from 0, so one equal to the size is refused: with 256 bytes, 0100 fails and
    // 00FF passes.
    if (*address >= m_chipSize)
        return Text(WindowText::GoToPastChip)
            .arg(upperHex(*address, 4), QString::number(m_chipSize), upperHex(std::max(0, m_chipSize - 1), 4));
    m_address = *address;
    return {};
}

void GoToDialog::retranslate()
{
    InputDialog::retranslate();
    setWindowTitle(Text(WindowText::GoToCaption));
    prompt()->setText(Text(WindowText::GoToPrompt).arg(upperHex(std::max(0, m_chipSize - 1), 4)));
}
