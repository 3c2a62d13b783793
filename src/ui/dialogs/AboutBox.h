// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The About box: modeless, shown and hidden any number of times. A click on
// the mail link asks the desktop to open a new mail to the contact address.
class AboutBox : public QDialog {
    Q_OBJECT
public:
    explicit AboutBox(QWidget *parent);

    QLabel *mailLink() const { return m_mail; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // The texts in the shown language.
    void applyTexts();

    QLabel *m_product = nullptr;
    QLabel *m_author = nullptr;
    QLabel *m_licence = nullptr;
    QPushButton *m_close = nullptr;
    QLabel *m_mail = nullptr;
};
