// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/system/Prompts.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <optional>
#include <utility>
#include <vector>

// Message boxes and file dialogs that a test scripts: each box is recorded
// and answered at once, each file dialog returns the path the test set.
class ScriptedPrompts : public Prompts {
public:
    std::vector<std::pair<QString, QString>> messages; // caption, text
    QStringList errors;
    QStringList questions;
    std::deque<bool> answers; // for confirm(); No when empty
    QStringList applicationErrors;
    QStringList unsavedWorkQuestions;
    std::deque<UnsavedWork> unsavedWorkAnswers; // Cancel when empty
    QStringList recoveryOffers;
    bool takeRecovery = false;
    QString folder;
    std::optional<QString> openPath;
    std::optional<QString> savePath;

    void message(const QString &caption, const QString &text) override { messages.emplace_back(caption, text); }
    void error(const QString &text) override { errors << text; }
    bool confirm(const QString &text) override
    {
        questions << text;
        if (answers.empty())
            return false;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    UnsavedWork askAboutUnsavedWork(const QString &text) override
    {
        unsavedWorkQuestions << text;
        if (unsavedWorkAnswers.empty())
            return UnsavedWork::Cancel;
        const UnsavedWork answer = unsavedWorkAnswers.front();
        unsavedWorkAnswers.pop_front();
        return answer;
    }
    bool offerRecovery(const QString &text) override
    {
        recoveryOffers << text;
        return takeRecovery;
    }
    void applicationError(const QString &text) override { applicationErrors << text; }
    void setFileDialogFolder(const QString &path) override { folder = path; }
    std::optional<QString> fileToOpen() override { return openPath; }
    std::optional<QString> fileToSave() override { return savePath; }
};
