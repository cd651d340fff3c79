// Recording one receipt on the entry screen, end to end: from leaving Extra3 through the confirmation, the
// commit, the reload of the grid and totals, the log line and the printout to a file. Measured in a batch
// that already holds 10 receipts and in one that holds 5,000, beside the bare 63-column INSERT + COMMIT of
// the same database as the floor, and beside fetching the whole batch again (the cost a reload after every
// receipt would add). The client-variant screen's recording and a customer block of 50 receipts beside them.
//
// The counters say what each step asks of the server, per receipt: statements and commits of the timed
// recording, and of the payment typed after it (not timed).
//
//   build/bench/orv-bench-entryscreen --benchmark_min_time=2
//
// Profiled, the timed part only:
//   valgrind --tool=callgrind --collect-atstart=no build/bench/orv-bench-entryscreen
//            --benchmark_filter='BM_RecordReceipt/10$' --benchmark_min_time=0.5

#include "BenchSupport.h"
#include "cashier/EntryScreenTesting.h"
#include "cashier/receipt/ReceiptStore.h"
#include "data/DatabaseActivity.h"

#include <QApplication>

#include <benchmark/benchmark.h>

using namespace orv;
using namespace orv::test;
using orv::bench::pauseTiming;
using orv::bench::profile;
using orv::bench::resumeTiming;

