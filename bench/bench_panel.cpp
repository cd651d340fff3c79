// Eight desks recording against a Firebird server on 127.0.0.1, without and with the treasurer's panel open
// on it, in the same run: what the panel's reads (at every event and every poll) cost the stations. The day
// already holds ten batches of 400 receipts; each iteration, every desk stores its receipts (insert and
// commit each, the panel's event posted by each) in a batch of its own, all desks at once, and the time is
// the wall time until the last desk is done. The iteration's batches are removed afterwards, untimed, so
// every iteration meets the same day.
#include "BenchSupport.h"
#include "TestServer.h"
#include "closing/panel/PanelDay.h"

#include "closing/panel/PanelFeed.h"
#include "closing/panel/TreasuryPanel.h"
#include "data/SchemaVersions.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <atomic>
#include <thread>

using namespace orv;

namespace {

constexpr int desks = 8;
constexpr int receiptsPerDesk = 40;

struct Server
{
    test::TestServer server;
    ConnectionSettings settings;
    Server()
    {
        settings = server.settings(QStringLiteral("BENCH.FDB"));
        auto owner = Database::create(settings);
        schema::createSchema(*owner, QStringLiteral("BENCH"));
        owner->exec(bench::seedDay, {{"p_data", test::panelDay}, {"p_n", 4000}});
        for (int desk = 1; desk <= 10; ++desk)
            test::openBatch(*owner, {desk, 1, test::panelDay});
    }
};

Server& server()
{
    static Server instance;
    return instance;
}

void BM_EightDesksRecording(benchmark::State& state)
{
    const bool panelOpen = state.range(0) != 0;
    Server& s = server();
    if (!s.server.isRunning()) {
        state.SkipWithError(qPrintable(s.server.error()));
        return;
    }
    std::vector<std::unique_ptr<Database>> stations;
    for (int d = 0; d < desks; ++d)
        stations.push_back(Database::attach(s.settings));
    std::unique_ptr<panel::PanelFeed> feed;
    qint64 reads = 0; // the panel's reads while the desks recorded
    if (panelOpen) {
        feed = std::make_unique<panel::PanelFeed>(s.settings);
        feed->start(test::panelDay);
        QObject::connect(feed.get(), &panel::PanelFeed::updated, [&reads] { ++reads; });
    }
    for (auto _ : state) {
        // Batches of their own (operator 2), dated the panel's day so that it reads them.
        std::atomic<int> done{0};
        QEventLoop waiting;
        std::vector<std::thread> threads;
        for (int d = 0; d < desks; ++d)
            threads.emplace_back([&, d] {
                Database& db = *stations[size_t(d)];
                const BatchKey batch{20 + d, 2, test::panelDay};
                test::openBatch(db, batch);
                for (int sequence = 1; sequence <= receiptsPerDesk; ++sequence) {
                    test::PanelReceipt receipt;
                    receipt.sequence = sequence;
                    receipt.total = "12.34";
                    receipt.time = "10:00:00";
                    test::record(db, batch, receipt);
                }
                if (++done == desks)
                    QMetaObject::invokeMethod(&waiting, &QEventLoop::quit, Qt::QueuedConnection);
            });
        // The panel's thread meanwhile, idle but for its events and reads, as in the window.
        waiting.exec();
        for (std::thread& t : threads)
            t.join();
        bench::pauseTiming(state);
        const qint64 timedReads = reads;
        WriteScope scope(*stations[0]);
        stations[0]->exec(QStringLiteral("DELETE FROM caixa_lancamentos WHERE cla_operador = 2"));
        stations[0]->exec(QStringLiteral("DELETE FROM caixa_lotes WHERE clo_operador = 2"));
        scope.commit();
        if (panelOpen)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        reads = timedReads;
        bench::resumeTiming(state);
    }
    state.counters[QStringLiteral("receipts_per_s").toStdString()] = benchmark::Counter(
        double(state.iterations()) * desks * receiptsPerDesk, benchmark::Counter::kIsRate);
    state.counters["panel_reads_per_s"] = benchmark::Counter(double(reads), benchmark::Counter::kIsRate);
}
// Alternated, twice each, so that a drift of the machine during the run weighs on both alike.
BENCHMARK(BM_EightDesksRecording)
    ->ArgName("panel")
    ->Arg(0)
    ->Arg(1)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(5)
    ->UseRealTime();

} // namespace

namespace {

// One read of the panel in full (every batch of the day read anew, as at the window's opening), and one
// where nothing changed (the fingerprints alone), on the day above with eight more batches of 40 receipts.
void BM_PanelRead(benchmark::State& state)
{
    Server& s = server();
    if (!s.server.isRunning()) {
        state.SkipWithError(qPrintable(s.server.error()));
        return;
    }
    ConnectionSettings readOnly = s.settings;
    readOnly.readOnly = true;
    auto db = Database::attach(readOnly);
    {
        auto writer = Database::attach(s.settings);
        if (writer->queryOne(QStringLiteral("SELECT COUNT(*) AS n FROM caixa_lotes WHERE clo_operador = 3"))
                ->toInt(u"n") == 0)
            for (int d = 0; d < desks; ++d) {
                const BatchKey batch{40 + d, 3, test::panelDay};
                test::openBatch(*writer, batch);
                for (int sequence = 1; sequence <= receiptsPerDesk; ++sequence) {
                    test::PanelReceipt receipt;
                    receipt.sequence = sequence;
                    receipt.total = "12.34";
                    test::record(*writer, batch, receipt);
                }
            }
    }
    const bool inFull = state.range(0) != 0;
    panel::TreasuryPanel kept(*db);
    kept.refresh(test::panelDay);
    for (auto _ : state) {
        if (inFull) {
            panel::TreasuryPanel fresh(*db);
            fresh.refresh(test::panelDay);
        } else {
            kept.refresh(test::panelDay);
        }
    }
}
BENCHMARK(BM_PanelRead)->ArgName("in_full")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace
