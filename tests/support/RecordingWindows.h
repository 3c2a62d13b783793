// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/presenter/WindowServices.h"

#include <QString>
#include <QStringList>

#include <array>
#include <deque>
#include <functional>
#include <map>
#include <vector>

// Window services that remember what the logic did to the windows.
class RecordingWindows : public WindowServices {
public:
    struct Message {
        QString caption;
        QString text;
    };

    // Every call in order, in a readable form ("message 错误|通讯错误！",
    // "close Read", "progress-max Read 12", ...).
    QStringList log;
    std::vector<Message> messages;
    std::vector<QString> errors;
    std::deque<bool> answers;             // answers for ask(), in order; No when empty
    std::vector<QString> questions;
    std::map<StatusPanel, QString> status;
    QString hint;
    std::map<Command, bool> commands;
    int markedPort = 0;
    QString chipLabel;
    int redraws = 0;
    std::optional<QString> fileToOpen;
    std::optional<QString> fileToSave;
    std::map<Dialog, std::array<bool, 3>> buttons;
    std::map<Dialog, int> progressMax;
    std::map<Dialog, int> progress;
    std::map<Dialog, std::vector<int>> progressSteps;
    std::array<bool, 8> registerBoxes{};
    std::vector<Dialog> closed;
    std::vector<int> marked; // the addresses marked by the last markDifferences
    std::map<Dialog, bool> cancelOffered; // the exit button reads 取消 and stops the operation

    // Runs when a dialog is closed, as the dialog's own close handler would
    // (tests point it at clearReply and clearOperationState).
    std::function<void(Dialog)> onClose;
    // Runs inside showMessage, while the box would be open.
    std::function<void(const Message &)> onMessage;
    // Runs inside showError, while the box would be open.
    std::function<void(const QString &)> onError;

    void showMessage(const QString &caption, const QString &text) override;
    void showError(const QString &text) override;
    bool ask(const QString &text) override;
    void setStatusText(StatusPanel panel, const QString &text) override;
    void setStatusHint(const QString &text) override;
    void enableCommand(Command command, bool on) override;
    void markPort(int n) override;
    void setChipLabel(const QString &text) override;
    QString chipCaption(const QString &itemName) override;
    void redrawGrid() override;
    std::optional<QString> chooseFileToOpen() override;
    std::optional<QString> chooseFileToSave() override;
    void enableDialogButton(Dialog dialog, DialogButton button, bool on) override;
    void setProgressMaximum(Dialog dialog, int maximum) override;
    void setProgressPosition(Dialog dialog, int position) override;
    void setRegisterBox(int bit, bool checked) override;
    void closeDialog(Dialog dialog) override;
    void markDifferences(const std::vector<int> &addresses) override;
    void offerCancel(Dialog dialog, bool on) override;

    // The last message shown, or an empty one.
    Message lastMessage() const;
};

QString dialogName(Dialog dialog);
QString commandName(Command command);
