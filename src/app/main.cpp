// SPDX-License-Identifier: GPL-3.0-or-later
#include "QuitOnSignals.h"
#include "WindowCommandLine.h"

#include "serial/PortDoctor.h"
#include "serial/QSerialPortAdapter.h"
#include "core/Identity.h"
#include "core/ShowVersion.h"
#include "ui/frame/MainWindow.h"
#include "ui/system/PortProblemText.h"
#include "ui/frame/UiFont.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // The help and the version need no display: answered before the window
    // system is opened, in English as Qt's own parts of the help are.
    if (asksForHelpOrVersion(argc, argv)) {
        QCoreApplication core(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("zazovod"));
        QCoreApplication::setApplicationVersion(QStringLiteral(ZAZOVOD_VERSION));
        WindowCommandLine commandLine;
        commandLine.parser.process(core);
        if (commandLine.parser.isSet(commandLine.version))
            showVersionAndLicence();
        return 0;
    }

    QApplication app(argc, argv);
    // From the start on: a signal before the event loop runs ends it as
    // soon as it starts.
    quitOnStopSignals(app);
    QApplication::setApplicationName(QString::fromUtf8(kApplicationTitle));
    QApplication::setDesktopFileName(QString::fromLatin1(kDesktopEntryName));
    // Message boxes and menus show Chinese too: SimSun, or a CJK fallback.
    // The window chooses its language (and Qt's dialogs theirs) itself.
    QApplication::setFont(simSunFont(12));

    QSerialPortAdapter port;

    // One optional switch, for the run script: open another device for a
    // port for this run only, e.g. --port COM1=/path/to/simulated-box.
    WindowCommandLine commandLine;
    QCommandLineParser &parser = commandLine.parser;
    parser.process(app);
    for (const QString &mapping : parser.values(commandLine.port)) {
        const QString name = mapping.section(QLatin1Char('='), 0, 0);
        const QString device = mapping.section(QLatin1Char('='), 1);
        if (name.isEmpty() || device.isEmpty())
            parser.showHelp(2);
        port.setDeviceOverride(name, device);
    }

    // The device of each port, and why one did not open, as the command
    // line's port doctor finds them.
    PortDescriber describer;
    describer.device = [&port](const QString &name) { return port.deviceFor(name); };
    describer.whyNotOpened = [&port](const QString &name) {
        const PortFacts facts = probeDevice(name, port.deviceFor(name));
        return failedOpenReason(facts, diagnosePort(facts));
    };

    MainWindow window(port, nullptr, nullptr, std::move(describer));
    // A logout or a launcher's end closes the window as a close does.
    beforeQuittingOnSignal([&window] { window.closeWithoutQuestion(); });
    // The desktop may pass several files; the image holds one.
    if (const QStringList files = parser.positionalArguments(); !files.isEmpty())
        window.openAfterStartUp(files.constFirst());
    window.show();
    return app.exec();
}
