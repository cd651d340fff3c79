// The drawer counted at closing, below the windows: the expected-cash rule over batches as both entry
// screens store them, the count's figures and printout lines, and its tables.

#include "TestDatabase.h"
#include "TestMoney.h"

#include "closing/summary/DrawerCount.h"
#include "closing/summary/DrawerCountStore.h"
#include "common/Format.h"
#include "data/Database.h"

#include <QTest>

using namespace orv;
using namespace orv::closing;
using namespace Qt::StringLiterals;
using orv::test::money;
using orv::test::TestDatabase;

namespace {

// The same desk 1, operator 2 and date that store writes into cla_caixa, cla_operador and
// cla_data, so every row it inserts belongs to this batch.
const BatchKey batch{1, 2, QDate(2026, 12, 1)};

// A receipt row as an entry screen leaves it. The standard screen stores the amount handed over in
// cla_vr_pago (and cla_vr_cheque) and the change; the client variant stores cash, cheque, paid and change
// on the last receipt of a customer block. Amounts as exact text, empty for NULL.
struct Stored
{
    int revenue = 2; // 2 IPTU, 6 ISSQN: income; 14 PAGAMENTOS DIVERSOS: outflow; 99: not registered
    const char* movement = "N";
    const char* total = "0";
    const char* kind = "D";
    std::optional<int> reversal;
    const char* paid = "";
    const char* change = "";
    const char* cash = "";
    const char* cheque = "";
    const char* mark = nullptr; // cla_acumulo: "I", "" and "F" a block's, "IF" a receipt alone; NULL none
    bool pix = false;           // its payment came by PIX (a CAIXA_PIX row for it)
};

// An empty text leaves the column NULL, while "0" stores a zero; the "amount handed over never
// typed" row depends on that difference.
SqlValue amountOrNull(const char* text)
{
    return *text ? SqlValue::fromValue(money(text)) : SqlValue();
}

// Writes the receipts of the batch in list order, with fixed operation 'CB' and total copied into
// both cla_valor and cla_vr_total; a Stored reversal names another receipt by its position, so
// {.reversal = 3} points at the third row.
void store(Database& db, const QList<Stored>& receipts)
{
    // Pre-incremented inside the insert, so the first receipt gets sequence 1; the PIX row that
    // follows reuses the same value to attach to its receipt.
    int sequence = 0;
    for (const Stored& r : receipts) {
        db.exec(
            u"INSERT INTO caixa_lancamentos (cla_caixa, cla_operador, cla_data, cla_sequencia, cla_receita, "
            u"cla_operacao, cla_movimento, cla_valor, cla_vr_total, cla_pagto, cla_estorno, cla_vr_pago, "
            u"cla_vr_troco, cla_vr_dinheiro, cla_vr_cheque, cla_acumulo) VALUES (1, 2, '2026-12-01', :p_seq, "
            u":p_receita, 'CB', :p_mov, :p_total, :p_total, :p_pagto, :p_estorno, :p_pago, :p_troco, "
            u":p_dinheiro, :p_cheque, :p_acumulo)"_s,
            {{"p_seq", ++sequence},
             {"p_receita", r.revenue},
             {"p_mov", r.movement},
             {"p_total", money(r.total)},
             {"p_pagto", r.kind},
             {"p_estorno", r.reversal},
             {"p_pago", amountOrNull(r.paid)},
             {"p_troco", amountOrNull(r.change)},
             {"p_dinheiro", amountOrNull(r.cash)},
             {"p_cheque", amountOrNull(r.cheque)},
             {"p_acumulo", r.mark ? SqlValue(QString::fromLatin1(r.mark)) : SqlValue()}});
        // The PIX row takes its value from paid, so a PIX receipt without paid stores a NULL
        // value; its txid pads the sequence to four digits, making each one distinct within the
        // batch.
        if (r.pix)
            db.exec(u"INSERT INTO caixa_pix (cpx_caixa, cpx_operador, cpx_data, cpx_sequencia, cpx_txid, "
                    u"cpx_valor, cpx_recebido) VALUES (1, 2, '2026-12-01', :p_seq, :p_txid, :p_valor, "
                    u"'2026-12-01 10:00:00')"_s,
                    {{"p_seq", sequence},
                     {"p_txid", u"C01O02D261201S%1"_s.arg(sequence, 4, 10, QLatin1Char('0'))},
                     {"p_valor", amountOrNull(r.paid)}});
    }
}

// Counted 600 + 50 + 1,75 in notes and coins plus 120 in cheques is 771,75 against 800 expected, a
// difference of -28,25 with a reason given; the printout and store tests reuse it.
DrawerCount sampleCount()
{
    DrawerCount count;
    count.quantities[0] = 3; // R$ 200
    count.quantities[2] = 1; // R$ 50
    count.quantities[9] = 7; // R$ 0,25
    count.cheques = money("120.00");
    count.expected = money("800.00");
    // Long enough to wrap onto two printout lines, and its accented letter comes out unaccented
    // there.
    count.reason = u"Troco dado a maior para contribuinte no guichê 2 durante a tarde de movimento intenso"_s;
    return count;
}

} // namespace

