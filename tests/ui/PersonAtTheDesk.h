// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A person at the program: the real window on a real X server with a window
// manager (with_x_session.sh), keys and clicks sent through the X server by
// xdotool, Qt's own message boxes and file dialogs, the real serial adapter
// and the simulated box on a pseudo-terminal mapped to COM1.

#include "MainFormFixture.h"

#include "serial/QSerialPortAdapter.h"
#include "sim/BoxOnPty.h"
#include "sim/SimulatedBox.h"
#include "ui/grid/HexGridView.h"
#include "support/QuickClock.h"
#include "texts/Texts.h"

#include <QAbstractButton>
#include <QAction>
#include <QAbstractItemView>
#include <QPushButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QTimer>

#include <deque>
#include <functional>
#include <vector>

// Input as a person gives it, through the X server.
namespace person {

inline void xdotool(const QStringList &arguments)
{
    QProcess::execute(QStringLiteral("xdotool"), arguments);
}
// Keys pressed one after another, separated by spaces ("Tab Return").
inline void key(const QString &keys)
{
    xdotool(QStringList{QStringLiteral("key")} + keys.split(u' ', Qt::SkipEmptyParts));
}
inline void type(const QString &text)
{
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("0"), text});
}
inline void click(const QPoint &global)
{
    xdotool({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y()),
             QStringLiteral("click"), QStringLiteral("1")});
}

// The window that has the keyboard, when it is of type T.
template <typename T>
T *active()
{
    QWidget *window = QApplication::activeWindow();
    return window && window->isVisible() ? qobject_cast<T *>(window) : nullptr;
}

// Where the X server has the widget, in its own coordinates.
inline QRect globalRect(const QWidget *widget)
{
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

// Where a person clicks to reach a menu item: its middle, on the screen.
inline QPoint middleOf(QWidget *menu, const QRect &rect)
{
    return menu->mapToGlobal(rect.center());
}

} // namespace person

// The grid's rows that the window shows whole or in part.
inline int rowsInView(HexGridView *grid)
{
    const int last = grid->rowAt(grid->viewport()->height() - 1);
    return (last < 0 ? grid->model()->rowCount() - 1 : last) - grid->rowAt(0) + 1;
}

// What a person does, one step after another: each step waits until the
// person would see what it needs (a window with the keyboard, a text), then
// acts. The steps run from a timer, so they go on inside the message boxes'
// and dialogs' own event loops.
class Steps : public QObject {
public:
    Steps()
    {
        m_timer.setInterval(20);
        connect(&m_timer, &QTimer::timeout, this, &Steps::poll);
    }

    Steps &when(const QString &what, std::function<bool()> ready, std::function<void()> act = {})
    {
        m_steps.push_back({what, std::move(ready), std::move(act)});
        return *this;
    }

    // Runs the steps; true when all ran. After `timeoutMs` the open boxes
    // and dialogs are closed and waitingFor() says for what it waited.
    bool run(int timeoutMs = 60000)
    {
        m_timeoutMs = timeoutMs;
        m_clock.start();
        m_timer.start();
        const bool ended = QTest::qWaitFor([this] { return m_steps.empty() || m_gaveUp; }, timeoutMs + 30000);
        m_timer.stop();
        return ended && m_steps.empty();
    }
    QString waitingFor() const { return m_steps.empty() ? QString() : m_steps.front().what; }

private:
    struct Step {
        QString what;
        std::function<bool()> ready;
        std::function<void()> act;
    };

    void poll()
    {
        if (m_busy || m_gaveUp)
            return;
        m_busy = true;
        while (!m_steps.empty() && m_steps.front().ready()) {
            const std::function<void()> act = m_steps.front().act;
            m_steps.pop_front();
            if (act)
                act();
        }
        if (!m_steps.empty() && m_clock.elapsed() > m_timeoutMs) {
            m_gaveUp = true;
            while (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
        }
        m_busy = false;
    }

    std::deque<Step> m_steps;
    QTimer m_timer;
    QElapsedTimer m_clock;
    int m_timeoutMs = 60000;
    bool m_busy = false;
    bool m_gaveUp = false;
};

// The window on a desk with a simulated box on COM1 and a folder of files.
struct Desk {
    IsolatedSettings settings;
    QTemporaryDir files;
    SimulatedBox box;
    std::unique_ptr<BoxOnPty> sim;
    QSerialPortAdapter port;
    std::vector<int> waits;
    std::unique_ptr<MainWindow> window;
    QString com1; // another device for COM1 than the box
    LineTiming timing; // the box's line, set before start

    // Starts the box, then the window with the stored port and chip (none:
    // the program's defaults) and a file to open at start; true once the
    // window has the keyboard.
    bool start(const QString &storedPort, const QString &storedChip = {}, const QString &startFile = {})
    {
        if (!plugInBox())
            return false;
        IsolatedSettings::storePort(storedPort);
        if (!com1.isEmpty())
            openProgramSettings()->setValue(QStringLiteral("Ports/COM1"), com1);
        if (!storedChip.isEmpty())
            openProgramSettings()->setValue(QStringLiteral("Chip"), storedChip);
        window = std::make_unique<MainWindow>(port, std::make_unique<QuickClock>(waits));
        if (!startFile.isEmpty())
            window->openAfterStartUp(startFile);
        window->show();
        // A person starts once the caption says that the box is ready.
        return QTest::qWaitFor(
            [this] {
                return window->startedUp() && window->isActiveWindow()
                       && window->windowTitle() == Text(TextKey::SMainCaption);
            },
            30000);
    }

