// The journal's verifier on a day recorded through both entry sessions: the standard screen's batch (desk 1,
// operator 2: receipts, their payments, a reversal, the closing with its seal beside the daily log) and the
// client variant's (desk 3, operator 3: a block of receipts with a reversal inside, the block's payment, a
// receipt paid on its own). Each tampering made with SQL is named with its batch and receipt; the day as
// recorded verifies clean.

#include "EntryDesk.h"
#include "JournalChains.h"
#include "ScriptedPrompter.h"
#include "TestDatabase.h"
#include "cashier/SlipCodes.h"
#include "cashier/entry/EntrySession.h"
#include "cashier/entry/KvlEntrySession.h"
#include "closing/summary/DrawerCountStore.h"
#include "common/Clock.h"
#include "data/Journal.h"
#include "data/JournalVerifier.h"
#include "data/SessionSettings.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

using namespace orv;
using namespace orv::cashier;
using namespace orv::test;
using namespace Qt::StringLiterals;

namespace {

// Checks the journal verifier against one recorded day and many tamperings of copies of it.
// initTestCase records both desks' batches through the entry desks, keeps the standard desk's
// single seals file, and disconnects so the database file can be copied. tampering_data lists the
// SQL statements, or keywords for the helper routines, together with the finding, batch and
// receipt each must produce. tampering applies them to a fresh copy, runs the verifier with the
// seals file, and requires full coverage over three chains. It also requires the named finding,
// and requires that no finding concerns any other batch, apart from the batchless
// journal-alteration kinds.
const QDate day(2026, 12, 1);
const BatchKey standardBatch{1, 2, day};
const BatchKey variantBatch{3, 3, day};
// A batch a month before the day, written with SQL alone into the day's database.
const BatchKey backDatedBatch{5, 5, day.addDays(-30)};

using Desk = EntryDesk;

// Shorthand for whole-real amounts passed to pay and payCash.
Money reais(qint64 value)
{
    return Money::fromReais(value);
}

// A well-formed event at the end of the batch's chain, signed by a key no CHAVE event registered.
void appendSignedByAStranger(Database& db, const BatchKey& batch, const QString& keyFile)
{
    // The batch must already have events, since last() on an empty chain is undefined.
    const QList<journal::Event> chain = journal::readChain(db, journal::batchChain(batch));
    const journal::Event& last = chain.last();
    // The key file lives in the tampering's temporary folder, so a new key is created whose id no
    // CHAVE event registered.
    const journal::StationKey stranger = journal::StationKey::loadOrCreate(keyFile);
    QString text = last.content;
    // The multiline regexes rewrite only the numero, chave and anterior lines, which makes the
    // forged event continue the chain by number and previous hash. Every other field of the last
    // event is kept.
    text.replace(QRegularExpression(u"^numero=.*$"_s, QRegularExpression::MultilineOption),
                 u"numero=%1"_s.arg(last.number + 1));
    text.replace(QRegularExpression(u"^chave=.*$"_s, QRegularExpression::MultilineOption),
                 u"chave="_s + stranger.id());
    text.replace(QRegularExpression(u"^anterior=.*$"_s, QRegularExpression::MultilineOption),
                 u"anterior="_s + last.hash);
    // Hashed and signed with the stranger's key over the rewritten content, so number, link and
    // hash are consistent and only the key is foreign.
    const QString hash = journal::hashHex(text.toUtf8());
    // INSERT ... SELECT copies the last row's kind, instant, batch columns and sequence, so the
    // finding points at the same receipt. For the variant batch that is receipt 4. cj_anterior
    // takes the last row's cj_hash.
    db.exec(u"INSERT INTO caixa_jornal (cj_cadeia, cj_numero, cj_tipo, cj_formato, cj_instante, cj_caixa, "
            u"cj_operador, cj_data, cj_sequencia, cj_conteudo, cj_anterior, cj_hash, cj_chave, cj_assinatura) "
            u"SELECT cj_cadeia, cj_numero + 1, cj_tipo, cj_formato, cj_instante, cj_caixa, cj_operador, cj_data, "
            u"cj_sequencia, :p_conteudo, cj_hash, :p_hash, :p_chave, :p_assinatura FROM caixa_jornal WHERE "
            u"cj_cadeia = :p_cadeia AND cj_numero = :p_numero"_s,
            {{"p_conteudo", text},
             {"p_hash", hash},
             {"p_chave", stranger.id()},
             {"p_assinatura", stranger.signHex(hash)},
             {"p_cadeia", last.chain},
             {"p_numero", last.number}});
}

// A closing in the global chain, signed by this station's registered key, whose figures do not continue the
// desk's perpetual total: as a recorder gone wrong would write it.
void appendClosingOutOfStep(Database& db, const BatchKey& batch)
{
    // The batch chain's current head, so lote_numero and lote_hash agree and only the perpetual
    // figures are wrong.
    const journal::Head head = db.journal().head(journal::batchChain(batch));
    WriteScope scope(db);
    // total_anterior is zero although the desk's earlier closings already carry a perpetual total.
    // Total 10 then perpetual 10 adds up within itself but does not continue the desk.
    db.journal().append(journal::globalChain, journal::kind::batchClosed, {batch, std::nullopt},
                        journal::Body()
                            .field(u"lote_numero"_s, qint64(head.number))
                            .rawField(u"lote_hash"_s, head.hash)
                            .field(u"total_lote"_s, QVariant::fromValue(Money::fromReais(10)))
                            .field(u"selado_anterior"_s, QVariant::fromValue(Money()))
                            .field(u"total_anterior"_s, QVariant::fromValue(Money()))
                            .field(u"total_perpetuo"_s, QVariant::fromValue(Money::fromReais(10))));
    // Without commit the WriteScope would leave the append unsaved.
    scope.commit();
}

// Two closings of the batch's desk in the global chain, signed by this station's registered key, that continue
// the desk's perpetual total: another batch's, then the batch's own with a total so large that the sum wraps.
void appendClosingThatWraps(Database& db, const BatchKey& batch)
{
    Money perpetual;
    Money sealed;
    // The loop keeps the last matching closing. Because the standard batch was closed twice,
    // perpetual and sealed come from its second closing.
    for (const journal::Event& e : journal::readChain(db, journal::globalChain)) {
        if (e.kind == journal::kind::batchClosed && e.batch == batch) {
            perpetual = *Money::parse(*e.field(u"total_perpetuo"_s));
            sealed = *Money::parse(*e.field(u"total_lote"_s));
        }
    }
    // Same desk and operator on the following day, so this closing takes part in the desk's
    // perpetual sequence without touching the batch's own chain.
    const BatchKey other{batch.desk, batch.operatorCode, batch.date.addDays(1)};
    const Money otherTotal = Money::fromReais(5);
    const Money huge = Money::fromUnits(std::numeric_limits<qint64>::max());
    // The figures follow total_anterior + total_lote - selado_anterior only modulo 2^64. Say
    // perpetual equals sealed: the result is otherTotal's units plus qint64's maximum, which
    // passes the top and lands negative. The sum is done in quint64 because signed overflow is
    // undefined in C++.
    const Money wrapped = Money::fromUnits(
        qint64(quint64((perpetual + otherTotal - sealed).units()) + quint64(huge.units())));
    const journal::Head head = db.journal().head(journal::batchChain(batch));
    WriteScope scope(db);
    // The other batch's closing continues the perpetual total correctly. The tampering test then
    // accepts no finding about it.
    db.journal().append(journal::globalChain, journal::kind::batchClosed, {other, std::nullopt},
                        journal::Body()
                            .field(u"lote_numero"_s, qint64(0))
                            .rawField(u"lote_hash"_s, u"~"_s)
                            .field(u"total_lote"_s, QVariant::fromValue(otherTotal))
                            .field(u"selado_anterior"_s, QVariant::fromValue(Money()))
                            .field(u"total_anterior"_s, QVariant::fromValue(perpetual))
                            .field(u"total_perpetuo"_s, QVariant::fromValue(perpetual + otherTotal)));
    // Anterior follows on from the other closing and lote_numero/lote_hash match the head, so only
    // the wrapped perpetual total can be faulted.
    db.journal().append(journal::globalChain, journal::kind::batchClosed, {batch, std::nullopt},
                        journal::Body()
                            .field(u"lote_numero"_s, qint64(head.number))
                            .rawField(u"lote_hash"_s, head.hash)
                            .field(u"total_lote"_s, QVariant::fromValue(huge))
                            .field(u"selado_anterior"_s, QVariant::fromValue(sealed))
                            .field(u"total_anterior"_s, QVariant::fromValue(perpetual + otherTotal))
                            .field(u"total_perpetuo"_s, QVariant::fromValue(wrapped)));
    scope.commit();
}

// The values are pasted into the text of the WHERE clause on caixa_lancamentos. The date is in ISO
// form to match cla_data.
QString receiptKey(const BatchKey& batch, int sequence)
{
    return u"cla_caixa = %1 AND cla_operador = %2 AND cla_data = '%3' AND cla_sequencia = %4"_s.arg(batch.desk)
        .arg(batch.operatorCode)
        .arg(batch.date.toString(Qt::ISODate))
        .arg(sequence);
}

} // namespace

