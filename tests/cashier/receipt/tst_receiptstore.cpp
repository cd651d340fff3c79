/*
 * Checks ReceiptStore against a demo TestDatabase. insert stores each member of a receipt in its
 * column, reversals copy and mark the original, updates touch only their own columns, and grid
 * reads join each receipt to its revenue. Rows are compared as "COLUMN=value" strings that
 * columnsOf builds from what the store reads back, and each data row states only its overrides
 * over fullColumns. Some tests change rows through a second station attached with attachAnother.
 * Others count statements through databaseActivity to show when the store answers from a write's
 * result or its revenue cache instead of asking the server.
 */
#include "cashier/receipt/ReceiptStore.h"

#include "TestDatabase.h"
#include "TestMoney.h"
#include "data/DatabaseActivity.h"

#include <QTest>

#include <functional>

using namespace orv;
using namespace orv::cashier;
using namespace Qt::StringLiterals;
using orv::test::money;
using orv::test::TestDatabase;

using ReceiptChange = std::function<void(NewReceipt&)>;
using StoreAction = std::function<void(ReceiptStore&)>;
using OtherStation = std::function<void(Database&)>;
// Registering these function types lets QTest carry, as data, a change to a receipt, a write on a
// store, or a statement run by another station.
Q_DECLARE_METATYPE(ReceiptChange)
Q_DECLARE_METATYPE(StoreAction)
Q_DECLARE_METATYPE(OtherStation)

