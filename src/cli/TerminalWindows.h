#pragma once

#include "core/WindowServices.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

// The window services for a terminal front end: nothing is drawn. Message
// boxes and error boxes are kept for the report; the one question (read a
// broken HEX file as binary?) is answered No; the register bits live here;
// progress, dialog closings and the register dialog's buttons coming back
// are handed on to the box run that owns these services.
class TerminalWindows : public WindowServices {
public:
    struct Message {
        QString caption;
        QString text;
    };

    std::vector<Message> messages;   // message boxes since the last clear
    QStringList errors;              // error boxes since the last clear
    QStringList questions;           // questions asked since the last clear
    std::array<bool, 8> registerBoxes{};

    std::function<void(Dialog)> onClose;
    std::function<void()> onRegisterButtonsBack;
    std::function<void(int position, int maximum)> onProgress;

    void clear();
    // The register bits as a byte, bit 0 = B0, and back.
    std::uint8_t registerValue() const;
    void setRegisterValue(std::uint8_t value);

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
    void enableDialogButton(Dialog dialog, DialogButton button, bool on) override;
    void setProgressMaximum(Dialog dialog, int maximum) override;
    void setProgressPosition(Dialog dialog, int position) override;
    bool registerBox(int bit) override;
    void setRegisterBox(int bit, bool checked) override;
    void closeDialog(Dialog dialog) override;

private:
    int m_maximum = 0;
};
