// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// A small modal dialog that asks for one line: a prompt, the line, a line
// that says what is wrong with it, and OK and Cancel. OK closes the dialog
// only once check() accepts the line; otherwise the problem is shown and the
// line stays as typed, so that it can be corrected. Texts are set in
// retranslate(), again whenever the language changes.
class InputDialog : public QDialog {
    Q_OBJECT
public:
    explicit InputDialog(const QString &name, QWidget *parent = nullptr);

    QLineEdit *line() const { return m_line; }
    QString problem() const;

    void accept() override;

protected:
    // The problem with the line, empty when it is fine.
    virtual QString check() = 0;
    // The dialog's texts in the window's language.
    virtual void retranslate();
    void changeEvent(QEvent *event) override;
    // Where a subclass adds its widgets, below the line.
    QVBoxLayout *body() const { return m_body; }
    QLabel *prompt() const { return m_prompt; }
    // Opens the dialog with the problem cleared and the line selected.
    bool run();

private:
    QLabel *m_prompt = nullptr;
    QLineEdit *m_line = nullptr;
    QLabel *m_problem = nullptr;
    QVBoxLayout *m_body = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
};
