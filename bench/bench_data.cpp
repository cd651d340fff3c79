// Data-layer figures: next receipt sequence as a batch grows, one receipt written, a day's receipts read,
// and the program's start-up against a bare Qt window.
#include "TestDatabase.h"

#include "common/ComputerName.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace orv;
using orv::test::TestDatabase;

namespace {

const QDate batchDate(2026, 12, 12);

// The next sequence of a desk, operator and day is one past the highest stored; with no receipt in
// that batch MAX gives NULL, and so does the sum.
const QString nextSequence =
    QStringLiteral("SELECT MAX(cla_sequencia) + 1 AS proximo FROM caixa_lancamentos "
                   "WHERE cla_caixa = :p_caixa AND cla_operador = :p_operador AND cla_data = :p_data");

const QString insertReceipt = QStringLiteral(
    "INSERT INTO caixa_lancamentos (cla_caixa, cla_operador, cla_data, cla_sequencia, cla_receita, "
    "cla_operacao, cla_movimento, cla_valor, cla_vr_total) "
    "VALUES (:p_caixa, :p_operador, :p_data, :p_seq, 1, 'CB', 'N', :p_valor, :p_valor)");

// A receipt with every one of its 63 values, as the entry screen stores it.
const QString insertFullReceipt = QStringLiteral(
    "INSERT INTO caixa_lancamentos VALUES (:p1, :p2, :p3, :p4, :p5, :p6, :p7, :p8, :p9, :p10, :p11, :p12, "
    ":p13, :p14, :p15, :p16, :p17, :p18, :p19, :p20, :p21, :p22, :p23, :p24, :p25, :p26, :p27, :p28, :p29, "
    ":p30, :p31, :p32, :p33, :p34, :p35, :p36, :p37, :p38, :p39, :p40, :p41, :p42, :p43, :p44, :p45, :p46, "
    ":p47, :p48, :p49, :p50, :p51, :p52, :p53, :p54, :p55, :p56, :p57, :p58, :p59, :p60, :p61, :p62, :p63)");

// All the receipts go in one transaction, committed once, with sequences 1 to receipts and R$
// 12,345 each (123450 ten-thousandths).
void fillBatch(Database& db, int desk, QDate date, int receipts)
{
    WriteScope scope(db);
    for (int i = 1; i <= receipts; ++i)
        db.exec(insertReceipt, {{"p_caixa", desk},
                                {"p_operador", 1},
                                {"p_data", date},
                                {"p_seq", i},
                                {"p_valor", Money::fromUnits(123450)}});
    scope.commit();
}

void nextSequenceOfBatch(benchmark::State& state, bool descendingIndex)
{
    TestDatabase t;
    Database& db = t.db();
    // Dropped here, so the same query runs without the descending index; the fill that follows is
    // untimed.
    if (!descendingIndex)
        db.exec(QStringLiteral("DROP INDEX ix_cla_chave_desc"));
    fillBatch(db, 1, batchDate, int(state.range(0)));
    for (auto _ : state) {
        const auto row =
            db.queryOne(nextSequence, {{"p_caixa", 1}, {"p_operador", 1}, {"p_data", batchDate}});
        benchmark::DoNotOptimize(row->toInt(u"proximo"));
    }
}

void BM_NextSequence(benchmark::State& state)
{
    nextSequenceOfBatch(state, true);
}
// Batches of 10 to 10,000 receipts show how the MAX behaves as the batch grows.
BENCHMARK(BM_NextSequence)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_NextSequencePrimaryKeyOnly(benchmark::State& state)
{
    nextSequenceOfBatch(state, false);
}
BENCHMARK(BM_NextSequencePrimaryKeyOnly)->Arg(10)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Values for insertFullReceipt, by position: 4 the sequence, 3, 10 and 29 the batch day, the
// amounts R$ 1.234,50 (12345000 ten-thousandths), 8 a 44-digit bar code, the other texts N, and
// every other value 1; p5, for one, gets 1.
Params fullReceipt(int sequence)
{
    static const QSet<int> texts = {6, 7, 8, 9, 21, 27, 28, 30, 58, 60, 61};
    static const QSet<int> dates = {3, 10, 29};
    static const QSet<int> amounts = {11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 23,
                                      24, 26, 32, 34, 36, 38, 40, 42, 62, 63};
    // Built once, so the name pointers handed to Param point into a list that lives for the whole
    // process.
    static const QList<QByteArray> names = [] {
        QList<QByteArray> n;
        for (int i = 1; i <= 63; ++i)
            n << "p" + QByteArray::number(i);
        return n;
    }();
    Params params;
    for (int i = 1; i <= 63; ++i) {
        const char* name = names[i - 1].constData();
        if (i == 4)
            params << Param(name, sequence);
        else if (texts.contains(i))
            params << Param(name, i == 8 ? QStringLiteral("81690000000123405432202612129000000000000001")
                                         : QStringLiteral("N"));
        else if (dates.contains(i))
            params << Param(name, batchDate);
        else if (amounts.contains(i))
            params << Param(name, Money::fromUnits(12345000));
        else
            params << Param(name, 1);
    }
    return params;
}

void BM_InsertFullReceiptAndCommit(benchmark::State& state)
{
    TestDatabase t;
    Database& db = t.db();
    // The sequence rises each iteration, so each insert is a new row of desk 1, operator 1 and the
    // batch day.
    int sequence = 0;
    for (auto _ : state)
        db.exec(insertFullReceipt, fullReceipt(++sequence));
}
BENCHMARK(BM_InsertFullReceiptAndCommit)->Unit(benchmark::kMicrosecond);

void BM_DayReceipts(benchmark::State& state)
{
    TestDatabase t;
    Database& db = t.db();
    // Ten days of 10 desks with state.range(0) receipts each; read one day.
    for (int day = 0; day < 10; ++day)
        for (int desk = 1; desk <= 10; ++desk)
            fillBatch(db, desk, batchDate.addDays(-day), int(state.range(0)));
    const QString query = QStringLiteral("SELECT * FROM caixa_lancamentos WHERE cla_data = :p_data");
    for (auto _ : state) {
        qint64 rows = 0;
        db.forEach(query, {{"p_data", batchDate}}, [&](const Row&) { ++rows; });
        benchmark::DoNotOptimize(rows);
    }
    // Items are the rows one read returns, 10 desks times state.range(0), per iteration.
    state.SetItemsProcessed(state.iterations() * 10 * state.range(0));
}
BENCHMARK(BM_DayReceipts)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// Each iteration starts the program afresh on the offscreen platform, with ORV_QUIT_WHEN_SHOWN set
// and ORV_CAIXA_DIR when a folder is given; the time is the process's whole life, and a run over
// 30 s or with a non-zero exit is skipped.
void runUntilShown(benchmark::State& state, const QString& program, const QString& folder,
                   const QStringList& arguments = {})
{
    for (auto _ : state) {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("ORV_QUIT_WHEN_SHOWN"), QStringLiteral("1"));
        if (!folder.isEmpty())
            env.insert(QStringLiteral("ORV_CAIXA_DIR"), folder);
        process.setProcessEnvironment(env);
        process.start(program, arguments);
        if (!process.waitForFinished(30000) || process.exitCode() != 0) {
            state.SkipWithError("the program did not start");
            return;
        }
    }
}

