#include "serial/QSerialPortAdapter.h"
#include "ui/Identity.h"
#include "ui/MainForm.h"
#include "ui/UiFont.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(kApplicationTitle));
    // Message boxes and menus show Chinese too: SimSun, or a CJK fallback.
    QApplication::setFont(simSunFont(12));

    QSerialPortAdapter port;
    TMainForm MainForm(port);
    MainForm.show();
    return app.exec();
}
