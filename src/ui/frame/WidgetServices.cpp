// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/frame/WidgetServices.h"

#include "ui/dialogs/WindowDialogs.h"
#include "ui/frame/MainMenu.h"
#include "ui/frame/StatusPanels.h"
#include "ui/frame/ToolBar.h"
#include "ui/grid/GridEditor.h"
#include "ui/grid/GridPanel.h"
#include "ui/grid/HexGridView.h"
#include "ui/presenter/PortConnection.h"
#include "ui/system/PortWithReasons.h"
#include "ui/system/Prompts.h"

#include <QAction>
#include <QLabel>

// Carries out the window logic's requests by passing them to the widget, dialog or prompt
// concerned. The message boxes and file choosers work from what the constructor received. The
// other calls go through m_parts, whose pointers are null until attach() and are not checked, so
// attach() must come first. The prompts, the port and the attached widgets are not owned and must
// outlive their use here. The focus callback is called unchecked after message boxes and must not
// be empty.
WidgetServices::WidgetServices(Prompts &prompts, PortWithReasons &port, std::function<void()> giveFocusBack)
    : m_prompts(prompts), m_port(port), m_giveFocusBack(std::move(giveFocusBack))
{
}

void WidgetServices::showMessage(const QString &caption, const QString &text)
{
    // A port that failed to open: the reason goes on a second line.
    const QString reason = m_port.takeReason();
    // The port is asked for a reason at every message, whatever its subject, and an empty answer
    // leaves the text as it came. Otherwise the two are joined by a carriage return.
    m_prompts.message(caption, reason.isEmpty() ? text : text + QLatin1Char('\r') + reason);
    m_giveFocusBack();
}

void WidgetServices::showError(const QString &text)
{
    m_prompts.error(text);
    m_giveFocusBack();
}

bool WidgetServices::ask(const QString &text)
{
    // The answer is held so that the keyboard focus goes back before the caller acts on it.
    const bool yes = m_prompts.confirm(text);
    m_giveFocusBack();
    return yes;
}

void WidgetServices::setStatusText(StatusPanel panel, const QString &text)
{
    m_parts.status->setPanelText(panel, text);
}

void WidgetServices::setStatusHint(const QString &text)
{
    // The hint is the bar's own tooltip, so an empty text shows none.
    m_parts.status->setToolTip(text);
}

void WidgetServices::enableCommand(Command command, bool on)
{
    m_parts.connection->setCommand(command, on);
}

// Checks the item named COMn, or clears COM1 to COM8 when the menu has no such item. With n = 3
// and an item COM3, that item is checked and this method touches no other. A number without an
// item, such as 0 when there is no COM0, clears them all.
void WidgetServices::markPort(int n)
{
    if (QAction *port = m_parts.menu->item(QStringLiteral("COM%1").arg(n))) {
        port->setChecked(true);
        return;
    }
    for (int other = 1; other <= 8; ++other) {
        if (QAction *port = m_parts.menu->item(QStringLiteral("COM%1").arg(other)))
            port->setChecked(false);
    }
}

void WidgetServices::setChipLabel(const QString &text)
{
    m_parts.toolBar->chipLabel()->setText(text);
}

QString WidgetServices::chipCaption(const QString &itemName)
{
    const QAction *chip = m_parts.menu->item(itemName);
    // An unknown item name gives an empty caption. The text comes as the action holds it,
    // including the & of a keyboard mnemonic.
    return chip ? chip->text() : QString();
}

void WidgetServices::redrawGrid()
{
    m_parts.gridPanel->redrawImage();
}

std::optional<QString> WidgetServices::chooseFileToOpen()
{
    return m_prompts.fileToOpen();
}

std::optional<QString> WidgetServices::chooseFileToSave()
{
    return m_prompts.fileToSave();
}

void WidgetServices::enableDialogButton(Dialog dialog, DialogButton button, bool on)
{
    // WindowDialogs finds the window that a Dialog value means, so no pointer to a single dialog
    // is held here.
    m_parts.dialogs->enableButton(dialog, button, on);
}

void WidgetServices::setProgressMaximum(Dialog dialog, int maximum)
{
    m_parts.dialogs->setProgressMaximum(dialog, maximum);
}

void WidgetServices::setProgressPhase(Dialog dialog, const QString &phase)
{
    m_parts.dialogs->setProgressPhase(dialog, phase);
}

void WidgetServices::setProgressPosition(Dialog dialog, int position)
{
    m_parts.dialogs->setProgressPosition(dialog, position);
}

void WidgetServices::setRegisterBox(int bit, bool checked)
{
    m_parts.dialogs->setRegisterBox(bit, checked);
}

void WidgetServices::closeDialog(Dialog dialog)
{
    m_parts.dialogs->closeDialog(dialog);
}

void WidgetServices::markDifferences(const std::vector<int> &addresses)
{
    m_parts.gridPanel->grid()->markDifferences(addresses);
}

void WidgetServices::offerCancel(Dialog dialog, bool on)
{
    m_parts.dialogs->offerCancel(dialog, on);
}

void WidgetServices::imageKept()
{
    m_parts.gridPanel->editor()->imageKept();
}

void WidgetServices::imageReplaced()
{
    m_parts.gridPanel->editor()->imageReplaced();
}
