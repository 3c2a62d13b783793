// SPDX-License-Identifier: GPL-3.0-or-later
#include "texts/MessagesLocale.h"

#include <QByteArray>

// Picks the first non-empty of three settings; the overload without parameters passes in the
// environment, where an unset variable reads as empty.
QString messagesLocale(const QString &lcAll, const QString &lcMessages, const QString &lang)
{
    for (const QString &setting : {lcAll, lcMessages, lang}) {
        if (!setting.isEmpty())
            return setting;
    }
    return {};
}

QString messagesLocale()
{
    return messagesLocale(QString::fromLocal8Bit(qgetenv("LC_ALL")), QString::fromLocal8Bit(qgetenv("LC_MESSAGES")),
                          QString::fromLocal8Bit(qgetenv("LANG")));
}
