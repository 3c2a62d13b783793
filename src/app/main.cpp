#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zazovod1.0"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Zazovod1.0"));
    window.resize(630, 405);
    window.show();
    return app.exec();
}