namespace {

// Only the key, the revenue, the operation and the movement of `r`: every other column left empty.
NewReceipt bareReceipt(const NewReceipt& r, const QString& movement)
{
    // A default-constructed receipt; the test rows show which of its empty members are stored as
    // NULL and which as 0 or an empty text.
    NewReceipt bare;
    bare.batch = r.batch;
    bare.sequence = r.sequence;
    bare.revenue = r.revenue;
    bare.operation = r.operation;
    bare.movement = movement;
    return bare;
}

const BatchKey batch{1, 2, QDate(2026, 12, 11)};

// A receipt with every column set, and what reading it back gives, column by column.
NewReceipt fullReceipt(int sequence = 7)
{
    NewReceipt r;
    r.batch = batch;
    r.sequence = sequence;
    r.revenue = 2;
    r.operation = u"CB"_s;
    r.movement = u"N"_s;
    r.barcode = u"81690000001234500000000000000000000000000012"_s;
    r.currency = u"R"_s;
    r.dueDate = QDate(2026, 12, 10);
    r.barcodeValue = money("123.4567");
    // The eight amounts, in the order of CLA_VALOR through CLA_VR_EXTRA3.
    r.values = {money("100.00"), money("2.50"),   money("2.00"), money("1.10"),
                money("0.60"),   money("0.1234"), money("0.50"), money("1.00")};
    r.total = money("106.62");
    r.payment = u"D"_s;
    r.chequeNumber = 0;
    r.change = money("3.38");
    r.cheque = money("110.00");
    r.accumCount = 1;
    r.accumValue = money("106.62");
    r.accumMark = u"I"_s;
    r.authText = u"KVLR-111226-10:11-0007-01-02-N        106,62 IPTU"_s;
    r.authDate = QDate(2026, 12, 12);
    r.authTime = u"10:11:12"_s;
    // Six code/value pairs. The second has code 0, so its 9.99 is stored as 0, and the three empty
    // pairs store 0 and 0.
    r.diverse = {{{20, money("5.00")}, {0, money("9.99")}, {12, money("1.25")}, {}, {}, {}}};
    r.guideNumber = 123456;
    r.guideYear = 2026;
    r.guideSystem = 7;
    r.appropriation = 11;
    r.commitment = 12;
    r.subCommitment = 13;
    r.payingBank = 237;
    r.cashArticle = 15;
    r.entryType = 0;
    r.identification = 4711;
    r.unit = 1;
    r.tax = 2;
    r.subTax = 3;
    r.instalment = 4;
    r.year = 2026;
    r.company = u"1234"_s;
    // Set so that the reversal column is stored too; receipt() below clears it.
    r.reversal = 3;
    r.ourNumber = u"000123"_s;
    r.payeeCode = u"4567"_s;
    r.cash = money("50.00");
    r.paid = money("110.00");
    return r;
}

// What fullReceipt() reads back as, in the table's column order with amounts at four decimals;
// tests state only the columns that differ from it.
const QStringList fullColumns{
    u"CLA_CAIXA=1"_s,
    u"CLA_OPERADOR=2"_s,
    u"CLA_DATA=2026-12-11"_s,
    u"CLA_SEQUENCIA=7"_s,
    u"CLA_RECEITA=2"_s,
    u"CLA_OPERACAO=CB"_s,
    u"CLA_MOVIMENTO=N"_s,
    u"CLA_BARRA=81690000001234500000000000000000000000000012"_s,
    u"CLA_MOEDA=R"_s,
    u"CLA_DATA_VENCTO=2026-12-10"_s,
    u"CLA_VR_BARRA=123.4567"_s,
    u"CLA_VALOR=100.0000"_s,
    u"CLA_VR_CORR=2.5000"_s,
    u"CLA_VR_MULTA=2.0000"_s,
    u"CLA_VR_JUROS=1.1000"_s,
    u"CLA_VR_DESC=0.6000"_s,
    u"CLA_VR_EXTRA1=0.1234"_s,
    u"CLA_VR_EXTRA2=0.5000"_s,
    u"CLA_VR_EXTRA3=1.0000"_s,
    u"CLA_VR_TOTAL=106.6200"_s,
    u"CLA_PAGTO=D"_s,
    u"CLA_NRO_CHEQUE=0"_s,
    u"CLA_VR_TROCO=3.3800"_s,
    u"CLA_VR_CHEQUE=110.0000"_s,
    u"CLA_QTD_ACM=1"_s,
    u"CLA_VR_ACM=106.6200"_s,
    u"CLA_ACUMULO=I"_s,
    u"CLA_AUTENTICACAO=KVLR-111226-10:11-0007-01-02-N        106,62 IPTU"_s,
    u"CLA_DATA_AUT=2026-12-12"_s,
    u"CLA_HORA_AUT=10:11:12"_s,
    u"CLA_COD1=20"_s,
    u"CLA_VAL1=5.0000"_s,
    u"CLA_COD2=0"_s,
    u"CLA_VAL2=0.0000"_s,
    u"CLA_COD3=12"_s,
    u"CLA_VAL3=1.2500"_s,
    u"CLA_COD4=0"_s,
    u"CLA_VAL4=0.0000"_s,
    u"CLA_COD5=0"_s,
    u"CLA_VAL5=0.0000"_s,
    u"CLA_COD6=0"_s,
    u"CLA_VAL6=0.0000"_s,
    u"CLA_NRO_GUIA=123456"_s,
    u"CLA_ANO_GUIA=2026"_s,
    u"CLA_SIS_GUIA=7"_s,
    u"CLA_FICHA=11"_s,
    u"CLA_EMPENHO=12"_s,
    u"CLA_SUBEMP=13"_s,
    u"CLA_BANCO_PGTO=237"_s,
    u"CLA_ARTCX=15"_s,
    u"CLA_TIPO_LANC=0"_s,
    u"CLA_CODIGO=4711"_s,
    u"CLA_UNIDADE=1"_s,
    u"CLA_TRIBUTO=2"_s,
    u"CLA_SUB_TRIB=3"_s,
    u"CLA_PARCELA=4"_s,
    u"CLA_ANO=2026"_s,
    u"CLA_EMPRESA=1234"_s,
    u"CLA_ESTORNO=3"_s,
    u"CLA_NOSSONRO=000123"_s,
    u"CLA_CODCEDENTE=4567"_s,
    u"CLA_VR_DINHEIRO=50.0000"_s,
    u"CLA_VR_PAGO=110.0000"_s,
};

// The text a value compares by: NULL for null, Money in its plain form, dates in ISO form, and
// anything else by toString.
QString shown(const SqlValue& value)
{
    if (value.isNull())
        return u"NULL"_s;
    if (value.metaType() == QMetaType::fromType<Money>())
        return value.value<Money>().toPlainString();
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(Qt::ISODate);
    return value.toString();
}

// "COLUMN=value" for every column of the row, in the table's order.
QStringList columnsOf(const Row& row)
{
    QStringList columns;
    for (int i = 0; i < row.size(); ++i)
        columns << row.columns().names()[i].toUpper() + u'=' + shown(row.value(i));
    return columns;
}

// The columns with some replaced: each override is "COLUMN=value".
QStringList overridden(QStringList columns, const QStringList& overrides)
{
    for (const QString& change : overrides) {
        // Matches on the name plus its '=', so CLA_DATA never matches CLA_DATA_AUT. An unknown
        // name stops the run rather than letting a typo pass; for example, "CLA_PAGTO=A" replaces
        // "CLA_PAGTO=D".
        const QString prefix = change.section(u'=', 0, 0) + u'=';
        const auto it = std::find_if(columns.begin(), columns.end(),
                                     [&](const QString& column) { return column.startsWith(prefix); });
        if (it == columns.end())
            qFatal("unknown column in test data: %s", qPrintable(change));
        *it = change;
    }
    return columns;
}

QStringList storedColumns(ReceiptStore& store, int sequence)
{
    const std::optional<Row> row = store.receipt(batch, sequence);
    // An empty list when the store finds no such receipt.
    return row ? columnsOf(*row) : QStringList();
}

// A full receipt with its own batch, revenue and total and no reversal, for tests that care only
// about which rows exist or how they sort.
NewReceipt receipt(int sequence, qint64 revenue, const char* total, const BatchKey& key = batch)
{
    NewReceipt r = fullReceipt(sequence);
    r.batch = key;
    r.revenue = revenue;
    r.total = money(total);
    r.reversal.reset();
    return r;
}

QList<qint64> sequencesOf(const Rows& rows)
{
    QList<qint64> sequences;
    for (const Row& row : rows)
        sequences << row.toInt(u"cla_sequencia");
    return sequences;
}

} // namespace

