#pragma once

#include "core/WindowServices.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

// What the file loader reports, kept for the command line's report: error
// boxes, and the one question (read a broken HEX file as binary?), which is
// answered No. Nothing is drawn.
class TerminalWindows : public WindowServices {
public:
    struct Message {
        QString caption;
        QString text;
    };

    std::vector<Message> messages;   // message boxes since the last clear
    QStringList errors;              // error boxes since the last clear
    QStringList questions;           // questions asked since the last clear

    void clear();

    void showMessage(const QString &caption, const QString &text) override;
    void showError(const QString &text) override;
    bool ask(const QString &text) override;
    void setStatusText(StatusPanel, const QString &) override {}
    void setStatusHint(const QString &) override {}
    void enableCommand(Command, bool) override {}
    void markPort(int) override {}
    void setChipLabel(const QString &) override {}
    QString chipCaption(const QString &itemName) override;
    void redrawGrid() override {}
    std::optional<QString> chooseFileToOpen() override { return std::nullopt; }
    std::optional<QString> chooseFileToSave() override { return std::nullopt; }
    void enableDialogButton(Dialog, DialogButton, bool) override {}
    void setProgressMaximum(Dialog, int) override {}
    void setProgressPosition(Dialog, int) override {}
    void setRegisterBox(int, bool) override {}
    void closeDialog(Dialog) override {}
};
