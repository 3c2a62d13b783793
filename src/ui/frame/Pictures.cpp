// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/frame/Pictures.h"

#include <QString>

// Loads the built-in pictures by resource path; the index is padded to two digits, so 3 gives
// image03.png, and a path without a resource gives a null pixmap.
QPixmap imageListPixmap(int index)
{
    return QPixmap(QStringLiteral(":/icons/image%1.png").arg(index, 2, 10, QLatin1Char('0')));
}

QIcon imageListIcon(int index)
{
    return QIcon(imageListPixmap(index));
}

QPixmap warningPixmap()
{
    return QPixmap(QStringLiteral(":/icons/warning.png"));
}

QPixmap registerBitsPixmap()
{
    return QPixmap(QStringLiteral(":/icons/bits.png"));
}

QPixmap logoPixmap()
{
    return QPixmap(QStringLiteral(":/icons/logo.png"));
}

QIcon applicationIcon()
{
    QIcon icon;
    // Each file is registered with its size, so QIcon can pick the best match.
    for (int size : {16, 32, 64, 128})
        icon.addFile(QStringLiteral(":/icons/app%1.png").arg(size), QSize(size, size));
    return icon;
}
