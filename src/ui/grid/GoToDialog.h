// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/dialogs/InputDialog.h"

#include <optional>

// 编辑 → 转到地址: asks for a hex address inside the chip.
class GoToDialog : public InputDialog {
    Q_OBJECT
public:
    explicit GoToDialog(QWidget *parent = nullptr);

    // The address chosen in a chip of `chipSize` bytes; nothing when cancelled.
    std::optional<int> ask(int chipSize);

protected:
    QString check() override;
    void retranslate() override;

private:
    int m_chipSize = 0;
    int m_address = 0;
};
