/*
 * Tests BatchStore against a Firebird test database filled with demonstration content. openNew
 * writes a caixa_lotes row together with a caixa_aberto marker; unmark and markInUse leave and
 * resume a batch; close and reopen switch its situation between F and A and set or clear the
 * closing columns. The concurrency tests attach a second station and expect the later opening or
 * marking to return Marking::InUse, with one row left in each table. One such test has the first
 * station still uncommitted, watched through a monitoring attachment while the second runs on its
 * own thread. The rest check the latest batch date, the batches of a year with desk and operator
 * names, and the name lookups.
 */
#include "cashier/receipt/BatchStore.h"

#include "TestDatabase.h"

#include <QTest>

#include <atomic>
#include <thread>

using namespace orv;
using namespace orv::cashier;
using namespace Qt::StringLiterals;
using orv::test::TestDatabase;

namespace {

const BatchKey desk1{1, 2, QDate(2026, 12, 11)};

// Counts a table's rows; the name is concatenated, so only the test's own constants are passed.
qint64 count(Database& db, const QString& table)
{
    return db.queryOne(u"SELECT COUNT(*) AS n FROM "_s + table)->toInt(u"n");
}

// Inserts a batch row directly with opening time 08:00:00 and the last three columns NULL, and
// writes no caixa_aberto marker.
void addBatch(Database& db, const BatchKey& key, const char* situation)
{
    db.exec(
        u"INSERT INTO caixa_lotes VALUES (:p_caixa, :p_operador, :p_data, '08:00:00', :p_sit, NULL, NULL, "
        u"NULL)"_s,
        {{"p_caixa", key.desk},
         {"p_operador", key.operatorCode},
         {"p_data", key.date},
         {"p_sit", situation}});
}

// Waits until the attachment's statement is running on the server: held behind another transaction's lock.
void waitUntilRunning(Database& monitor, qint64 attachment, const std::atomic<bool>& finished)
{
    // mon$state = 1 selects statements the server is actively executing.
    const QString running = u"SELECT COUNT(*) AS n FROM mon$statements WHERE mon$attachment_id = :p_id AND "
                            u"mon$state = 1"_s;
    // Also stops once B has finished, so a B that never blocks does not leave the loop spinning.
    while (!finished && monitor.queryOne(running, {{"p_id", attachment}})->toInt(u"n") == 0) {
        monitor.commit(); // a fresh monitoring snapshot on the next read
        QTest::qSleep(10);
    }
}

} // namespace

class TestBatchStore : public QObject
{
    Q_OBJECT

private slots:
    void openNewStoresTheBatchAndItsMarker();
    void resumeLeaveCloseAndReopen();
    void latestBatchDateOfAnyDesk();
    void secondStationOpeningTheSameNewBatchIsRefused();
    void stationOpeningWhileTheFirstHasNotCommittedIsRefused();
    void markedBatchCannotBeMarkedAgain();
    void batchesOfYear();
    void names_data();
    void names();
};

void TestBatchStore::openNewStoresTheBatchAndItsMarker()
{
    TestDatabase t(TestDatabase::Content::Demo);
    BatchStore store(t.db());
    QVERIFY(!store.batch(desk1));
    QVERIFY(!store.inExecution(desk1));

    // Marked means both the batch row and its marker were written.
    QCOMPARE(store.openNew(desk1, QTime(8, 5, 9)), BatchStore::Marking::Marked);

    const std::optional<Row> batch = store.batch(desk1);
    QVERIFY(batch);
    QCOMPARE(batch->toString(u"clo_hora"), u"08:05:09"_s);
    QCOMPARE(batch->toString(u"clo_situacao"), u"A"_s);
    for (const char* column : {"clo_data_fecha", "clo_hora_fecha", "clo_reaberto"})
        QVERIFY2(batch->isNull(QString::fromLatin1(column)), column);
    QVERIFY(store.inExecution(desk1));
    // The marker belongs to the full key: the same desk and operator on the next day is not in
    // execution.
    QVERIFY(!store.inExecution({1, 2, desk1.date.addDays(1)}));
}

