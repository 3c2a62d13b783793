// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "texts/Texts.h"

#include <QDialog>

class QTextBrowser;

// The help, shipped with the program: the menu items and their keys, how
// to connect a box, the simulated box, the file formats and what each
// result message means. A window of its own beside the main window, in the
// window's language.
class HelpWindow : public QDialog {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget *parent = nullptr);

    // Shows the help in `language`.
    void showIn(Language language);
    QTextBrowser *browser() const { return m_browser; }

protected:
    // The help follows the window into another language.
    void changeEvent(QEvent *event) override;

private:
    void load(Language language);

    QTextBrowser *m_browser = nullptr;
};
