#include "cli/TerminalWindows.h"

#include "chips/ChipCatalogue.h"

void TerminalWindows::clear()
{
    messages.clear();
    errors.clear();
    questions.clear();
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

