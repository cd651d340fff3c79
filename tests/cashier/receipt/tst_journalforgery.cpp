// A forger on the treasury's server who holds nothing more than the journal's INSERT (with the receipts'
// UPDATE, which no station role has) and a copy of the station's key file: the event it appends is whole and
// signed by a registered key, its chain unbroken, the receipt updated to match it, and still the verifier
// names what the event changed beyond its kind.

#include "JournalChains.h"
#include "ReceiptFixture.h"
#include "StationUsers.h"
#include "TestServer.h"
#include "cashier/receipt/BatchStore.h"
#include "cashier/receipt/ReceiptStore.h"
#include "data/Journal.h"
#include "data/JournalVerifier.h"
#include "data/SchemaVersions.h"

#include <QTest>

using namespace orv;
using namespace orv::cashier;
using namespace orv::test;
using namespace Qt::StringLiterals;

namespace {

const QDate day(2026, 12, 1);
const QString database = u"ORV.FDB"_s;

} // namespace

class TestJournalForgery : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void anEventThatLowersAnAmountIsNamed_data();
    void anEventThatLowersAnAmountIsNamed();

private:
    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<Database> m_owner;
    ConnectionSettings m_forger;
};

void TestJournalForgery::initTestCase()
{
    m_server = std::make_unique<TestServer>();
    if (!m_server->isRunning())
        QFAIL(qPrintable(m_server->error()));
    m_owner = Database::create(m_server->settings(database));
    schema::createSchema(*m_owner, u"TESTE"_s);
    m_owner->exec(u"CREATE OR ALTER USER FORJADOR PASSWORD 'Forja-7' USING PLUGIN Srp"_s);
    m_owner->exec(u"GRANT SELECT, INSERT ON caixa_jornal TO USER FORJADOR"_s);
    // What the program reads before it appends (the schema's version, the keys' look-up table).
    m_owner->exec(u"GRANT SELECT ON versao_banco TO USER FORJADOR"_s);
    m_owner->exec(u"GRANT SELECT ON caixa_jornal_chave TO USER FORJADOR"_s);
    m_owner->exec(u"GRANT SELECT, UPDATE ON caixa_lancamentos TO USER FORJADOR"_s);
    m_forger = m_server->settings(database);
    m_forger.user = u"FORJADOR"_s;
    m_forger.password = u"Forja-7"_s;
}

void TestJournalForgery::anEventThatLowersAnAmountIsNamed_data()
{
    QTest::addColumn<int>("desk"); // a batch of its own
    QTest::addColumn<QString>("kind");

    QTest::newRow("a correction of the tax panel") << 1 << journal::kind::correction;
    QTest::newRow("a payment") << 2 << journal::kind::payment;
    QTest::newRow("an accumulation's end") << 3 << journal::kind::accumulation;
}

void TestJournalForgery::anEventThatLowersAnAmountIsNamed()
{
    QFETCH(int, desk);
    QFETCH(QString, kind);
    const BatchKey batch{desk, 1, day};
    BatchStore(*m_owner).openNew(batch, QTime(8, 0));
    ReceiptStore store(*m_owner);
    store.insert(plainReceipt(batch, 1, 2, Money::fromReais(250)));
    store.storePayment(batch, 1, u"D"_s, Money(), Money::fromReais(250));
    const auto findings = [&] {
        journal::VerifyOptions options;
        options.desk = desk;
        return journal::verify(*m_owner, options);
    };
    QCOMPARE(findingLines(findings()), QStringList());

    auto forger = Database::attach(m_forger);
    // Only the journal's INSERT: what it holds cannot change an event already written.
    try {
        forger->exec(u"DELETE FROM caixa_jornal WHERE cj_cadeia = :p_cadeia"_s,
                     {{"p_cadeia", journal::batchChain(batch)}});
        QFAIL("the forger deleted events");
    } catch (const DatabaseError& e) {
        QVERIFY2(isNoPermission(e), qPrintable(e.serverText()));
    }
    appendEventLoweringReceipt(*forger, batch, 1, kind);
    // Every chain still whole, every event signed by the station's registered key.
    QCOMPARE(chainsProblem(*m_owner), QString());

    const journal::Verification result = findings();
    QCOMPARE(findingKinds(result), QStringList{journal::finding::eventExceeds});
    const journal::Finding& named = result.findings.first();
    QCOMPARE(named.batch, std::optional<BatchKey>(batch));
    QCOMPARE(named.sequence, std::optional<int>(1));
    QVERIFY2(named.text.contains(u"cla_valor de 250.0000 para 25.0000"_s), qPrintable(named.text));
    QVERIFY2(named.text.contains(kind), qPrintable(named.text));
}

QTEST_GUILESS_MAIN(TestJournalForgery)
#include "tst_journalforgery.moc"
