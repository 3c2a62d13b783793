// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/frame/MainMenu.h"

#include "ui/frame/Pictures.h"
#include "texts/WindowTexts.h"
#include "texts/Texts.h"

#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>

#include <array>
#include <variant>

namespace {

// Builds the menu bar from constant tables and hands out its actions and submenus by name. The
// constructor walks kMenu once, hanging each entry under a parent it has already made, then groups
// the language items, adds second shortcuts and fills the chip and port menus. Names tie it
// together: m_items holds the actions, those of separators and submenus included, and m_submenus
// the menus. Chip and port choices go out through the two callbacks; the other items are left
// unconnected here. Captions from kMenuTexts appear only once applyTexts has run.
enum class Entry { Item, Separator, Submenu };

// A parent's row must stand above the rows that name it, because the constructor looks it up among
// the menus made so far. A row with a null parent has to be a submenu: items and separators use
// the parent pointer directly.
struct MenuRow {
    const char *parent;   // name of the menu holding the entry; null: the menu bar
    // The key in m_items, and for submenus in m_submenus as well. It has to be unique, as a second
    // entry of the same name would take the place of the first.
    const char *name;
    Entry entry;
    QKeyCombination shortcut;
    int picture;          // image-list entry, -1 for none
};

// Means no shortcut: a default QKeyCombination holds Key_unknown, which differs from every real
// shortcut in the table.
constexpr QKeyCombination kNoKey{};

// The menu in layout order. The chip families and the port items are added
// to N11 and N17 from their own tables.
constexpr MenuRow kMenu[] = {
    {nullptr, "fileMenu", Entry::Submenu, kNoKey, -1},
    {"fileMenu", "openFile", Entry::Item, Qt::CTRL | Qt::Key_O, 0},
    {"fileMenu", "saveFile", Entry::Item, Qt::CTRL | Qt::Key_S, 12},
    {"fileMenu", "fileSeparator", Entry::Separator, kNoKey, -1},
    {"fileMenu", "exit", Entry::Item, kNoKey, 10},
    {nullptr, "editMenu", Entry::Submenu, kNoKey, -1},
    {"editMenu", "undo", Entry::Item, Qt::CTRL | Qt::Key_Z, -1},
    {"editMenu", "redo", Entry::Item, Qt::CTRL | Qt::Key_Y, -1},
    {"editMenu", "editSeparator", Entry::Separator, kNoKey, -1},
    {"editMenu", "find", Entry::Item, Qt::CTRL | Qt::Key_F, -1},
    {"editMenu", "findNext", Entry::Item, QKeyCombination(Qt::Key_F3), -1},
    {"editMenu", "goToAddress", Entry::Item, Qt::CTRL | Qt::Key_G, -1},
    {nullptr, "operationMenu", Entry::Submenu, kNoKey, -1},
    {"operationMenu", "readChip", Entry::Item, QKeyCombination(Qt::Key_F5), 2},
    {"operationMenu", "programChip", Entry::Item, QKeyCombination(Qt::Key_F6), 3},
    {"operationMenu", "eraseChip", Entry::Item, QKeyCombination(Qt::Key_F7), 4},
    {"operationMenu", "verifyChip", Entry::Item, QKeyCombination(Qt::Key_F8), 5},
    {"operationMenu", "blankCheck", Entry::Item, QKeyCombination(Qt::Key_F9), 15},
    {"operationMenu", "statusRegister", Entry::Item, QKeyCombination(Qt::Key_F10), 14},
    {"operationMenu", "operationSeparator", Entry::Separator, kNoKey, -1},
    {"operationMenu", "clearBuffer", Entry::Item, QKeyCombination(Qt::Key_F11), -1},
    {nullptr, "settingsMenu", Entry::Submenu, kNoKey, -1},
    {"settingsMenu", "chipTypeMenu", Entry::Submenu, kNoKey, 7},
    {"settingsMenu", "settingsSeparator", Entry::Separator, kNoKey, -1},
    {"settingsMenu", "portMenu", Entry::Submenu, kNoKey, 9},
    {"settingsMenu", "readTwiceSeparator", Entry::Separator, kNoKey, -1},
    {"settingsMenu", "readTwice", Entry::Item, kNoKey, -1},
    {"settingsMenu", "verifyAfterProgram", Entry::Item, kNoKey, -1},
    {"settingsMenu", "languageSeparator", Entry::Separator, kNoKey, -1},
    {"settingsMenu", "languageMenu", Entry::Submenu, kNoKey, -1},
    {"languageMenu", "languageSystem", Entry::Item, kNoKey, -1},
    {"languageMenu", "languageChinese", Entry::Item, kNoKey, -1},
    {"languageMenu", "languageEnglish", Entry::Item, kNoKey, -1},
    {nullptr, "helpMenu", Entry::Submenu, kNoKey, -1},
    {"helpMenu", "help", Entry::Item, QKeyCombination(Qt::Key_F1), 8},
    {"helpMenu", "helpSeparator", Entry::Separator, kNoKey, -1},
    {"helpMenu", "about", Entry::Item, kNoKey, 11},
};

// Items that answer to a second key as well.
struct MoreKeys {
    // Must name an item of kMenu that has a shortcut there; the constructor uses the action found
    // without a null test, and only items with a shortcut are added to the window.
    const char *name;
    QKeyCombination shortcut;
};
constexpr MoreKeys kMoreKeys[] = {
    {"redo", Qt::CTRL | Qt::SHIFT | Qt::Key_Z},
};

struct MenuText {
    const char *name;
    // Captions come from two text tables with separate key types; the variant lets one list hold
    // both.
    std::variant<TextKey, WindowText> key;
};

// The captions applied at start-up and whenever the language changes, in
// this order.
constexpr MenuText kMenuTexts[] = {
    {"fileMenu", TextKey::SMenuFile},       {"openFile", TextKey::SMenuOpen},        {"saveFile", TextKey::SMenuSave},
    {"exit", TextKey::SMenuExit},       {"operationMenu", TextKey::SMenuOperation},   {"readChip", TextKey::SMenuRead},
    {"programChip", TextKey::SMenuWrite},      {"eraseChip", TextKey::SMenuErase},       {"verifyChip", TextKey::SMenuVerify},
    {"blankCheck", TextKey::SMenuBlankCheck}, {"statusRegister", TextKey::SMenuRegister},  {"settingsMenu", TextKey::SMenuSettings},
    {"chipTypeMenu", TextKey::SMenuChipType},  {"portMenu", TextKey::SMenuSerialPort}, {"helpMenu", TextKey::SMenuHelp},
    {"help", TextKey::SMenuHelpItem},  {"about", TextKey::SMenuAbout},
    {"editMenu", WindowText::MenuEdit},  {"undo", WindowText::MenuUndo},  {"redo", WindowText::MenuRedo},
    {"find", WindowText::MenuFind},  {"findNext", WindowText::MenuFindNext},  {"goToAddress", WindowText::MenuGoTo},
    {"clearBuffer", WindowText::MenuClearBuffer},         {"readTwice", WindowText::MenuReadTwice},
    {"verifyAfterProgram", WindowText::MenuVerifyAfterProgram},
    {"languageMenu", WindowText::MenuLanguage},           {"languageSystem", WindowText::MenuLanguageSystem},
    {"languageChinese", WindowText::MenuLanguageChinese}, {"languageEnglish", WindowText::MenuLanguageEnglish},
};

// The language items: radio items, one of them marked.
constexpr const char *kLanguageItems[] = {"languageSystem", "languageChinese", "languageEnglish"};

// The separators between the family submenus, after I2C and after MicroWire.
constexpr std::array<const char *, 2> kFamilySeparators = {"N19", "N21"};

// Gives the items COM1 to COM8, whether or not such ports exist on the machine.
constexpr int kPorts = 8;

} // namespace

