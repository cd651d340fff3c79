/*
 * Checks that each write made through ReceiptStore and BatchStore appends one event to the
 * journal, with images that match the rows as stored, and that journal::verify names what was
 * changed behind the journal. Each test builds its own TestDatabase, mostly with demo content, and
 * drives the stores. It then reads the events back with readChain, either on the batch's chain or
 * on the global chain, where openings and closings are cited. Some tests turn off
 * caixa_jornal_so_inclusao to edit events in place, or attach a second station with attachAnother
 * to refuse or race a write. Tests that change the key path or the write format restore them with
 * a scope guard, so later tests start from the defaults.
 */
#include "cashier/receipt/BatchStore.h"
#include "cashier/receipt/ReceiptStore.h"

#include "JournalChains.h"
#include "ReceiptFixture.h"
#include "TestDatabase.h"
#include "TestMoney.h"
#include "data/Journal.h"
#include "data/JournalVerifier.h"
#include "data/SchemaScript.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <functional>
#include <thread>

using namespace orv;
using namespace orv::cashier;
using namespace Qt::StringLiterals;
using orv::test::money;
using orv::test::TestDatabase;

using StoreAction = std::function<void(ReceiptStore&)>;
// Registering StoreAction as a metatype lets QTest carry a whole write, as a lambda, in a data
// column; the store it runs on is made by the test function.
Q_DECLARE_METATYPE(StoreAction)

namespace {

// The batch every test writes in unless it derives another key from it. The literal SQL further
// down (count inserts and rows written behind the journal) repeats its desk 1, operator 2 and day,
// so changing this key means changing those statements too.
const BatchKey batch{1, 2, QDate(2026, 12, 11)};

// Fills columns a plain receipt leaves empty, so the images compare real values. The bar code
// holds a space and double quotes, and the authentication text carries the sequence, so each
// receipt's text differs.
NewReceipt receipt(int sequence, const char* total, const BatchKey& key = batch)
{
    // Revenue 2: an income revenue of the demonstration.
    NewReceipt r = test::plainReceipt(key, sequence, 2, money(total));
    r.barcode = u"8169 \"0001\""_s;
    r.payment = u"D"_s;
    r.authText = u"AUT-%1"_s.arg(sequence);
    r.authDate = key.date;
    r.authTime = u"10:11:12"_s;
    r.company = u"1234"_s;
    return r;
}

// Reads the receipt row straight from the table rather than through a store, so comparisons are
// against what the database holds; the result is dereferenced, so the row must exist.
Row stored(Database& db, int sequence)
{
    return *db.queryOne(u"SELECT * FROM caixa_lancamentos WHERE cla_caixa = :c AND cla_operador = :o AND "
                        u"cla_data = :d AND cla_sequencia = :s"_s,
                        {{"c", batch.desk}, {"o", batch.operatorCode}, {"d", batch.date}, {"s", sequence}});
}

// The columns where an event's image and a row differ; empty when the image is the row.
QStringList differences(const journal::Section* image, const Row& row, const QStringList& columns)
{
    // A missing section yields a one-item list, so a comparison against an empty list fails with a
    // readable reason instead of dereferencing null.
    if (!image)
        return {u"no image"_s};
    QStringList differing;
    // Each column's image text is set against the canonical text of the row's value. A mismatch is
    // reported as "column: image / row", with "(missing)" when the section lacks that column.
    for (const QString& column : columns)
        if (image->value(column) != journal::canonicalValue(row.value(column)))
            differing << column + u": "_s + image->value(column).value_or(u"(missing)"_s) + u" / "_s +
                             journal::canonicalValue(row.value(column));
    return differing;
}

QList<journal::Event> batchEvents(Database& db, const BatchKey& key = batch)
{
    // Events of the batch's own chain as readChain returns them; the tests treat index 0 as the
    // chain's first event and last() as its head.
    return journal::readChain(db, journal::batchChain(key));
}

QList<journal::Event> globalEvents(Database& db, const QString& kind)
{
    QList<journal::Event> found;
    // The global chain holds events of every batch and kind, so only those of the asked kind are
    // kept, in chain order.
    for (const journal::Event& e : journal::readChain(db, journal::globalChain))
        if (e.kind == kind)
            found << e;
    return found;
}

// What the verifier finds, a line each; empty when nothing.
QString closingFigure(const journal::Event& e, const char* name)
{
    // An absent field reads "(missing)", so it can never compare equal to an expected figure or to
    // an empty one.
    return e.field(QString::fromLatin1(name)).value_or(u"(missing)"_s);
}

} // namespace

