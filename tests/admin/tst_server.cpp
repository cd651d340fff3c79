/*
 * Starts one Firebird server through TestServer for all tests, and fails at once if it is not
 * running. One test runs set-db-password and init-db through a caixa.ini that names a database on
 * that server. Another opens two connections to one database and checks that each sees the other's
 * committed rows, and that a primary key stops both from opening the same batch. A third checks
 * that a refused login's error text never contains the password. The local admin keeps only the
 * status and standard error.
 */
#include "TestServer.h"

#include "AdminRun.h"
#include "data/StationConfig.h"

#include <QFile>
#include <QTest>

#include <memory>

using namespace orv;
using orv::test::TestServer;

namespace {

// The exit status, and what the command wrote on standard error.
std::pair<int, QString> admin(const QStringList& arguments, const QString& input = {})
{
    const test::AdminRun run = test::admin(arguments, input);
    return {run.status, run.err};
}

} // namespace

// Several workstations on one Firebird server, as at the treasury.
class TestServerStations : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void initDbCreatesTheDatabaseOnTheServerWithTheStationPassword();
    void aRowCommittedByOneStationIsSeenByTheNextStatementOfAnother();
    void aWrongPasswordIsRefusedWithoutEchoingIt();

private:
    std::unique_ptr<TestServer> m_server;
};

void TestServerStations::initTestCase()
{
    // Later tests call m_server without checking it, so a server that did not start stops the run
    // here.
    m_server = std::make_unique<TestServer>();
    if (!m_server->isRunning())
        QFAIL(qPrintable(m_server->error()));
}

void TestServerStations::initDbCreatesTheDatabaseOnTheServerWithTheStationPassword()
{
    QTemporaryDir station;
    const QString ini = station.filePath(QStringLiteral("caixa.ini"));
    QFile file(ini);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The ini names only the database; the password is stored next by set-db-password, which reads
    // it from standard input.
    file.write("[Banco]\nCaixaBD=" + m_server->databaseName(QStringLiteral("ORV.FDB")).toUtf8() + "\n");
    file.close();

    QCOMPARE(admin({"--config", ini, "set-db-password"}, m_server->password() + u'\n').first, 0);
    const auto [created, createError] = admin({"--config", ini, "init-db", "--demo"});
    QVERIFY2(created == 0, qPrintable(createError));
    // The database now exists on the server, so a second init-db fails with status 1 instead of
    // reusing it.
    const auto [again, againError] = admin({"--config", ini, "init-db"});
    QCOMPARE(again, 1); // exists on the server: refused
    QVERIFY2(againError.contains(QStringLiteral("Não foi possível criar o banco de dados")), qPrintable(againError));

    // The demonstration data holds three rows of type P in bancos.
    auto db = Database::attach(m_server->settings(QStringLiteral("ORV.FDB")));
    QCOMPARE(
        db->queryOne(QStringLiteral("SELECT COUNT(*) AS n FROM bancos WHERE bco_tipo = 'P'"))->toInt(u"n"),
        3);
}

void TestServerStations::aRowCommittedByOneStationIsSeenByTheNextStatementOfAnother()
{
    {
        // The table is created in a block, so this connection is gone before the two station
        // connections attach.
        auto creator = Database::create(m_server->settings(QStringLiteral("STATIONS.FDB")));
        creator->exec(
            QStringLiteral("CREATE TABLE caixa_aberto (cab_caixa INTEGER NOT NULL, cab_operador INTEGER "
                           "NOT NULL, cab_data DATE NOT NULL, PRIMARY KEY (cab_caixa, cab_operador, "
                           "cab_data))"));
    }
    auto first = Database::attach(m_server->settings(QStringLiteral("STATIONS.FDB")));
    auto second = Database::attach(m_server->settings(QStringLiteral("STATIONS.FDB")));
    const QString open = QStringLiteral("INSERT INTO caixa_aberto VALUES (:p_caixa, :p_operador, :p_data)");
    const QString inUse = QStringLiteral("SELECT COUNT(*) AS n FROM caixa_aberto WHERE cab_caixa = :p_caixa");
    const Params batch{{"p_caixa", 1}, {"p_operador", 2}, {"p_data", QDate(2026, 12, 12)}};

    // Each count is a new statement on the second connection, so it sees the first connection's
    // commit without reconnecting.
    QCOMPARE(second->queryOne(inUse, {{"p_caixa", 1}})->toInt(u"n"), 0);
    first->exec(open, batch);
    QCOMPARE(second->queryOne(inUse, {{"p_caixa", 1}})->toInt(u"n"), 1);
    try {
        // The same key of desk, operator and date is inserted twice; the server must refuse the
        // second with a unique violation.
        second->exec(open, batch);
        QFAIL("the second station opened the same batch");
    } catch (const DatabaseError& e) {
        QVERIFY2(e.isUniqueViolation(), qPrintable(e.serverText()));
    }
    // The deletion must also be visible to the second connection, bringing the count back to 0.
    first->exec(QStringLiteral("DELETE FROM caixa_aberto"));
    QCOMPARE(second->queryOne(inUse, {{"p_caixa", 1}})->toInt(u"n"), 0);
}

void TestServerStations::aWrongPasswordIsRefusedWithoutEchoingIt()
{
    ConnectionSettings wrong = m_server->settings(QStringLiteral("ORV.FDB"));
    // The password differs from the server's, so attach must throw.
    wrong.password = QStringLiteral("n0t-the-Password");
    try {
        Database::attach(wrong);
        QFAIL("a wrong password was accepted");
    } catch (const DatabaseError& e) {
        QVERIFY(!e.serverText().isEmpty());
        QVERIFY(!e.serverText().contains(wrong.password));
        // Neither the server's text nor the location of the error may contain the wrong password.
        QVERIFY(!e.where().contains(wrong.password));
    }
}

QTEST_GUILESS_MAIN(TestServerStations)
#include "tst_server.moc"