MainMenu::MainMenu(QMenuBar *bar, QWidget *window, std::function<void(const ChipRow &)> onChip,
                   std::function<void(int)> onPort)
{
    for (const MenuRow &row : kMenu) {
        const QString name = QString::fromLatin1(row.name);
        QMenu *parent = row.parent ? m_submenus.value(QString::fromLatin1(row.parent)) : nullptr;
        QAction *action = nullptr;
        switch (row.entry) {
        case Entry::Submenu: {
            // The bar is made the owner, since adding a QMenu to a menu or bar does not transfer
            // ownership. The same holds for the items below, which belong to the window.
            auto *menu = new QMenu(bar);
            menu->setObjectName(name);
            m_submenus.insert(name, menu);
            action = menu->menuAction();
            if (parent)
                parent->addMenu(menu);
            else
                bar->addMenu(menu);
            break;
        }
        case Entry::Separator:
            action = parent->addSeparator();
            break;
        case Entry::Item:
            action = new QAction(window);
            parent->addAction(action);
            if (row.shortcut != kNoKey) {
                action->setShortcut(QKeySequence(row.shortcut));
                action->setShortcutContext(Qt::WindowShortcut);
                // Added to the window too, so that the shortcut belongs to the window itself and
                // does not hang on the menu alone.
                window->addAction(action);
            }
            break;
        }
        if (row.picture >= 0)
            action->setIcon(imageListIcon(row.picture));
        // A submenu's action is kept under the menu's own name, which lets applyTexts set menu
        // titles and item captions in the same way.
        remember(action, name);
    }
    // A QActionGroup is exclusive by default, so marking one language clears the others. None is
    // marked here.
    m_languages = new QActionGroup(window);
    for (const char *name : kLanguageItems) {
        QAction *language = m_items.value(QString::fromLatin1(name));
        language->setCheckable(true);
        m_languages->addAction(language);
    }
    for (const MoreKeys &more : kMoreKeys) {
        QAction *action = m_items.value(QString::fromLatin1(more.name));
        // setShortcuts replaces the whole list, so the present key is passed again, and first,
        // because the menu displays the first one. Redo ends up with Ctrl+Y shown and Ctrl+Shift+Z
        // working as well.
        action->setShortcuts({action->shortcut(), QKeySequence(more.shortcut)});
    }
    // These two need their menus from the loop above, so they come after it.
    addChipMenus(m_submenus.value(QStringLiteral("chipTypeMenu")), window, onChip);
    addPortItems(m_submenus.value(QStringLiteral("portMenu")), window, onPort);
}

