// The payment batch file of a day against a bare SELECT of the same rows written as 150-character lines, in
// the same run; and the process's peak memory while each runs, at two sizes of the day.
#include "BenchSupport.h"
#include "TestDatabase.h"

#include "febraban/generator/GeradorLoteFebraban.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <memory>

using namespace orv;
using namespace orv::febraban;
using namespace orv::bench;
using orv::test::TestDatabase;

namespace {

const QDate batchDate(2026, 12, 11);

// One database per size, seeded once.
Database& dayOf(int receipts)
{
    static std::map<int, std::unique_ptr<TestDatabase>> days;
    auto& day = days[receipts];
    if (!day) {
        day = std::make_unique<TestDatabase>(TestDatabase::Content::Demo);
        day->db().exec(seedDay, {{"p_n", receipts}, {"p_data", batchDate}});
    }
    return day->db();
}

BatchFileRequest dayRequest(const QString& path)
{
    BatchFileRequest r;
    r.kind = FileKind::Unificado;
    r.date = batchDate;
    r.path = path;
    r.today = batchDate.addDays(1);
    r.orgCode = QStringLiteral("9999");
    r.orgAcronym = QStringLiteral("PMC");
    return r;
}

qint64 generateFile(Database& db, const QString& path)
{
    FixedAnswerPrompter yes;
    const BatchFileResult result = GeradorLoteFebraban(db, yes).generate(dayRequest(path));
    if (result.outcome != Outcome::Generated)
        throw std::runtime_error(result.message.toStdString());
    return result.written;
}

const QString selectionWhere =
    QStringLiteral(" FROM caixa_lancamentos WHERE cla_data = :p_data AND cla_movimento "
                   "= 'N' AND cla_barra IS NOT NULL AND cla_estorno IS NULL "
                   "ORDER BY cla_sequencia");

// The floor: the same rows, each written as a 150-character line holding its bar code and nothing else.
qint64 bareSelect(Database& db, const QString& columns, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write the bare file");
    qint64 rows = 0;
    db.forEach(QStringLiteral("SELECT ") + columns + selectionWhere, {{"p_data", batchDate}},
               [&](const Row& row) {
                   QByteArray line = row.toString(u"cla_barra").toLatin1().leftJustified(148, ' ');
                   file.write(line + "\r\n");
                   ++rows;
               });
    return rows;
}

void runTimed(benchmark::State& state, const std::function<qint64(Database&, const QString&)>& job)
{
    Database& db = dayOf(int(state.range(0)));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("11122026.txt"));
    for (auto _ : state) {
        if (job(db, path) != state.range(0)) {
            state.SkipWithError("not every receipt of the day was read");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_FebrabanFile(benchmark::State& state)
{
    runTimed(state, generateFile);
}

qint64 bareSelectAllColumns(Database& db, const QString& path)
{
    return bareSelect(db, QStringLiteral("*"), path);
}

// The columns the file needs, and no more: what the generator selects.
qint64 bareSelectFileColumns(Database& db, const QString& path)
{
    return bareSelect(db, QStringLiteral("cla_sequencia, cla_barra, cla_vr_total, cla_nossonro, cla_receita"),
                      path);
}

void BM_BareSelectAllColumns(benchmark::State& state)
{
    runTimed(state, bareSelectAllColumns);
}

void BM_BareSelectFileColumns(benchmark::State& state)
{
    runTimed(state, bareSelectFileColumns);
}

void measurePeak(benchmark::State& state, const std::function<qint64(Database&, const QString&)>& job)
{
    Database& db = dayOf(int(state.range(0)));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("11122026.txt"));
    job(db, path); // statements prepared, engine caches warm
    measurePeakGrowth(state, [&] { benchmark::DoNotOptimize(job(db, path)); });
}

void BM_FebrabanFilePeakMemory(benchmark::State& state)
{
    measurePeak(state, generateFile);
}

void BM_BareSelectAllColumnsPeakMemory(benchmark::State& state)
{
    measurePeak(state, bareSelectAllColumns);
}

void BM_BareSelectFileColumnsPeakMemory(benchmark::State& state)
{
    measurePeak(state, bareSelectFileColumns);
}

} // namespace

BENCHMARK(BM_FebrabanFile)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BareSelectAllColumns)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BareSelectFileColumns)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
// The engine's sort area (8 MB by default) fills as the day grows, up to its limit, then spills to disk: a
// third size shows where the peak levels off.
BENCHMARK(BM_FebrabanFilePeakMemory)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(300000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK(BM_BareSelectAllColumnsPeakMemory)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(300000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK(BM_BareSelectFileColumnsPeakMemory)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(300000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
