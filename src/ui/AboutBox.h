#pragma once

#include <QDialog>

class QLabel;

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

private:
    QLabel *m_mail = nullptr;
};