class TestReceiptJournal : public QObject
{
    Q_OBJECT

private slots:
    void eachWriteLeavesItsEventOfTheRowAsStored_data();
    void eachWriteLeavesItsEventOfTheRowAsStored();
    void aFailedWriteLeavesNoEvent_data();
    void aFailedWriteLeavesNoEvent();
    void openingAndReopeningAreInBothChains();
    void closingsSealTheDesksPerpetualTotal();
    void aDamagedClosingDoesNotStopTheDesk_data();
    void aDamagedClosingDoesNotStopTheDesk();
    void aClosedBatchCorrectedAfterwardsStillHasItsTotalsChecked();
    void aKeyRegisteredInARolledBackWriteIsRegisteredAgain();
    void aReceiptStoredElsewhereWhileTheBatchClosesIsNeverLeftOutOfItsSeal();
    void aDatabaseWithoutTheJournalRecordsNothing();
    void anEventMovedByItsColumnsIsNamed_data();
    void anEventMovedByItsColumnsIsNamed();
    void aBatchKnownOnlyByARowWrittenBehindTheJournalIsNamed_data();
    void aBatchKnownOnlyByARowWrittenBehindTheJournalIsNamed();
    void aCountWrittenIntoABatchClosedWithoutOneIsNamed();
};

// Each row is a write made on top of receipt 7, already stored. It gives the event kind the write
// must leave, the sequence that event names, the quoted panel field expected (empty when the kind
// has none) and the images the event must carry.
void TestReceiptJournal::eachWriteLeavesItsEventOfTheRowAsStored_data()
{
    QTest::addColumn<StoreAction>("write");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("sequence");
    QTest::addColumn<QString>("panel");
    // The images in order: the sequence of a row as stored after the write, or minus it for the row before.
    QTest::addColumn<QList<int>>("images");

    // A receipt's own event names its new sequence 8 and carries only that row.
    QTest::newRow("receipt") << StoreAction([](ReceiptStore& s) { s.insert(receipt(8, "12.34")); })
                             << journal::kind::receiptStored << 8 << QString() << QList<int>{8};
    QTest::newRow("payment") << StoreAction([](ReceiptStore& s) {
        s.storePayment(batch, 7, u"A"_s, money("-1.50"), money("105.1234"));
    }) << journal::kind::payment << 7 << QString() << QList<int>{7};
    QTest::newRow("split payment") << StoreAction([](ReceiptStore& s) {
        s.storeSplitPayment(batch, 7, u"O"_s, money("0.50"), money("60.00"), money("40.50"), money("100.50"));
    }) << journal::kind::payment << 7 << QString() << QList<int>{7};
    QTest::newRow("accumulation") << StoreAction([](ReceiptStore& s) {
        s.closeAccumulation(batch, 7, 3, money("250.75"));
    }) << journal::kind::accumulation << 7 << QString() << QList<int>{7};
    QTest::newRow("reversal") << StoreAction([](ReceiptStore& s) {
        // The reversal goes in as sequence 8 and marks 7, so its event names 8 and carries two
        // images: the new row first, then receipt 7 as it now stands.
        s.insertReversal(reversalOf(*s.receipt(batch, 7), 8, u"E"_s, u"D"_s, u"AUT-E"_s, u"11:00:00"_s), 7);
    }) << journal::kind::reversal << 8 << QString() << QList<int>{8, 7};
    QTest::newRow("correction") << StoreAction([](ReceiptStore& s) {
        // A correction carries receipt 7 before and after (-7, 7); the panel field is quoted text,
        // and the empty fourth tax field is part of what the after-image must match.
        s.correct(batch, 7, {CorrectionPanel::Tax, u"8169"_s, {901, 902, 903, std::nullopt, 905, 906}});
    }) << journal::kind::correction << 7 << u"\"tributo\""_s << QList<int>{-7, 7};
    QTest::newRow("correction of a bank slip's guide") << StoreAction([](ReceiptStore& s) {
        s.correct(batch, 7,
                  {CorrectionPanel::Guide, u"8169"_s, {11, 2026, 3}, Correction::BankSlip{u"77"_s, u"456"_s}});
    }) << journal::kind::correction << 7 << u"\"guia\""_s << QList<int>{-7, 7};
    QTest::newRow("correction of the appropriation") << StoreAction([](ReceiptStore& s) {
        s.correct(batch, 7, {CorrectionPanel::Appropriation, u"8169"_s, {12, 34, 5, 1, 9}});
    }) << journal::kind::correction << 7 << u"\"dotacao\""_s << QList<int>{-7, 7};
    QTest::newRow("correction of the bar code alone") << StoreAction([](ReceiptStore& s) {
        // Even with no panel and an empty bar code, the event names the "barra" panel.
        s.correct(batch, 7, {CorrectionPanel::None, QString(), {}});
    }) << journal::kind::correction << 7 << u"\"barra\""_s << QList<int>{-7, 7};
}

