// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/dialogs/OperationDialog.h"

#include <array>
#include <cstdint>

class QCheckBox;

// The status-register dialog: the note, the eight bit boxes B7..B0, and the
// buttons write (Button1), read (Button2) and exit (Button3). It alone has a
// close button in its title bar, usable also while a read or write runs.
class RegisterDialog : public OperationDialog {
    Q_OBJECT
public:
    RegisterDialog(OperationRequests &requests, QWidget *parent);

    // The box of a register bit, 0..7.
    QCheckBox *box(int bit) const;
    // The value the checked boxes make, B0 the lowest bit.
    std::uint8_t checkedValue() const;

protected:
    void applyLabelTexts() override;
    void resetControls() override;

private:
    QLabel *m_note = nullptr;
    std::array<QCheckBox *, 8> m_boxes{};
};