// Lets QTest::addColumn and QFETCH carry a QList<Stored> column.
Q_DECLARE_METATYPE(QList<Stored>)

class TestDrawerCount : public QObject
{
    Q_OBJECT

private slots:
    void expectedCash_data();
    void expectedCash();
    void countFigures();
    void sumsStopAtTheLimit();
    void printoutLines();
    void countingChoice();
    void countsOfBatchesAndPeriod();
};

// Each row gives a batch's receipts and the expected cash as text, parsed with Money::parse in
// expectedCash.
void TestDrawerCount::expectedCash_data()
{
    QTest::addColumn<QList<Stored>>("receipts");
    QTest::addColumn<QString>("expected");

    // With no receipts the expected cash is zero, not NULL.
    QTest::newRow("no receipt") << QList<Stored>{} << u"0"_s;
    // Totals 90,50 + 10,00 = 100,50; the 100 handed over less 9,50 change gives the same 90,50.
    QTest::newRow("cash, change given back")
        << QList<Stored>{{.total = "90.50", .paid = "100.00", .change = "9.50"},
                         {.revenue = 6, .total = "10.00", .paid = "10.00", .change = "0"}}
        << u"100.50"_s;
    // The cheque of 100 enters the drawer and 20 of change leaves it in cash, so the drawer gains
    // the total, 80.
    QTest::newRow("cheque over the total, change in cash") << QList<Stored>{{.total = "80.00",
                                                                             .kind = "C",
                                                                             .paid = "100.00",
                                                                             .change = "20.00",
                                                                             .cheque = "100.00"}}
                                                           << u"80.00"_s;
    // Kind "A" counts in full, 150.
    QTest::newRow("cash and cheque together")
        << QList<Stored>{{.total = "150.00", .kind = "A", .paid = "150.00"}} << u"150.00"_s;
    // Only the default kind "D" receipt of 40 counts; the 70 of kind "O" stays out.
    QTest::newRow("paid another way: not in the drawer")
        << QList<Stored>{{.total = "40.00"}, {.total = "70.00", .kind = "O"}} << u"40.00"_s;
    // A zero paid and change still leave the total, 35, in the drawer.
    QTest::newRow("amount handed over never typed")
        << QList<Stored>{{.total = "35.00", .paid = "0", .change = "0"}} << u"35.00"_s;
    // Revenue 14 subtracts: 500 - 120 = 380.
    QTest::newRow("cash outflow") << QList<Stored>{{.total = "500.00"}, {.revenue = 14, .total = "120.00"}}
                                  << u"380.00"_s;
    // The first and third rows name each other, so both drop out and only the 25 remains.
    QTest::newRow("reversal: the receipt and its reversal left out")
        << QList<Stored>{{.total = "60.00", .reversal = 3},
                         {.total = "25.00"},
                         {.movement = "E", .total = "60.00", .reversal = 1}}
        << u"25.00"_s;
    // A movement "R" row adds nothing even with a total of 99.
    QTest::newRow("registration moves no money")
        << QList<Stored>{{.total = "10.00"}, {.movement = "R", .total = "99.00"}} << u"10.00"_s;
    // Revenue 99 is treated like income: 12.
    QTest::newRow("revenue not registered counts as income")
        << QList<Stored>{{.revenue = 99, .total = "12.00"}} << u"12.00"_s;
    // Customer blocks of the client variant: the block's payment stands on its last receipt.
    QTest::newRow("customer block with an outflow, cash and cheque")
        << QList<Stored>{{.total = "50.00"},
                         {.revenue = 14, .total = "20.00"},
                         {.revenue = 6,
                          .total = "25.00",
                          .paid = "60.00",
                          .change = "5.00",
                          .cash = "40.00",
                          .cheque = "20.00"}}
        << u"55.00"_s;
    // 30 + 15 with the 45 and its reversal left out gives 45, which matches 50 in cash less 5 of
    // change.
    QTest::newRow("customer block with a receipt reversed inside it")
        << QList<Stored>{{.total = "30.00"},
                         {.total = "45.00", .reversal = 3},
                         {.movement = "E", .total = "45.00", .reversal = 2},
                         {.revenue = 6,
                          .total = "15.00",
                          .paid = "50.00",
                          .change = "5.00",
                          .cash = "50.00",
                          .cheque = "0"}}
        << u"45.00"_s;
    // Both receipts are kind "C", yet the cheque block adds 70 + 30 = 100, since cheques are kept
    // in the drawer.
    QTest::newRow("customer block paid by cheque alone") << QList<Stored>{{.total = "70.00", .kind = "C"},
                                                                          {.total = "30.00",
                                                                           .kind = "C",
                                                                           .paid = "100.00",
                                                                           .change = "0",
                                                                           .cash = "0",
                                                                           .cheque = "100.00"}}
                                                         << u"100.00"_s;
    // Paid by PIX: the block's receipts before its last keep the kind they were recorded with, and are not
    // in the drawer all the same.
    QTest::newRow("a block paid by PIX, then a receipt in cash")
        << QList<Stored>{{.total = "17.35", .mark = "I"},
                         {.revenue = 6,
                          .total = "250.40",
                          .kind = "O",
                          .paid = "267.75",
                          .mark = "F",
                          .pix = true},
                         {.total = "7.00", .paid = "12.00", .change = "5.00", .mark = "IF"}}
        << u"7.00"_s;
    // The receipt marked "IF" and paid by PIX stays out; the 5 after it counts.
    QTest::newRow("a receipt paid alone by PIX")
        << QList<Stored>{{.total = "10.00", .kind = "O", .paid = "10.00", .mark = "IF", .pix = true},
                         {.total = "5.00", .mark = "IF"}}
        << u"5.00"_s;
    // The second block, from "I" to "F", ends in a PIX payment, so all of it stays out, the 15 of
    // kind "D" and the "E" row included; the first block adds 30 + 20 = 50.
    QTest::newRow("a block paid by PIX after a block paid in cash")
        << QList<Stored>{{.total = "30.00", .mark = "I"},
                         {.total = "20.00", .mark = "F"},
                         {.total = "15.00", .mark = "I"},
                         {.movement = "E", .total = "15.00", .mark = ""},
                         {.total = "25.00", .kind = "O", .paid = "40.00", .mark = "F", .pix = true}}
        << u"50.00"_s;
    // The block begun with "I" never gets its "F", so the later PIX receipt does not take it out:
    // 40 + 10 = 50.
    QTest::newRow("a block left open, then a receipt paid alone by PIX")
        << QList<Stored>{{.total = "40.00", .mark = "I"},
                         {.total = "10.00", .mark = ""},
                         {.total = "8.00", .kind = "O", .paid = "8.00", .mark = "IF", .pix = true}}
        << u"50.00"_s;
    // An "F" with no "I" before it takes out only its own PIX receipt; the unmarked 12 stays.
    QTest::newRow("receipts without a block's mark")
        << QList<Stored>{{.total = "12.00"},
                         {.total = "30.00", .kind = "O", .paid = "30.00", .mark = "F", .pix = true}}
        << u"12.00"_s;
}