void TestReceiptJournal::eachWriteLeavesItsEventOfTheRowAsStored()
{
    QFETCH(StoreAction, write);
    QFETCH(QString, kind);
    QFETCH(int, sequence);
    QFETCH(QString, panel);
    QFETCH(QList<int>, images);
    // Receipt 7 is stored first in every row, so the write's event is the second in the batch
    // chain, and `before` is receipt 7 as the write found it.
    TestDatabase t(TestDatabase::Content::Demo);
    ReceiptStore store(t.db());
    store.insert(receipt(7, "100.00"));
    const Row before = stored(t.db(), 7);

    write(store);

    const QList<journal::Event> events = batchEvents(t.db());
    // Exactly two events: receipt 7's own and the write's. A write that left two events, or none,
    // fails here.
    QCOMPARE(events.size(), 2);
    const journal::Event& e = events.last();
    QVERIFY2(e.problem.isEmpty(), qPrintable(e.problem));
    QCOMPARE(e.kind, kind);
    QCOMPARE(e.batch, std::optional<BatchKey>(batch));
    QCOMPARE(e.sequence, std::optional<int>(sequence));
    // Each event links to its predecessor by hash, which is what keeps the chain unbroken.
    QCOMPARE(e.previous, events.first().hash);
    // Kinds without a panel field read as an empty string, which matches the QString() given in
    // those rows.
    QCOMPARE(e.field(u"painel"_s).value_or(QString()), panel);
    for (int i = 0; i < images.size(); ++i) {
        // Negative entries take the snapshot from before the write, and positive ones re-read that
        // sequence now. For the reversal's {8, 7}, image 0 must equal row 8 and image 1 must equal
        // row 7 with its reversal mark.
        const Row row = images[i] < 0 ? before : stored(t.db(), images[i]);
        QCOMPARE(differences(e.image(u"caixa_lancamentos"_s, i), row, journal::receiptColumns()), QStringList());
    }
    // There must be no image past the listed ones, so an event carrying an extra row also fails.
    QVERIFY(!e.image(u"caixa_lancamentos"_s, int(images.size())));
    // The receipt's own event still describes it as first stored.
    QCOMPARE(events.first().kind, journal::kind::receiptStored);
    QCOMPARE(differences(events.first().image(u"caixa_lancamentos"_s), before, journal::receiptColumns()),
             QStringList());
    // The write changed only what its kind may change: the replay finds nothing.
    QCOMPARE(test::findingLines(journal::verify(t.db())), QStringList());
}

void TestReceiptJournal::aFailedWriteLeavesNoEvent_data()
{
    // throws says whether the write itself raises DatabaseError; either way the journal must not
    // grow.
    QTest::addColumn<StoreAction>("write");
    QTest::addColumn<bool>("throws");

    QTest::newRow("a sequence already stored")
        << StoreAction([](ReceiptStore& s) { s.insert(receipt(7, "5.00")); }) << true;
    // Receipt 7 is already reversed by 8 in the setup, so a second reversal, as 9, is refused.
    QTest::newRow("a reversal of a receipt already reversed") << StoreAction([](ReceiptStore& s) {
        s.insertReversal(reversalOf(*s.receipt(batch, 7), 9, u"E"_s, u"D"_s, u"AUT-E"_s, u"11:00:00"_s), 7);
    }) << true;
    // Writes naming sequence 99, which was never stored, return without an error, yet they must
    // still leave no event.
    QTest::newRow("a payment of a receipt that is gone") << StoreAction([](ReceiptStore& s) {
        s.storePayment(batch, 99, u"D"_s, Money(), money("10.00"));
    }) << false;
    QTest::newRow("a correction of a receipt that is gone") << StoreAction([](ReceiptStore& s) {
        s.correct(batch, 99, {CorrectionPanel::None, u"8169"_s, {}});
    }) << false;
}

void TestReceiptJournal::aFailedWriteLeavesNoEvent()
{
    QFETCH(StoreAction, write);
    QFETCH(bool, throws);
    TestDatabase t(TestDatabase::Content::Demo);
    ReceiptStore store(t.db());
    // The setup leaves two events in the batch chain: receipt 7 and its reversal as 8.
    store.insert(receipt(7, "100.00"));
    store.insertReversal(reversalOf(*store.receipt(batch, 7), 8, u"E"_s, u"D"_s, u"AUT-E"_s, u"11:00:00"_s), 7);
    // Counts every row of caixa_jornal whatever its chain, so an event left in any chain would
    // show.
    const qint64 before = t.db().queryOne(u"SELECT COUNT(*) AS n FROM caixa_jornal"_s)->toInt(u"n");

    bool thrown = false;
    try {
        write(store);
    } catch (const DatabaseError&) {
        thrown = true;
    }

    QCOMPARE(thrown, throws);
    QCOMPARE(t.db().queryOne(u"SELECT COUNT(*) AS n FROM caixa_jornal"_s)->toInt(u"n"), before);
    // The chain goes on from where it stood.
    store.insert(receipt(10, "1.00"));
    const QList<journal::Event> events = batchEvents(t.db());
    QCOMPARE(events.size(), 3);
    QCOMPARE(events.last().number, 3);
    QCOMPARE(events.last().previous, events[1].hash);
}