void TestBatchStore::resumeLeaveCloseAndReopen()
{
    TestDatabase t(TestDatabase::Content::Demo);
    BatchStore store(t.db());
    QCOMPARE(store.openNew(desk1, QTime(8, 0)), BatchStore::Marking::Marked);

    store.unmark(desk1); // leaving
    QVERIFY(!store.inExecution(desk1));
    QCOMPARE(store.markInUse(desk1), BatchStore::Marking::Marked); // resuming
    QVERIFY(store.inExecution(desk1));

    // The closing date may differ from the batch date. Closing also ends the in-use state, as
    // inExecution shows below.
    store.close(desk1, QDate(2026, 12, 12), QTime(18, 30, 1));
    std::optional<Row> batch = store.batch(desk1);
    QCOMPARE(batch->toString(u"clo_situacao"), u"F"_s);
    QCOMPARE(batch->toDate(u"clo_data_fecha"), QDate(2026, 12, 12));
    QCOMPARE(batch->toString(u"clo_hora_fecha"), u"18:30:01"_s);
    QVERIFY(!store.inExecution(desk1));

    // Reopening sets the situation back to A, clears both closing columns, records the reopening
    // date and keeps the original opening time.
    store.reopen(desk1, QDate(2026, 12, 14));
    batch = store.batch(desk1);
    QCOMPARE(batch->toString(u"clo_situacao"), u"A"_s);
    QVERIFY(batch->isNull(u"clo_data_fecha"));
    QVERIFY(batch->isNull(u"clo_hora_fecha"));
    QCOMPARE(batch->toDate(u"clo_reaberto"), QDate(2026, 12, 14));
    QCOMPARE(batch->toString(u"clo_hora"), u"08:00:00"_s);
    QVERIFY(!store.inExecution(desk1)); // reopening does not mark the batch in use
}

void TestBatchStore::latestBatchDateOfAnyDesk()
{
    TestDatabase t(TestDatabase::Content::Demo);
    BatchStore store(t.db());
    // With no batches at all, an invalid QDate is returned.
    QVERIFY(!store.latestBatchDate().isValid());

    addBatch(t.db(), {3, 1, QDate(2026, 12, 10)}, "F");
    addBatch(t.db(), {1, 2, QDate(2026, 11, 30)}, "A");
    // The latest date over every desk and situation: desk 3's closed batch of 10/12 beats desk 1's
    // open one of 30/11.
    QCOMPARE(store.latestBatchDate(), QDate(2026, 12, 10));
}

void TestBatchStore::secondStationOpeningTheSameNewBatchIsRefused()
{
    TestDatabase t(TestDatabase::Content::Demo);
    auto stationB = t.attachAnother();
    BatchStore a(t.db());
    BatchStore b(*stationB);

    QCOMPARE(a.openNew(desk1, QTime(8, 0)), BatchStore::Marking::Marked);
    // B is refused, and the counts below show it left neither a batch row nor a marker; A's
    // 08:00:00 is kept.
    QCOMPARE(b.openNew(desk1, QTime(8, 1)), BatchStore::Marking::InUse);

    QCOMPARE(count(t.db(), u"caixa_lotes"_s), 1);
    QCOMPARE(count(t.db(), u"caixa_aberto"_s), 1);
    QCOMPARE(a.batch(desk1)->toString(u"clo_hora"), u"08:00:00"_s);

    // A has left the batch meanwhile: B's marker would fit, the batch row does not; neither stays.
    a.unmark(desk1);
    // A marker insert alone would succeed now, but the batch row already exists. The zero marker
    // count shows B's marker did not stay either.
    QCOMPARE(b.openNew(desk1, QTime(8, 1)), BatchStore::Marking::InUse);
    QCOMPARE(count(t.db(), u"caixa_aberto"_s), 0);

    // The refusals left nothing pending on B: its next batch opens and commits.
    QCOMPARE(b.openNew({2, 2, desk1.date}, QTime(8, 2)), BatchStore::Marking::Marked);
    // Read through A's attachment, so B's batch was committed.
    QVERIFY(a.batch({2, 2, desk1.date}));
}

void TestBatchStore::stationOpeningWhileTheFirstHasNotCommittedIsRefused()
{
    TestDatabase t(TestDatabase::Content::Demo);
    auto stationB = t.attachAnother();
    auto monitor = t.attachAnother();
    // B's attachment id lets the monitor find B's running statement; the commit ends the
    // transaction this query opened on B.
    const qint64 attachmentB =
        stationB->queryOne(u"SELECT CURRENT_CONNECTION AS id FROM rdb$database"_s)->toInt(u"id");
    stationB->commit();

    // A has written both rows but not committed yet when B tries the same batch.
    WriteScope scopeA(t.db());
    // Inside an open WriteScope, openNew reports Marked although nothing is committed yet.
    QCOMPARE(BatchStore(t.db()).openNew(desk1, QTime(8, 0)), BatchStore::Marking::Marked);

    std::atomic<bool> finished = false;
    BatchStore::Marking markingB = BatchStore::Marking::Marked;
    // B runs on its own thread because its openNew waits on A's uncommitted rows until A commits.
    std::thread b([&] {
        markingB = BatchStore(*stationB).openNew(desk1, QTime(8, 1));
        finished = true;
    });
    // A commits only after B's statement is seen running, so B is sure to have met the lock rather
    // than starting after the commit.
    waitUntilRunning(*monitor, attachmentB, finished);
    scopeA.commit();
    b.join();

    // Once A commits, the waiting B gets InUse rather than an error, and still nothing of B's
    // remains.
    QCOMPARE(markingB, BatchStore::Marking::InUse);
    QCOMPARE(count(t.db(), u"caixa_lotes"_s), 1);
    QCOMPARE(count(t.db(), u"caixa_aberto"_s), 1);
    QCOMPARE(BatchStore(t.db()).batch(desk1)->toString(u"clo_hora"), u"08:00:00"_s);
}