    // A box on a new pseudo-terminal, mapped to COM1.
    bool plugInBox()
    {
        sim = std::make_unique<BoxOnPty>(box);
        QString error;
        if (!sim->start(timing, BoxFault{}, &error))
            return false;
        openProgramSettings()->setValue(QStringLiteral("Ports/COM1"), sim->path());
        return true;
    }

    ~Desk()
    {
        window.reset();
        port.close();
        if (sim)
            sim->stop();
    }

    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = files.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    bool windowHasKeyboard() const { return window->isActiveWindow() && !QApplication::activeModalWidget(); }

    // The file dialog that has the keyboard: types the path and presses
    // Enter. The file dialogs themselves are tried by the shell tests in
    // this folder; here they only take a name, without the completion
    // popup, whose timing is the dialog's own.
    void enterFileName(Steps &steps, const QString &path)
    {
        auto dialog = std::make_shared<QPointer<QFileDialog>>();
        const auto nameField = [dialog] {
            return *dialog ? (*dialog)->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")) : nullptr;
        };
        steps.when(QStringLiteral("a file dialog with the keyboard in its name field"),
                   [dialog, nameField] {
                       *dialog = person::active<QFileDialog>();
                       QLineEdit *edit = nameField();
                       if (!edit || !edit->hasFocus())
                           return false;
                       edit->setCompleter(nullptr);
                       return true;
                   },
                   [path] { person::type(path); })
            .when(QStringLiteral("the name typed into the file dialog"),
                  [nameField, path] { return nameField() && nameField()->text() == path; },
                  [] { person::key(QStringLiteral("Return")); })
            .when(QStringLiteral("the file dialog closed"), [dialog] { return !*dialog || !(*dialog)->isVisible(); });
    }

    // Ctrl+O (Ctrl+S) in the main window, then the path into the dialog.
    void openFile(Steps &steps, const QString &path) { fileCommand(steps, QStringLiteral("ctrl+o"), path); }
    void saveFile(Steps &steps, const QString &path) { fileCommand(steps, QStringLiteral("ctrl+s"), path); }

    // The message box that has the keyboard: keeps its text and answers
    // with `keys`.
    void answerBox(Steps &steps, QString *text, const QString &keys, QMessageBox::StandardButton *preset = nullptr)
    {
        steps.when(QStringLiteral("a message box with the keyboard"),
                   [text, preset] {
                       auto *box = person::active<QMessageBox>();
                       if (!box)
                           return false;
                       *text = box->text();
                       if (preset)
                           *preset = box->standardButton(box->defaultButton());
                       return true;
                   },
                   [keys] { person::key(keys); })
            .when(QStringLiteral("the message box closed"), [] { return !person::active<QMessageBox>(); });
    }

    // A function key opens an operation dialog; Tab and Enter start it
    // (退出 has the focus first).
    void runOperation(Steps &steps, const QString &functionKey, const QString &dialogName)
    {
        steps.when(QStringLiteral("the main window with the keyboard"), [this] { return windowHasKeyboard(); },
                   [functionKey] { person::key(functionKey); })
            .when(QStringLiteral("the dialog ") + dialogName + QStringLiteral(" with the keyboard"),
                  [dialogName] {
                      QWidget *window = QApplication::activeWindow();
                      return window && window->isVisible() && window->objectName() == dialogName;
                  },
                  [] { person::key(QStringLiteral("Tab Return")); });
    }

    // Clicks through the menus with the mouse once the main window has the
    // keyboard: `path` begins with an item of the menu bar, each next one is
    // an item of the menu the one before it opens, and the last is chosen.
    Steps &clickMenus(Steps &steps, const std::vector<QAction *> &path)
    {
        QAction *top = path.front();
        steps.when(QStringLiteral("the main window with the keyboard"), [this] { return windowHasKeyboard(); },
                   [this, top] {
                       QMenuBar *bar = window->menuBar();
                       person::click(person::middleOf(bar, bar->actionGeometry(top)));
                   });
        for (std::size_t i = 1; i < path.size(); ++i) {
            QAction *opened = path[i - 1];
            QAction *item = path[i];
            steps.when(QStringLiteral("the menu ") + opened->objectName() + QStringLiteral(" open"),
                       [opened] { return opened->menu()->isVisible(); },
                       [opened, item] {
                           person::click(person::middleOf(opened->menu(), opened->menu()->actionGeometry(item)));
                       });
        }
        return steps;
    }

private:
    void fileCommand(Steps &steps, const QString &keys, const QString &path)
    {
        steps.when(QStringLiteral("the main window with the keyboard"), [this] { return windowHasKeyboard(); },
                   [keys] { person::key(keys); });
        enterFileName(steps, path);
    }
};