void TestReceiptJournal::openingAndReopeningAreInBothChains()
{
    TestDatabase t(TestDatabase::Content::Demo);
    BatchStore batches(t.db());
    // Opening returns Marked; the batch is then closed and reopened the next day, so the batch
    // chain holds opened, closed and reopened as its three events.
    QCOMPARE(batches.openNew(batch, QTime(8, 0)), BatchStore::Marking::Marked);
    batches.close(batch, batch.date, QTime(18, 0));
    batches.reopen(batch, batch.date.addDays(1));

    const QList<journal::Event> events = batchEvents(t.db());
    QCOMPARE(events.size(), 3);
    const std::optional<Row> row = batches.batch(batch);
    QCOMPARE(events[0].kind, journal::kind::batchOpened);
    QCOMPARE(events[0].number, 1);
    QCOMPARE(events[2].kind, journal::kind::batchReopened);
    // The reopening's image must be the batch row as it stands now, after the reopen.
    QCOMPARE(differences(events[2].image(u"caixa_lotes"_s), *row, journal::batchColumns()), QStringList());
    // The opening's image keeps the status it had then, the quoted "A", although the batch has
    // since been closed and reopened.
    QCOMPARE(events[0].image(u"caixa_lotes"_s)->value(u"clo_situacao"_s), u"\"A\""_s);
    // Each pair is a kind and the index of its event in the batch chain. The global chain's single
    // event of that kind must cite that batch event by number and hash.
    for (const auto& [kind, nth] : {std::pair{journal::kind::batchOpened, 0}, {journal::kind::batchReopened, 2}}) {
        const QList<journal::Event> cited = globalEvents(t.db(), kind);
        QCOMPARE(cited.size(), 1);
        QCOMPARE(cited[0].batch, std::optional<BatchKey>(batch));
        QCOMPARE(cited[0].field(u"lote_numero"_s), QString::number(events[nth].number));
        QCOMPARE(cited[0].field(u"lote_hash"_s), events[nth].hash);
    }
    // Two stations opening the same batch: the second is refused and records nothing.
    auto other = t.attachAnother();
    // The second station gets InUse, and a refused opening leaves no event in the batch chain.
    QCOMPARE(BatchStore(*other).openNew(batch, QTime(9, 0)), BatchStore::Marking::InUse);
    QCOMPARE(batchEvents(t.db()).size(), 3);
}