// Each data row gets a fresh demo database, so earlier rows' receipts never leak into the sum.
void TestDrawerCount::expectedCash()
{
    QFETCH(QList<Stored>, receipts);
    QFETCH(QString, expected);
    TestDatabase db(TestDatabase::Content::Demo);
    store(db.db(), receipts);
    // Another batch's receipts never count.
    db.db().exec(
        u"INSERT INTO caixa_lancamentos (cla_caixa, cla_operador, cla_data, cla_sequencia, cla_receita, "
        u"cla_operacao, cla_movimento, cla_valor, cla_vr_total, cla_pagto) VALUES (1, 3, '2026-12-01', 1, 2, "
        u"'CB', 'N', 999, 999, 'D')"_s);

    // Money::parse yields an optional; value() fails the test at once on a malformed expected
    // text.
    QCOMPARE(DrawerCountStore(db.db()).expected(batch), Money::parse(expected).value());
}

void TestDrawerCount::countFigures()
{
    DrawerCount count = sampleCount();
    // 3 × 200 + 1 × 50 + 7 × 0,25 = 651,75.
    QCOMPARE(count.notesAndCoins(), std::optional(money("651.75")));
    QCOMPARE(count.counted(), std::optional(money("771.75")));
    // The difference is counted minus expected: 771,75 - 800,00.
    QCOMPARE(count.difference(), std::optional(money("-28.25")));
    // A non-zero difference with a reason typed needs nothing more.
    QVERIFY(!count.needsReason());
    count.reason = u"   "_s;
    // A reason of blanks alone counts as none.
    QVERIFY(count.needsReason());

    // Every note and coin once: 388,90 in all.
    DrawerCount all;
    // One of each denomination, with expected set equal to the sum, so the count is balanced and
    // no reason is asked.
    all.quantities.fill(1);
    all.expected = money("388.90");
    QCOMPARE(all.counted(), std::optional(money("388.90")));
    QVERIFY(all.balanced());
    QVERIFY(!all.needsReason());
}

