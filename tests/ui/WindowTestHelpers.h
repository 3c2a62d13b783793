// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the tests of the window at the desk (PersonAtTheDesk.h) share
// besides the desk: their start on the X server, the bytes of the files they
// write, the image the window holds, a message box's text as it shows, and
// what a message box showed.

#include "PersonAtTheDesk.h"

#include <QAbstractButton>
#include <QByteArray>
#include <QGuiApplication>
#include <QMessageBox>
#include <QString>
#include <QStringList>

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

// What a message box showed: its caption, its text, its buttons in the
// box's order, and the one Enter presses.
struct ShownBox {
    QString caption;
    QString text;
    QStringList buttons;
    QString preset;
};

// The message box that has the keyboard: what it shows, then the keys that
// answer it.
inline void readBox(Steps &steps, ShownBox *shown, const QString &keys)
{
    steps.when(QStringLiteral("a message box with the keyboard"),
               [shown] {
                   auto *box = person::active<QMessageBox>();
                   if (!box)
                       return false;
                   shown->caption = box->windowTitle();
                   shown->text = box->text();
                   for (QAbstractButton *button : box->buttons())
                       shown->buttons << button->text();
                   shown->preset = box->defaultButton() ? box->defaultButton()->text() : QString();
                   return true;
               },
               [keys] { person::key(keys); })
        .when(QStringLiteral("the message box closed"), [] { return !person::active<QMessageBox>(); });
}
