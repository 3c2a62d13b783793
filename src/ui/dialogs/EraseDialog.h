// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/dialogs/OperationDialog.h"

// The Erase dialog: a warning picture, the question, and the buttons OK
// (Button1, erases) and exit (Button2), in that tab order.
class EraseDialog : public OperationDialog {
    Q_OBJECT
public:
    EraseDialog(OperationRequests &requests, QWidget *parent);

protected:
    void applyLabelTexts() override;

private:
    QLabel *m_question = nullptr;
};