class TestJournalVerify : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void tampering_data();
    void tampering();

private:
    // A copy of the recorded day, attached.
    std::unique_ptr<Database> copyOfTheDay(QTemporaryDir& folder);

    // Holds each desk's files, including the seals file that m_seals points into, for the whole
    // run.
    QTemporaryDir m_files;
    std::unique_ptr<TestDatabase> m_day;
    QString m_seals;
};

void TestJournalVerify::initTestCase()
{
    // Every event and closing of the setup is stamped on the test day whatever the real time.
    ScopedFixedClock clock(QDateTime(day, QTime(10, 30, 15)));
    m_day = std::make_unique<TestDatabase>(TestDatabase::Content::Demo);
    // With counting on, each closing stores a drawer count. That gives the two caixa_conferencia
    // rows checked below and the count rows tampered with later.
    closing::DrawerCountStore(m_day->db()).setCountingOn(true);
    // Separate folders per desk, so the standard desk's seals file is the only SELOS file in
    // padrao.
    QDir().mkpath(m_files.filePath(u"padrao"_s));
    QDir().mkpath(m_files.filePath(u"variante"_s));
    {
        Desk standard(m_day->db(), m_files.filePath(u"padrao"_s), false);
        standard.open(standardBatch);
        standard.record(10000);
        standard.pay(reais(100));
        standard.record(25000);
        standard.pay(reais(300));
        standard.reverse(1);
        // A zero payment follows the reversal of receipt 1.
        standard.pay(Money());
        standard.record(5000);
        standard.pay(reais(50));
        standard.correct(2);
        standard.close();
        // Reopened, one receipt more, closed again: the batch's second closing seals only the difference.
        standard.show(standardBatch);
        QVERIFY(standard.errors().value(0).contains(u"Este lote está FECHADO"_s));
        standard.prompter().answer({true}); // "Deseja realmente reabrir este lote?"
        standard.entry().reopenBatch();
        standard.record(2000);
        standard.pay(reais(20));
        // The reopened batch's closing is its second. Both closings write drawer counts, which the
        // recounted(1) and recounted(2) rows tamper with.
        standard.close();
        const QStringList standardErrors = standard.errors();
        QVERIFY2(standardErrors.isEmpty(), qPrintable(standardErrors.join(u'\n')));
        // No scripted answer may be left unused, or the dialogue took a different path.
        QCOMPARE(standard.prompter().pending(), 0);

        Desk variant(m_day->db(), m_files.filePath(u"variante"_s), true);
        variant.open(variantBatch);
        // The accumulation block is opened and closed around receipts 1 and 2 and the reversal of
        // 2, so one cash payment settles the block. The next receipt, paid on its own, is the one
        // rows address as receipt 4.
        variant.entry().toggleAccumulation();
        variant.record(10000);
        variant.record(5000);
        variant.reverse(2);
        variant.entry().toggleAccumulation();
        variant.payCash(reais(100));
        variant.record(5000);
        variant.payCash(reais(50));
        const QStringList variantErrors = variant.errors();
        QVERIFY2(variantErrors.isEmpty(), qPrintable(variantErrors.join(u'\n')));
        QCOMPARE(variant.prompter().pending(), 0);
    }
    const QStringList seals = QDir(m_files.filePath(u"padrao"_s)).entryList({u"SELOS*"_s});
    // Exactly one seals file is expected. The variant batch is never closed here.
    QCOMPARE(seals.size(), 1);
    m_seals = m_files.filePath(u"padrao/"_s + seals.first());
    // Every kind of event the day holds, so each table row below tampers with something recorded.
    QStringList kinds;
    for (const Row& row : m_day->db().query(u"SELECT DISTINCT cj_tipo FROM caixa_jornal ORDER BY 1"_s))
        kinds << row.toString(u"cj_tipo").trimmed();
    // Sorted by the ORDER BY, so the comparison is against this alphabetical list.
    QCOMPARE(kinds, (QStringList{u"ACUMULO"_s, u"BASE"_s, u"CHAVE"_s, u"CORRECAO"_s, u"ESTORNO"_s, u"LANCAMENTO"_s,
                                 u"LOTE_ABERTO"_s, u"LOTE_FECHADO"_s, u"LOTE_REABERTO"_s, u"PAGAMENTO"_s,
                                 u"VERSAO"_s}));
    QCOMPARE(m_day->db().queryOne(u"SELECT COUNT(*) AS n FROM caixa_conferencia"_s)->toInt(u"n"), 2);
    QCOMPARE(m_day->db().queryOne(u"SELECT cla_parcela FROM caixa_lancamentos WHERE "_s + receiptKey(standardBatch, 2))
                 ->toInt(u"cla_parcela"),
             7);
    // The connection is closed so the database file can be copied whole for each tampering.
    m_day->db().disconnect();
}

