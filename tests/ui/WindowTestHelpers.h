// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the tests of the window at the desk (PersonAtTheDesk.h) share
// besides the desk: their start on the X server, the bytes of the files they
// write, the image the window holds, and a message box's text as it shows.

#include "PersonAtTheDesk.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QString>

// For initTestCase: Qt's own dialogs, whose widgets the tests type into and
// read; true when the tests run on a real X server (with_x_session.sh).
inline bool onTheXServerWithQtDialogs()
{
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    return QGuiApplication::platformName() == QStringLiteral("xcb");
}

// Bytes that differ from their neighbours, the seed shifting them.
inline QByteArray pattern(int size, int seed)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + seed) & 0xFF);
    return bytes;
}

// `size` bytes of the window's image from address `from`.
inline QByteArray imageBytes(Desk &desk, int from, int size)
{
    const Image &image = desk.window->programmer().image().BinCode;
    return QByteArray(reinterpret_cast<const char *>(image.data()) + from, size);
}
inline QByteArray imageHead(Desk &desk, int size)
{
    return imageBytes(desk, 0, size);
}

// Message boxes break their lines at line feeds.
inline QString shown(QString text)
{
    return text.replace(u'\r', u'\n');
}
