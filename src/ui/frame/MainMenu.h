// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "chips/ChipCatalogue.h"

#include <QHash>
#include <QString>

#include <functional>

class QAction;
class QActionGroup;
class QMenu;
class QMenuBar;
class QWidget;

// The main window's menu, built from tables: the commands with their
// shortcut keys and pictures, the three chip-family submenus generated from
// the chip catalogue, and the radio group of the eight port items. Every
// item and submenu is reached by its name ("readChip", "fileMenu", "A24C01",
// "COM3"), which is also its object name.
class MainMenu {
public:
    // Builds the menu into the bar; the actions belong to the window, which
    // also takes their shortcut keys.
    MainMenu(QMenuBar *bar, QWidget *window, std::function<void(const ChipRow &)> onChip,
             std::function<void(int)> onPort);

    // The item (or the submenu's own action) of that name; null when there is none.
    QAction *item(const QString &name) const;
    QMenu *submenu(const QString &name) const;

    // The menu captions that come from the text tables, in their fixed
    // order, in the shown language.
    void applyTexts();

private:
    void addChipMenus(QMenu *chipTypeMenu, QWidget *window, const std::function<void(const ChipRow &)> &onChip);
    void addPortItems(QMenu *portMenu, QWidget *window, const std::function<void(int)> &onPort);
    QAction *remember(QAction *action, const QString &name);

    QHash<QString, QAction *> m_items;
    QHash<QString, QMenu *> m_submenus;
    QActionGroup *m_ports = nullptr;
    QActionGroup *m_languages = nullptr;
};