class TestReceiptStore : public QObject
{
    Q_OBJECT

private slots:
    void insertStoresEveryColumn_data();
    void insertStoresEveryColumn();
    void nextSequenceIsTheBatchMaximumPlusOne();
    void insertNeverOverwritesAStoredSequence();
    void reversalCopiesTheOriginalAndMarksIt_data();
    void reversalCopiesTheOriginalAndMarksIt();
    void reversalOfAReceiptChangedElsewhereStoresNothing_data();
    void reversalOfAReceiptChangedElsewhereStoresNothing();
    void updatesWriteOnlyTheirColumns_data();
    void updatesWriteOnlyTheirColumns();
    void gridReadsTheBatchWithItsRevenues();
    void gridOrderIsAColumnName();
    void revenueAcronym();
    void theRowAWriteReturnsIsTheGridRowStored_data();
    void theRowAWriteReturnsIsTheGridRowStored();
    void aGridRowNoWriteReturnedIsRead();
    void aPaymentOfAReceiptThatIsGoneStoresNothing();
    void revenuesAreReadOncePerBatch();
};

void TestReceiptStore::insertStoresEveryColumn_data()
{
    QTest::addColumn<ReceiptChange>("change");
    QTest::addColumn<QStringList>("overrides");

    QTest::newRow("every column set") << ReceiptChange([](NewReceipt&) {}) << QStringList();
    // Only the key, revenue, operation and movement are set. Optional and text members become
    // NULL, amounts become 0, and the accumulation becomes 0 with an empty mark; CLA_COD2/VAL2 and
    // the last three pairs already read 0 in fullColumns.
    QTest::newRow("empty optionals and texts are null") << ReceiptChange([](NewReceipt& r) {
        r = bareReceipt(r, r.movement);
        r.chequeNumber.reset();
    }) << QStringList{u"CLA_BARRA=NULL"_s,       u"CLA_MOEDA=NULL"_s,       u"CLA_DATA_VENCTO=NULL"_s,
                      u"CLA_VR_BARRA=NULL"_s,    u"CLA_VALOR=0.0000"_s,     u"CLA_VR_CORR=0.0000"_s,
                      u"CLA_VR_MULTA=0.0000"_s,  u"CLA_VR_JUROS=0.0000"_s,  u"CLA_VR_DESC=0.0000"_s,
                      u"CLA_VR_EXTRA1=0.0000"_s, u"CLA_VR_EXTRA2=0.0000"_s, u"CLA_VR_EXTRA3=0.0000"_s,
                      u"CLA_VR_TOTAL=0.0000"_s,  u"CLA_PAGTO=NULL"_s,       u"CLA_NRO_CHEQUE=NULL"_s,
                      u"CLA_VR_TROCO=NULL"_s,    u"CLA_VR_CHEQUE=NULL"_s,   u"CLA_QTD_ACM=0"_s,
                      u"CLA_VR_ACM=0.0000"_s,    u"CLA_ACUMULO="_s,         u"CLA_AUTENTICACAO=NULL"_s,
                      u"CLA_DATA_AUT=NULL"_s,    u"CLA_HORA_AUT=NULL"_s,    u"CLA_COD1=0"_s,
                      u"CLA_VAL1=0.0000"_s,      u"CLA_COD3=0"_s,           u"CLA_VAL3=0.0000"_s,
                      u"CLA_NRO_GUIA=NULL"_s,    u"CLA_ANO_GUIA=NULL"_s,    u"CLA_SIS_GUIA=NULL"_s,
                      u"CLA_FICHA=NULL"_s,       u"CLA_EMPENHO=NULL"_s,     u"CLA_SUBEMP=NULL"_s,
                      u"CLA_BANCO_PGTO=NULL"_s,  u"CLA_ARTCX=NULL"_s,       u"CLA_CODIGO=NULL"_s,
                      u"CLA_UNIDADE=NULL"_s,     u"CLA_TRIBUTO=NULL"_s,     u"CLA_SUB_TRIB=NULL"_s,
                      u"CLA_PARCELA=NULL"_s,     u"CLA_ANO=NULL"_s,         u"CLA_EMPRESA=NULL"_s,
                      u"CLA_ESTORNO=NULL"_s,     u"CLA_NOSSONRO=NULL"_s,    u"CLA_CODCEDENTE=NULL"_s,
                      u"CLA_VR_DINHEIRO=NULL"_s, u"CLA_VR_PAGO=NULL"_s};
    // Two pairs are given, both with code 0, whatever their values; the unlisted pairs keep their
    // 0 from fullColumns.
    QTest::newRow("a pair with code 0 stores 0 and 0 whatever its value") << ReceiptChange([](NewReceipt& r) {
        r.diverse = {{{0, money("1.00")}, {0, money("-2.00")}}};
    }) << QStringList{u"CLA_COD1=0"_s, u"CLA_VAL1=0.0000"_s, u"CLA_COD3=0"_s, u"CLA_VAL3=0.0000"_s};
    QTest::newRow("the accumulation's following receipts: 0, 0 and an empty text")
        << ReceiptChange([](NewReceipt& r) {
               r.accumCount = 0;
               r.accumValue = Money();
               r.accumMark = u""_s;
           })
        << QStringList{u"CLA_QTD_ACM=0"_s, u"CLA_VR_ACM=0.0000"_s, u"CLA_ACUMULO="_s};
    // 10.0050 rounds to 10.0100 and -10.0049 to -10.0000, so CLA_VALOR and CLA_VR_TOTAL keep two
    // decimals; 0.0005 survives in CLA_VR_EXTRA1, which keeps four.
    QTest::newRow("four decimals sent, two-decimal columns round") << ReceiptChange([](NewReceipt& r) {
        r.values.launched = money("10.0050");
        r.values.extra1 = money("0.0005");
        r.total = money("-10.0049");
    }) << QStringList{u"CLA_VALOR=10.0100"_s, u"CLA_VR_EXTRA1=0.0005"_s, u"CLA_VR_TOTAL=-10.0000"_s};
}