void TestReceiptJournal::closingsSealTheDesksPerpetualTotal()
{
    TestDatabase t(TestDatabase::Content::Demo);
    BatchStore batches(t.db());
    ReceiptStore receipts(t.db());
    // Two other keys: the same desk on the next day, and the next desk on the same day. The
    // perpetual total is kept per desk, so otherDesk starts from zero.
    const BatchKey nextDay{batch.desk, batch.operatorCode, batch.date.addDays(1)};
    const BatchKey otherDesk{batch.desk + 1, batch.operatorCode, batch.date};
    // A count stored with the closing is sealed with it.
    const auto count = [&] {
        // Passed to close as its callback, this writes the drawer count inside the closing so that
        // it is sealed with it. Its literals belong to `batch`, the only closing it is given to.
        t.db().exec(u"INSERT INTO caixa_conferencia (ccf_caixa, ccf_operador, ccf_data, ccf_seq, ccf_vr_esperado, "
                    u"ccf_vr_contado, ccf_vr_diferenca, ccf_usuario, ccf_data_conf, ccf_hora_conf) VALUES (1, 2, "
                    u"'2026-12-11', 1, 150, 149.50, -0.50, 'ANA', '2026-12-11', '18:00:00')"_s);
    };

    batches.openNew(batch, QTime(8, 0));
    receipts.insert(receipt(1, "100.00"));
    receipts.insert(receipt(2, "50.00"));
    const ClosingSeal first = batches.close(batch, batch.date, QTime(18, 0), count);
    batches.openNew(otherDesk, QTime(8, 0));
    receipts.insert(receipt(1, "1000.00", otherDesk));
    const ClosingSeal otherSeal = batches.close(otherDesk, batch.date, QTime(18, 0));
    batches.openNew(nextDay, QTime(8, 0));
    receipts.insert(receipt(1, "7.25", nextDay));
    const ClosingSeal second = batches.close(nextDay, nextDay.date, QTime(18, 0));
    // Reopened, one receipt more, closed again: only the difference is added.
    batches.reopen(batch, nextDay.date);
    receipts.insert(receipt(3, "0.75"));
    const ClosingSeal again = batches.close(batch, nextDay.date, QTime(19, 0));

    QVERIFY(first.recorded && second.recorded && again.recorded);
    QCOMPARE(first.perpetualTotal, money("150.00"));
    QCOMPARE(otherSeal.perpetualTotal, money("1000.00"));
    QCOMPARE(second.perpetualTotal, money("157.25"));
    // 158.00 is 157.25, the desk's last perpetual total, plus 150.75 - 150.00, the part of the
    // batch not yet sealed.
    QCOMPARE(again.perpetualTotal, money("158.00"));
    // The key's fingerprint is printed at its first closing in this database only.
    QCOMPARE(first.fingerprint, t.db().journal().key().fingerprint());
    QVERIFY(!first.fingerprint.isEmpty());
    QCOMPARE(otherSeal.fingerprint, QString());
    QCOMPARE(second.fingerprint, QString());

    // Four global closings, in the order they were made: batch, otherDesk, nextDay, then batch
    // again.
    const QList<journal::Event> closings = globalEvents(t.db(), journal::kind::batchClosed);
    QCOMPARE(closings.size(), 4);
    // The figures each global closing carries, written with four decimals.
    const QStringList figures{u"total_lote"_s, u"selado_anterior"_s, u"total_anterior"_s, u"total_perpetuo"_s};
    const auto figuresOf = [&](const journal::Event& e) {
        QStringList values;
        for (const QString& name : figures)
            values << closingFigure(e, qPrintable(name));
        return values;
    };
    QCOMPARE(figuresOf(closings[0]), (QStringList{u"150.0000"_s, u"0.0000"_s, u"0.0000"_s, u"150.0000"_s}));
    // otherDesk keeps its own total from zero, untouched by desk 1's 150.0000.
    QCOMPARE(figuresOf(closings[1]), (QStringList{u"1000.0000"_s, u"0.0000"_s, u"0.0000"_s, u"1000.0000"_s}));
    // nextDay had nothing sealed before, and the desk stood at 150.0000 after batch, so 150.0000 +
    // 7.2500 = 157.2500.
    QCOMPARE(figuresOf(closings[2]), (QStringList{u"7.2500"_s, u"0.0000"_s, u"150.0000"_s, u"157.2500"_s}));
    // The second closing of batch has a batch total of 150.7500, with 150.0000 sealed before and
    // the desk at 157.2500 before it, so 157.2500 + 150.7500 - 150.0000 = 158.0000.
    QCOMPARE(figuresOf(closings[3]), (QStringList{u"150.7500"_s, u"150.0000"_s, u"157.2500"_s, u"158.0000"_s}));

    // The batch chain: opened, three receipts, closed (citing the global closing), reopened, closed again.
    const QList<journal::Event> events = batchEvents(t.db());
    QStringList kinds;
    for (const journal::Event& e : events)
        kinds << e.kind;
    QCOMPARE(kinds, (QStringList{u"LOTE_ABERTO"_s, u"LANCAMENTO"_s, u"LANCAMENTO"_s, u"LOTE_FECHADO"_s,
                                 u"LOTE_REABERTO"_s, u"LANCAMENTO"_s, u"LOTE_FECHADO"_s}));
    const journal::Event& closed = events[3];
    // The seal's batchHead is the batch chain's closing event, matched by number and hash.
    QCOMPARE(first.batchHead.number, closed.number);
    QCOMPARE(first.batchHead.hash, closed.hash);
    QCOMPARE(again.batchHead.hash, events.last().hash);
    // The two chains cite each other. The batch closing names the global closing, and the global
    // closing names the batch event before it, number 3, the last receipt.
    QCOMPARE(closed.field(u"global_numero"_s), QString::number(closings[0].number));
    QCOMPARE(closed.field(u"global_hash"_s), closings[0].hash);
    QCOMPARE(closed.field(u"total_perpetuo"_s), u"150.0000"_s);
    QCOMPARE(closings[0].field(u"lote_numero"_s), u"3"_s);
    QCOMPARE(closings[0].field(u"lote_hash"_s), events[2].hash);
    QCOMPARE(closed.image(u"caixa_lotes"_s)->value(u"clo_situacao"_s), u"\"F\""_s);
    // The closing's image of caixa_resumo holds two receipts summing 150.0000.
    QCOMPARE(closed.image(u"caixa_resumo"_s)->value(u"r_qtcaixa"_s), u"2"_s);
    QCOMPARE(closed.image(u"caixa_resumo"_s)->value(u"r_vrcaixa"_s), u"150.0000"_s);
    // The count written by the callback is in the closing's image, with its text quoted and its
    // amounts at four decimals.
    const journal::Section* counted = closed.image(u"caixa_conferencia"_s);
    QVERIFY(counted);
    QCOMPARE(counted->value(u"ccf_vr_contado"_s), u"149.5000"_s);
    QCOMPARE(counted->value(u"ccf_usuario"_s), u"\"ANA\""_s);
    // Closed again without a new count: the batch's last count is the one it has.
    QVERIFY(events.last().image(u"caixa_conferencia"_s));
    QVERIFY(!batchEvents(t.db(), nextDay).last().image(u"caixa_conferencia"_s));
}

// The previous closing's figures changed outside the program: the desk still closes, and the verifier names
// the damage.
void TestReceiptJournal::aDamagedClosingDoesNotStopTheDesk_data()
{
    // Each row is the text that replaces total_perpetuo=100.0000 in the desk's global closing.
    QTest::addColumn<QString>("damaged"); // what the desk's last closing says of its perpetual total

    QTest::newRow("unreadable") << u"total_perpetuo=x100.0000"_s;
    // Adding the next batch to it would wrap.
    QTest::newRow("beyond any amount") << u"total_perpetuo=922337203685477.0000"_s;
}

