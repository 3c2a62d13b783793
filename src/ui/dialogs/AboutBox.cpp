// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dialogs/AboutBox.h"

#include "texts/WindowTexts.h"

#include "core/Identity.h"
#include "ui/frame/Pictures.h"
#include "texts/Texts.h"
#include "ui/frame/UiFont.h"
#include "ui/frame/WindowFrame.h"

#include <QDesktopServices>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QUrl>

namespace {

constexpr QSize kAboutClient(294, 183);
constexpr int kPanelHeight = 89;

QLabel *label(QWidget *parent, const char *name, const QString &text, const QPoint &at, const QFont &font)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(font);
    label->move(at);
    label->adjustSize();
    return label;
}

} // namespace

AboutBox::AboutBox(QWidget *parent)
    : QDialog(parent, fixedDialogFlags(true))
{
    setObjectName(QStringLiteral("aboutBox"));
    setFont(simSunFont(12));
    setFixedSize(kAboutClient);
    keepFromMinimising(this);
    setModal(false);

    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setGeometry(0, 0, kAboutClient.width(), kPanelHeight);
    panel->setAutoFillBackground(true);
    QPalette white = panel->palette();
    white.setColor(QPalette::Window, Qt::white);
    panel->setPalette(white);

    auto *logo = new QLabel(panel);
    logo->setObjectName(QStringLiteral("Image1"));
    // Drawn a little smaller than its place, from the top, so that the
    // product name below it does not cover its lower edge.
    logo->setPixmap(logoPixmap().scaled(136, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    logo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    logo->setGeometry(17, 2, 136, 72);
    auto *picture = new QLabel(panel);
    picture->setObjectName(QStringLiteral("Image2"));
    picture->setPixmap(applicationIcon().pixmap(32, 32));
    picture->setGeometry(243, 13, 32, 32);
    m_product = label(panel, "Label1", QString(), QPoint(65, 71), simSunFont(16, true));
    m_product->setFixedHeight(kPanelHeight - 71);

    auto *group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    group->setGeometry(0, kPanelHeight, kAboutClient.width(), kAboutClient.height() - kPanelHeight);
    m_author = label(group, "Label3", QString(), QPoint(40, 16), font());
    label(group, "Label5", QString::fromUtf8(kRightsNotice), QPoint(178, 16), font());
    label(group, "Label2", QString(), QPoint(32, 64), msSansSerifFont(13, true));
    // The licence, in a line of its own below the contact address.
    m_licence = label(group, "Licence", QString(), QPoint(16, 68), font());

    QFont linkFont = msSansSerifFont(11);
    linkFont.setUnderline(true);
    m_mail = label(group, "Label4", QStringLiteral("E-mail:  ") + QString::fromUtf8(kContactAddress), QPoint(88, 43),
                   linkFont);
    QPalette navy = m_mail->palette();
    navy.setColor(QPalette::WindowText, QColor(0, 0, 128));
    m_mail->setPalette(navy);
    m_mail->setCursor(Qt::PointingHandCursor);
    m_mail->installEventFilter(this);

    m_close = new QPushButton(group);
    m_close->setObjectName(QStringLiteral("Button1"));
    m_close->setGeometry(228, 63, 55, 25);
    connect(m_close, &QPushButton::clicked, this, &QDialog::close);
    applyTexts();
}

void AboutBox::applyTexts()
{
    setWindowTitle(Text(WindowText::AboutCaption));
    m_product->setText(Text(WindowText::AboutProduct));
    m_product->adjustSize();
    m_product->setFixedHeight(kPanelHeight - 71);
    m_author->setText(Text(WindowText::AboutAuthor));
    m_author->adjustSize();
    m_licence->setText(Text(WindowText::AboutLicence));
    m_licence->adjustSize();
    m_close->setText(Text(WindowText::AboutClose));
}

void AboutBox::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        applyTexts();
    QDialog::changeEvent(event);
}

bool AboutBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_mail && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        // The outcome is ignored: without a mail program nothing visible happens.
        QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:") + Text(TextKey::SContactMail)));
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void AboutBox::showEvent(QShowEvent *event)
{
    if (!event->spontaneous())
        centreOnScreen(this);
    QDialog::showEvent(event);
}
