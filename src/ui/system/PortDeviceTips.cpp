// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/system/PortDeviceTips.h"

#include "ui/frame/MainMenu.h"
#include "ui/system/PortProblemText.h"

#include <QAction>
#include <QMenu>

// Refreshes the tips of COM1 to COM8 each time the port menu is about to show, so they follow
// devices that come and go.
void namePortDevicesWhenShown(const MainMenu &menu, std::function<QString(const QString &portName)> device,
                              QObject *context)
{
    QMenu *ports = menu.submenu(QStringLiteral("portMenu"));
    ports->setToolTipsVisible(true);
    // The lambda holds menu by reference, so the MainMenu must outlive this connection, which ends
    // with context or the port menu.
    QObject::connect(ports, &QMenu::aboutToShow, context, [&menu, device = std::move(device)] {
        if (!device)
            return;
        for (int n = 1; n <= 8; ++n) {
            QAction *port = menu.item(QStringLiteral("COM%1").arg(n));
            const QString tip = portItemTip(port->text(), device(port->text()));
            port->setStatusTip(tip);
            port->setToolTip(tip);
        }
    });
}
