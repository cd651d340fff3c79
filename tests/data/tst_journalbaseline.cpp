// The baseline: a database that held batches before the journal is upgraded to it, and every row the journal
// did not describe is sealed, so that a later change to one of them is named like any other.

#include "JournalChains.h"
#include "TestDatabase.h"
#include "data/Journal.h"
#include "data/JournalBaseline.h"
#include "data/JournalVerifier.h"
#include "data/SchemaScript.h"
#include "data/SchemaVersions.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace orv;
using namespace orv::journal;

namespace {

// Builds a version-2 database that holds one closed batch from before the journal existed,
// upgrades it, and checks that the upgrade seals the batch with a single baseline event whose
// digests cover each stored row. init makes and fills a fresh database for every test and then
// runs schema::upgrade, so each test attaches to an already upgraded copy. cleanup drops the
// temporary folder between tests. The data-driven test changes one sealed row by plain SQL and
// expects exactly one finding, of the given kind and at the given sequence.
const QDate dayBefore(2026, 3, 2);

// A closed batch of desk 1, operator 1 with two receipts, the first one's paid values and its drawer count,
// stored by a program of version 2, before the journal.
void fillBeforeTheJournal(Database& db)
{
    // The date is bound once so every row shares dayBefore, which is also the date of the batch
    // chain read back later.
    const Params key{{"p_data", dayBefore}};
    db.exec(u"INSERT INTO caixa_lotes VALUES (1, 1, :p_data, '08:00:00', 'F', :p_data, '17:00:00', NULL)"_s,
            key);
    // Two receipts of 250 each: the baseline later reports 2 receipts and a total of 500.
    for (int sequence = 1; sequence <= 2; ++sequence)
        db.exec(
            u"INSERT INTO caixa_lancamentos (cla_caixa, cla_operador, cla_data, cla_sequencia, cla_receita, "
            u"cla_operacao, cla_movimento, cla_valor, cla_vr_total, cla_pagto) VALUES (1, 1, :p_data, "
            u":p_sequencia, 2, 'CB', 'N', 250, 250, 'D')"_s,
            Params(key) << Param("p_sequencia", sequence));
    // Only receipt 1 gets paid values, so the baseline holds one paid-values digest and no second
    // one.
    db.exec(u"INSERT INTO caixa_pagtos (cap_caixa, cap_operador, cap_data, cap_sequencia, cap_tipopagto1, "
            u"cap_valorpago1) VALUES (1, 1, :p_data, 1, 'D', 250)"_s,
            key);
    // Five notes of 100 give 500 counted, matching the 500 expected, with no difference.
    db.exec(u"INSERT INTO caixa_conferencia (ccf_caixa, ccf_operador, ccf_data, ccf_seq, ccf_qtd_100, "
            u"ccf_vr_esperado, ccf_vr_contado, ccf_vr_diferenca, ccf_data_conf, ccf_hora_conf) VALUES (1, 1, "
            u":p_data, 1, 5, 500, 500, 0, :p_data, '17:00:00')"_s,
            key);
}

} // namespace

class TstJournalBaseline : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void anUpgradedDatabaseIsSealedAndClean();
    void aChangeToASealedRowIsNamed_data();
    void aChangeToASealedRowIsNamed();

private:
    QTemporaryDir m_keys;
    std::unique_ptr<QTemporaryDir> m_folder;
    ConnectionSettings m_settings;
};

void TstJournalBaseline::initTestCase()
{
    // Set once for the whole run; the key directory lives as long as the test object.
    Journal::setKeyPath(m_keys.filePath(u"estacao.chave"_s));
}

void TstJournalBaseline::init()
{
    // A new folder per test, so every upgrade starts from a database without a journal.
    m_folder = std::make_unique<QTemporaryDir>();
    m_settings = ConnectionSettings{m_folder->filePath(u"ORV.FDB"_s), u"SYSDBA"_s, {}};
    {
        // Scoped so this connection closes before schema::upgrade attaches to the same file.
        const std::unique_ptr<Database> db = Database::create(m_settings);
        runSqlScript(*db, test::releasedSchema(2));
        fillBeforeTheJournal(*db);
    }
    schema::UpgradeOptions options;
    options.station = u"TESTE"_s;
    options.backupFolder = m_folder->path();
    schema::upgrade(m_settings, options);
}

void TstJournalBaseline::cleanup()
{
    m_folder.reset();
}

