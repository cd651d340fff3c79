/*
 * Tests PixStore against a test database. It covers how Pix settings are saved, read back and
 * removed, the checks PixSettings::checked makes, how counterCharge rounds the amount and builds
 * its txid, and how payments are stored alongside receipts. Receipts are inserted first with
 * insertReceipt; storePayment or storeSplitPayment then marks one paid and writes its caixa_pix
 * row. Batch totals leave reversed receipts out, while the listings keep them and flag them.
 * journal::verify must name a payment row changed, deleted or inserted with SQL. Every test uses
 * the same batch, receipt time and treasury settings.
 */
#include "pix/PixStore.h"

#include "JournalChains.h"
#include "ReceiptFixture.h"
#include "TestDatabase.h"
#include "TestMoney.h"
#include "cashier/receipt/BatchStore.h"

#include <QTest>

using namespace orv;
using namespace orv::cashier;
using namespace orv::pix;
using namespace Qt::StringLiterals;
using orv::test::money;
using orv::test::TestDatabase;

namespace {

// Desk 3 and operator 7, so every txid here starts with C03O07.
const BatchKey batch{3, 7, QDate(2026, 12, 14)};
const QDateTime received(QDate(2026, 12, 14), QTime(10, 15, 30));

// Built directly rather than through checked, so the key is already given in its normalized form.
const PixSettings treasury{KeyKind::Cnpj, u"11222333000181"_s, u"PREFEITURA DE ITU"_s, u"ITU"_s};

// Each receipt starts with cla_pagto "D". The clash case checks that the receipt still has this
// value after a failed payment.
void insertReceipt(ReceiptStore& receipts, int sequence, Money total)
{
    NewReceipt r = test::plainReceipt(batch, sequence, 1, total);
    r.payment = u"D"_s;
    r.accumMark = u"IF"_s;
    r.authDate = batch.date;
    r.authTime = u"10:00:00"_s;
    r.company = u"9999"_s;
    receipts.insert(r);
}

} // namespace

class TestPixStore : public QObject
{
    Q_OBJECT

private slots:
    void settingsAreKeptCheckedAndRemoved()
    {
        TestDatabase db;
        PixStore store(db.db());
        // A new database has no settings.
        QCOMPARE(store.settings().has_value(), false);

        const PixSettings typed =
            PixSettings::checked(KeyKind::Cpf, u"529.982.247-25"_s, u"Prefeitura de São João"_s, u"Itaú"_s);
        store.saveSettings(typed);
        const std::optional<PixSettings> read = store.settings();
        QVERIFY(read);
        QCOMPARE(read->kind, KeyKind::Cpf);
        QCOMPARE(read->key, u"52998224725"_s);
        QCOMPARE(read->name, u"PREFEITURA DE SAO JOAO"_s);
        QCOMPARE(read->city, u"ITAU"_s);

        // Saving nullopt removes the settings.
        store.saveSettings(std::nullopt);
        QCOMPARE(store.settings().has_value(), false);
    }

