// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/dialogs/InputDialog.h"

#include <QByteArray>

#include <optional>

class QRadioButton;

// 编辑 → 查找: asks for bytes in hex or for a text.
class FindDialog : public InputDialog {
    Q_OBJECT
public:
    explicit FindDialog(QWidget *parent = nullptr);

    // The bytes to find; nothing when cancelled.
    std::optional<QByteArray> ask();
    // What was asked for, as a message names it: the bytes in hex, or the
    // text in quotes.
    QString sought() const { return m_sought; }

    QRadioButton *hexChoice() const { return m_hex; }
    QRadioButton *textChoice() const { return m_text; }

protected:
    QString check() override;
    void retranslate() override;

private:
    QRadioButton *m_hex = nullptr;
    QRadioButton *m_text = nullptr;
    QByteArray m_bytes;
    QString m_sought;
};
