// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dialogs/HelpWindow.h"

#include "texts/WindowTexts.h"

#include <QEvent>
#include <QFile>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {
QString helpPage(Language language)
{
    QFile page(language == Language::English ? QStringLiteral(":/help/help_en.html")
                                             : QStringLiteral(":/help/help_zh.html"));
    if (!page.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(page.readAll());
}
} // namespace

HelpWindow::HelpWindow(QWidget *parent) : QDialog(parent, Qt::Window)
{
    setObjectName(QStringLiteral("HelpWindow"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("HelpText"));
    m_browser->setOpenLinks(false);
    layout->addWidget(m_browser);
    resize(680, 560);
}

void HelpWindow::load(Language language)
{
    setWindowTitle(Text(WindowText::HelpCaption, language));
    m_browser->setHtml(helpPage(language));
}

void HelpWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        load(shownLanguage());
    QDialog::changeEvent(event);
}

void HelpWindow::showIn(Language language)
{
    load(language);
    show();
    raise();
    activateWindow();
}