void TestReceiptJournal::aDamagedClosingDoesNotStopTheDesk()
{
    QFETCH(QString, damaged);
    TestDatabase t(TestDatabase::Content::Demo);
    BatchStore batches(t.db());
    ReceiptStore receipts(t.db());
    const BatchKey nextDay{batch.desk, batch.operatorCode, batch.date.addDays(1)};
    batches.openNew(batch, QTime(8, 0));
    receipts.insert(receipt(1, "100.00"));
    batches.close(batch, batch.date, QTime(18, 0));
    // The UPDATE of caixa_jornal is made with caixa_jornal_so_inclusao inactive, and the trigger
    // is active again before the stores write.
    t.db().exec(u"ALTER TRIGGER caixa_jornal_so_inclusao INACTIVE"_s);
    // Only the global chain's closing gets the damaged text; its content held the desk's perpetual
    // total of 100.0000.
    t.db().exec(u"UPDATE caixa_jornal SET cj_conteudo = REPLACE(cj_conteudo, 'total_perpetuo=100.0000', "
                u":p_damaged) WHERE cj_cadeia = 'G' AND cj_tipo = 'LOTE_FECHADO'"_s,
                {{"p_damaged", damaged}});
    t.db().exec(u"ALTER TRIGGER caixa_jornal_so_inclusao ACTIVE"_s);

    batches.openNew(nextDay, QTime(8, 0));
    receipts.insert(receipt(1, "7.25", nextDay));
    const ClosingSeal seal = batches.close(nextDay, nextDay.date, QTime(18, 0));

    QVERIFY(seal.recorded);
    // The damaged figure is not carried forward: the new total is nextDay's 7.25 alone, and the
    // batch row is still marked closed.
    QCOMPARE(seal.perpetualTotal, money("7.25"));
    QCOMPARE(t.db().queryOne(u"SELECT clo_situacao FROM caixa_lotes WHERE clo_caixa = :c AND clo_operador = :o AND "
                             u"clo_data = :d"_s,
                             {{"c", nextDay.desk}, {"o", nextDay.operatorCode}, {"d", nextDay.date}})
                 ->toString(u"clo_situacao"),
             u"F"_s);
    // The verifier lists the edited closing as evento-alterado among its findings.
    const QStringList kinds = test::findingKinds(journal::verify(t.db()));
    QVERIFY2(kinds.contains(u"evento-alterado"_s), qPrintable(kinds.join(u", "_s)));
}

// A station's first write (two events: its key registered with them) rolled back: the registration went
// with it, so the next write registers the key again instead of signing with one the database never saw.
void TestReceiptJournal::aKeyRegisteredInARolledBackWriteIsRegisteredAgain()
{
    TestDatabase t(TestDatabase::Content::Demo);
    // A key file in a fresh temporary directory gives the attached station a key the database has
    // not seen. The guard clears the path so later tests use the default.
    QTemporaryDir keys;
    journal::Journal::setKeyPath(keys.filePath(u"nova.chave"_s));
    const auto restoreKey = qScopeGuard([] { journal::Journal::setKeyPath(QString()); });
    auto station = t.attachAnother();
    BatchStore batches(*station);
    {
        // The scope ends without commit, taking the opening and the key's registration with it.
        WriteScope abandoned(*station);
        batches.openNew(batch, QTime(8, 0));
    }
    const BatchKey nextDay{batch.desk, batch.operatorCode, batch.date.addDays(1)};
    // Opening another batch still succeeds, and the verification below must find its events signed
    // with a key the database knows.
    QCOMPARE(batches.openNew(nextDay, QTime(8, 0)), BatchStore::Marking::Marked);

    const QString findings = test::findingLines(journal::verify(*station)).join(u'\n');
    QVERIFY2(findings.isEmpty(), qPrintable(findings));
}

// An administrator freed the batch and another station stores a receipt in it while this one closes it: the
// closing either seals that receipt too or stores nothing and says why; it never seals totals without it.
void TestReceiptJournal::aReceiptStoredElsewhereWhileTheBatchClosesIsNeverLeftOutOfItsSeal()
{
    TestDatabase t(TestDatabase::Content::Demo);
    BatchStore batches(t.db());
    ReceiptStore receipts(t.db());
    batches.openNew(batch, QTime(8, 0));
    receipts.insert(receipt(1, "25.00"));
    auto other = t.attachAnother();
    ReceiptStore otherReceipts(*other);
    // The other station's receipt is written inside a WriteScope held in an optional, so it stays
    // uncommitted until the test commits and ends it at a chosen moment.
    std::optional<WriteScope> pending(std::in_place, *other);
    otherReceipts.insert(receipt(2, "40.00"));

    QString refusal;
    ClosingSeal seal;
    // The close runs on its own thread because it blocks on the uncommitted event. A refusal is
    // kept as the server's text rather than escaping the thread.
    std::thread closing([&] {
        try {
            seal = batches.close(batch, batch.date, QTime(18, 0));
        } catch (const DatabaseError& e) {
            refusal = e.serverText();
        }
    });
    QThread::msleep(700); // the closing meets the receipt's uncommitted event and waits for it
    // Commit and end the scope before joining; joining first would wait on a closing that is
    // itself waiting for this commit.
    pending->commit();
    pending.reset();
    closing.join();

    // Either outcome passes: the seal includes both receipts, 25.00 + 40.00 = 65.00, or the close
    // is refused with the server's message.
    if (refusal.isEmpty())
        QCOMPARE(seal.perpetualTotal, money("65.00"));
    else
        QVERIFY2(refusal.contains(u"Outra estação gravou neste lote"_s), qPrintable(refusal));
    const QString findings = test::findingLines(journal::verify(*other)).join(u'\n');
    QVERIFY2(findings.isEmpty(), qPrintable(findings));
}

