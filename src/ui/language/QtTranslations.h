// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "texts/Texts.h"

// Qt's own texts (the labels and buttons of the open and save dialogs,
// their questions, the context menus) in the window's language: for Chinese
// Qt's Simplified Chinese translation (qtbase_zh_CN) whatever the system's
// language, as on a Chinese desktop; for English Qt's own English. Looks in
// Qt's translations folder, then in a "translations" folder beside the
// program and in the program's own folder. False when Chinese was asked for
// and none holds it; Qt's texts then stay English.
bool useQtTranslations(Language language);
