// A database upgraded from before the journal: the verifier covers what was recorded since the upgrade and
// says from when. Receipts stored before it are not covered (nor changes to them); a batch begun before it
// and continued after has its later receipts covered, and its older ones paid afterwards are checked against
// the payment's event; a batch closed after it seals what it holds.

#include "ReceiptFixture.h"
#include "TestDatabase.h"
#include "cashier/receipt/BatchStore.h"
#include "cashier/receipt/ReceiptStore.h"
#include "data/Journal.h"
#include "data/JournalVerifier.h"
#include "data/SchemaScript.h"
#include "data/SchemaVersions.h"

#include <QTemporaryDir>
#include <QTest>

using namespace orv;
using namespace orv::cashier;
using namespace orv::test;
using namespace Qt::StringLiterals;

namespace {

const BatchKey earlier{1, 2, QDate(2026, 11, 30)};
const BatchKey continued{1, 2, QDate(2026, 12, 1)};

void storeBeforeTheJournal(Database& db, const BatchKey& batch, int receipts)
{
    db.exec(u"INSERT INTO caixa_lotes VALUES (:p_caixa, :p_operador, :p_data, '08:00:00', 'A', NULL, NULL, "
            u"NULL)"_s,
            {{"p_caixa", batch.desk}, {"p_operador", batch.operatorCode}, {"p_data", batch.date}});
    for (int sequence = 1; sequence <= receipts; ++sequence)
        db.exec(u"INSERT INTO caixa_lancamentos (cla_caixa, cla_operador, cla_data, cla_sequencia, cla_receita, "
                u"cla_operacao, cla_movimento, cla_valor, cla_vr_total) VALUES (:p_caixa, :p_operador, :p_data, "
                u":p_seq, 1, 'CB', 'N', 10, 10)"_s,
                {{"p_caixa", batch.desk},
                 {"p_operador", batch.operatorCode},
                 {"p_data", batch.date},
                 {"p_seq", sequence}});
}

NewReceipt receipt(const BatchKey& batch, int sequence, Money total)
{
    NewReceipt r = test::plainReceipt(batch, sequence, 1, total);
    r.payment = u"D"_s;
    return r;
}

QStringList kindsAndReceipts(const journal::Verification& result)
{
    QStringList found;
    for (const journal::Finding& f : result.findings)
        found << u"%1 %2"_s.arg(f.kind).arg(f.sequence.value_or(0));
    return found;
}

} // namespace

class TestVerifyUpgraded : public QObject
{
    Q_OBJECT

private slots:
    void coversWhatWasRecordedSinceTheUpgrade();
    void aBatchFromBeforeTheJournalHasItsSummaryRowsChecked();
};

void TestVerifyUpgraded::coversWhatWasRecordedSinceTheUpgrade()
{
    TestDatabase fixture(TestDatabase::Content::Empty);
    runSqlScript(fixture.db(), releasedSchema(2));
    storeBeforeTheJournal(fixture.db(), earlier, 2);
    storeBeforeTheJournal(fixture.db(), continued, 3);
    {
        const journal::Verification before = journal::verify(fixture.db());
        QCOMPARE(before.coverage, journal::Coverage::BeforeJournal);
        QVERIFY(before.findings.isEmpty());
    }
    fixture.db().disconnect();
    QTemporaryDir backups;
    schema::UpgradeOptions options;
    options.station = u"TESTE"_s;
    options.backupFolder = backups.path();
    const QDateTime upgradeStarted = QDateTime::currentDateTimeUtc().addSecs(-1);
    schema::upgrade(fixture.settings(), options);
    fixture.db().reconnect();
    Database& db = fixture.db();

    journal::Verification result = journal::verify(db);
    QCOMPARE(result.coverage, journal::Coverage::Covered);
    QVERIFY(result.since >= upgradeStarted);
    QVERIFY2(result.coverageText.startsWith(u"verificação cobre desde "_s + journal::instantText(result.since) + u';'),
             qPrintable(result.coverageText));
    QCOMPARE(kindsAndReceipts(result), QStringList());

    // The batch goes on: a receipt of its own, and an older one paid now.
    ReceiptStore store(db);
    store.insert(receipt(continued, 4, Money::fromReais(25)));
    store.storePayment(continued, 4, u"D"_s, Money(), Money::fromReais(25));
    store.storePayment(continued, 2, u"C"_s, Money(), Money::fromReais(10));
    const QList<journal::Event> chain = journal::readChain(db, journal::batchChain(continued));
    QCOMPARE(chain.first().field(u"anteriores"_s), u"3"_s);
    // The earlier batch, untouched since before the journal, is closed now.
    BatchStore(db).close(earlier, QDate(2026, 12, 1), QTime(18, 0));
    result = journal::verify(db);
    QCOMPARE(kindsAndReceipts(result), QStringList());
    QCOMPARE(result.chains, 3);

    // Receipts before the journal are held to the baseline the upgrade sealed; the ones it describes, to
    // their events.
    const auto set = [&db](const BatchKey& batch, int sequence, const QString& assignment) {
        db.exec(u"UPDATE caixa_lancamentos SET %1 WHERE cla_caixa = :p_caixa AND cla_operador = :p_operador AND "
                u"cla_data = :p_data AND cla_sequencia = :p_seq"_s.arg(assignment),
                {{"p_caixa", batch.desk}, {"p_operador", batch.operatorCode}, {"p_data", batch.date},
                 {"p_seq", sequence}});
    };
    set(earlier, 1, u"cla_valor = 11"_s);
    set(continued, 1, u"cla_valor = 11"_s);
    QCOMPARE(kindsAndReceipts(journal::verify(db)), (QStringList{u"base-alterada 1"_s, u"base-alterada 1"_s}));
    set(continued, 2, u"cla_pagto = 'D'"_s);
    set(continued, 4, u"cla_valor = 26"_s);
    QCOMPARE(kindsAndReceipts(journal::verify(db)),
             (QStringList{u"base-alterada 1"_s, u"lancamento-alterado 2"_s, u"lancamento-alterado 4"_s,
                          u"base-alterada 1"_s}));
}

// CAIXA_RESUMO_LANCTOS, which the reports add up, is set against the receipts of every batch, those from
// before the journal too.
void TestVerifyUpgraded::aBatchFromBeforeTheJournalHasItsSummaryRowsChecked()
{
    TestDatabase fixture(TestDatabase::Content::Empty);
    runSqlScript(fixture.db(), releasedSchema(2));
    storeBeforeTheJournal(fixture.db(), earlier, 2);
    fixture.db().disconnect();
    QTemporaryDir backups;
    schema::UpgradeOptions options;
    options.station = u"TESTE"_s;
    options.backupFolder = backups.path();
    schema::upgrade(fixture.settings(), options);
    fixture.db().reconnect();
    Database& db = fixture.db();
    QCOMPARE(kindsAndReceipts(journal::verify(db)), QStringList());

    db.exec(u"UPDATE caixa_resumo_lanctos SET car_valor = car_valor - 10"_s);

    QVERIFY2(kindsAndReceipts(journal::verify(db)).contains(u"resumo-alterado 0"_s),
             qPrintable(kindsAndReceipts(journal::verify(db)).join(u", "_s)));
}

QTEST_GUILESS_MAIN(TestVerifyUpgraded)
#include "tst_verifyupgraded.moc"