namespace {

const QDate batchDate(2026, 12, 1);

// The statements and commits of one kind of step, summed over the steps measured.
class StepActivity
{
public:
    void begin() { m_start = databaseActivity(); }
    void end()
    {
        const DatabaseActivity now = databaseActivity();
        m_statements += now.statements - m_start.statements;
        m_commits += now.commits - m_start.commits;
    }
    // Per iteration, as counters named after the step.
    void report(benchmark::State& state, const std::string& step) const
    {
        state.counters["stmts_" + step] =
            benchmark::Counter(double(m_statements), benchmark::Counter::kAvgIterations);
        state.counters["commits_" + step] =
            benchmark::Counter(double(m_commits), benchmark::Counter::kAvgIterations);
    }

private:
    DatabaseActivity m_start;
    qint64 m_statements = 0;
    qint64 m_commits = 0;
};

// `count` receipts of the batch desk 1, operator 2, stored in one transaction.
void fillBatch(Database& db, int count)
{
    cashier::ReceiptStore store(db);
    WriteScope scope(db);
    for (int sequence = 1; sequence <= count; ++sequence) {
        cashier::NewReceipt receipt;
        receipt.batch = {1, 2, batchDate};
        receipt.sequence = sequence;
        receipt.revenue = 2;
        receipt.operation = QStringLiteral("CB");
        receipt.movement = QStringLiteral("N");
        receipt.barcode = EntryScreen::slip(12345);
        receipt.currency = QStringLiteral("R");
        receipt.dueDate = QDate(2026, 12, 10);
        receipt.barcodeValue = Money::fromUnits(1234500);
        receipt.values.launched = Money::fromUnits(1234500);
        receipt.total = Money::fromUnits(1234500);
        receipt.payment = QStringLiteral("D");
        receipt.accumMark = QStringLiteral("IF");
        receipt.authText = QStringLiteral("PMC -011226-10:30-%1-01-02-N       123,45 IPTU").arg(sequence);
        receipt.authDate = batchDate;
        receipt.authTime = QStringLiteral("10:30:15");
        receipt.company = QStringLiteral("9999");
        store.insert(receipt);
    }
    scope.commit();
    db.exec(
        QStringLiteral("INSERT INTO caixa_lotes VALUES (1, 2, :p_data, '08:00:00', 'A', null, null, null)"),
        {{"p_data", batchDate}});
}

// Insert, the slip scanned, Enter up to Extra3: the receipt waits to be recorded.
void typeUpToExtra3(EntryScreen& screen)
{
    screen.key(Qt::Key_Insert);
    screen.type(EntryScreen::slip(12345));
    while (screen.focused() && screen.focused()->objectName() != u"CurrencyEdtExtra3")
        screen.enter();
}

void BM_RecordReceipt(benchmark::State& state)
{
    EntryScreen screen(QDateTime(batchDate, QTime(10, 30, 15)));
    screen.boxes().answerUnscriptedWithDefault(true); // Sim to the confirmation, Não to further copies
    fillBatch(screen.db(), int(state.range(0)));
    screen.open();
    screen.openBatch(1, 2, batchDate); // resumes the open batch: the grid holds every receipt
    StepActivity recording;
    StepActivity payment;
    for (auto _ : state) {
        pauseTiming(state);
        typeUpToExtra3(screen);
        recording.begin();
        resumeTiming(state);
        screen.enter(); // leaves Extra3: records, reloads, logs and prints
        pauseTiming(state);
        recording.end();
        payment.begin();
        screen.type(QStringLiteral("200")); // the paid value, then the payment kind and its question
        screen.enter();
        payment.end();
        screen.clearPrinted();
        resumeTiming(state);
    }
    profile(false);
    recording.report(state, "recording");
    payment.report(state, "payment");
    state.counters["receipts"] =
        double(screen.count(QStringLiteral("select count(*) from caixa_lancamentos")));
}
BENCHMARK(BM_RecordReceipt)->Arg(10)->Arg(5000)->Unit(benchmark::kMillisecond);

// The client-variant screen (organization 3248): a receipt outside any block recorded on leaving "Juros",
// then paid in cash.
void BM_RecordReceiptClientVariant(benchmark::State& state)
{
    EntryScreen screen(QDateTime(batchDate, QTime(10, 30, 15)));
    screen.boxes().answerUnscriptedWithDefault(true);
    screen.session().orgCode = QStringLiteral("3248");
    fillBatch(screen.db(), int(state.range(0)));
    screen.openVariant();
    screen.openBatch(1, 2, batchDate);
    const QString slip = Collection().org(QStringLiteral("3248")).value(12345).due(QStringLiteral("20261210")).code();
    StepActivity recording;
    StepActivity payment;
    for (auto _ : state) {
        pauseTiming(state);
        screen.key(Qt::Key_Insert);
        screen.type(slip);
        while (screen.focused() && screen.focused()->objectName() != u"CurrencyEdtJuros")
            screen.enter();
        recording.begin();
        resumeTiming(state);
        screen.enter(); // leaves Juros: records, reloads, logs and prints
        pauseTiming(state);
        recording.end();
        payment.begin();
        screen.type(QStringLiteral("200")); // cash
        screen.type(QStringLiteral("0"));   // cheque; "Valor Pago" reached
        screen.enter();                     // "Realizar novo lançamento?" Sim
        payment.end();
        screen.clearPrinted();
        resumeTiming(state);
    }
    profile(false);
    recording.report(state, "recording");
    payment.report(state, "payment");
    state.counters["receipts"] =
        double(screen.count(QStringLiteral("select count(*) from caixa_lancamentos")));
}
BENCHMARK(BM_RecordReceiptClientVariant)->Arg(10)->Arg(5000)->Unit(benchmark::kMillisecond);

// A customer block of 50 receipts in a batch of 5,000: F9 ends it and the payment is stored, printed and
// shown. The grid is never fetched again: "gridResets" counts the whole-grid reloads during the block.
void BM_CustomerBlockOf50(benchmark::State& state)
{
    EntryScreen screen(QDateTime(batchDate, QTime(10, 30, 15)));
    screen.boxes().answerUnscriptedWithDefault(true);
    screen.session().orgCode = QStringLiteral("3248");
    fillBatch(screen.db(), 5000);
    screen.openVariant();
    screen.openBatch(1, 2, batchDate);
    int resets = 0;
    QObject::connect(&screen.window()->entry(), &cashier::EntrySession::rowsReset, [&resets] { ++resets; });
    const QString slip = Collection().org(QStringLiteral("3248")).value(1000).due(QStringLiteral("20261210")).code();
    for (auto _ : state) {
        pauseTiming(state);
        screen.key(Qt::Key_Insert);
        screen.key(Qt::Key_F9); // the block starts
        for (int receipt = 0; receipt < 50; ++receipt) {
            screen.key(Qt::Key_Insert);
            screen.type(slip);
            while (screen.focused() && screen.focused()->objectName() != u"CurrencyEdtJuros")
                screen.enter();
            screen.enter();
        }
        resumeTiming(state);
        screen.key(Qt::Key_F9);             // the block ends: its last row marked, the payment open
        screen.type(QStringLiteral("600")); // cash
        screen.type(QStringLiteral("0"));   // cheque; "Valor Pago" reached
        screen.enter();                     // stored, end slip printed
        pauseTiming(state);
        screen.clearPrinted();
        resumeTiming(state);
    }
    profile(false);
    state.counters["gridResets"] = resets;
}
BENCHMARK(BM_CustomerBlockOf50)->Iterations(3)->Unit(benchmark::kMillisecond);

// The floor: the bare 63-column INSERT + COMMIT, on a database of the same kind.
void BM_BareInsertCommit(benchmark::State& state)
{
    TestDatabase database(TestDatabase::Content::Demo);
    cashier::ReceiptStore store(database.db());
    cashier::NewReceipt receipt;
    receipt.batch = {1, 2, batchDate};
    receipt.revenue = 2;
    receipt.operation = QStringLiteral("CB");
    receipt.movement = QStringLiteral("N");
    receipt.accumMark = QStringLiteral("IF");
    int sequence = 0;
    profile(true);
    for (auto _ : state) {
        receipt.sequence = ++sequence;
        store.insert(receipt);
    }
    profile(false);
}
BENCHMARK(BM_BareInsertCommit)->Unit(benchmark::kMillisecond);

// The receipt's second forced write: the payment's UPDATE + COMMIT of a stored row (rows taken in turn, so
// no row piles up versions).
void BM_BarePaymentCommit(benchmark::State& state)
{
    TestDatabase database(TestDatabase::Content::Demo);
    fillBatch(database.db(), 5000);
    cashier::ReceiptStore store(database.db());
    int sequence = 0;
    profile(true);
    for (auto _ : state) {
        sequence = sequence % 5000 + 1;
        store.storePayment({1, 2, batchDate}, sequence, QStringLiteral("D"), Money::fromUnits(765500),
                           Money::fromUnits(2000000));
    }
    profile(false);
}
BENCHMARK(BM_BarePaymentCommit)->Unit(benchmark::kMillisecond);

// What the grid would cost on every receipt if it fetched the whole batch again.
void BM_FetchWholeBatch(benchmark::State& state)
{
    TestDatabase database(TestDatabase::Content::Demo);
    fillBatch(database.db(), int(state.range(0)));
    cashier::ReceiptStore store(database.db());
    for (auto _ : state)
        benchmark::DoNotOptimize(store.gridRows({1, 2, batchDate}).size());
}
BENCHMARK(BM_FetchWholeBatch)->Arg(10)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
