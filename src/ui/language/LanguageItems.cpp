// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/language/LanguageItems.h"

#include "ui/frame/MainMenu.h"
#include "ui/language/WindowLanguage.h"

#include <QAction>

namespace {

// Ties the language menu items to their choices: offerLanguages marks the stored one and connects
// each item to a handler that stores its choice, then shows the program in that language.
struct LanguageItem {
    const char *name;
    LanguageChoice choice;
};

constexpr LanguageItem kLanguageItems[] = {
    {"languageSystem", LanguageChoice::System},
    {"languageChinese", LanguageChoice::Chinese},
    {"languageEnglish", LanguageChoice::English},
};

} // namespace

void offerLanguages(const MainMenu &menu, QObject *context)
{
    const LanguageChoice stored = readStoredLanguageChoice();
    for (const LanguageItem &entry : kLanguageItems) {
        QAction *item = menu.item(QString::fromLatin1(entry.name));
        item->setChecked(entry.choice == stored);
        // The choice is copied into the handler, and the connection ends when `context` is
        // destroyed.
        QObject::connect(item, &QAction::triggered, context, [choice = entry.choice] {
            storeLanguageChoice(choice);
            showProgramIn(languageOf(choice));
        });
    }
}
