// Backup and restore of a database with 100,000 receipts through the program (the service calls and the file
// replacement the windows and the command line run) against gbak -b and gbak -c of the same database, in the
// same run. Each iteration times both; the counters give the floor and the ratio.
#include "BenchSupport.h"
#include "TestDatabase.h"

#include "tools/backup/BackupRestore.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using namespace orv;
using orv::bench::seedDay;
using orv::test::TestDatabase;

namespace {

const QDate batchDate(2026, 12, 11);
// seedDay keeps every i below this, 0 to 99,999, spread by MOD(i, 10) over ten desks: i = 99,999
// is desk 10, sequence 1 + 9,999 = 10,000.
constexpr int receipts = 100000;

struct Day
{
    // Members are built before this body runs, so the demonstration database already exists when
    // seedDay fills it.
    Day()
    {
        fixture.db().exec(seedDay, {{"p_n", receipts}, {"p_data", batchDate}});
        fixture.db().disconnect(); // as the windows do while the service runs
    }
    TestDatabase fixture{TestDatabase::Content::Demo};
    QTemporaryDir out;
};

Day& day()
{
    // Seeded once, on the first call, and shared by BM_Backup and BM_Restore; each calls it before
    // its timed loop, so the 100,000 rows are never part of a timing.
    static Day instance;
    return instance;
}

// Runs gbak from the PATH as SYSDBA with both output channels merged, so a failure carries
// everything it printed; ten minutes without an end, or a non-zero exit, throws.
void gbak(const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStandardPaths::findExecutable(QStringLiteral("gbak")),
                  QStringList{QStringLiteral("-user"), QStringLiteral("SYSDBA")} + arguments);
    if (!process.waitForFinished(600000) || process.exitCode() != 0)
        throw std::runtime_error("gbak failed: " + process.readAll().toStdString());
}

double seconds(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

// Each iteration runs the floor, then the program; only the program's seconds become the
// iteration's time, and a failed program stops the run as skipped.
template <typename Program, typename Floor>
void compare(benchmark::State& state, Program program, Floor floor)
{
    double programTotal = 0;
    double floorTotal = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        floor();
        floorTotal += seconds(timer);
        timer.restart();
        const tools::ServiceOutcome outcome = program();
        const double elapsed = seconds(timer);
        if (!outcome.ok) {
            state.SkipWithError(outcome.reason.toStdString().c_str());
            return;
        }
        programTotal += elapsed;
        state.SetIterationTime(elapsed);
    }
    state.counters["gbak_ms"] = floorTotal / double(state.iterations()) * 1000;
    // Sums, not per-iteration figures: 12 s of program over 8 s of gbak gives 1.5.
    state.counters["ratio"] = programTotal / floorTotal;
}

void BM_Backup(benchmark::State& state)
{
    Day& d = day();
    const QString floorFile = d.out.filePath(QStringLiteral("gbak.fbk"));
    qint64 lines = 0;
    compare(
        state,
        [&] {
            return tools::backupDatabase(d.fixture.settings(), d.out.path(),
                                         [&](const QString&) { ++lines; });
        },
        [&] {
            // The previous iteration's file goes first, so each gbak run writes a new one.
            QFile::remove(floorFile);
            gbak({QStringLiteral("-b"), d.fixture.path(), floorFile});
        });
    state.counters["log_lines"] = double(lines) / double(state.iterations());
}

void BM_Restore(benchmark::State& state)
{
    Day& d = day();
    const QString backup = d.out.filePath(tools::backupFileName);
    // The program's own backup, as BM_Backup leaves it in the same folder; when none is there one
    // is made here, untimed, and the run is skipped if that fails.
    if (!QFile::exists(backup) && !tools::backupDatabase(d.fixture.settings(), d.out.path(), {}).ok) {
        state.SkipWithError("no backup to restore");
        return;
    }
    const QString floorDatabase = d.out.filePath(QStringLiteral("gbak.fdb"));
    compare(
        state, [&] { return tools::restoreDatabase(d.fixture.settings(), backup, [](const QString&) {}); },
        [&] {
            // gbak -c will not create over an existing file, so the last iteration's copy is
            // removed first.
            QFile::remove(floorDatabase);
            gbak({QStringLiteral("-c"), backup, floorDatabase});
        });
}

} // namespace

BENCHMARK(BM_Backup)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Restore)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
