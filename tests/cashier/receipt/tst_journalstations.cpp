// Stations recording at once against one Firebird server on 127.0.0.1, each a process of its own: desks in
// batches of their own, two desks in one batch (the second takes it over as an administrator frees it),
// and meanwhile two closing desks opening and closing eight batches each, whose events go into the global
// chain too.
// Afterwards no chain is forked (numbers unique and without a gap, each naming the previous event), every
// receipt and payment has its event, each desk's perpetual total is the sum of its closings, and the
// verifier finds nothing.

#include "JournalDesk.h"
#include "TestServer.h"
#include "data/SchemaScript.h"
#include "data/SchemaVersions.h"

#include <QTest>

using namespace orv;
using namespace orv::test;
using namespace orv::test::journaldesk;

namespace {

struct Station
{
    QString name;
    std::unique_ptr<QProcess> process;
    QByteArray output;
};

} // namespace

class TstJournalStations : public QObject
{
    Q_OBJECT

private slots:
    void stationsAtOnceNeverForkAChain();
};

void TstJournalStations::stationsAtOnceNeverForkAChain()
{
    TestServer server;
    QVERIFY2(server.isRunning(), qPrintable(server.error()));
    const QString file = QStringLiteral("JOURNAL.FDB");
    {
        auto db = Database::create(server.settings(file));
        schema::createSchema(*db, QStringLiteral("TESTE"));
        runSqlScript(*db, builtInScript(QStringLiteral("demo"))); // revenue 2 counts in the closings' totals
    }
    const QString database = server.databaseName(file);
    const int receipts = 30;
    std::vector<Station> stations;
    // Desk 12 twice: one batch for two stations.
    for (const int desk : {11, 12, 12, 13})
        stations.push_back({QStringLiteral("desk %1").arg(desk),
                            startHelper(deskArguments(database, {desk, 1, batchDate}, receipts,
                                                      quint32(desk + stations.size())),
                                        server.password()),
                            {}});
    for (const int desk : {21, 31})
        stations.push_back({QStringLiteral("batches of desk %1").arg(desk),
                            startHelper(closingDeskArguments(database, desk, 8), server.password()),
                            {}});
    QString problems;
    for (Station& station : stations) {
        if (!station.process->waitForFinished(300000))
            station.process->kill();
        station.output = station.process->readAllStandardOutput();
        if (station.process->exitStatus() != QProcess::NormalExit || station.process->exitCode() != 0 ||
            !station.output.endsWith("D\n"))
            problems +=
                station.name + QStringLiteral(": ") +
                QString::fromUtf8(station.output.right(100) + station.process->readAllStandardError()) +
                u'\n';
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems));

    auto db = Database::attach(server.settings(file));
    const QString problem = journalProblem(*db);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // The shared batch holds what its two desks recorded, each sequence once.
    QList<int> pair;
    for (const Station& station : stations)
        for (const QByteArray& line : station.output.split('\n'))
            if (station.name == u"desk 12" && line.startsWith("R "))
                pair << line.mid(2).toInt();
    QCOMPARE(pair.size(), 2 * receipts);
    QCOMPARE(QSet<int>(pair.cbegin(), pair.cend()).size(), pair.size()); // no sequence reported by both
    const auto count = [&](const QString& sql) { return db->queryOne(sql)->value(0).toLongLong(); };
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM caixa_lancamentos WHERE cla_caixa = 12 AND "
                                  "cla_vr_pago IS NOT NULL")),
             qint64(2 * receipts));
    QCOMPARE(count(QStringLiteral("SELECT MAX(cla_sequencia) FROM caixa_lancamentos WHERE cla_caixa = 12")),
             qint64(2 * receipts));
    // Desks 11, 12 and 13 opened theirs; 16 more were opened and closed, and each of those two desks'
    // perpetual total is the sum of its batches' totals.
    const QString global =
        QStringLiteral("SELECT COUNT(*) FROM caixa_jornal WHERE cj_cadeia = 'G' AND cj_tipo = '%1'");
    QCOMPARE(count(global.arg(journal::kind::batchOpened)), qint64(19));
    QCOMPARE(count(global.arg(journal::kind::batchClosed)), qint64(16));
    for (const int desk : {21, 31}) {
        Money sum;
        for (const Row& row : db->query(QStringLiteral("SELECT r.r_vrcaixa FROM caixa_lotes l, caixa_resumo("
                                                       "l.clo_caixa, l.clo_operador, l.clo_data) r "
                                                       "WHERE l.clo_caixa = :p_caixa"),
                                        {{"p_caixa", desk}}))
            sum += row.toMoney(u"r_vrcaixa");
        QCOMPARE(sum, Money::fromReais(8 * 10 + 28));
        const std::optional<Row> last = db->queryOne(
            QStringLiteral("SELECT FIRST 1 cj_numero FROM caixa_jornal WHERE cj_cadeia = 'G' AND cj_tipo = "
                           "'LOTE_FECHADO' AND cj_caixa = :p_caixa ORDER BY cj_cadeia DESC, cj_numero DESC"),
            {{"p_caixa", desk}});
        QVERIFY(last);
        const int number = int(last->toInt(u"cj_numero"));
        const QList<journal::Event> chain = journal::readChain(*db, journal::globalChain);
        QCOMPARE(chain.at(number - 1).field(QStringLiteral("total_perpetuo")),
                 journal::canonicalValue(QVariant::fromValue(sum)));
    }
    qInfo("%lld events in %lld chains", count(QStringLiteral("SELECT COUNT(*) FROM caixa_jornal")),
          count(QStringLiteral("SELECT COUNT(DISTINCT cj_cadeia) FROM caixa_jornal")));
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (const std::optional<int> helper = runHelper(app.arguments()))
        return *helper;
    TstJournalStations test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_journalstations.moc"
