// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ScriptedPrompts.h"
#include "support/FakeLinkClock.h"
#include "support/FakeSerialPort.h"
#include "support/ProgrammerTestAccess.h"

#include "programmer/Programmer.h"
#include "ui/frame/MainWindow.h"
#include "core/ProgramSettings.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

// Settings in a fresh folder of their own, so that no test sees another's
// stored port or the user's.
struct IsolatedSettings {
    QTemporaryDir folder;
    IsolatedSettings() { QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.path()); }

    static void storePort(const QString &value) { openProgramSettings()->setValue(QStringLiteral("COMPort"), value); }
    static QVariant stored(const QString &name) { return openProgramSettings()->value(name); }
};

// A main window over a fake port, a clock that never waits and scripted
// message boxes. Constructing it does not show it; start() does, which runs
// the start-up.
struct MainFormFixture {
    IsolatedSettings settings;
    FakeSerialPort port;
    FakeLinkClock *clock = nullptr;
    ScriptedPrompts *prompts = nullptr;
    std::unique_ptr<MainWindow> form;

    // With `realPrompts` the window shows Qt's message boxes and file dialogs;
    // `ownClock` replaces the clock that never waits.
    explicit MainFormFixture(bool realPrompts = false, PortDescriber describer = {},
                             std::unique_ptr<FakeLinkClock> ownClock = nullptr)
    {
        auto fakeClock = ownClock ? std::move(ownClock) : std::make_unique<FakeLinkClock>();
        clock = fakeClock.get();
        std::unique_ptr<ScriptedPrompts> scripted;
        if (!realPrompts) {
            scripted = std::make_unique<ScriptedPrompts>();
            prompts = scripted.get();
        }
        form = std::make_unique<MainWindow>(port, std::move(fakeClock), std::move(scripted), std::move(describer));
    }

    // Shows the window and returns once its start-up has run, which it does
    // as soon as the window is on screen.
    void start()
    {
        form->show();
        QTRY_VERIFY_WITH_TIMEOUT(form->startedUp(), 10000);
    }
    Programmer &programmer() { return form->programmer(); }
    LinkState &state() { return ProgrammerTestAccess::linkState(form->programmer()); }
};

// The operation commands the window offers now, by item name.
inline QStringList enabledCommands(MainWindow &form)
{
    QStringList on;
    for (const char *name : {"readChip", "programChip", "eraseChip", "verifyChip", "blankCheck", "statusRegister"}) {
        if (form.item(QString::fromLatin1(name))->isEnabled())
            on << QString::fromLatin1(name);
    }
    return on;
}

// Runs `inside` from within the event loop of the next modal window, with
// that window (null when nothing modal opened by the time events are next
// processed). The window stays open unless `inside` closes it.
inline void whenModal(std::function<void(QWidget *)> inside)
{
    QTimer::singleShot(0, [inside] { inside(QApplication::activeModalWidget()); });
}

// Runs a command that may open a modal window and returns that window's
// object name, closing the window; empty when the command opened nothing.
inline QString modalOpenedBy(const std::function<void()> &command)
{
    QString opened;
    whenModal([&opened](QWidget *modal) {
        if (modal) {
            opened = modal->objectName();
            modal->close();
        }
    });
    command();
    QCoreApplication::processEvents();
    return opened;
}