void TestReceiptStore::insertStoresEveryColumn()
{
    QFETCH(ReceiptChange, change);
    QFETCH(QStringList, overrides);
    TestDatabase t(TestDatabase::Content::Demo);
    ReceiptStore store(t.db());
    NewReceipt r = fullReceipt();
    change(r);

    store.insert(r);

    // The receipt is read back through the store and compared column by column with the expected
    // list.
    QCOMPARE(storedColumns(store, 7), overridden(fullColumns, overrides));
}

void TestReceiptStore::nextSequenceIsTheBatchMaximumPlusOne()
{
    TestDatabase t(TestDatabase::Content::Demo);
    ReceiptStore store(t.db());
    // An empty batch starts at 1.
    QCOMPARE(store.nextSequence(batch), 1);

    store.insert(receipt(1, 2, "1.00"));
    store.insert(receipt(3, 2, "1.00"));
    // Sequence 10 on the next day and 11 on desk 2 belong to other batches. This batch holds 1 and
    // 3, so the next sequence is 3 + 1 = 4, and the gap at 2 is not reused.
    store.insert(receipt(10, 2, "1.00", {1, 2, batch.date.addDays(1)}));
    store.insert(receipt(11, 2, "1.00", {2, 2, batch.date}));
    QCOMPARE(store.nextSequence(batch), 4);
}

void TestReceiptStore::insertNeverOverwritesAStoredSequence()
{
    TestDatabase t(TestDatabase::Content::Demo);
    auto otherStation = t.attachAnother();
    ReceiptStore store(t.db());
    store.insert(receipt(5, 2, "10.00"));
    const QStringList before = storedColumns(store, 5);

    try {
        // The second station's receipt reuses sequence 5 with another revenue and total, and the
        // server rejects it as a unique violation.
        ReceiptStore(*otherStation).insert(receipt(5, 6, "99.00"));
        QFAIL("a second receipt with a stored sequence was accepted");
    } catch (const DatabaseError& error) {
        QVERIFY2(error.isUniqueViolation(), error.what());
    }
    // The first receipt is untouched, and the sequence after it is still 6.
    QCOMPARE(storedColumns(store, 5), before);
    QCOMPARE(store.nextSequence(batch), 6);
}

