// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dialogs/OperationDialog.h"

#include "ui/frame/Pictures.h"
#include "ui/frame/UiFont.h"
#include "ui/frame/WindowFrame.h"
#include "ui/presenter/OperationRequests.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace {
// Builds the shell the operation dialogs have in common from a Frame row and runs each showing and
// closing. Subclasses add their controls in their constructors; addButton fills the m_buttons and
// m_buttonTexts slots that caption refresh, re-enabling and key handling walk. A show from the
// program passes through prepareForShowing, which applies texts and then resets the controls; a
// hide from the program passes through afterClosing, which resets and then reports to m_requests.
// Closing therefore needs no more than hiding the dialog.
constexpr int kHeaderHeight = 41;
constexpr QPoint kTitlePos(17, 9);
constexpr QPoint kPicturePos(251, 5);
} // namespace

OperationDialog::OperationDialog(const Frame &frame, OperationRequests &requests, QWidget *parent)
    : QDialog(parent, fixedDialogFlags(frame.closeButton)),
      m_requests(requests),
      m_dialog(frame.dialog),
      m_closeButton(frame.closeButton),
      m_caption(frame.caption),
      m_title(frame.title),
      m_groupCaption(frame.group)
{
    setObjectName(QString::fromLatin1(frame.objectName));
    setFont(simSunFont(12));
    setFixedSize(frame.clientSize);
    keepFromMinimising(this);
    setSizeGripEnabled(false);

    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("Panel1"));
    header->setGeometry(0, 0, frame.clientSize.width(), kHeaderHeight);
    // A plain child widget does not paint its palette's Window colour unless this is set, so the
    // white below depends on it.
    header->setAutoFillBackground(true);
    QPalette white = header->palette();
    white.setColor(QPalette::Window, Qt::white);
    header->setPalette(white);

    m_titleLabel = new QLabel(header);
    m_titleLabel->setObjectName(QStringLiteral("Label1"));
    m_titleLabel->setFont(simSunFont(19, true));
    // The label ends where the picture starts: 251 - 17 = 234 pixels wide.
    m_titleLabel->setGeometry(QRect(kTitlePos, QSize(kPicturePos.x() - kTitlePos.x(), 24)));

    auto *picture = new QLabel(header);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setPixmap(imageListPixmap(frame.headerPicture));
    picture->setGeometry(QRect(kPicturePos, QSize(32, 32)));

    m_group = new QGroupBox(this);
    m_group->setObjectName(QStringLiteral("GroupBox"));
    // The group box takes all that the header leaves: a 293 x 138 client gives it 97 pixels of
    // height from y = 41. Button geometry is relative to this box.
    m_group->setGeometry(0, kHeaderHeight, frame.clientSize.width(), frame.clientSize.height() - kHeaderHeight);
    drawCaptionOnFrame(m_group);
}

QPushButton *OperationDialog::button(DialogButton which) const
{
    return m_buttons[static_cast<std::size_t>(which)];
}

// The caption is not set here, only its key is kept; prepareForShowing turns the key into text.
// Each slot holds one button, so a second call for the same one would drop the first from the
// dialog's handling.
QPushButton *OperationDialog::addButton(DialogButton which, const QRect &geometry, TextKey text)
{
    const auto index = static_cast<std::size_t>(which);
    auto *button = new QPushButton(m_group);
    button->setObjectName(QStringLiteral("Button%1").arg(index + 1));
    // No default button: Enter presses the focused button only (see
    // keyPressEvent), so Enter on a check box does not write the register.
    button->setAutoDefault(false);
    button->setGeometry(geometry);
    m_buttons[index] = button;
    m_buttonTexts[index] = text;
    return button;
}

void OperationDialog::setTabSequence(std::initializer_list<QWidget *> controls)
{
    QWidget *previous = nullptr;
    for (QWidget *control : controls) {
        if (previous)
            setTabOrder(previous, control);
        previous = control;
    }
    // With an empty list this is null, and showEvent then leaves the focus alone.
    m_firstInTabOrder = controls.size() ? *controls.begin() : nullptr;
}

// done() hides the dialog, and the hide event leads to afterClosing. A dialog already hidden is
// left alone, as done() would still emit its finished signal.
void OperationDialog::closeDialog()
{
    if (isVisible())
        done(QDialog::Rejected);
}

void OperationDialog::prepareForShowing()
{
    setWindowTitle(Text(m_caption));
    m_titleLabel->setText(Text(m_title));
    m_group->setTitle(Text(m_groupCaption));
    applyLabelTexts();
    // Slots without a button stay null: the progress dialogs fill two of the three.
    for (std::size_t i = 0; i < m_buttons.size(); ++i) {
        if (m_buttons[i])
            m_buttons[i]->setText(Text(m_buttonTexts[i]));
    }
    resetControls();
}

// The order counts: the dialog is back in its resting state, buttons enabled, before dialogClosed
// tells the other side.
void OperationDialog::afterClosing()
{
    resetOnClose();
    for (QPushButton *button : m_buttons) {
        if (button)
            button->setEnabled(true);
    }
    m_requests.dialogClosed();
}

// Searched by caption key, since the slot differs: Button2 in the progress dialogs, Button3 in the
// register dialog. The stored key does not change when a dialog puts another text on the button,
// so it is found while it reads Cancel too.
QPushButton *OperationDialog::exitButton() const
{
    for (std::size_t i = 0; i < m_buttons.size(); ++i) {
        if (m_buttons[i] && m_buttonTexts[i] == TextKey::SButtonExit)
            return m_buttons[i];
    }
    return nullptr;
}

void OperationDialog::showEvent(QShowEvent *event)
{
    // A spontaneous show, such as a restore from minimised, must not come through here:
    // resetControls would wipe the state of an operation under way.
    if (!event->spontaneous()) {
        centreOnScreen(this);
        prepareForShowing();
        // The focus frame is drawn from the first showing on, not only
        // after the user has pressed Tab.
        setAttribute(Qt::WA_KeyboardFocusChange);
        if (m_firstInTabOrder)
            m_firstInTabOrder->setFocus(Qt::TabFocusReason);
    }
    QDialog::showEvent(event);
}

void OperationDialog::hideEvent(QHideEvent *event)
{
    // A spontaneous hide (the main window minimised) is no closing.
    if (!event->spontaneous())
        afterClosing();
    QDialog::hideEvent(event);
}

void OperationDialog::closeEvent(QCloseEvent *event)
{
    // Without a close button the window manager's close does nothing.
    if (!m_closeButton && event->spontaneous()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void OperationDialog::keyPressEvent(QKeyEvent *event)
{
    // The keypad's Enter arrives with KeypadModifier set, so that flag is masked out before the
    // test for no modifiers.
    if ((event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // The focused button, when it is one of the dialog's and enabled.
            if (auto *focused = qobject_cast<QPushButton *>(focusWidget())) {
                const bool ours = std::find(m_buttons.begin(), m_buttons.end(), focused) != m_buttons.end();
                if (ours && focused->isEnabled())
                    focused->click();
            }
            event->accept();
            return;
        case Qt::Key_Escape:
            // The exit button, while it is enabled: not while an operation runs.
            if (QPushButton *exit = exitButton(); exit && exit->isEnabled())
                exit->click();
            // Accepted even when nothing was pressed; passed on, Escape would make QDialog reject
            // and close the dialog.
            event->accept();
            return;
        default:
            break;
        }
    }
    QDialog::keyPressEvent(event);
}