std::unique_ptr<Database> TestJournalVerify::copyOfTheDay(QTemporaryDir& folder)
{
    const QString path = folder.filePath(u"DIA.FDB"_s);
    // A failed copy returns an empty pointer, which tampering rejects with QVERIFY.
    if (!QFile::copy(m_day->path(), path))
        return {};
    // The copy is made owner-writable before attaching, because the statements and appends change
    // it.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return Database::attach({path, u"SYSDBA"_s, {}});
}

void TestJournalVerify::tampering_data()
{
    // SQL; "stranger" appends an event signed by an unknown key, "out of step" a closing that breaks the
    // desk's perpetual total, "wrapping" closings whose figures add up only when the sum wraps around,
    // "forged KIND" an event of that kind that lowers receipt 1's amount (with the receipt updated to it).
    QTest::addColumn<QStringList>("statements");
    // Must equal a journal::finding constant. The empty string makes the row require no finding at
    // all.
    QTest::addColumn<QString>("kind");           // the finding expected, empty for none
    QTest::addColumn<int>("desk");               // its batch's desk (the operator and date follow)
    // For 0 the finding's sequence must be absent or 0. For -1, as in the gap row, any sequence
    // matches.
    QTest::addColumn<int>("sequence");           // its receipt, 0 for none, -1 for whichever

    // Every row that edits caixa_jornal runs this first. The verifier may then also report a
    // batchless journalAltered or ddlOutsideStep finding, which tampering tolerates.
    const QString inactive = u"ALTER TRIGGER caixa_jornal_so_inclusao INACTIVE"_s;
    const QString variantChain = journal::batchChain(variantBatch);
    const QString standardChain = journal::batchChain(standardBatch);
    // The untouched day must verify with no finding at all.
    QTest::newRow("nothing changed") << QStringList() << QString() << 0 << 0;
    QTest::newRow("an amount changed")
        << QStringList{u"UPDATE caixa_lancamentos SET cla_valor = cla_valor + 1 WHERE "_s +
                       receiptKey(variantBatch, 1)}
        << journal::finding::receiptChanged << 3 << 1;
    QTest::newRow("a payment kind changed")
        << QStringList{u"UPDATE caixa_lancamentos SET cla_pagto = 'C' WHERE "_s + receiptKey(variantBatch, 4)}
        << journal::finding::receiptChanged << 3 << 4;
    QTest::newRow("a receipt deleted")
        << QStringList{u"DELETE FROM caixa_lancamentos WHERE "_s + receiptKey(variantBatch, 4)}
        << journal::finding::receiptMissing << 3 << 4;
    // Sequence 9 has no journal event in the variant batch, so the row exists only in the table.
    QTest::newRow("a receipt inserted without its event")
        << QStringList{u"INSERT INTO caixa_lancamentos (cla_caixa, cla_operador, cla_data, cla_sequencia, "
                       u"cla_receita, cla_operacao, cla_movimento, cla_valor) VALUES (3, 3, '2026-12-01', 9, 1, "
                       u"'CB', 'N', 10)"_s}
        << journal::finding::receiptWithoutEvent << 3 << 9;
    QTest::newRow("a reversal mark removed")
        << QStringList{u"UPDATE caixa_lancamentos SET cla_estorno = NULL WHERE "_s + receiptKey(standardBatch, 1)}
        << journal::finding::receiptChanged << 1 << 1;
    QTest::newRow("an event edited")
        << QStringList{inactive, u"UPDATE caixa_jornal SET cj_conteudo = REPLACE(cj_conteudo, 'cla_vr_total=100.0000', "
                                 u"'cla_vr_total=10.0000') WHERE cj_cadeia = '%1' AND cj_tipo = 'LANCAMENTO' AND "
                                 u"cj_sequencia = 1"_s.arg(variantChain)}
        << journal::finding::eventChanged << 3 << 1;
    // Removing the block's ACUMULO event leaves a gap in the variant chain's numbering. No
    // particular receipt is named, hence -1.
    QTest::newRow("an event in the middle of a chain deleted")
        << QStringList{inactive, u"DELETE FROM caixa_jornal WHERE cj_cadeia = '%1' AND cj_tipo = 'ACUMULO'"_s.arg(
                                     variantChain)}
        << journal::finding::gap << 3 << -1;
    QTest::newRow("an event's kind column changed")
        << QStringList{inactive, u"UPDATE caixa_jornal SET cj_tipo = 'PAGAMENTO' WHERE cj_cadeia = '%1' AND cj_tipo = "
                                 u"'LANCAMENTO' AND cj_sequencia = 4"_s.arg(variantChain)}
        << journal::finding::header << 3 << 4;
    // Deletes the chain's last two events. With the maximum number N, events N-1 and N go, leaving
    // receipt 4's row without its event.
    QTest::newRow("the journal's last events deleted")
        << QStringList{inactive, u"DELETE FROM caixa_jornal WHERE cj_cadeia = '%1' AND cj_numero > (SELECT MAX(cj_numero) "
                                 u"- 2 FROM caixa_jornal WHERE cj_cadeia = '%1')"_s.arg(variantChain)}
        << journal::finding::receiptWithoutEvent << 3 << 4;
    // The same cut in the standard chain removes its second closing and what preceded it. The seal
    // and the global closing then name a head the chain no longer has.
    QTest::newRow("the closed batch's last events and closing deleted")
        << QStringList{inactive, u"DELETE FROM caixa_jornal WHERE cj_cadeia = '%1' AND cj_numero > (SELECT MAX(cj_numero) "
                                 u"- 2 FROM caixa_jornal WHERE cj_cadeia = '%1')"_s.arg(standardChain)}
        << journal::finding::headUnknown << 1 << 0;
    QTest::newRow("an event signed by an unregistered key")
        << QStringList{u"stranger"_s} << journal::finding::unregisteredKey << 3 << 4;
    QTest::newRow("a closing that does not continue the desk's perpetual total")
        << QStringList{u"out of step"_s} << journal::finding::perpetualTotal << 1 << 0;
    QTest::newRow("a closing whose figures add up only by wrapping around")
        << QStringList{u"wrapping"_s} << journal::finding::perpetualTotal << 1 << 0;
    // The drawer count of the batch's first or second closing made to show no shortage.
    const auto recounted = [](int closing) {
        return QStringList{u"UPDATE caixa_conferencia SET ccf_vr_contado = ccf_vr_contado + 200, ccf_vr_diferenca = "
                           u"0 WHERE ccf_seq = %1"_s.arg(closing)};
    };
    QTest::newRow("a closing's drawer count changed")
        << recounted(2)
        << journal::finding::countChanged << 1 << 0;
    QTest::newRow("a closed batch's totals changed")
        << QStringList{u"UPDATE caixa_lancamentos SET cla_valor = cla_valor + 10, cla_vr_total = cla_vr_total + 10 "
                       u"WHERE "_s +
                       receiptKey(standardBatch, 2)}
        << journal::finding::closingChanged << 1 << 0;
    // "forged " rows pass the kind after the prefix to appendEventLoweringReceipt for the variant
    // batch's receipt 1.
    QTest::newRow("a correction appended that lowers an amount, the receipt updated to it")
        << QStringList{u"forged CORRECAO"_s} << journal::finding::eventExceeds << 3 << 1;
    QTest::newRow("a payment appended that lowers an amount, the receipt updated to it")
        << QStringList{u"forged PAGAMENTO"_s} << journal::finding::eventExceeds << 3 << 1;
    QTest::newRow("an earlier drawer count of the batch closed twice changed")
        << recounted(1)
        << journal::finding::countChanged << 1 << 0;
    QTest::newRow("a drawer count inserted after the batch's last closing")
        << QStringList{u"INSERT INTO caixa_conferencia (ccf_caixa, ccf_operador, ccf_data, ccf_seq, ccf_vr_esperado, "
                       u"ccf_vr_contado, ccf_vr_diferenca, ccf_data_conf, ccf_hora_conf) SELECT ccf_caixa, "
                       u"ccf_operador, ccf_data, 3, ccf_vr_esperado, ccf_vr_esperado, 0, ccf_data_conf, "
                       u"ccf_hora_conf FROM caixa_conferencia WHERE ccf_seq = 2"_s}
        << journal::finding::countWithoutEvent << 1 << 0;
    QTest::newRow("a drawer count inserted into a batch no closing counted")
        << QStringList{u"INSERT INTO caixa_conferencia (ccf_caixa, ccf_operador, ccf_data, ccf_seq, ccf_vr_esperado, "
                       u"ccf_vr_contado, ccf_vr_diferenca, ccf_data_conf, ccf_hora_conf) VALUES (3, 3, '2026-12-01', "
                       u"1, 150, 150, 0, '2026-12-01', '18:00:00')"_s}
        << journal::finding::countWithoutEvent << 3 << 0;
    QTest::newRow("the summary rows of the open batch lowered")
        << QStringList{u"UPDATE caixa_resumo_lanctos SET car_valor = car_valor - 10 WHERE car_caixa = 3"_s}
        << journal::finding::summaryChanged << 3 << 0;
    // The batch row and its receipt are dated a month before the day, so the verifier has no event
    // for them. The batch resolves to backDatedBatch through desk 5.
    QTest::newRow("a batch dated before the journal began, written with SQL into a database made with it")
        << QStringList{u"INSERT INTO caixa_lotes VALUES (5, 5, '2026-11-01', '08:00:00', 'F', '2026-11-01', "
                       u"'17:00:00', NULL)"_s,
                       u"INSERT INTO caixa_lancamentos (cla_caixa, cla_operador, cla_data, cla_sequencia, "
                       u"cla_receita, cla_operacao, cla_movimento, cla_valor, cla_vr_total) VALUES (5, 5, "
                       u"'2026-11-01', 1, 1, 'CB', 'N', 10, 10)"_s}
        << journal::finding::batchWithoutEvent << 5 << 0;
}