void TestReceiptStore::reversalCopiesTheOriginalAndMarksIt_data()
{
    QTest::addColumn<ReceiptChange>("original");
    QTest::addColumn<QStringList>("overrides"); // beyond the reversal's own values

    QTest::newRow("every column of the original set") << ReceiptChange([](NewReceipt&) {}) << QStringList();
    // A bare original with movement R: amounts copied from its nulls are stored as 0, while
    // columns copied only when set stay null.
    QTest::newRow("nulls: copied amounts become 0, copied-if-set columns stay null")
        << ReceiptChange([](NewReceipt& r) {
               r = bareReceipt(r, u"R"_s);
               r.chequeNumber.reset();
           })
        << QStringList{u"CLA_VR_BARRA=0.0000"_s, u"CLA_VR_CHEQUE=0.0000"_s};
}

void TestReceiptStore::reversalCopiesTheOriginalAndMarksIt()
{
    QFETCH(ReceiptChange, original);
    QFETCH(QStringList, overrides);
    TestDatabase t(TestDatabase::Content::Demo);
    ReceiptStore store(t.db());
    NewReceipt stored = fullReceipt(7);
    original(stored);
    stored.reversal.reset();
    store.insert(stored);
    const QStringList originalColumns = storedColumns(store, 7);
    // An original with movement R is reversed with S, and any other with E.
    const QString letter = stored.movement == u"R" ? u"S"_s : u"E"_s;

    // Built from the row as stored, as sequence 8 paying C, with its own authentication text and
    // time.
    const NewReceipt reversal =
        reversalOf(*store.receipt(batch, 7), 8, letter, u"C"_s, u"AUTENTICACAO DO ESTORNO"_s, u"15:16:17"_s);
    store.insertReversal(reversal, 7);

    // The reversal's own columns laid over the original's: its sequence, letter and payment, a
    // cleared accumulation, its authentication with the batch's date, a pointer back to 7, and no
    // cash amount.
    const QStringList own{u"CLA_SEQUENCIA=8"_s,
                          u"CLA_MOVIMENTO="_s + letter,
                          u"CLA_PAGTO=C"_s,
                          u"CLA_QTD_ACM=0"_s,
                          u"CLA_VR_ACM=0.0000"_s,
                          u"CLA_ACUMULO="_s,
                          u"CLA_AUTENTICACAO=AUTENTICACAO DO ESTORNO"_s,
                          u"CLA_DATA_AUT=2026-12-11"_s,
                          u"CLA_HORA_AUT=15:16:17"_s,
                          u"CLA_ESTORNO=7"_s,
                          u"CLA_VR_DINHEIRO=NULL"_s};
    QCOMPARE(storedColumns(store, 8), overridden(overridden(originalColumns, own), overrides));
    // The original changes in one column only: it now points to 8.
    QCOMPARE(storedColumns(store, 7), overridden(originalColumns, {u"CLA_ESTORNO=8"_s}));
}

void TestReceiptStore::reversalOfAReceiptChangedElsewhereStoresNothing_data()
{
    QTest::addColumn<OtherStation>("meanwhile");
    // NULL means the original survives without a reversal mark; an empty string means it is gone.
    QTest::addColumn<QString>("originalReversal"); // the original's cla_estorno afterwards; empty: gone

    const QString key = u" WHERE cla_caixa = 1 AND cla_operador = 2 AND cla_sequencia = 7"_s;
    QTest::newRow("deleted by another station")
        << OtherStation([key](Database& other) { other.exec(u"DELETE FROM caixa_lancamentos"_s + key); })
        << QString();
    QTest::newRow("reversed by another station") << OtherStation([key](Database& other) {
        other.exec(u"UPDATE caixa_lancamentos SET cla_estorno = 9"_s + key);
    }) << u"9"_s;
    // The original stands when it is read and disappears as the reversal row goes in.
    QTest::newRow("removed while the reversal is written") << OtherStation([](Database& other) {
        // The trigger lives in the database, so the store's own insert fires it; the reversal must
        // then fail, and no row 8 may remain.
        other.exec(u"CREATE TRIGGER remove_reversed FOR caixa_lancamentos AFTER INSERT AS BEGIN "
                   u"DELETE FROM caixa_lancamentos WHERE cla_sequencia = NEW.cla_estorno; END"_s);
    }) << u"NULL"_s;
}

void TestReceiptStore::reversalOfAReceiptChangedElsewhereStoresNothing()
{
    QFETCH(OtherStation, meanwhile);
    QFETCH(QString, originalReversal);
    TestDatabase t(TestDatabase::Content::Demo);
    ReceiptStore store(t.db());
    store.insert(receipt(7, 2, "10.00"));
    const std::optional<Row> original = store.receipt(batch, 7);

    // The other station acts after the original was read, so the row handed to reversalOf is out
    // of date.
    meanwhile(*t.attachAnother());
    const NewReceipt reversal = reversalOf(*original, 8, u"E"_s, u"D"_s, u"AUT"_s, u"15:16:17"_s);
    QVERIFY_THROWS_EXCEPTION(DatabaseError, store.insertReversal(reversal, 7));

    // Nothing of the reversal remains, and the original's mark is whatever the other station left.
    QVERIFY(!store.receipt(batch, 8));
    const std::optional<Row> after = store.receipt(batch, 7);
    QCOMPARE(after ? shown(after->value(u"cla_estorno")) : QString(), originalReversal);
}

