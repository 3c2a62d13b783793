// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The locale setting that decides the language of messages, as the C
// library reads it: the first of LC_ALL, LC_MESSAGES and LANG that is set
// and not empty; empty when none is.
QString messagesLocale(const QString &lcAll, const QString &lcMessages, const QString &lang);
// The same for this process's environment.
QString messagesLocale();
