// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

// The answers to the question before unsaved changes would go.
enum class UnsavedWork { Save, Discard, Cancel };

// The modal exchanges with the user that the main window runs on behalf of
// the logic: message boxes and file dialogs. The program uses QtPrompts;
// tests put a scripted double in its place, so that no test waits for a
// person.
class Prompts {
public:
    virtual ~Prompts() = default;

    // A message box with the caption, the text, an OK button and no icon.
    virtual void message(const QString &caption, const QString &text) = 0;
    // The standard error box: caption "Error", error icon, OK.
    virtual void error(const QString &text) = 0;
    // The standard confirmation: caption "Confirm", Yes and No (default);
    // Escape or closing the box answers No. True for Yes.
    virtual bool confirm(const QString &text) = 0;
    // The question before changes not saved would be lost: Save, Discard
    // or Cancel (the default; Escape and closing the box answer it too).
    virtual UnsavedWork askAboutUnsavedWork(const QString &text) = 0;
    // The offer to put back changes kept when the program was ended: Yes
    // (the default) or No.
    virtual bool offerRecovery(const QString &text) = 0;
    // The application's general error box for a failure no handler caught:
    // the application title as caption, the error icon, OK.
    virtual void applicationError(const QString &text) = 0;

    // The folder both file dialogs start in.
    virtual void setFileDialogFolder(const QString &folder) = 0;
    // The open and save file dialogs; the full path chosen, nothing when cancelled.
    virtual std::optional<QString> fileToOpen() = 0;
    virtual std::optional<QString> fileToSave() = 0;
};
