// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "texts/Texts.h"
#include "ui/presenter/WindowServices.h"

#include <QDialog>
#include <QPixmap>

#include <array>
#include <initializer_list>

class OperationRequests;
class QGroupBox;
class QLabel;
class QPushButton;

// The frame the six operation dialogs share: a fixed window centred on the
// screen, a white header panel with the title and a picture, and a group box
// holding the controls. Created once and shown modally again and again: every
// showing applies the texts from the table again (prepareForShowing), every closing,
// whatever closed it, re-enables the buttons and clears the link state
// (afterClosing). Enter presses the focused button; Escape presses the exit
// button while it is enabled, so that nothing cancels a running operation.
class OperationDialog : public QDialog {
    Q_OBJECT
public:
    struct Frame {
        Dialog dialog;
        const char *objectName;
        QSize clientSize;
        bool closeButton; // the register dialog alone has a system menu with close
        int headerPicture; // image-list entry
        TextKey caption;
        TextKey title;
        TextKey group;
    };

    OperationDialog(const Frame &frame, OperationRequests &requests, QWidget *parent);

    Dialog dialog() const { return m_dialog; }
    // Button1..Button3; null for a button the dialog does not have.
    QPushButton *button(DialogButton which) const;
    // Closes (hides) the dialog; afterClosing follows.
    void closeDialog();
    // The button that reads 退出.
    QPushButton *exitButton() const;

protected:
    // The dialog's own labels, applied after the title and the group caption
    // and before the button captions.
    virtual void applyLabelTexts() {}
    // The last step of prepareForShowing: the progress bar at 0, or the boxes cleared.
    virtual void resetControls() {}
    // The first step of afterClosing, before the buttons are enabled again.
    virtual void resetOnClose() {}

    QGroupBox *groupBox() const { return m_group; }
    OperationRequests &requests() const { return m_requests; }
    QPushButton *addButton(DialogButton which, const QRect &geometry, TextKey text);
    // The tab order; its first control has the focus when the dialog opens.
    void setTabSequence(std::initializer_list<QWidget *> controls);

    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void prepareForShowing();
    void afterClosing();

    OperationRequests &m_requests;
    Dialog m_dialog;
    bool m_closeButton;
    TextKey m_caption;
    TextKey m_title;
    TextKey m_groupCaption;
    QLabel *m_titleLabel = nullptr;
    QGroupBox *m_group = nullptr;
    std::array<QPushButton *, 3> m_buttons{};
    std::array<TextKey, 3> m_buttonTexts{};
    QWidget *m_firstInTabOrder = nullptr;
};