void TestReceiptStore::updatesWriteOnlyTheirColumns_data()
{
    QTest::addColumn<StoreAction>("update");
    QTest::addColumn<QStringList>("overrides");

    // A payment writes its form, its change and its cheque amount, and it writes that same amount
    // as CLA_VR_PAGO.
    QTest::newRow("payment") << StoreAction([](ReceiptStore& s) {
        s.storePayment(batch, 7, u"A"_s, money("-1.50"), money("105.1234"));
    })
                             << QStringList{u"CLA_PAGTO=A"_s, u"CLA_VR_TROCO=-1.5000"_s,
                                            u"CLA_VR_CHEQUE=105.1234"_s, u"CLA_VR_PAGO=105.1234"_s};
    QTest::newRow("end of an accumulation")
        << StoreAction([](ReceiptStore& s) { s.closeAccumulation(batch, 7, 3, money("250.75")); })
        << QStringList{u"CLA_QTD_ACM=3"_s, u"CLA_ACUMULO=F"_s, u"CLA_VR_ACM=250.7500"_s};

    // Six fields shared by every correction. Each panel takes, in order, only as many as it has
    // columns, and the empty fourth field becomes NULL where a panel uses it.
    const std::array<std::optional<qint64>, 6> fields{901, 902, 903, std::nullopt, 905, 906};
    QTest::newRow("correction of the tax panel") << StoreAction([fields](ReceiptStore& s) {
        s.correct(batch, 7, {CorrectionPanel::Tax, u"8169"_s, fields});
    }) << QStringList{u"CLA_BARRA=8169"_s,  u"CLA_CODIGO=901"_s,    u"CLA_UNIDADE=902"_s,
                      u"CLA_TRIBUTO=903"_s, u"CLA_SUB_TRIB=NULL"_s, u"CLA_PARCELA=905"_s,
                      u"CLA_ANO=906"_s};
    QTest::newRow("correction of the guide panel")
        << StoreAction([fields](ReceiptStore& s) {
               // An empty bar code is stored as NULL, and the guide panel takes only the first
               // three fields.
               s.correct(batch, 7, {CorrectionPanel::Guide, QString(), fields});
           })
        << QStringList{u"CLA_BARRA=NULL"_s, u"CLA_NRO_GUIA=901"_s, u"CLA_ANO_GUIA=902"_s,
                       u"CLA_SIS_GUIA=903"_s};
    QTest::newRow("correction of the appropriation panel, empty bank")
        << StoreAction([fields](ReceiptStore& s) {
               s.correct(batch, 7, {CorrectionPanel::Appropriation, u"8169"_s, fields});
           })
        << QStringList{u"CLA_BARRA=8169"_s, u"CLA_FICHA=901"_s,       u"CLA_EMPENHO=902"_s,
                       u"CLA_SUBEMP=903"_s, u"CLA_BANCO_PGTO=NULL"_s, u"CLA_ARTCX=905"_s};
    QTest::newRow("correction of the bar code alone") << StoreAction([fields](ReceiptStore& s) {
        // With no panel, only the bar code changes and the fields are ignored.
        s.correct(batch, 7, {CorrectionPanel::None, u"8169"_s, fields});
    }) << QStringList{u"CLA_BARRA=8169"_s};
}

void TestReceiptStore::updatesWriteOnlyTheirColumns()
{
    QFETCH(StoreAction, update);
    QFETCH(QStringList, overrides);
    TestDatabase t(TestDatabase::Content::Demo);
    ReceiptStore store(t.db());
    store.insert(fullReceipt(7));
    // Receipt 6 is a neighbour with the same values, to show that the update touches sequence 7
    // alone.
    store.insert(fullReceipt(6));

    update(store);

    QCOMPARE(storedColumns(store, 7), overridden(fullColumns, overrides));
    QCOMPARE(storedColumns(store, 6), overridden(fullColumns, {u"CLA_SEQUENCIA=6"_s}));
}

