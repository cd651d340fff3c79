// The floor of the start-up benchmark: a bare Qt window, shown and closed; given a database path, it opens
// the database first, as the program must.
#include "data/Database.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    std::unique_ptr<orv::Database> db;
    if (argc > 1) {
        db = orv::Database::attach({QString::fromLocal8Bit(argv[1]), QStringLiteral("SYSDBA"), {}});
        db->serverDate();
    }
    QMainWindow window;
    window.showMaximized();
    QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
    return app.exec();
}
