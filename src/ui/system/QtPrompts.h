// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/system/Prompts.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>

#include <memory>

// Message boxes and file dialogs of Qt Widgets. Each box runs modally for the
// whole application (QMessageBox::exec): input to the windows is blocked
// while events, serial replies and timers, keep being delivered.
class QtPrompts : public Prompts {
public:
    // The file dialogs are created once, as children of the given window,
    // and keep the folder the user last visited.
    explicit QtPrompts(QWidget *window);
    ~QtPrompts() override;

    void message(const QString &caption, const QString &text) override;
    void error(const QString &text) override;
    bool confirm(const QString &text) override;
    UnsavedWork askAboutUnsavedWork(const QString &text) override;
    bool offerRecovery(const QString &text) override;
    void applicationError(const QString &text) override;

    void setFileDialogFolder(const QString &folder) override;
    std::optional<QString> fileToOpen() override;
    std::optional<QString> fileToSave() override;

    // The boxes as they are built, before they run.
    static std::unique_ptr<QMessageBox> messageBox(const QString &caption, const QString &text);
    static std::unique_ptr<QMessageBox> errorBox(const QString &text);
    static std::unique_ptr<QMessageBox> confirmBox(const QString &text);
    static std::unique_ptr<QMessageBox> unsavedWorkBox(const QString &text);
    static std::unique_ptr<QMessageBox> recoveryBox(const QString &text);
    static std::unique_ptr<QMessageBox> applicationErrorBox(const QString &text);

    QFileDialog *openDialog() const { return m_openDialog; }
    QFileDialog *saveDialog() const { return m_saveDialog; }

private:
    QPointer<QFileDialog> m_openDialog;
    QPointer<QFileDialog> m_saveDialog;
};