    void settingsThatBreakARuleAreRefused_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("city");
        QTest::addColumn<QString>("message");
        QTest::newRow("cnpj check digit") << int(KeyKind::Cnpj) << u"11222333000182"_s << u"A"_s << u"B"_s
                                          << u"Chave PIX inválida para o tipo CNPJ."_s;
        QTest::newRow("phone without country") << int(KeyKind::Phone) << u"11987654321"_s << u"A"_s << u"B"_s
                                               << u"Chave PIX inválida para o tipo Telefone."_s;
        // A name made only of symbols folds to nothing, so it is refused as missing.
        QTest::newRow("name of symbols only")
            << int(KeyKind::Email) << u"caixa@itu.sp.gov.br"_s << u"*** ---"_s << u"ITU"_s
            << u"Informe o nome do beneficiário do PIX."_s;
        // A city of one blank counts as no city.
        QTest::newRow("no city") << int(KeyKind::Random) << u"123e4567-e12b-12d1-a456-426655440000"_s
                                 << u"CAIXA"_s << u" "_s << u"Informe a cidade do beneficiário do PIX."_s;
    }

    void settingsThatBreakARuleAreRefused()
    {
        QFETCH(int, kind);
        QFETCH(QString, key);
        QFETCH(QString, name);
        QFETCH(QString, city);
        try {
            PixSettings::checked(KeyKind(kind), key, name, city);
            QFAIL("accepted");
        } catch (const BrCodeError& e) {
            // The message is compared with the row's message column.
            QTEST(e.text(), "message");
        }
    }

    void theChargeAsksForTheAmountAsStored()
    {
        // An amount of 10.005 is charged as 10.01. The payload carries field 54 with length 05,
        // and the txid as subfield 05 with length 18.
        const PixCharge charge = counterCharge(treasury, batch, 12, money("10.005"));
        QCOMPARE(charge.amount, money("10.01"));
        QCOMPARE(charge.txid, u"C03O07D261214S0012"_s);
        QVERIFY(charge.payload.contains("540510.01"));
        QVERIFY(charge.payload.contains("0518C03O07D261214S0012"));
    }

    void thePaymentAndItsRowAreStoredTogether()
    {
        TestDatabase db;
        ReceiptStore receipts(db.db());
        PixStore store(db.db());
        insertReceipt(receipts, 1, money("45.60"));
        insertReceipt(receipts, 2, money("12.00"));

        // Pays receipt 1 for its whole total.
        store.storePayment(receipts, counterCharge(treasury, batch, 1, money("45.60")), received);

        const Row paid = *receipts.receipt(batch, 1);
        // A paid receipt gets cla_pagto "O", its total as the amount paid, and zero change.
        QCOMPARE(paid.toString(u"cla_pagto"), u"O"_s);
        QCOMPARE(paid.toMoney(u"cla_vr_pago"), money("45.60"));
        QCOMPARE(paid.toMoney(u"cla_vr_troco"), Money());
        const std::optional<PixReceived> row = store.received(batch, 1);
        QVERIFY(row);
        QCOMPARE(row->txid, u"C03O07D261214S0001"_s);
        QCOMPARE(row->amount, money("45.60"));
        QCOMPARE(row->received, received);

        // The same payment again (a commit whose answer was lost, confirmed a second time) writes nothing.
        store.storePayment(receipts, counterCharge(treasury, batch, 1, money("45.60")), received.addSecs(60));
        // The first received time is kept, so the repeated call wrote nothing.
        QCOMPARE(store.received(batch, 1)->received, received);

        // A second payment whose row cannot be stored (its identifier taken) leaves the receipt unpaid.
        PixCharge clash = counterCharge(treasury, batch, 2, money("12.00"));
        // Receipt 1's txid, already stored, makes the caixa_pix insert fail with DatabaseError.
        // The checks after it show that the receipt update was not kept either.
        clash.txid = u"C03O07D261214S0001"_s;
        QVERIFY_THROWS_EXCEPTION(DatabaseError, store.storePayment(receipts, clash, received));
        const Row unpaid = *receipts.receipt(batch, 2);
        QCOMPARE(unpaid.toString(u"cla_pagto"), u"D"_s);
        QVERIFY(unpaid.isNull(u"cla_vr_pago"));
        QVERIFY(!store.received(batch, 2));
    }

    void theSplitPaymentTakesNoCashNorCheque()
    {
        TestDatabase db;
        ReceiptStore receipts(db.db());
        PixStore store(db.db());
        insertReceipt(receipts, 1, money("30.00"));
        store.storeSplitPayment(receipts, counterCharge(treasury, batch, 1, money("30.00")), received);
        const Row paid = *receipts.receipt(batch, 1);
        QCOMPARE(paid.toString(u"cla_pagto"), u"O"_s);
        QCOMPARE(paid.toMoney(u"cla_vr_pago"), money("30.00"));
        // A split payment records zero cash and zero cheque.
        QCOMPARE(paid.toMoney(u"cla_vr_dinheiro"), Money());
        QCOMPARE(paid.toMoney(u"cla_vr_cheque"), Money());
        QVERIFY(store.received(batch, 1));
    }

    void theBatchTotalLeavesReversedReceiptsOut()
    {
        TestDatabase db;
        ReceiptStore receipts(db.db());
        PixStore store(db.db());
        insertReceipt(receipts, 1, money("10.00"));
        insertReceipt(receipts, 2, money("20.00"));
        insertReceipt(receipts, 3, money("40.00"));
        // Receipts 1 and 2 are paid for their own totals, one and two seconds apart. Receipt 3
        // stays unpaid and stays out of the total.
        for (int sequence : {1, 2})
            store.storePayment(receipts,
                               counterCharge(treasury, batch, sequence,
                                             receipts.receipt(batch, sequence)->toMoney(u"cla_vr_total")),
                               received.addSecs(sequence));
        QCOMPARE(store.batchTotal(batch).count, 2);
        QCOMPARE(store.batchTotal(batch).value, money("30.00"));

        // Receipt 2 is reversed as sequence 4. Its amount leaves the batch total, but
        // receivedInBatch still lists its row, flagged reversed.
        receipts.insertReversal(
            reversalOf(*receipts.receipt(batch, 2), 4, u"E"_s, u"D"_s, u"X"_s, u"11:00:00"_s), 2);
        QCOMPARE(store.batchTotal(batch).count, 1);
        QCOMPARE(store.batchTotal(batch).value, money("10.00"));
        QCOMPARE(store.receivedInBatch(batch).size(), 2);
        QCOMPARE(store.receivedInBatch(batch)[0].reversed, false);
        QCOMPARE(store.receivedInBatch(batch)[1].reversed, true);
        // Both rows fall on the batch date. A range starting the next day finds none.
        QCOMPARE(store.receivedBetween(batch.date, batch.date).size(), 2);
        QCOMPARE(store.receivedBetween(batch.date.addDays(1), batch.date.addDays(2)).size(), 0);
    }

    // A payment's row as stored verifies clean; its identifier or amount changed, the row deleted, or a row
    // inserted for another receipt with SQL is named with its batch and receipt.
    void tamperedPaymentIsNamed_data()
    {
        // Columns: whether the payment is split, the SQL run after it, the finding kind expected,
        // and the receipt it must name.
        QTest::addColumn<bool>("split");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("receipt");
        // With no statement, no kind and receipt 0, verification is expected to find nothing.
        QTest::newRow("nothing changed") << false << QString() << QString() << 0;
        QTest::newRow("the identifier changed")
            << false << u"UPDATE caixa_pix SET cpx_txid = 'C03O07D261214S0009'"_s
            << journal::finding::pixChanged << 1;
        QTest::newRow("a split payment's amount changed")
            << true << u"UPDATE caixa_pix SET cpx_valor = 4.56"_s << journal::finding::pixChanged << 1;
        QTest::newRow("the row deleted")
            << false << u"DELETE FROM caixa_pix"_s << journal::finding::pixMissing << 1;
        // Inserts a row for receipt 2, which was never paid through Pix, so its payment row has no
        // matching journal event.
        QTest::newRow("a row inserted")
            << false
            << u"INSERT INTO caixa_pix (cpx_caixa, cpx_operador, cpx_data, cpx_sequencia, cpx_txid, "
               u"cpx_valor, cpx_recebido) VALUES (3, 7, '2026-12-14', 2, 'C03O07D261214S0002', 12, "
               u"'2026-12-14 10:20:00')"_s
            << journal::finding::pixWithoutEvent << 2;
    }

    void tamperedPaymentIsNamed()
    {
        QFETCH(bool, split);
        QFETCH(QString, statement);
        QFETCH(QString, kind);
        QFETCH(int, receipt);
        TestDatabase t{TestDatabase::Content::Demo};
        // Opening the batch must report Marked before any receipt goes in.
        QCOMPARE(BatchStore(t.db()).openNew(batch, QTime(8, 0)), BatchStore::Marking::Marked);
        ReceiptStore receipts(t.db());
        PixStore store(t.db());
        insertReceipt(receipts, 1, money("45.60"));
        insertReceipt(receipts, 2, money("12.00"));
        const PixCharge charge = counterCharge(treasury, batch, 1, money("45.60"));
        if (split)
            store.storeSplitPayment(receipts, charge, received);
        else
            store.storePayment(receipts, charge, received);
        if (!statement.isEmpty())
            QCOMPARE(t.db().exec(statement), 1);

        // The finding must name desk, operator, batch date and receipt number in Portuguese.
        const QString problem = orv::test::soleFindingProblem(
            journal::verify(t.db()), kind, batch, receipt,
            u"Caixa 3, operador 7, lote de 14/12/2026, pagamento PIX do lançamento %1: "_s.arg(receipt));
        // An empty problem means verify found exactly the expected finding.
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
};

QTEST_GUILESS_MAIN(TestPixStore)
#include "tst_pixstore.moc"