void TestReceiptStore::gridReadsTheBatchWithItsRevenues()
{
    TestDatabase t(TestDatabase::Content::Demo);
    ReceiptStore store(t.db());
    store.insert(receipt(3, 1, "5.00"));
    store.insert(receipt(1, 2, "10.00"));
    store.insert(receipt(2, 999, "7.00")); // a revenue that is not registered
    store.insert(receipt(4, 6, "1.00"));
    // The same sequence on the day before belongs to another batch.
    store.insert(receipt(1, 2, "10.00", {1, 2, batch.date.addDays(-1)}));

    const Rows rows = store.gridRows(batch);
    // Rows come ordered by sequence. Sequence 2 is left out because its revenue is not registered,
    // and the other day's receipt is not read.
    QCOMPARE(sequencesOf(rows), (QList<qint64>{1, 3, 4}));
    QCOMPARE(rows[0].toString(u"cr_nome"), u"IPTU"_s);
    QCOMPARE(rows[0].toMoney(u"cla_vr_total"), money("10.00"));

    // The unordered read may return the rows in any order, so they are sorted before comparing.
    QList<qint64> unordered = sequencesOf(store.gridRowsUnordered(batch));
    std::sort(unordered.begin(), unordered.end());
    QCOMPARE(unordered, (QList<qint64>{1, 3, 4}));

    QCOMPARE(store.gridRow(batch, 3)->toString(u"cr_nome"), u"TARIFA HULB"_s);
    // A receipt whose revenue is unknown reads as absent, just like one never stored.
    QVERIFY(!store.gridRow(batch, 2));
    QVERIFY(!store.gridRow(batch, 9));
}

void TestReceiptStore::gridOrderIsAColumnName()
{
    TestDatabase t(TestDatabase::Content::Demo);
    ReceiptStore store(t.db());
    store.insert(receipt(1, 2, "10.00"));
    store.insert(receipt(2, 1, "5.00"));
    store.insert(receipt(3, 6, "1.00"));

    // Sorting by name puts IPTU (sequence 1) first and sequence 2's TARIFA HULB last; the column
    // name is accepted in upper case.
    QCOMPARE(sequencesOf(store.gridRows(batch, u"CR_NOME"_s)), (QList<qint64>{1, 3, 2}));
    // Sorted by total in ascending order: 1.00, 5.00, 10.00.
    QCOMPARE(sequencesOf(store.gridRows(batch, u"cla_vr_total"_s)), (QList<qint64>{3, 2, 1}));
    // Anything but a bare column name throws invalid_argument: a sort direction, a second
    // statement, or nothing at all.
    for (const QString& field : {u"cla_vr_total desc"_s, u"1; DELETE FROM caixa_lancamentos"_s, QString()})
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, store.gridRows(batch, field));
    // The table still holds its three receipts.
    QCOMPARE(store.nextSequence(batch), 4);
}

void TestReceiptStore::revenueAcronym()
{
    TestDatabase t(TestDatabase::Content::Demo);
    ReceiptStore store(t.db());
    QCOMPARE(store.revenueAcronym(2), u"IPTU"_s);
    // An unregistered revenue gives an empty acronym, not an error.
    QCOMPARE(store.revenueAcronym(999), QString());
}

// What the store does not ask the server again: the row a write returns stands for the grid row read right
// after it, and a revenue is read once while the store works in one batch.
void TestReceiptStore::theRowAWriteReturnsIsTheGridRowStored_data()
{
    QTest::addColumn<StoreAction>("write");
    QTest::newRow("insert") << StoreAction([](ReceiptStore& s) { s.insert(fullReceipt(7)); });
    QTest::newRow("payment") << StoreAction(
        [](ReceiptStore& s) { s.storePayment(batch, 7, u"C"_s, money("3.3851"), money("110.00")); });
    QTest::newRow("split payment") << StoreAction([](ReceiptStore& s) {
        s.storeSplitPayment(batch, 7, u"A"_s, money("1.00"), money("60.00"), money("50.00"), money("110.00"));
    });
    QTest::newRow("accumulation end")
        << StoreAction([](ReceiptStore& s) { s.closeAccumulation(batch, 7, 3, money("300.10")); });
}

void TestReceiptStore::theRowAWriteReturnsIsTheGridRowStored()
{
    QFETCH(StoreAction, write);
    TestDatabase t(TestDatabase::Content::Demo);
    ReceiptStore store(t.db());
    // Every row but insert needs receipt 7 stored first; in the insert row, the write stores it.
    if (QString::fromLatin1(QTest::currentDataTag()) != u"insert")
        store.insert(fullReceipt(7));
    // Receipt 6 goes in before the write, so the write is the store's last.
    store.insert(fullReceipt(6));
    write(store);

    const qint64 before = databaseActivity().statements;
    const std::optional<Row> answered = store.gridRow(batch, 7);
    // No statement is sent, because the grid row comes from the write's answer.
    QCOMPARE(databaseActivity().statements - before, qint64(0));
    auto other = t.attachAnother();
    // The same grid row, read fresh through another connection, must match in column names and
    // values.
    const std::optional<Row> stored = ReceiptStore(*other).gridRow(batch, 7);
    QVERIFY(answered && stored);
    QCOMPARE(answered->columns().names(), stored->columns().names());
    QCOMPARE(answered->values(), stored->values());
}

