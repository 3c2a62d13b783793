#include "cli/TerminalWindows.h"

#include "chips/ChipCatalogue.h"

void TerminalWindows::clear()
{
    messages.clear();
    errors.clear();
    questions.clear();
}

std::uint8_t TerminalWindows::registerValue() const
{
    std::uint8_t value = 0;
    for (int bit = 0; bit < 8; ++bit) {
        if (registerBoxes[static_cast<std::size_t>(bit)])
            value = static_cast<std::uint8_t>(value | (1u << bit));
    }
    return value;
}

void TerminalWindows::setRegisterValue(std::uint8_t value)
{
    for (int bit = 0; bit < 8; ++bit)
        registerBoxes[static_cast<std::size_t>(bit)] = (value >> bit) & 1;
}

void TerminalWindows::showMessage(const QString &caption, const QString &text)
{
    messages.push_back({caption, text});
}

void TerminalWindows::showError(const QString &text)
{
    errors << text;
}

bool TerminalWindows::ask(const QString &text)
{
    // The one question of the logic is the loader's offer to read a broken
    // HEX file as binary; a script gets the file refused instead.
    questions << text;
    return false;
}

QString TerminalWindows::chipCaption(const QString &itemName)
{
    const ChipRow *row = findChip(itemName.toLatin1().constData());
    return row ? QString::fromUtf8(row->caption) : itemName;
}

void TerminalWindows::enableDialogButton(Dialog dialog, DialogButton button, bool on)
{
    // The register engines give the dialog its buttons back, exit button
    // last, when their reply has been handled.
    if (dialog == Dialog::Password && button == DialogButton::Button3 && on && onRegisterButtonsBack)
        onRegisterButtonsBack();
}

void TerminalWindows::setProgressMaximum(Dialog, int maximum)
{
    m_maximum = maximum;
    if (onProgress)
        onProgress(0, m_maximum);
}

void TerminalWindows::setProgressPosition(Dialog, int position)
{
    if (onProgress)
        onProgress(position, m_maximum);
}

bool TerminalWindows::registerBox(int bit)
{
    return bit >= 0 && bit < 8 && registerBoxes[static_cast<std::size_t>(bit)];
}

void TerminalWindows::setRegisterBox(int bit, bool checked)
{
    if (bit >= 0 && bit < 8)
        registerBoxes[static_cast<std::size_t>(bit)] = checked;
}

void TerminalWindows::closeDialog(Dialog dialog)
{
    if (onClose)
        onClose(dialog);
}