void TestBatchStore::markedBatchCannotBeMarkedAgain()
{
    TestDatabase t(TestDatabase::Content::Demo);
    auto stationB = t.attachAnother();
    addBatch(t.db(), desk1, "A");
    QCOMPARE(BatchStore(t.db()).markInUse(desk1), BatchStore::Marking::Marked);

    // The marker refuses a second station.
    QCOMPARE(BatchStore(*stationB).markInUse(desk1), BatchStore::Marking::InUse);
    // It also refuses the station that set it, so a marker left behind must be removed with unmark
    // before the batch can be taken again.
    QCOMPARE(BatchStore(t.db()).markInUse(desk1), BatchStore::Marking::InUse); // same station after a crash
    QCOMPARE(count(t.db(), u"caixa_aberto"_s), 1);
}

void TestBatchStore::batchesOfYear()
{
    TestDatabase t(TestDatabase::Content::Demo);
    addBatch(t.db(), {3, 1, QDate(2026, 12, 10)}, "F");
    addBatch(t.db(), {1, 2, QDate(2026, 1, 2)}, "A");
    addBatch(t.db(), {1, 2, QDate(2025, 12, 31)}, "F");
    addBatch(t.db(), {99, 2, QDate(2026, 6, 1)}, "A"); // a desk no longer registered

    // Desk 99's batch is left out along with 2025's, so only batches of registered desks are
    // returned, ordered by date.
    const Rows rows = BatchStore(t.db()).batchesOfYear(2026);
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].toDate(u"clo_data"), QDate(2026, 1, 2));
    // The Caixa and Operador columns carry names from the desk and operator registries.
    QCOMPARE(rows[0].toString(u"Caixa"), u"CAIXA 01 - TESOURARIA"_s);
    QCOMPARE(rows[0].toString(u"Operador"), u"JOSÉ CARLOS PEREIRA"_s);
    QCOMPARE(rows[0].toString(u"clo_situacao"), u"A"_s);
    QCOMPARE(rows[1].toDate(u"clo_data"), QDate(2026, 12, 10));
    QCOMPARE(rows[1].toString(u"Caixa"), u"CAIXA 03 - ATENDIMENTO"_s);
    QVERIFY(BatchStore(t.db()).batchesOfYear(2024).isEmpty());
}

void TestBatchStore::names_data()
{
    // True selects deskName, false operatorName.
    QTest::addColumn<bool>("desk");
    QTest::addColumn<qint64>("code");
    QTest::addColumn<QString>("expected"); // empty: no name

    QTest::newRow("cash desk") << true << qint64(3) << u"CAIXA 03 - ATENDIMENTO"_s;
    // Code 4 exists but is a bank, so deskName gives nullopt.
    QTest::newRow("a bank is not a cash desk") << true << qint64(4) << QString();
    QTest::newRow("desk not registered") << true << qint64(99) << QString();
    QTest::newRow("operator") << false << qint64(2) << u"JOSÉ CARLOS PEREIRA"_s;
    QTest::newRow("operator not registered") << false << qint64(99) << QString();
}

void TestBatchStore::names()
{
    QFETCH(bool, desk);
    QFETCH(qint64, code);
    QFETCH(QString, expected);
    TestDatabase t(TestDatabase::Content::Demo);
    BatchStore store(t.db());

    const std::optional<QString> name = desk ? store.deskName(code) : store.operatorName(code);
    QCOMPARE(name.value_or(QString()), expected);
    // An empty expected value means nullopt, not an empty name.
    QCOMPARE(name.has_value(), !expected.isEmpty());
}

QTEST_GUILESS_MAIN(TestBatchStore)
#include "tst_batchstore.moc"
