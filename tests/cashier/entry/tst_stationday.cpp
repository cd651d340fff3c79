// A cashier's whole day on the treasury's server, attached as a station user holding only CAIXA_OPERADOR:
// the batch opened, receipts recorded and paid (in cash, by PIX), a reversal, a correction, the drawer
// counted at the closing, the reports a cashier prints; the journal verifies clean afterwards. A right the
// role lacks fails here instead of at a counter.

#include "EntryStation.h"
#include "StationUsers.h"
#include "TestServer.h"
#include "closing/summary/DrawerCountStore.h"
#include "data/JournalVerifier.h"
#include "data/SchemaScript.h"
#include "data/SchemaVersions.h"
#include "pix/PixStore.h"
#include "reports/catalog/BatchReports.h"

#include <QTest>

using namespace orv;
using namespace orv::test;
using namespace Qt::StringLiterals;

namespace {

const BatchKey batch{1, 2, QDate(2026, 12, 1)};

// The owner's part: the database, the organization, PIX and the count at closing.
void prepareDatabase(const TestServer& server)
{
    auto owner = Database::create(server.settings(u"ORV.FDB"_s));
    schema::createSchema(*owner, u"SERVIDOR"_s);
    runSqlScript(*owner, builtInScript(u"demo"_s));
    closing::DrawerCountStore(*owner).setCountingOn(true);
    pix::PixStore(*owner).saveSettings(pix::PixSettings{pix::KeyKind::Cnpj, u"12345678000195"_s,
                                                        u"PREF MUN DE CORVELINA"_s, u"CORVELINA"_s});
}

// A station attached with `settings` whose drawer, counted at each closing, holds what is expected.
std::unique_ptr<Station> countingStation(const ConnectionSettings& settings)
{
    auto station = std::make_unique<Station>(Database::attach(settings));
    station->entry().setDrawerCountAsker([](const closing::DrawerCount& asked) {
        closing::DrawerCount count;
        count.expected = asked.expected;
        count.cheques = asked.expected;
        return std::optional(count);
    });
    return station;
}

void closeTheBatch(Station& station)
{
    station.prompter().answer(u"Deseja realmente FECHAR este lote?"_s, true);
    station.entry().closeBatch();
}

QStringList errorsSaid(Station& station)
{
    return station.said().filter(QRegularExpression(u"^!"_s));
}

QStringList findings(Database& db)
{
    QStringList lines;
    for (const journal::Finding& f : journal::verify(db).findings)
        lines << f.kind + u": "_s + f.text;
    return lines;
}

} // namespace

class TestStationDay : public QObject
{
    Q_OBJECT

private slots:
    void aCashierWorksADayWithTheOperatorRole();
    void theSupervisorReopensABatchTheOperatorCannot();
};

void TestStationDay::aCashierWorksADayWithTheOperatorRole()
{
    TestServer server;
    QVERIFY2(server.isRunning(), qPrintable(server.error()));
    prepareDatabase(server);
    const ConnectionSettings cashier = stationUser(server, u"ORV.FDB"_s, u"CX01"_s, u"CAIXA_OPERADOR"_s);
    const std::unique_ptr<Station> desk = countingStation(cashier);
    Station& station = *desk;
    station.openTheBatch();
    station.record(10000);
    station.pay(u"100,00"_s);
    station.record(25000);
    station.pay(u"300,00"_s);
    station.reverse(cashier::Movement::Reversal, 1, {true, false});
    station.pay(u"0,00"_s);
    // The instalment corrected on the receipt's tax page.
    station.entry().chooseRow(1);
    station.entry().startCorrection();
    station.entry().form().instalment = u"7"_s;
    station.prompter().answer({true});
    station.entry().saveCorrection();
    QVERIFY(station.entry().pixOffered());
    station.record(4000);
    station.takeAmount(u"40,00"_s);
    station.prompter().answer({true}); // "Pagamento PIX recebido?"
    station.entry().payByPix();
    closeTheBatch(station);
    const QStringList errors = errorsSaid(station);
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));

    Database& db = station.db();
    QCOMPARE(db.queryOne(u"SELECT clo_situacao FROM caixa_lotes"_s)->toString(u"clo_situacao"), u"F"_s);
    QCOMPARE(db.queryOne(u"SELECT COUNT(*) AS n FROM caixa_conferencia"_s)->toInt(u"n"), 1);
    QCOMPARE(station.receipt(2)->toInt(u"cla_parcela"), 7);
    QVERIFY(!station.receipt(1)->isNull(u"cla_estorno"));
    QCOMPARE(db.queryOne(u"SELECT COUNT(*) AS n FROM caixa_pix"_s)->toInt(u"n"), 1);

    // The reports a cashier prints at the end of the day.
    const QDateTime now(QDate(2026, 12, 1), QTime(18, 0));
    for (const reports::ReportResult& report :
         {reports::lancamentosCaixa(db, u"9999"_s, batch, now), reports::lancamentosCodBarras(db, batch, now),
          reports::resumoCaixa(db, batch, now)}) {
        QCOMPARE(report.outcome, reports::Outcome::Prepared);
        QVERIFY(report.prepared.pageCount > 0);
    }

    // The journal, read by the owner, holds the whole day and nothing differs.
    auto owner = Database::attach(server.settings(u"ORV.FDB"_s));
    const QStringList differences = findings(*owner);
    QVERIFY2(differences.isEmpty(), qPrintable(differences.join(u'\n')));
    QVERIFY(journal::verify(*owner).events > 8);
}

