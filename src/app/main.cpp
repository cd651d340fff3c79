#include "app/AppFolder.h"
#include "data/Database.h"
#include "data/SessionSettings.h"
#include "data/StationConfig.h"
#include "ui/Messages.h"

#include <QApplication>
#include <QDir>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ORV - CAIXA"));

    orv::SessionSettings& session = orv::sessionSettings();
    orv::StationConfig station(orv::programFolder());
    const orv::StationStartup startup = station.readStartup();
    startup.applyTo(session);
    if (startup.stationPort.isEmpty())
        orv::showMessage(nullptr, QStringLiteral("Porta de comunicação não configurada."),
                         orv::MsgIcon::Error);

    std::unique_ptr<orv::Database> db;
    try {
        db =
            orv::Database::attach({session.databasePath, station.databaseUser(), station.databasePassword()});
    } catch (const orv::DatabaseError& e) {
        orv::showMessage(
            nullptr,
            QStringLiteral("Não foi possível conectar ao banco de dados.\r\rVerifique as configurações "
                           "do banco de dados no arquivo 'CAIXA.INI' localizado na pasta do "
                           "aplicativo.\r\rErro ocorrido:\r") +
                e.serverText(),
            orv::MsgIcon::Error);
        return 1;
    }

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("ORV - Sistema de Orvalis - CAIXA"));
    window.showMaximized();
    if (qEnvironmentVariableIsSet("ORV_QUIT_WHEN_SHOWN")) // start-up benchmark: stop at the first window
        QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
    return app.exec();
}