// 999999 notes of R$ 200 and cheques near the largest ten-thousandths once summed to a negative total;
// now the sums stop at the limit, and such a count is neither balanced nor stored.
void TestDrawerCount::sumsStopAtTheLimit()
{
    DrawerCount count;
    // 999999 × 200 = 199999800 reais, still within the limit by itself.
    count.quantities[0] = 999999;
    count.cheques = Money::fromReais(922337203685477);
    QCOMPARE(count.notesAndCoins(), std::optional(Money::fromReais(199999800)));
    // Adding the cheques passes the limit, so counted has no value, and the difference depends on
    // counted.
    QCOMPARE(count.counted(), std::optional<Money>());
    QCOMPARE(count.difference(), std::optional<Money>());
    QVERIFY(!count.withinLimit());
    QVERIFY(!count.balanced());
    // A sum beyond the limit prints as this text instead of a number.
    QCOMPARE(formatGrouped(count.counted()), u"acima do limite"_s);

    // Cheques sized so the total lands exactly on the limit: reaching it is still allowed.
    count.cheques = Money::limit() - Money::fromReais(199999800);
    QCOMPARE(count.counted(), std::optional(Money::limit()));
    count.expected = -Money::fromUnits(1);
    // Limit minus a negative expected of one unit passes the limit, so the difference has no value
    // even though counted has one.
    QCOMPARE(count.difference(), std::optional<Money>());

    TestDatabase db(TestDatabase::Content::Demo);
    DrawerCountStore store(db.db());
    // The store refuses a count outside the limit with std::invalid_argument instead of writing
    // it.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                             store.insert(BatchKey{1, 2, QDate(2026, 12, 1)}, count, u"X"_s, QDate(2026, 12, 1),
                                          QTime(10, 0)));
}

void TestDrawerCount::printoutLines()
{
    const QStringList expected{
        u"*------------ CONFERENCIA DO CAIXA ------------*"_s,
        u"ESPECIE                  QTD               VALOR"_s,
        u"R$ 200,00                  3              600,00"_s,
        u"R$ 50,00                   1               50,00"_s,
        u"Moeda R$ 0,25              7                1,75"_s,
        u"Cheques                                   120,00"_s,
        u"------------------------------------------------"_s,
        u"Contado --------->                        771,75"_s,
        u"Esperado -------->                        800,00"_s,
        u"Diferenca ------->                        -28,25"_s,
        u"Motivo: Troco dado a maior para contribuinte no"_s,
        u"guiche 2 durante a tarde de movimento intenso"_s,
    };
    // Lines are 48 characters wide, list only the denominations with a quantity, and wrap the
    // reason after "Motivo:".
    QCOMPARE(countPrintoutLines(sampleCount()), expected);

    // Balanced, without cheques: no cheque line and no reason.
    DrawerCount balanced;
    balanced.quantities[11] = 20; // R$ 0,05
    balanced.expected = money("1.00");
    const QStringList lines = countPrintoutLines(balanced);
    // Header, column heads, the single coin line, the rule, then counted, expected and difference:
    // 7 lines.
    QCOMPARE(lines.size(), 7);
    QCOMPARE(lines[2], u"Moeda R$ 0,05             20                1,00"_s);
    // A zero difference still prints, as 0,00.
    QCOMPARE(lines.last(), u"Diferenca ------->                          0,00"_s);
}