QAction *MainMenu::remember(QAction *action, const QString &name)
{
    action->setObjectName(name);
    m_items.insert(name, action);
    return action;
}

// Makes one submenu per chip group and fills it from the catalogue. Family and chip captions are
// set here once and are not in kMenuTexts, so a language change leaves them alone.
void MainMenu::addChipMenus(QMenu *chipTypeMenu, QWidget *window, const std::function<void(const ChipRow &)> &onChip)
{
    const auto catalogue = chipCatalogue();
    int family = 0;
    for (const ChipGroupInfo &group : kChipGroups) {
        // The separator goes before every family but the first: the second takes entry 0, N19, and
        // the third entry 1, N21. The name table must therefore hold one entry fewer than there
        // are groups.
        if (family > 0)
            remember(chipTypeMenu->addSeparator(), QString::fromLatin1(kFamilySeparators[family - 1]));
        ++family;
        auto *menu = new QMenu(QString::fromUtf8(group.caption), chipTypeMenu);
        const QString groupName = QString::fromLatin1(group.name);
        menu->setObjectName(groupName);
        chipTypeMenu->addMenu(menu);
        m_submenus.insert(groupName, menu);
        remember(menu->menuAction(), groupName);
        // The whole catalogue is scanned for each group, so rows of different groups may be mixed;
        // within a submenu they keep catalogue order.
        for (const ChipRow &row : catalogue) {
            if (row.group != group.group)
                continue;
            if (row.isSeparator()) {
                remember(menu->addSeparator(), QString::fromLatin1(row.item));
                continue;
            }
            auto *action = new QAction(QString::fromUtf8(row.caption), window);
            menu->addAction(action);
            remember(action, QString::fromLatin1(row.item));
            // The callback is copied, but the row is held by reference, so the storage behind the
            // catalogue has to outlive these actions. With the window as context, the connection
            // ends when the window goes.
            QObject::connect(action, &QAction::triggered, window, [onChip, &row] { onChip(row); });
        }
    }
}

void MainMenu::addPortItems(QMenu *portMenu, QWidget *window, const std::function<void(int)> &onPort)
{
    // Radio items: at most one marked, none at first.
    m_ports = new QActionGroup(window);
    // Unlike plain exclusive, this policy lets a click on the marked port unmark it. That click
    // triggers the action as well, so onPort runs with the same number again.
    m_ports->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (int n = 1; n <= kPorts; ++n) {
        auto *action = new QAction(QStringLiteral("COM%1").arg(n), window);
        action->setCheckable(true);
        m_ports->addAction(action);
        portMenu->addAction(action);
        // The caption doubles as the name, so item("COM3") finds the third port.
        remember(action, action->text());
        // The number is captured by value, because the loop variable is gone by the time a port is
        // picked.
        QObject::connect(action, &QAction::triggered, window, [onPort, n] { onPort(n); });
    }
}

// An unknown name gives null, as it does in submenu().
QAction *MainMenu::item(const QString &name) const
{
    return m_items.value(name);
}

QMenu *MainMenu::submenu(const QString &name) const
{
    return m_submenus.value(name);
}

// Each name in kMenuTexts must have been remembered by the constructor, since the looked-up action
// is used without a null test. The generic lambda lets the key's type choose the matching Text
// overload. Calling this again simply overwrites the captions, leaving shortcuts, icons and check
// marks as they are.
void MainMenu::applyTexts()
{
    for (const MenuText &text : kMenuTexts)
        m_items.value(QString::fromLatin1(text.name))->setText(std::visit([](auto key) { return Text(key); }, text.key));
}
