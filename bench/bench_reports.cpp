// The entries-of-a-batch report of a batch of 1,000 and 10,000 receipts, from the click to the prepared PDF in
// memory, against a floor measured in the same run: fetching the same rows and painting the same text lines
// with a bare QPainter on a QPdfWriter. Then the preview's first page on screen once the PDF is ready, and the
// peak memory of each, at both sizes.
#include "BenchSupport.h"
#include "TestDatabase.h"

#include "reports/ReportPreview.h"
#include "reports/catalog/BatchReports.h"
#include "reports/engine/ReportFormats.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QPdfView>
#include <QPdfWriter>

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <memory>

using namespace orv;
using namespace orv::reports;
using orv::bench::measurePeakGrowth;
using orv::test::TestDatabase;

namespace {

const BatchKey batch{1, 2, QDate(2026, 12, 11)};
const QDateTime moment(batch.date, QTime(18, 0));

// One batch of `n` receipts over ten revenues, written by the server in one statement (two crossed recursive
// CTEs count up to a million).
const QString seedBatch = QStringLiteral(
    "INSERT INTO caixa_lancamentos (cla_caixa, cla_operador, cla_data, cla_sequencia, cla_receita, cla_operacao, "
    "cla_movimento, cla_valor, cla_vr_total, cla_hora_aut) "
    "WITH RECURSIVE k (n) AS (SELECT 0 FROM rdb$database UNION ALL SELECT n + 1 FROM k WHERE n < 999) "
    "SELECT 1, 2, CAST(:p_data AS DATE), 1 + i, 2 + MOD(i, 10), 'CB', 'N', v, v, '10:00:00' "
    "FROM (SELECT a.n * 1000 + b.n AS i, CAST(12.34 + MOD(a.n * 1000 + b.n, 1000) AS NUMERIC(18,2)) AS v "
    "      FROM k a CROSS JOIN k b) "
    "WHERE i < :p_n");

Database& batchOf(int receipts)
{
    static std::map<int, std::unique_ptr<TestDatabase>> batches;
    auto& b = batches[receipts];
    if (!b) {
        b = std::make_unique<TestDatabase>(TestDatabase::Content::Demo);
        b->db().exec(QStringLiteral("INSERT INTO caixa_lotes VALUES (1, 2, :p_data, '08:00:00', 'A', NULL, NULL, "
                                    "NULL)"),
                     {{"p_data", batch.date}});
        b->db().exec(seedBatch, {{"p_n", receipts}, {"p_data", batch.date}});
    }
    return b->db();
}

qint64 report(Database& db)
{
    const ReportResult r = lancamentosCaixa(db, QStringLiteral("9999"), batch, moment);
    return r.prepared.pdf.size();
}

// The floor: the same SELECT, and each receipt's six texts drawn in their columns, 53 lines a page.
qint64 bare(Database& db)
{
    const Rows rows = db.query(
        QStringLiteral("SELECT cla.cla_sequencia, cla.cla_receita, cla.cla_movimento, cla.cla_vr_total, "
                       "cla.cla_vr_troco, cla.cla_hora_aut, cr.cr_cod, cr.cr_nome, cr.cr_tipo FROM caixa_lancamentos "
                       "cla, caixa_receitas cr WHERE \n"
                       "cla.cla_caixa = :p_caixa AND cla.cla_operador = :p_operador AND cla.cla_data = :p_data AND "
                       "cr.cr_cod = cla.cla_receita ORDER BY cla.cla_sequencia"),
        {{"p_caixa", batch.desk}, {"p_operador", batch.operatorCode}, {"p_data", batch.date}});
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(600);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter p(&writer);
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(8);
    p.setFont(font);
    const double k = 600 / 25.4;
    const auto cell = [k](double x, double y, double w) { return QRectF((10 + x) * k, y * k, w * k, 4.5 * k); };
    const int left = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    const int right = Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine;
    int line = 0;
    for (const Row& r : rows) {
        if (line == 53) {
            writer.newPage();
            line = 0;
        }
        const double y = 20 + line * 4.5;
        p.drawText(cell(0, y, 15), left, r.value(0).toString());
        p.drawText(cell(15, y, 78), left, nameCase(r.value(7).toString()));
        p.drawText(cell(93, y, 42), left,
                   r.value(8).toString() == u"E" ? QStringLiteral("Entrada") : QStringLiteral("Saída"));
        p.drawText(cell(135, y, 16.5), left, r.value(5).toString());
        p.drawText(cell(151.5, y, 33), right, formatN(r.value(3).value<Money>()));
        p.drawText(cell(185, y, 5), left, r.value(2).toString());
        ++line;
    }
    p.end();
    return pdf.size();
}

void runTimed(benchmark::State& state, const std::function<qint64(Database&)>& job)
{
    Database& db = batchOf(int(state.range(0)));
    job(db); // statements prepared, fonts loaded
    qint64 bytes = 0;
    for (auto _ : state)
        bytes = job(db);
    state.counters["pdf_KiB"] = double(bytes) / 1024;
}

void BM_BatchReport(benchmark::State& state)
{
    runTimed(state, report);
}

void BM_BareFetchAndPaint(benchmark::State& state)
{
    runTimed(state, bare);
}

// From a ready PDF to its first page painted in the preview: the window shown and its view grabbed until the
// page's text is in it.
void BM_PreviewFirstPage(benchmark::State& state)
{
    Database& db = batchOf(int(state.range(0)));
    const QByteArray pdf = lancamentosCaixa(db, QStringLiteral("9999"), batch, moment).prepared.pdf;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        ReportPreview preview(pdf, PreviewFiles::SaveAndLoad);
        preview.show();
        bool painted = false;
        while (!painted && timer.elapsed() < 5000) {
            QCoreApplication::processEvents();
            const QImage shot = preview.view()->viewport()->grab().toImage();
            // The title's light blue bar is on the first page only: once it shows, the page is on screen.
            for (int y = 0; y < shot.height() && !painted; y += 2)
                for (int x = 0; x < shot.width() && !painted; x += 4)
                    painted = shot.pixel(x, y) == qRgb(0xC1, 0xEB, 0xFF);
        }
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        if (!painted)
            state.SkipWithError("the first page never showed");
    }
}

void measurePeak(benchmark::State& state, const std::function<qint64(Database&)>& job)
{
    Database& db = batchOf(int(state.range(0)));
    job(db);
    qint64 bytes = 0;
    if (measurePeakGrowth(state, [&] { bytes = job(db); }))
        state.counters["pdf_KiB"] = double(bytes) / 1024;
}

void BM_BatchReportPeakMemory(benchmark::State& state)
{
    measurePeak(state, report);
}

void BM_BareFetchAndPaintPeakMemory(benchmark::State& state)
{
    measurePeak(state, bare);
}

} // namespace

BENCHMARK(BM_BatchReport)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BareFetchAndPaint)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PreviewFirstPage)->Arg(10000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_BatchReportPeakMemory)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_BareFetchAndPaintPeakMemory)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