void TstJournalBaseline::anUpgradedDatabaseIsSealedAndClean()
{
    const std::unique_ptr<Database> db = Database::attach(m_settings);
    // The batch's chain must hold nothing but the baseline the upgrade wrote.
    const QList<Event> chain = readChain(*db, batchChain({1, 1, dayBefore}));
    QCOMPARE(chain.size(), 1);
    QCOMPARE(chain[0].kind, kind::baseline);
    QCOMPARE(chain[0].field(u"anteriores"_s), u"2"_s);
    QCOMPARE(chain[0].field(u"lancamentos"_s), u"2"_s);
    // 250 + 250 = 500, written with four decimals.
    QCOMPARE(chain[0].field(u"total"_s), u"500.0000"_s);
    const std::optional<Baseline> baseline = baselineOf(chain);
    QVERIFY(baseline);
    // Five keys: one for each of the two receipts, the one paid-values row, the one count and the
    // batch itself.
    QCOMPARE(QSet<QString>(baseline->digests.keyBegin(), baseline->digests.keyEnd()),
             (QSet<QString>{u"l1"_s, u"l2"_s, u"p1"_s, u"c1"_s, u"lote"_s}));
    // The global chain must also carry exactly one baseline, not one per batch.
    int globalBaselines = 0;
    for (const Event& e : readChain(*db, globalChain))
        globalBaselines += e.kind == kind::baseline;
    QCOMPARE(globalBaselines, 1);
    QCOMPARE(test::chainsProblem(*db), QString());
    const Verification result = verify(*db);
    QVERIFY2(result.findings.isEmpty(), qPrintable(test::findingLines(result).join(u'\n')));
}

void TstJournalBaseline::aChangeToASealedRowIsNamed_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("sequence"); // 0: the batch itself

    // Every direct change to an existing row is expected to be reported as a changed baseline.
    const QString sealed = finding::baselineChanged;
    QTest::newRow("receipt lowered")
        << u"UPDATE caixa_lancamentos SET cla_vr_total = 25 WHERE cla_sequencia = 2"_s << sealed << 2;
    QTest::newRow("receipt removed") << u"DELETE FROM caixa_lancamentos WHERE cla_sequencia = 2"_s << sealed
                                     << 2;
    QTest::newRow("paid values changed") << u"UPDATE caixa_pagtos SET cap_valorpago1 = 25"_s << sealed << 1;
    QTest::newRow("count changed") << u"UPDATE caixa_conferencia SET ccf_vr_contado = 400"_s << sealed << 1;
    QTest::newRow("batch reopened by SQL") << u"UPDATE caixa_lotes SET clo_situacao = 'A'"_s << sealed << 0;
    // Numbered after the sealed receipts, a receipt inserted later has no event of its own.
    QTest::newRow("receipt added")
        << u"INSERT INTO caixa_lancamentos (cla_caixa, cla_operador, cla_data, cla_sequencia, cla_receita, "
           u"cla_operacao, cla_movimento, cla_valor) VALUES (1, 1, DATE '2026-03-02', 3, 2, 'CB', 'N', 9)"_s
        << finding::receiptWithoutEvent << 3;
    // A batch dated before the journal and inserted after the baseline was sealed has no chain.
    QTest::newRow("back-dated batch")
        << u"INSERT INTO caixa_lotes VALUES (2, 2, DATE '2026-03-01', '08:00:00', 'F', NULL, NULL, NULL)"_s
        << finding::batchWithoutEvent << 0;
}

void TstJournalBaseline::aChangeToASealedRowIsNamed()
{
    QFETCH(QString, statement);
    QFETCH(QString, kind);
    QFETCH(int, sequence);
    const std::unique_ptr<Database> db = Database::attach(m_settings);
    // Plain SQL writes no journal event, so only the sealed digests can reveal the change.
    db->exec(statement);
    const Verification result = verify(*db);
    const QStringList kinds = test::findingKinds(result);
    // value_or(0) turns a finding without a sequence into 0, the value the rows use for the batch
    // itself.
    QVERIFY2(kinds.size() == 1 && kinds[0] == kind && result.findings[0].sequence.value_or(0) == sequence,
             qPrintable(test::findingLines(result).join(u'\n')));
}

QTEST_GUILESS_MAIN(TstJournalBaseline)
#include "tst_journalbaseline.moc"
