#pragma once

class QCoreApplication;

// Loads Qt's own Simplified Chinese texts (qtbase_zh_CN: the labels and
// buttons of the open and save dialogs, their questions, the context menus)
// whatever the system's language, so that Qt's dialogs speak the program's
// language as they would on a Chinese desktop. Looks in Qt's translations
// folder, then in a "translations" folder beside the program and in the
// program's own folder. False when none holds them; Qt's texts then stay
// English.
bool installQtChineseTranslations(QCoreApplication &application);