void TestReceiptStore::aGridRowNoWriteReturnedIsRead()
{
    TestDatabase t(TestDatabase::Content::Demo);
    ReceiptStore store(t.db());
    store.insert(fullReceipt(7));
    // Changed by another station after the write: only the write's own receipt, once, comes from its answer.
    auto other = t.attachAnother();
    ReceiptStore(*other).insert(fullReceipt(8));
    other->exec(u"UPDATE caixa_lancamentos SET cla_pagto = 'O' WHERE cla_sequencia = 7"_s);

    // A receipt written by the other station is read from the server.
    QCOMPARE(store.gridRow(batch, 8)->toInt(u"cla_sequencia"), qint64(8));
    // Receipt 7 shows the other station's update, not the insert's earlier answer.
    QCOMPARE(store.gridRow(batch, 7)->toString(u"cla_pagto"), u"O"_s);
    store.insert(fullReceipt(9));
    QCOMPARE(store.gridRow(batch, 9)->toInt(u"cla_sequencia"), qint64(9));
    const qint64 before = databaseActivity().statements;
    QCOMPARE(store.gridRow(batch, 9)->toInt(u"cla_sequencia"), qint64(9));
    // The second read of 9 costs one statement, since a write's answer serves only once.
    QCOMPARE(databaseActivity().statements - before, qint64(1));
    // A receipt of another batch with the same sequence is not the one written.
    store.insert(fullReceipt(10));
    // Sequence 10 was written in batch, and the next day's batch has no receipt 10.
    QVERIFY(!store.gridRow({1, 2, batch.date.addDays(1)}, 10));
}

void TestReceiptStore::aPaymentOfAReceiptThatIsGoneStoresNothing()
{
    TestDatabase t(TestDatabase::Content::Demo);
    ReceiptStore store(t.db());
    store.insert(fullReceipt(7));
    // Returns without an error, stores nothing and adds no row.
    store.storePayment(batch, 99, u"D"_s, Money(), money("10.00"));
    QVERIFY(!store.gridRow(batch, 99));
    QCOMPARE(t.db().queryOne(u"SELECT COUNT(*) AS n FROM caixa_lancamentos"_s)->toInt(u"n"), qint64(1));
}

void TestReceiptStore::revenuesAreReadOncePerBatch()
{
    TestDatabase t(TestDatabase::Content::Demo);
    ReceiptStore store(t.db());
    auto other = t.attachAnother();
    // nextSequence starts the store working in batch.
    QCOMPARE(store.nextSequence(batch), 1);
    QCOMPARE(store.revenueAcronym(2), u"IPTU"_s);
    QCOMPARE(store.revenueType(2), u"E"_s);
    // Another station changes revenue 2 and adds 998 behind the store.
    other->exec(u"UPDATE caixa_receitas SET cr_sigla = 'IPTX', cr_tipo = 'S' WHERE cr_cod = 2"_s);
    other->exec(
        u"INSERT INTO caixa_receitas (cr_cod, cr_nome, cr_sigla, cr_tipo) VALUES (998, 'NOVA', 'NOVA', 'E')"_s);

    // The same batch: what was read stands; a revenue not known before is read.
    const qint64 before = databaseActivity().statements;
    QCOMPARE(store.revenueAcronym(2), u"IPTU"_s);
    QCOMPARE(store.revenueType(2), u"E"_s);
    // The cached revenue 2 still reads as before and costs no statement.
    QCOMPARE(databaseActivity().statements - before, qint64(0));
    QCOMPARE(store.revenueAcronym(998), u"NOVA"_s);
    QCOMPARE(store.revenueAcronym(999), QString());
    QCOMPARE(store.revenueAcronym(999), QString());
    // The three lookups of 998 and 999 cost three statements between them, while code 2 cost none.
    QCOMPARE(databaseActivity().statements - before, qint64(3));

    // Another batch reads them again.
    QCOMPARE(store.nextSequence({1, 2, batch.date.addDays(1)}), 1);
    QCOMPARE(store.revenueAcronym(2), u"IPTX"_s);
    QCOMPARE(store.revenueType(2), u"S"_s);
}

// Runs the tests without a GUI application; the moc include compiles the class's slots.
QTEST_GUILESS_MAIN(TestReceiptStore)
#include "tst_receiptstore.moc"
