/*
 * Stands in for the user interface when nobody is there to answer. Questions get a no, file
 * choosers return no file, and what would be shown is either kept in public fields or dropped. The
 * caller learns of an operation's end through closeDialog, so onClose should be set before the
 * operation starts.
 */
#pragma once

#include "ui/WindowServices.h"

#include <QString>

#include <array>
#include <functional>

// Window services without windows, for running whole operations unattended:
// messages are remembered instead of shown, and closing a dialog tells the
// caller that the operation has ended.
class QuietWindows : public WindowServices {
public:
    QString lastCaption;
    QString lastText;
    std::array<bool, 8> registerBoxes{};
    std::function<void(Dialog)> onClose;

    void showMessage(const QString &caption, const QString &text) override
    {
        lastCaption = caption;
        lastText = text;
    }
    // Leaves lastCaption as it was, so after an error it may belong to an earlier message.
    void showError(const QString &text) override { lastText = text; }
    bool ask(const QString &) override { return false; }
    void setStatusText(StatusPanel, const QString &) override {}
    void setStatusHint(const QString &) override {}
    void enableCommand(Command, bool) override {}
    void markPort(int) override {}
    void setChipLabel(const QString &) override {}
    QString chipCaption(const QString &itemName) override { return itemName; }
    void redrawGrid() override {}
    std::optional<QString> chooseFileToOpen() override { return std::nullopt; }
    std::optional<QString> chooseFileToSave() override { return std::nullopt; }
    void enableDialogButton(Dialog, DialogButton, bool) override {}
    void setProgressMaximum(Dialog, int) override {}
    void setProgressPosition(Dialog, int) override {}
    // The index is not checked: bit must be 0 to 7.
    void setRegisterBox(int bit, bool checked) override { registerBoxes[static_cast<std::size_t>(bit)] = checked; }
    void closeDialog(Dialog dialog) override
    {
        // An empty std::function throws when called, so a caller may leave onClose unset.
        if (onClose)
            onClose(dialog);
    }
};
