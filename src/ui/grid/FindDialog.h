// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "image/ByteSearch.h"
#include "ui/dialogs/InputDialog.h"

#include <QByteArray>

#include <optional>

class QCheckBox;
class QRadioButton;

// 编辑 → 查找: asks for bytes in hex or for a text, and for a text whether
// its letters must be in the case typed (not unless chosen).
class FindDialog : public InputDialog {
    Q_OBJECT
public:
    explicit FindDialog(QWidget *parent = nullptr);

    // The bytes to find; nothing when cancelled.
    std::optional<QByteArray> ask();
    // What was asked for, as a message names it: the bytes in hex, or the
    // text in quotes.
    QString sought() const { return m_sought; }
    // How the letters of what was asked for are compared.
    LetterCase letterCase() const { return m_letters; }

    QRadioButton *hexChoice() const { return m_hex; }
    QRadioButton *textChoice() const { return m_text; }
    QCheckBox *matchCaseChoice() const { return m_matchCase; }

protected:
    QString check() override;
    void retranslate() override;

private:
    QRadioButton *m_hex = nullptr;
    QRadioButton *m_text = nullptr;
    QCheckBox *m_matchCase = nullptr;
    QByteArray m_bytes;
    LetterCase m_letters = LetterCase::Matched;
    QString m_sought;
};
