#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <benchmark/benchmark.h>

#include <malloc.h>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define ORV_TOGGLE_PROFILE() CALLGRIND_TOGGLE_COLLECT
#else
#define ORV_TOGGLE_PROFILE()
#endif

#include <algorithm>
#include <functional>

namespace orv::bench {

// Under callgrind started with --collect-atstart=no, only what a benchmark times is profiled: the database
// set up and the typing between two receipts stay out. Outside valgrind nothing happens.
inline void profile(bool on)
{
    static bool collecting = false;
    if (on != collecting) {
        ORV_TOGGLE_PROFILE();
        collecting = on;
    }
}

inline void pauseTiming(benchmark::State& state)
{
    profile(false);
    state.PauseTiming();
}

inline void resumeTiming(benchmark::State& state)
{
    state.ResumeTiming();
    profile(true);
}

// A day of bar-code receipts with every one of their 63 values, as the entry screen stores them, spread over
// ten desks; written by the server in one statement (a recursive CTE goes 1,024 deep at most: two of them
// crossed count up to a million). Parameters: p_data, the day; p_n, how many receipts.
inline const QString seedDay = QStringLiteral(
    "INSERT INTO caixa_lancamentos "
    "WITH RECURSIVE k (n) AS (SELECT 0 FROM rdb$database UNION ALL SELECT n + 1 FROM k WHERE n < 999) "
    "SELECT 1 + MOD(i, 10), 1, CAST(:p_data AS DATE), 1 + i / 10, 1, 'CB', 'N', "
    "  '81690000000123405432202612119' || LPAD(CAST(i AS VARCHAR(15)), 15, '0'), 'R', CAST(:p_data AS DATE), "
    "  v, v, v, v, v, v, v, v, v, v, 'D', 0, v, v, 1, v, 'N', "
    "  'PMC 001 001 11/12/2026 10:00:00 R$ 12,34 CB N', CAST(:p_data AS DATE), '10:00:00', "
    "  1, v, 1, v, 1, v, 1, v, 1, v, 1, v, "
    "  1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, "
    "  '9999', NULL, NULL, 'N', v, v "
    "FROM (SELECT a.n * 1000 + b.n AS i, CAST(12.34 + MOD(a.n * 1000 + b.n, 1000) AS NUMERIC(18,2)) AS v "
    "      FROM k a CROSS JOIN k b) "
    "WHERE i < :p_n");

// A figure of /proc/self/status in KiB ("VmRSS:", "VmHWM:"); -1 when absent.
inline qint64 statusKiB(const QByteArray& key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').first().toLongLong();
    return -1;
}

// Peak resident memory the job adds above what the process held before it, over the iterations, as the counter
// peak_rss_growth_KiB (Linux: writing 5 to clear_refs resets the high-water mark). False, the state skipped,
// when the mark cannot be reset.
inline bool measurePeakGrowth(benchmark::State& state, const std::function<void()>& job)
{
    qint64 growth = 0;
    for (auto _ : state) {
        malloc_trim(0);
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1) {
            state.SkipWithError("cannot reset the peak resident size");
            return false;
        }
        clear.close();
        const qint64 before = statusKiB("VmRSS:");
        job();
        growth = std::max(growth, statusKiB("VmHWM:") - before);
    }
    state.counters["peak_rss_growth_KiB"] = double(growth);
    return true;
}

} // namespace orv::bench
