// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dialogs/EraseDialog.h"
#include "texts/WindowTexts.h"

#include "ui/frame/Pictures.h"
#include "ui/frame/UiFont.h"
#include "ui/presenter/OperationRequests.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace {
const OperationDialog::Frame kEraseFrame{Dialog::Erase, "eraseDialog", QSize(293, 154), false, 4,
                                    TextKey::SEraseCaption, TextKey::SEraseTitle, TextKey::SEraseGroup};
} // namespace

EraseDialog::EraseDialog(OperationRequests &requests, QWidget *parent) : OperationDialog(kEraseFrame, requests, parent)
{
    auto *picture = new QLabel(groupBox());
    picture->setObjectName(QStringLiteral("Image2"));
    picture->setPixmap(warningPixmap());
    picture->setGeometry(27, 26, 32, 32);

    m_question = new QLabel(groupBox());
    m_question->setObjectName(QStringLiteral("Label2"));
    m_question->setFont(simSunFont(13, true));
    m_question->setAlignment(Qt::AlignCenter);
    QPalette navy = m_question->palette();
    navy.setColor(QPalette::WindowText, QColor(0, 0, 128));
    m_question->setPalette(navy);
    // 196 wide as laid out; a little taller than the 13-pixel font so that
    // fallback fonts with a larger line height are not clipped.
    m_question->setGeometry(75, 38, 196, 17);

    QPushButton *erase = addButton(DialogButton::Button1, QRect(74, 75, 65, 25), TextKey::SButtonOk);
    QPushButton *exit = addButton(DialogButton::Button2, QRect(154, 75, 65, 25), TextKey::SButtonExit);
    setTabSequence({erase, exit});

    connect(erase, &QPushButton::clicked, this, [this] { this->requests().start(Dialog::Erase); });
    connect(exit, &QPushButton::clicked, this, &EraseDialog::closeDialog);
}

void EraseDialog::applyLabelTexts()
{
    m_question->setText(Text(TextKey::SEraseConfirm));
}