// Reopening is the supervisor's: the operator's connection is refused with nothing written; the supervisor
// reopens, records and closes again, and verifies the journal as the owner would.
void TestStationDay::theSupervisorReopensABatchTheOperatorCannot()
{
    TestServer server;
    QVERIFY2(server.isRunning(), qPrintable(server.error()));
    prepareDatabase(server);
    const ConnectionSettings cashier = stationUser(server, u"ORV.FDB"_s, u"CX01"_s, u"CAIXA_OPERADOR"_s);
    const ConnectionSettings treasurer = stationUser(server, u"ORV.FDB"_s, u"TES01"_s, u"CAIXA_SUPERVISOR"_s);
    auto owner = Database::attach(server.settings(u"ORV.FDB"_s));
    const auto events = [&owner] {
        return owner->queryOne(u"SELECT COUNT(*) AS n FROM caixa_jornal"_s)->toInt(u"n");
    };
    {
        auto station = countingStation(cashier);
        station->openTheBatch();
        station->record(10000);
        station->pay(u"100,00"_s);
        closeTheBatch(*station);
        QVERIFY(errorsSaid(*station).isEmpty());
        const qint64 before = events();
        station->openBatch(batch.desk, batch.operatorCode, batch.date, {});
        station->prompter().answer({true}); // "Deseja realmente reabrir este lote?"
        bool refused = false;
        try {
            station->entry().reopenBatch();
        } catch (const DatabaseError& e) {
            refused = true;
            QVERIFY2(isNoPermission(e), qPrintable(e.serverText()));
            // Said in Portuguese first, the engine's own text after it.
            QVERIFY2(e.message().startsWith(u"O usuário CX01 do banco de dados não tem permissão para esta "
                                            u"operação (papel CAIXA_OPERADOR): peça ao administrador"_s),
                     qPrintable(e.message()));
        }
        QVERIFY(refused);
        QCOMPARE(owner->queryOne(u"SELECT clo_situacao FROM caixa_lotes"_s)->toString(u"clo_situacao"),
                 u"F"_s);
        QCOMPARE(events(), before);
        // Nor is the batch left marked in use by the station that could not reopen it.
        QCOMPARE(owner->queryOne(u"SELECT COUNT(*) AS n FROM caixa_aberto"_s)->toInt(u"n"), 0);
    }
    {
        auto station = countingStation(treasurer);
        station->openBatch(batch.desk, batch.operatorCode, batch.date, {});
        station->prompter().answer({true});
        station->entry().reopenBatch();
        station->record(2000);
        station->pay(u"20,00"_s);
        closeTheBatch(*station);
        const QStringList errors = errorsSaid(*station).filter(QRegularExpression(u"^(?!.*FECHADO)"_s));
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
        QCOMPARE(owner->queryOne(u"SELECT COUNT(*) AS n FROM caixa_conferencia"_s)->toInt(u"n"), 2);
        QVERIFY(!owner->queryOne(u"SELECT clo_reaberto FROM caixa_lotes"_s)->isNull(u"clo_reaberto"));

        const QStringList differences = findings(station->db());
        QVERIFY2(differences.isEmpty(), qPrintable(differences.join(u'\n')));
        QCOMPARE(journal::verify(station->db()).events, journal::verify(*owner).events);
    }
}

QTEST_MAIN(TestStationDay)
#include "tst_stationday.moc"
