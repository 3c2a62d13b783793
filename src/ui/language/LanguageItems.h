// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class MainMenu;
class QObject;

// 设置 → 语言 / Language: the item of the choice kept in the settings file
// is marked; choosing an item keeps the choice and shows the program in its
// language at once.
void offerLanguages(const MainMenu &menu, QObject *context);