// A closed batch still takes a slip's correction (its money stays as it was): the closing before it is the
// one that stands, and totals changed afterwards are named.
void TestReceiptJournal::aClosedBatchCorrectedAfterwardsStillHasItsTotalsChecked()
{
    TestDatabase t(TestDatabase::Content::Demo);
    BatchStore batches(t.db());
    ReceiptStore receipts(t.db());
    batches.openNew(batch, QTime(8, 0));
    receipts.insert(receipt(1, "100.00"));
    batches.close(batch, batch.date, QTime(18, 0));
    // The correction after the close leaves no findings, so a later finding comes from the UPDATE
    // alone.
    receipts.correct(batch, 1, {CorrectionPanel::None, u"8169 1"_s, {}});
    const auto kinds = [&] { return test::findingKinds(journal::verify(t.db())); };
    QCOMPARE(kinds(), QStringList());

    // Every summary row gains 100, bypassing both the stores and the journal.
    t.db().exec(u"UPDATE caixa_resumo_lanctos SET car_valor = car_valor + 100"_s);

    // The summary rows are no longer their receipts' sums, and no longer what the closing sealed.
    QCOMPARE(kinds(), (QStringList{u"resumo-alterado"_s, u"fechamento-alterado"_s}));
}

void TestReceiptJournal::aDatabaseWithoutTheJournalRecordsNothing()
{
    TestDatabase t(TestDatabase::Content::Empty);
    // The released schema 2 is applied to an empty database, giving the tables the stores write
    // without the journal.
    runSqlScript(t.db(), orv::test::releasedSchema(2));
    BatchStore batches(t.db());
    ReceiptStore receipts(t.db());
    batches.openNew(batch, QTime(8, 0));
    receipts.insert(receipt(1, "100.00"));
    const ClosingSeal seal = batches.close(batch, batch.date, QTime(18, 0));
    // The closing is not recorded, yet the batch row is still marked F.
    QVERIFY(!seal.recorded);
    QCOMPARE(t.db().queryOne(u"SELECT clo_situacao FROM caixa_lotes"_s)->toString(u"clo_situacao"), u"F"_s);
}

// Format 1 names an event's batch and receipt in its columns alone: an event moved by them to another batch
// or receipt is named where its text says it belongs (a global closing moved leaves the batch whose closing
// cites it without a global closing of its own).
void TestReceiptJournal::anEventMovedByItsColumnsIsNamed_data()
{
    // Each row is an UPDATE that moves one event by its columns alone, together with text that the
    // cross-reference finding about batch must contain.
    QTest::addColumn<QString>("move");
    QTest::addColumn<QString>("found"); // in the text of the cross-reference finding about the batch

    const BatchKey other{batch.desk + 1, batch.operatorCode, batch.date};
    // Moving desk 1's global closing to desk 2 leaves desk 1's batch closing citing an event that
    // now sits in the other desk's place.
    QTest::newRow("a global closing moved to another batch")
        << u"UPDATE caixa_jornal SET cj_caixa = %1 WHERE cj_cadeia = 'G' AND cj_tipo = 'LOTE_FECHADO' AND "
           u"cj_caixa = %2"_s.arg(other.desk)
               .arg(batch.desk)
        << u"que é o fechamento de "_s + journal::batchText(other);
    QTest::newRow("a receipt's event moved to another batch")
        << u"UPDATE caixa_jornal SET cj_caixa = %1 WHERE cj_cadeia = '%2' AND cj_tipo = 'LANCAMENTO' AND "
           u"cj_sequencia = 2"_s
               .arg(other.desk)
               .arg(journal::batchChain(batch))
        << u"as colunas do evento o dão ao "_s + journal::batchText(other);
    QTest::newRow("a payment's event moved to another receipt")
        << u"UPDATE caixa_jornal SET cj_sequencia = 2 WHERE cj_cadeia = '%1' AND cj_tipo = 'PAGAMENTO'"_s.arg(
               journal::batchChain(batch))
        << u"as colunas do evento o dão ao lançamento 2, e ele descreve o lançamento 1"_s;
}

