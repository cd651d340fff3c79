// Several stations logging in and out at the same time on one server: the presence rows (ATIVOS) and the
// access log (ACESSOS) take every login, one user on two stations at once included.

#include "TestServer.h"
#include "access/SessionRecords.h"
#include "data/SchemaScript.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

#include <cstdio>

using namespace orv;
using orv::test::TestServer;

namespace {

// A station's process: logs `user` in and out `times` times as fast as it can. Arguments after "--station":
// database, user, times; the password comes from ORV_STATION_PASSWORD.
int runStation(const QStringList& args)
{
    try {
        auto db = Database::attach(
            {args[0], QStringLiteral("SYSDBA"), qEnvironmentVariable("ORV_STATION_PASSWORD")});
        for (int i = 0; i < args[2].toInt(); ++i) {
            sessionRecords::registerActiveUser(*db, args[1]);
            sessionRecords::appendAccess(*db, args[1], QStringLiteral("ENTRADA"));
            sessionRecords::appendAccess(*db, args[1], QStringLiteral("SAIDA"));
            sessionRecords::removeActiveUser(*db, args[1]);
        }
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 3;
    }
}

} // namespace

class TstSessionRecords : public QObject
{
    Q_OBJECT

private slots:
    void stationsLoggingInAtOnceAllGetIn();
};

void TstSessionRecords::stationsLoggingInAtOnceAllGetIn()
{
    TestServer server;
    QVERIFY2(server.isRunning(), qPrintable(server.error()));
    const QString file = QStringLiteral("ACCESS.FDB");
    runSqlScript(*Database::create(server.settings(file)), builtInScript(QStringLiteral("schema")));

    // Four stations, two of them with one user.
    const QStringList users{QStringLiteral("ANA"), QStringLiteral("ANA"), QStringLiteral("BETO"),
                            QStringLiteral("CAIO")};
    constexpr int times = 40;
    std::vector<std::unique_ptr<QProcess>> stations;
    for (const QString& user : users) {
        auto station = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ORV_STATION_PASSWORD"), server.password());
        station->setProcessEnvironment(environment);
        station->start(
            QCoreApplication::applicationFilePath(),
            {QStringLiteral("--station"), server.databaseName(file), user, QString::number(times)});
        stations.push_back(std::move(station));
    }
    for (const auto& station : stations) {
        QVERIFY(station->waitForFinished(240000));
        QVERIFY2(station->exitStatus() == QProcess::NormalExit && station->exitCode() == 0,
                 station->readAllStandardError().constData());
    }

    auto db = Database::attach(server.settings(file));
    const Row access = *db->queryOne(QStringLiteral("SELECT COUNT(*) AS n, COUNT(DISTINCT ace_seq) AS d, "
                                                    "MAX(ace_seq) AS m FROM acessos"));
    QCOMPARE(access.toInt(u"n"), users.size() * times * 2);
    QCOMPARE(access.toInt(u"d"), access.toInt(u"n"));
    QCOMPARE(access.toInt(u"m"), access.toInt(u"n"));
    QCOMPARE(db->queryOne(QStringLiteral("SELECT COUNT(*) FROM ativos"))->value(0).toInt(), 0);
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "--station") == 0)
        return runStation(app.arguments().mid(2));
    TstSessionRecords test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sessionrecords.moc"