void BM_StartBareQtWindow(benchmark::State& state)
{
    // The floor: bare_window quits through a queued quit once its event loop runs, after the
    // window is shown maximized.
    runUntilShown(state, QStringLiteral(ORV_BARE_WINDOW_EXE), {});
}
BENCHMARK(BM_StartBareQtWindow)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_StartBareQtWindowAndOpenDatabase(benchmark::State& state)
{
    TestDatabase t(TestDatabase::Content::Demo);
    // The path goes as argv[1]: bare_window then attaches as SYSDBA and asks the server date
    // before showing its window.
    runUntilShown(state, QStringLiteral(ORV_BARE_WINDOW_EXE), {}, {t.path()});
}
BENCHMARK(BM_StartBareQtWindowAndOpenDatabase)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_StartProgramEmbedded(benchmark::State& state)
{
    TestDatabase t(TestDatabase::Content::Demo);
    // The settings written for the program in the folder passed as ORV_CAIXA_DIR: the test
    // database as CaixaBD, and a line for this computer's name with LPT1.
    QFile ini(QDir(t.folder()).filePath(QStringLiteral("caixa.ini")));
    ini.open(QIODevice::WriteOnly);
    ini.write("[Banco]\nCaixaBD=" + t.path().toUtf8() + "\nDirFebraban=\nPorta=LPT1\n" +
              computerName().toUtf8() + "=LPT1\n");
    ini.close();
    runUntilShown(state, QStringLiteral(ORV_CAIXA_EXE), t.folder());
}
BENCHMARK(BM_StartProgramEmbedded)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