void TestReceiptJournal::anEventMovedByItsColumnsIsNamed()
{
    QFETCH(QString, move);
    QFETCH(QString, found);
    // The format is set before the database is built, so every event here is written in format 1;
    // the guard restores journal::formatVersion.
    journal::Journal::setWriteFormat(1);
    const auto restoreFormat = qScopeGuard([] { journal::Journal::setWriteFormat(journal::formatVersion); });
    TestDatabase t(TestDatabase::Content::Demo);
    BatchStore batches(t.db());
    ReceiptStore receipts(t.db());
    const BatchKey other{batch.desk + 1, batch.operatorCode, batch.date};
    // Both batches get the same events, so a moved event lands where an event of the same kind is
    // expected.
    for (const BatchKey& key : {batch, other}) {
        batches.openNew(key, QTime(8, 0));
        receipts.insert(receipt(1, "10.00", key));
        receipts.insert(receipt(2, "20.00", key));
        receipts.storePayment(key, 1, u"D"_s, Money(), money("10.00"));
        batches.close(key, key.date, QTime(18, 0));
    }
    // The history is clean before the move, so any finding comes from it.
    QCOMPARE(test::findingLines(journal::verify(t.db())), QStringList());

    // The trigger stays inactive, since the database ends with the test.
    t.db().exec(u"ALTER TRIGGER caixa_jornal_so_inclusao INACTIVE"_s);
    // exec returns the number of rows touched, and exactly one event must move.
    QCOMPARE(t.db().exec(move), 1);

    const journal::Verification result = journal::verify(t.db());
    // Only a cross-reference finding about batch whose text contains the expected words counts;
    // when none matches, every finding is printed.
    const auto named = std::find_if(result.findings.begin(), result.findings.end(), [&](const journal::Finding& f) {
        return f.kind == journal::finding::crossReference && f.batch == batch && f.text.contains(found);
    });
    QVERIFY2(named != result.findings.end(), qPrintable(test::findingLines(result).join(u'\n')));
}

// In a database made with the journal, whatever row of a batch no event knows names the batch.
void TestReceiptJournal::aBatchKnownOnlyByARowWrittenBehindTheJournalIsNamed_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("kinds");

    // Written into the demo content with no store call, so no event knows this row.
    QTest::newRow("the batch's row") << u"INSERT INTO caixa_lotes VALUES (1, 2, '2026-12-11', '08:00:00', 'A', NULL, "
                                        u"NULL, NULL)"_s
                                     << QStringList{u"lote-sem-evento"_s};
    // Each row gives a lote-sem-evento finding for the batch first, and then one of the row's own
    // kind.
    QTest::newRow("paid values") << u"INSERT INTO caixa_pagtos (cap_caixa, cap_operador, cap_data, cap_sequencia, "
                                    u"cap_tipopagto1, cap_valorpago1) VALUES (1, 2, '2026-12-11', 1, 'D', 10)"_s
                                 << QStringList{u"lote-sem-evento"_s, u"pagamento-sem-evento"_s};
    QTest::newRow("a drawer count")
        << u"INSERT INTO caixa_conferencia (ccf_caixa, ccf_operador, ccf_data, ccf_seq, ccf_vr_esperado, "
           u"ccf_vr_contado, ccf_vr_diferenca, ccf_data_conf, ccf_hora_conf) VALUES (1, 2, '2026-12-11', 1, 10, 10, "
           u"0, '2026-12-11', '18:00:00')"_s
        << QStringList{u"lote-sem-evento"_s, u"conferencia-sem-evento"_s};
    // A summary row shows as resumo-alterado rather than as a kind of its own.
    QTest::newRow("a summary row") << u"INSERT INTO caixa_resumo_lanctos VALUES (1, 2, '2026-12-11', 2, 1, 'N', 1, "
                                      u"10)"_s
                                   << QStringList{u"lote-sem-evento"_s, u"resumo-alterado"_s};
}

void TestReceiptJournal::aBatchKnownOnlyByARowWrittenBehindTheJournalIsNamed()
{
    QFETCH(QString, sql);
    QFETCH(QStringList, kinds);
    TestDatabase t(TestDatabase::Content::Demo);
    t.db().exec(sql);

    const journal::Verification result = journal::verify(t.db());

    // The kinds must come in this exact order, and every finding must be attributed to batch.
    QCOMPARE(test::findingKinds(result), kinds);
    for (const journal::Finding& f : result.findings)
        QCOMPARE(f.batch, std::optional<BatchKey>(batch));
}

// The organization closes without counting the drawer: a count written into the closed batch afterwards
// describes a closing that never counted.
void TestReceiptJournal::aCountWrittenIntoABatchClosedWithoutOneIsNamed()
{
    TestDatabase t(TestDatabase::Content::Demo);
    BatchStore batches(t.db());
    batches.openNew(batch, QTime(8, 0));
    ReceiptStore(t.db()).insert(receipt(1, "100.00"));
    // Closed without a count callback, so the sealed closing carries no caixa_conferencia image.
    batches.close(batch, batch.date, QTime(18, 0));
    QCOMPARE(test::findingKinds(journal::verify(t.db())), QStringList());

    // A count written afterwards, bypassing the stores, is the only finding.
    t.db().exec(u"INSERT INTO caixa_conferencia (ccf_caixa, ccf_operador, ccf_data, ccf_seq, ccf_vr_esperado, "
                u"ccf_vr_contado, ccf_vr_diferenca, ccf_data_conf, ccf_hora_conf) VALUES (1, 2, '2026-12-11', 1, "
                u"100, 100, 0, '2026-12-11', '18:00:00')"_s);

    const journal::Verification result = journal::verify(t.db());
    QCOMPARE(test::findingKinds(result), QStringList{u"conferencia-sem-evento"_s});
    QCOMPARE(result.findings[0].batch, std::optional<BatchKey>(batch));
}

// Runs the tests without a GUI application; the moc include compiles the class's slots.
QTEST_GUILESS_MAIN(TestReceiptJournal)
#include "tst_receiptjournal.moc"
