// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/frame/StatusPanels.h"

#include "texts/WindowTexts.h"

#include <QLabel>

namespace {
constexpr int kHeight = 19;
// Panels beyond these widths stretch instead.
constexpr int kWidths[] = {110, 120, 120};
// How long a passing message stays.
constexpr int kMessageMs = 8000;
} // namespace

StatusPanels::StatusPanels(QWidget *parent) : QStatusBar(parent)
{
    setObjectName(QStringLiteral("StatusBar"));
    setFixedHeight(kHeight);
    setSizeGripEnabled(false);
    // The loop index is also the StatusPanel value that setPanelText() and panelText() cast to, so
    // creation order must follow the enum.
    for (std::size_t i = 0; i < m_panels.size(); ++i) {
        auto *label = new QLabel(this);
        label->setObjectName(QStringLiteral("Panel%1").arg(i));
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        // A file name containing markup is shown literally, not rendered as rich text.
        label->setTextFormat(Qt::PlainText);
        if (i < std::size(kWidths)) {
            label->setFixedWidth(kWidths[i]);
            addWidget(label);
        } else {
            // The last panel takes the rest of the bar.
            label->setMinimumWidth(1);
            addWidget(label, 1);
        }
        m_panels[i] = label;
    }
    // On the right, beside the panels rather than over them: the file name
    // panel gives up the room.
    m_portState = new QLabel(this);
    m_portState->setObjectName(QStringLiteral("PortState"));
    m_portState->setFrameShape(QFrame::Panel);
    m_portState->setFrameShadow(QFrame::Sunken);
    m_portState->setTextFormat(Qt::PlainText);
    // A passing message hides widgets added with addWidget(), but permanent ones stay, so the port
    // state remains readable meanwhile.
    addPermanentWidget(m_portState);
    m_portState->hide();
}

void StatusPanels::setPanelText(StatusPanel panel, const QString &text)
{
    m_panels[static_cast<std::size_t>(panel)]->setText(text);
}

QString StatusPanels::panelText(StatusPanel panel) const
{
    return m_panels[static_cast<std::size_t>(panel)]->text();
}

void StatusPanels::showPassingMessage(const QString &text)
{
    // Empty text removes the current message at once instead of waiting for its timeout.
    if (text.isEmpty())
        clearMessage();
    else
        showMessage(text, kMessageMs);
}

void StatusPanels::showPortState(const QString &text)
{
    m_portState->setText(text);
    // This tooltip belongs to the label; the bar's own tooltip, which MainWindow::statusHint()
    // reads, is untouched.
    m_portState->setToolTip(text);
    // Hiding the label when there is nothing to say returns its width to the stretching panel.
    m_portState->setVisible(!text.isEmpty());
}

QString StatusPanels::portState() const
{
    return m_portState->text();
}
