// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/RecordingWindows.h"

#include "chips/ChipCatalogue.h"

// Records what the logic does to its windows, as lines of one ordered log, as fields holding the
// latest value or the full sequence, or as both. Questions and file choices are answered from
// values the test sets beforehand. The message, error and close hooks run last, so they already
// see the finished record.
QString dialogName(Dialog dialog)
{
    switch (dialog) {
    case Dialog::Read: return QStringLiteral("Read");
    case Dialog::Program: return QStringLiteral("Program");
    case Dialog::Verify: return QStringLiteral("Verify");
    case Dialog::BlankCheck: return QStringLiteral("BlankCheck");
    case Dialog::Erase: return QStringLiteral("Erase");
    case Dialog::Register: return QStringLiteral("Register");
    }
    return {};
}

QString commandName(Command command)
{
    switch (command) {
    case Command::Read: return QStringLiteral("Read");
    case Command::Program: return QStringLiteral("Program");
    case Command::Erase: return QStringLiteral("Erase");
    case Command::Verify: return QStringLiteral("Verify");
    case Command::BlankCheck: return QStringLiteral("BlankCheck");
    case Command::Register: return QStringLiteral("Register");
    }
    return {};
}

void RecordingWindows::showMessage(const QString &caption, const QString &text)
{
    log.append(QStringLiteral("message ") + caption + QLatin1Char('|') + text);
    messages.push_back({caption, text});
    if (onMessage)
        onMessage(messages.back());
}

void RecordingWindows::showError(const QString &text)
{
    log.append(QStringLiteral("error ") + text);
    errors.push_back(text);
    if (onError)
        onError(text);
}

bool RecordingWindows::ask(const QString &text)
{
    log.append(QStringLiteral("ask ") + text);
    questions.push_back(text);
    if (answers.empty())
        return false;
    // One answer serves one question: with true then false queued, a third ask() finds the queue
    // empty and returns false.
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
}

void RecordingWindows::setStatusText(StatusPanel panel, const QString &text)
{
    // The text is substituted last, so a percent sequence inside it stays as it is.
    log.append(QStringLiteral("status %1 %2").arg(static_cast<int>(panel)).arg(text));
    status[panel] = text;
}

void RecordingWindows::setStatusHint(const QString &text)
{
    log.append(QStringLiteral("hint ") + text);
    hint = text;
}

void RecordingWindows::enableCommand(Command command, bool on)
{
    log.append(QStringLiteral("command %1 %2").arg(commandName(command)).arg(on));
    commands[command] = on;
}

void RecordingWindows::markPort(int n)
{
    log.append(QStringLiteral("mark COM%1").arg(n));
    markedPort = n;
}

void RecordingWindows::setChipLabel(const QString &text)
{
    log.append(QStringLiteral("label ") + text);
    chipLabel = text;
}

QString RecordingWindows::chipCaption(const QString &itemName)
{
    const ChipRow *row = findChip(itemName.toUtf8().constData());
    // A name the lookup does not find gives a null string, and the call leaves no log entry.
    return row ? QString::fromUtf8(row->caption) : QString();
}

void RecordingWindows::redrawGrid()
{
    log.append(QStringLiteral("redraw"));
    ++redraws;
}

std::optional<QString> RecordingWindows::chooseFileToOpen()
{
    log.append(QStringLiteral("choose-open"));
    // The choice is not used up: repeated calls return the same file until the test changes it,
    // and an unset value means none was chosen.
    return fileToOpen;
}

std::optional<QString> RecordingWindows::chooseFileToSave()
{
    log.append(QStringLiteral("choose-save"));
    return fileToSave;
}

void RecordingWindows::enableDialogButton(Dialog dialog, DialogButton button, bool on)
{
    // The log counts buttons from 1, while the array below is indexed from 0.
    log.append(QStringLiteral("button %1 %2 %3").arg(dialogName(dialog)).arg(static_cast<int>(button) + 1).arg(on));
    // Inserts three enabled buttons only when the dialog has no entry yet. Disabling index 0 first
    // gives {false, true, true}, and later calls keep that state.
    auto it = buttons.try_emplace(dialog, std::array<bool, 3>{true, true, true}).first;
    it->second[static_cast<std::size_t>(button)] = on;
}

void RecordingWindows::setProgressMaximum(Dialog dialog, int maximum)
{
    log.append(QStringLiteral("progress-max %1 %2").arg(dialogName(dialog)).arg(maximum));
    progressMax[dialog] = maximum;
}

void RecordingWindows::setProgressPosition(Dialog dialog, int position)
{
    // Positions 1, 2, 3 leave 3 here and the whole sequence in progressSteps; neither goes into
    // the log.
    progress[dialog] = position;
    progressSteps[dialog].push_back(position);
}

void RecordingWindows::setRegisterBox(int bit, bool checked)
{
    // The bit must be 0 to 7, as the array access does not check its range.
    registerBoxes[static_cast<std::size_t>(bit)] = checked;
}

void RecordingWindows::closeDialog(Dialog dialog)
{
    log.append(QStringLiteral("close ") + dialogName(dialog));
    closed.push_back(dialog);
    if (onClose)
        onClose(dialog);
}

RecordingWindows::Message RecordingWindows::lastMessage() const
{
    return messages.empty() ? Message{} : messages.back();
}

// Replaces the earlier set, so an empty list clears the marks.
void RecordingWindows::markDifferences(const std::vector<int> &addresses)
{
    // Not in the log: every operation's start takes the marks away.
    marked = addresses;
}

void RecordingWindows::offerCancel(Dialog dialog, bool on)
{
    // Not in the log: every block read and Program offers it while it runs.
    cancelOffered[dialog] = on;
}