void TestJournalVerify::tampering()
{
    QFETCH(QStringList, statements);
    QFETCH(QString, kind);
    QFETCH(int, desk);
    QFETCH(int, sequence);
    QTemporaryDir folder;
    std::unique_ptr<Database> db = copyOfTheDay(folder);
    QVERIFY(db);
    // The keywords run the helpers above; anything else is executed as SQL.
    for (const QString& statement : statements) {
        if (statement == u"stranger")
            appendSignedByAStranger(*db, variantBatch, folder.filePath(u"outra.chave"_s));
        else if (statement == u"out of step")
            appendClosingOutOfStep(*db, standardBatch);
        else if (statement == u"wrapping")
            appendClosingThatWraps(*db, standardBatch);
        else if (statement.startsWith(u"forged "_s))
            appendEventLoweringReceipt(*db, variantBatch, 1, statement.mid(7));
        else
            QVERIFY(db->exec(statement) > 0 || statement.startsWith(u"ALTER"_s));
    }

    journal::VerifyOptions options;
    // The seals file from initTestCase lets the verifier check batch heads against the sealed
    // ones.
    options.headsFile = m_seals;
    const journal::Verification result = journal::verify(*db, options);
    QStringList lines;
    for (const journal::Finding& f : result.findings)
        lines << f.kind + u": "_s + f.text;
    QCOMPARE(result.coverage, journal::Coverage::Covered);
    QVERIFY(result.coverageText.startsWith(u"verificação cobre desde "_s));
    // Three chains must be checked in every case, tampered or not.
    QCOMPARE(result.chains, 3);
    if (kind.isEmpty()) {
        QVERIFY2(result.findings.isEmpty(), qPrintable(lines.join(u'\n')));
        return;
    }
    // Desk 1 maps to the standard batch and desk 3 to the variant. Any other desk, in practice 5,
    // maps to the back-dated batch.
    const BatchKey batch = desk == standardBatch.desk  ? standardBatch
                           : desk == variantBatch.desk ? variantBatch
                                                       : backDatedBatch;
    const auto named = std::find_if(result.findings.begin(), result.findings.end(), [&](const journal::Finding& f) {
        // A finding matches on kind and batch. The sequence is compared only when the row does not
        // say -1.
        return f.kind == kind && f.batch == batch && (sequence < 0 || f.sequence.value_or(0) == sequence);
    });
    QVERIFY2(named != result.findings.end(), qPrintable(lines.join(u'\n')));
    // Its line names the batch and the receipt.
    QVERIFY2(named->text.contains(journal::batchText(batch), Qt::CaseInsensitive), qPrintable(named->text));
    if (sequence > 0)
        QVERIFY2(named->text.contains(u"lançamento %1"_s.arg(sequence)), qPrintable(named->text));
    // Nothing is said of the batch that was left alone; the journal switched off to tamper with it is said of
    // no batch.
    for (const journal::Finding& f : result.findings)
        QVERIFY2(f.batch == batch || (!f.batch && (f.kind == journal::finding::journalAltered ||
                                                   f.kind == journal::finding::ddlOutsideStep)),
                 qPrintable(lines.join(u'\n')));
}

// Runs without a GUI application object, since the test drives entry sessions through scripted
// prompts.
QTEST_GUILESS_MAIN(TestJournalVerify)
#include "tst_journalverify.moc"