void TestDrawerCount::countingChoice()
{
    TestDatabase db(TestDatabase::Content::Demo);
    DrawerCountStore store(db.db());
    QVERIFY(!store.countingOn()); // off until a treasury switches it on
    store.setCountingOn(true);
    QVERIFY(store.countingOn());
    store.setCountingOn(false);
    QVERIFY(!store.countingOn());
    // Switching twice leaves a single row, so the choice is updated in place, not appended.
    QCOMPARE(db.db().queryOne(u"SELECT COUNT(*) AS n FROM controle_conferencia"_s)->toInt(u"n"), 1);
}

void TestDrawerCount::countsOfBatchesAndPeriod()
{
    TestDatabase db(TestDatabase::Content::Demo);
    DrawerCountStore store(db.db());
    // Operator 1 on 30/11 lies inside the period asked later; outside, dated 5/12, lies beyond it.
    const BatchKey other{3, 1, QDate(2026, 11, 30)};
    const BatchKey outside{1, 2, QDate(2026, 12, 5)};

    DrawerCount first = sampleCount();
    store.insert(batch, first, u"MARIA"_s, batch.date, QTime(17, 5, 9));
    // Reopened and closed again: counted again, the last count stands.
    DrawerCount second;
    second.quantities[1] = 8;
    second.expected = money("800.00");
    // A second count of the same batch is stored as sequence 2 beside the first.
    store.insert(batch, second, u"MARIA"_s, batch.date, QTime(18, 0, 0));
    DrawerCount surplus;
    surplus.quantities[4] = 2;
    surplus.expected = money("15.00");
    surplus.reason = u"Sobra"_s;
    store.insert(other, surplus, u"JOAO"_s, other.date, QTime(16, 0, 0));
    store.insert(outside, second, u"MARIA"_s, outside.date, QTime(16, 0, 0));

    const std::optional<StoredCount> latest = store.latest(batch);
    QVERIFY(latest);
    QCOMPARE(latest->sequence, 2);
    QCOMPARE(latest->count.quantities, second.quantities);
    // Eight at index 1 make 800, equal to the expected cash, so the difference is zero and no
    // reason is kept.
    QCOMPARE(latest->counted, money("800.00"));
    QCOMPARE(latest->difference, Money());
    QCOMPARE(latest->count.reason, QString());
    QCOMPARE(latest->user, u"MARIA"_s);
    QCOMPARE(latest->time, u"18:00:00"_s);
    // The first count is still in the table, with its quantities, its difference of -28,25 and its
    // reason.
    const Row firstRow = *db.db().queryOne(u"SELECT * FROM caixa_conferencia WHERE ccf_seq = 1"_s);
    QCOMPARE(firstRow.toInt(u"ccf_qtd_200"), 3);
    QCOMPARE(firstRow.toInt(u"ccf_qtd_m025"), 7);
    QCOMPARE(firstRow.toMoney(u"ccf_vr_diferenca"), money("-28.25"));
    QCOMPARE(firstRow.toString(u"ccf_motivo"), first.reason);
    // A batch with no count gives an empty optional.
    QVERIFY(!store.latest({1, 2, QDate(2026, 12, 2)}));

    // Both dates are inclusive; each batch appears once with its last count, and the batch dated
    // 5/12 is left out.
    const QList<StoredCount> period = store.period(QDate(2026, 11, 30), QDate(2026, 12, 1));
    QCOMPARE(period.size(), 2);
    QCOMPARE(period[0].batch, other); // operator 1 first
    QCOMPARE(
        period[0].operatorName,
        db.db().queryOne(u"SELECT ope_nome FROM operadores WHERE ope_codigo = 1"_s)->toString(u"ope_nome"));
    // Index 4 twice gives 20 against 15 expected, a surplus of 5.
    QCOMPARE(period[0].difference, money("5.00"));
    QCOMPARE(period[1].batch, batch);
    QCOMPARE(period[1].sequence, 2);
}

QTEST_GUILESS_MAIN(TestDrawerCount)
#include "tst_drawercount.moc"
