// The connection to a Firebird server on 127.0.0.1 that restarts, stops, or never answers.

#include "TestServer.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTest>

#include <memory>

using namespace orv;
using orv::test::TestServer;

class TestServerConnection : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void aLostConnectionIsSaidAndTheNextStatementAttachesAgain();
    void aServerThatNeverAnswersIsGivenUp();
    void aServerDatabaseThatExistsIsSaidInPortuguese();

private:
    std::unique_ptr<TestServer> m_server;
};

void TestServerConnection::initTestCase()
{
    m_server = std::make_unique<TestServer>();
    if (!m_server->isRunning())
        QFAIL(qPrintable(m_server->error()));
}

void TestServerConnection::aLostConnectionIsSaidAndTheNextStatementAttachesAgain()
{
    const QString insert = QStringLiteral("INSERT INTO t VALUES (:p_n)");
    const QString count = QStringLiteral("SELECT COUNT(*) AS n FROM t");
    auto db = Database::create(m_server->settings(QStringLiteral("LOST.FDB")));
    db->exec(QStringLiteral("CREATE TABLE t (n INTEGER NOT NULL PRIMARY KEY)"));
    db->exec(insert, {{"p_n", 1}});
    QCOMPARE(db->queryOne(count)->toInt(u"n"), 1);

    const auto fails = [&](const std::function<void()>& statement, const char* start) {
        try {
            statement();
        } catch (const DatabaseError& error) {
            QVERIFY2(error.isConnectionLost(), error.what());
            QVERIFY2(QString::fromUtf8(error.what()).startsWith(QString::fromUtf8(start)), error.what());
            // The detail in Portuguese, then the client's own text.
            const QString meaning = connectionLostMeaning(error.codes());
            QVERIFY2(!meaning.isEmpty(), error.what());
            QVERIFY2(QString::fromUtf8(error.what())
                         .contains(QStringLiteral("Erro ocorrido:\r") + meaning + QLatin1Char('\r')),
                     error.what());
            return;
        }
        QFAIL("the statement did not fail");
    };

    // Restarted under the program: said once in Portuguese, the write not retried behind its back.
    QVERIFY2(m_server->restart(), qPrintable(m_server->error()));
    fails([&] { db->exec(insert, {{"p_n", 2}}); }, "A conexão com o banco de dados foi perdida");
    QVERIFY(db->connectionLost());
    QCOMPARE(db->queryOne(count)->toInt(u"n"), 1);
    QCOMPARE(db->preparedStatementCount(), 1); // prepared again on the new attachment
    db->exec(insert, {{"p_n", 2}});

    // Stopped: every statement says so until it is back, then the work goes on.
    m_server->stop();
    fails([&] { db->queryOne(count); }, "A conexão com o banco de dados foi perdida");
    fails([&] { db->queryOne(count); }, "Não foi possível restabelecer a conexão");
    QVERIFY2(m_server->start(), qPrintable(m_server->error()));
    QCOMPARE(db->queryOne(count)->toInt(u"n"), 2);
    QVERIFY(!db->connectionLost());
}

// The server's own refusal to create a database that is there already comes after a Portuguese sentence.
void TestServerConnection::aServerDatabaseThatExistsIsSaidInPortuguese()
{
    const ConnectionSettings settings = m_server->settings(QStringLiteral("TWICE.FDB"));
    Database::create(settings).reset();
    try {
        Database::create(settings);
        QFAIL("a database that exists was created again");
    } catch (const DatabaseError& error) {
        const QString expected = QStringLiteral("O banco de dados %1 já existe.\r").arg(settings.database);
        QVERIFY2(error.message().startsWith(expected), error.what());
        QVERIFY2(error.message().size() > expected.size(), error.what()); // the server's own text after it
    }
}

void TestServerConnection::aServerThatNeverAnswersIsGivenUp()
{
    // The system accepts the connection into the backlog; nobody ever answers on it.
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
    ConnectionSettings settings;
    settings.database = QStringLiteral("127.0.0.1/%1:/nowhere/ORV.FDB").arg(silent.serverPort());
    settings.password = QStringLiteral("x");
    settings.connectTimeoutSeconds = 1;
    QElapsedTimer waited;
    waited.start();
    try {
        Database::attach(settings);
        QFAIL("attached to a server that never answers");
    } catch (const DatabaseError& error) {
        QVERIFY2(error.isConnectionLost(), error.what());
    }
    // The client's own wait is 180 s; the station's setting bounds it (a generous margin, not a timing).
    QVERIFY2(waited.elapsed() < 30000, qPrintable(QString::number(waited.elapsed())));
}

QTEST_GUILESS_MAIN(TestServerConnection)
#include "tst_serverconnection.moc"
