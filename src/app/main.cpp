#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ORV - CAIXA"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("ORV - Sistema de Orvalis - CAIXA"));
    window.showMaximized();
    return app.exec();
}
