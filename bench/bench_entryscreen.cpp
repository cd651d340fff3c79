// Recording one receipt on the entry screen, end to end: from leaving Extra3 through the confirmation, the
// commit, the reload of the grid and totals, the log line and the printout to a file. Measured in a batch
// that already holds 10 receipts and in one that holds 5,000, and on the client-variant screen, against the
// engine's own floor measured in the same run: the same 63-column INSERT and COMMIT through the Firebird API
// (BM_RawInsertCommit), and the payment's UPDATE and COMMIT (BM_RawPaymentCommit). The desk's recording
// without a window (the entry session, as a station runs it) is measured embedded and against a server on
// 127.0.0.1, each against the raw floor through the same engine; and beside a desk on a database without the
// journal's table (nothing recorded), taking turns with it, which gives the journal's cost (BM_JournalCost).
// Each window of the two screens takes turns with a desk of its screen without one, which gives what the
// window adds to the session's recording and payment (BM_WindowAgainstSession).
//
// Counters, per receipt: statements, commits and calls into the engine (each a round trip on the wire against
// a server) of the timed recording and of the payment typed after it; the payment's own wall and CPU time.
// Runs through a counting relay in front of the server (argument 2) give the round trips on the wire, and the
// server process's CPU time. The floors run first and again last (a disk slow for a while shows as two floors
// apart); the table printed at the end sets every recording and payment figure against the mean of the two.
//
//   build/bench/orv-bench-entryscreen --benchmark_min_time=2
//
// Profiled, the timed part only:
//   valgrind --tool=callgrind --collect-atstart=no build/bench/orv-bench-entryscreen
//            --benchmark_filter='BM_RecordReceipt/10$' --benchmark_min_time=0.5
// (with --benchmark_filter=BM_WindowAgainstSession, only the window's steps are profiled)

#include "BenchSupport.h"
#include "EngineFloor.h"
#include "TcpRelay.h"
#include "TestServer.h"
#include "cashier/EntryScreenTesting.h"
#include "cashier/checkpoint/CheckpointKeeper.h"
#include "cashier/entry/KvlEntrySession.h"
#include "cashier/entry/RecordingStation.h"
#include "cashier/receipt/ReceiptStore.h"
#include "data/Checkpoints.h"
#include "data/DatabaseActivity.h"
#include "data/Journal.h"
#include "data/SchemaScript.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <map>

using namespace orv;
using namespace orv::test;
using orv::bench::pauseTiming;
using orv::bench::profile;
using orv::bench::resumeTiming;

namespace {

const QDate batchDate(2026, 12, 1);

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double wallMs()
{
    return double(std::chrono::duration_cast<std::chrono::nanoseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count()) /
           1e6;
}

// What one kind of step asked of the database, summed over the steps measured: statements, commits, calls
// into the engine, round trips on a counting relay, and the time it took (wall, this thread's CPU and the
// server's CPU).
class StepActivity
{
public:
    explicit StepActivity(const test::TcpRelay* relay = nullptr) : m_relay(relay) {}
    void begin()
    {
        // The server's figure first: reading it is no part of the step.
        m_startServer = m_relay ? bench::serverCpuMs() : 0;
        m_start = databaseActivity();
        m_startTrips = m_relay ? m_relay->roundTrips() : 0;
        m_startWall = wallMs();
        m_startCpu = threadCpuMs();
    }
    void end()
    {
        const DatabaseActivity now = databaseActivity();
        m_statements += now.statements - m_start.statements;
        m_commits += now.commits - m_start.commits;
        m_requests += now.engineRequests - m_start.engineRequests;
        m_cpu += threadCpuMs() - m_startCpu;
        m_wall += wallMs() - m_startWall;
        if (m_relay) {
            m_roundTrips += m_relay->roundTrips() - m_startTrips;
            m_server += bench::serverCpuMs() - m_startServer;
        }
    }
    enum Report
    {
        Counts = 1, // statements, commits and calls into the engine
        Times = 2   // the step's own wall and CPU time
    };
    // Per iteration, as counters named after the step; through the relay, its round trips and the server's
    // CPU too.
    void report(benchmark::State& state, const std::string& step, int what = Counts) const
    {
        const auto perReceipt = [&](const std::string& name, double value) {
            state.counters[name + "_" + step] = benchmark::Counter(value, benchmark::Counter::kAvgIterations);
        };
        if (what & Counts) {
            perReceipt("stmts", double(m_statements));
            perReceipt("commits", double(m_commits));
            perReceipt("calls", double(m_requests));
        }
        if (m_relay) {
            perReceipt("trips", double(m_roundTrips));
            perReceipt("server_cpu_ms", m_server);
        }
        if (what & Times) {
            perReceipt("wall_ms", m_wall);
            perReceipt("cpu_ms", m_cpu);
        }
    }

private:
    const test::TcpRelay* m_relay;
    DatabaseActivity m_start;
    qint64 m_startTrips = 0;
    double m_startWall = 0, m_startCpu = 0, m_startServer = 0;
    qint64 m_statements = 0, m_commits = 0, m_requests = 0, m_roundTrips = 0;
    double m_wall = 0, m_cpu = 0, m_server = 0;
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

// ---------------------------------------------------------------------------------------------------------
// Where the database is, and the engine's floor.

// Argument of the engine's floors and the desk's recording: where the database is.
enum Where
{
    Embedded = 0,
    Server = 1,
    ServerCounted = 2 // through a relay that counts round trips, and the server's CPU, not times
};

// One server for the whole run, its databases made from the schema and the demonstration data.
// The server and the relay in front of it, started when a benchmark first needs them. Held by main, so that
// they are gone before the engine shuts down: an attachment or engine thread left to the process's exit
// handlers can hang it there.
struct ServerSide
{
    std::unique_ptr<test::TestServer> server;
    std::unique_ptr<test::TcpRelay> relay;
};
ServerSide* serverSide = nullptr;

test::TestServer& server()
{
    if (!serverSide->server)
        serverSide->server = std::make_unique<test::TestServer>();
    return *serverSide->server;
}

test::TcpRelay* relayFor(Where where)
{
    if (where != ServerCounted)
        return nullptr;
    if (!serverSide->relay)
        serverSide->relay = std::make_unique<test::TcpRelay>(server().port());
    return serverSide->relay.get();
}

// A fresh database of the demonstration's content, embedded or on the server, and how to reach it.
// The schema as it is, or without the journal's table (nothing is recorded where it is missing, as on a
// database of the version before it): recording measured with and without the journal, all else alike.
enum class Journal
{
    Kept,
    Absent
};

void dropJournal(Database& db, Journal journal)
{
    if (journal == Journal::Absent)
        db.exec(QStringLiteral("DROP TABLE caixa_jornal"));
}

class BenchDatabase
{
public:
    explicit BenchDatabase(Where where, Journal journal = Journal::Kept)
    {
        if (where == Embedded) {
            m_embedded = std::make_unique<TestDatabase>(TestDatabase::Content::Demo);
            dropJournal(m_embedded->db(), journal);
            m_embedded->db().journal().forget();
            m_settings = m_embedded->settings();
            return;
        }
        static int made = 0;
        const QString file = QStringLiteral("BENCH%1.FDB").arg(++made);
        auto db = Database::create(server().settings(file));
        runSqlScript(*db, builtInScript(QStringLiteral("schema")));
        runSqlScript(*db, builtInScript(QStringLiteral("demo")));
        dropJournal(*db, journal);
        db->exec(QStringLiteral("INSERT INTO bancos VALUES (11, 'CAIXA 11', NULL, NULL, 0, 'P')"));
        m_settings = server().settings(file);
        if (where == ServerCounted)
            m_settings.database = QStringLiteral("127.0.0.1/%1:%2")
                                      .arg(relayFor(where)->port())
                                      .arg(m_settings.database.mid(m_settings.database.indexOf(u':') + 1));
    }
    const ConnectionSettings& settings() const { return m_settings; }
    // The embedded database's own attachment: a desk has one.
    Database& embedded() { return m_embedded->db(); }
    std::unique_ptr<Database> attach() const { return Database::attach(m_settings); }
    // An embedded floor runs alone, as a desk's one attachment does: another attachment of the process holds
    // pages of its own that each commit must take back.
    void leaveAlone()
    {
        if (m_embedded)
            m_embedded->db().disconnect();
    }

private:
    std::unique_ptr<TestDatabase> m_embedded;
    ConnectionSettings m_settings;
};

bool serverMissing(benchmark::State& state, Where where)
{
    if (where != Embedded && !server().isRunning()) {
        state.SkipWithError(server().error().toStdString().c_str());
        return true;
    }
    return false;
}

// A receipt as the desk's recording stores it: a collection slip of R$ 123,45, every one of the 63 columns,
// in the batch of desk 1, operator 2 and the day given.
std::vector<bench::RawValue> rawReceipt(QDate day = batchDate)
{
    using bench::RawMoney;
    const RawMoney amount{1234500};
    const RawMoney zero{0};
    std::vector<bench::RawValue> v{qint64(1),
                                   qint64(2),
                                   batchDate,
                                   qint64(0),
                                   qint64(2),
                                   QByteArray("CB"),
                                   QByteArray("N"),
                                   EntryScreen::slip(12345).toUtf8(),
                                   QByteArray("R"),
                                   QDate(2026, 12, 10),
                                   amount,
                                   amount,
                                   zero,
                                   zero,
                                   zero,
                                   zero,
                                   zero,
                                   zero,
                                   zero,
                                   amount,
                                   QByteArray("D"),
                                   qint64(0),
                                   std::monostate{},
                                   zero,
                                   qint64(0),
                                   zero,
                                   QByteArray("IF"),
                                   QByteArray("PMC -011226-10:30-0001-01-02-N       123,45 IPTU"),
                                   batchDate,
                                   QByteArray("10:30:15")};
    for (int pair = 0; pair < 6; ++pair)
        v.insert(v.end(), {qint64(0), zero});
    v.insert(v.end(), 8, std::monostate{}); // cla_nro_guia ... cla_artcx
    v.push_back(qint64(0));                 // cla_tipo_lanc
    v.insert(v.end(), 6, std::monostate{}); // cla_codigo ... cla_ano
    v.push_back(QByteArray("9999"));
    v.insert(v.end(), 5, std::monostate{}); // cla_estorno ... cla_vr_pago
    return v;
}

const QByteArray rawInsert = [] {
    QByteArray sql = "INSERT INTO caixa_lancamentos VALUES(?";
    for (int i = 1; i < 63; ++i)
        sql += ", ?";
    return sql + ")";
}();

const QByteArray rawPayment =
    "UPDATE caixa_lancamentos SET cla_pagto = ?, cla_vr_troco = ?, cla_vr_cheque = ?, cla_vr_pago = ?\n"
    "WHERE cla_caixa = ? AND cla_operador = ? AND cla_data = ? AND cla_sequencia = ?";

std::vector<bench::RawValue> rawPaymentValues(QDate day = batchDate)
{
    using bench::RawMoney;
    return {
        QByteArray("D"), RawMoney{765500}, RawMoney{2000000}, RawMoney{2000000}, qint64(1), qint64(2), day,
        qint64(1)};
}

// Insert, the slip scanned, Enter up to Extra3: the receipt waits to be recorded.
void typeUpToExtra3(EntryScreen& screen)
{
    screen.key(Qt::Key_Insert);
    screen.type(EntryScreen::slip(12345));
    while (screen.focused() && screen.focused()->objectName() != u"CurrencyEdtExtra3")
        screen.enter();
}

// The floors run first (and again last, registered in main).
void BM_RawInsertCommit(benchmark::State& state);
void BM_RawPaymentCommit(benchmark::State& state);
BENCHMARK(BM_RawInsertCommit)->Arg(Embedded)->Arg(Server)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawInsertCommit)->Arg(ServerCounted)->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawPaymentCommit)->Arg(Embedded)->Arg(Server)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawPaymentCommit)->Arg(ServerCounted)->Iterations(200)->Unit(benchmark::kMillisecond);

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
    payment.report(state, "payment", StepActivity::Counts | StepActivity::Times);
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
    const QString slip =
        Collection().org(QStringLiteral("3248")).value(12345).due(QStringLiteral("20261210")).code();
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
    payment.report(state, "payment", StepActivity::Counts | StepActivity::Times);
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
    const QString slip =
        Collection().org(QStringLiteral("3248")).value(1000).due(QStringLiteral("20261210")).code();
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

// A floor's timed loop: `next` changes the row's key before each start, execute and commit. The counters,
// under the step's name: the three calls, and through the relay the round trips and the server's CPU.
void runFloor(benchmark::State& state, Where where, bench::RawStatement& statement, const std::string& step,
              const std::function<void()>& next)
{
    test::TcpRelay* relay = relayFor(where);
    const qint64 tripsBefore = relay ? relay->roundTrips() : 0;
    const double serverBefore = relay ? bench::serverCpuMs() : 0;
    profile(true);
    for (auto _ : state) {
        next();
        statement.executeAndCommit();
    }
    profile(false);
    state.counters["calls_" + step] = 3;
    if (relay) {
        state.counters["trips_" + step] =
            benchmark::Counter(double(relay->roundTrips() - tripsBefore), benchmark::Counter::kAvgIterations);
        state.counters["server_cpu_ms_" + step] =
            benchmark::Counter(bench::serverCpuMs() - serverBefore, benchmark::Counter::kAvgIterations);
    }
}

// The floor of a recording: the receipt's INSERT and COMMIT, through the Firebird API alone.
void BM_RawInsertCommit(benchmark::State& state)
{
    const auto where = Where(state.range(0));
    if (serverMissing(state, where))
        return;
    BenchDatabase database(where);
    database.leaveAlone();
    bench::RawStatement insert(database.settings(), rawInsert, rawReceipt());
    qint32 sequence = 0;
    runFloor(state, where, insert, "recording", [&] { insert.setInteger(3, ++sequence); });
}

// The floor of a payment: its UPDATE and COMMIT through the Firebird API alone, on the rows of a batch of
// 5,000 taken in turn.
void BM_RawPaymentCommit(benchmark::State& state)
{
    const auto where = Where(state.range(0));
    if (serverMissing(state, where))
        return;
    BenchDatabase database(where);
    {
        auto db = database.attach();
        fillBatch(*db, 5000);
    }
    database.leaveAlone();
    bench::RawStatement update(database.settings(), rawPayment, rawPaymentValues());
    int sequence = 0;
    runFloor(state, where, update, "payment", [&] {
        sequence = sequence % 5000 + 1;
        update.setInteger(7, sequence);
    });
}

// Which entry screen a desk or a window is: the standard one, or the client variant's (organization 3248).
enum class Screen
{
    Standard,
    ClientVariant
};

// A desk recording without a window, as a station runs it (the entry session): desk 11, operator 1, its
// batch open. Each receipt is the slip read, then recorded, then paid in cash (the client variant's in cash
// and cheque, as its window takes it).
class Desk
{
public:
    Desk(Where where, Journal journal, bool checkpoints = false, Screen screen = Screen::Standard)
        : m_database(where, journal), m_attached(where == Embedded ? nullptr : m_database.attach()),
          m_db(m_attached ? m_attached.get() : &m_database.embedded()), m_screen(screen)
    {
        const bool variant = screen == Screen::ClientVariant;
        m_settings.orgCode = variant ? QStringLiteral("3248") : QStringLiteral("9999");
        m_settings.orgAcronym = QStringLiteral("PMC");
        m_settings.currentYear = 2026;
        m_settings.printerPort = QStringLiteral("LPT1");
        m_settings.logFolder = m_files.path() + u'/';
        m_settings.logFileMask = QStringLiteral("AAMMDDCX");
        m_ports.setPath(QStringLiteral("LPT1"), m_files.filePath(QStringLiteral("printer.bin")));
        if (variant) {
            m_entry = std::make_unique<cashier::KvlEntrySession>(*m_db, m_settings, m_ports, m_prompter,
                                                                 cashier::DeskMemory::fileIn(m_files.path()));
            m_slip =
                Collection().org(QStringLiteral("3248")).value(12345).due(QStringLiteral("20261210")).code();
        } else {
            m_entry = std::make_unique<cashier::EntrySession>(
                *m_db, m_settings, m_ports, m_prompter,
                cashier::EntryRules::forOrganization(m_settings.orgCode));
        }
        if (checkpoints) {
            cashier::CheckpointKeeper::Options options;
            options.sealPath = [this] { return m_files.filePath(QStringLiteral("SELOS.txt")); };
            m_keeper = std::make_unique<cashier::CheckpointKeeper>(*m_db, options);
            m_entry->setCheckpointKeeper(m_keeper.get());
        }
        m_entry->start();
        m_entry->batchFields().desk = QStringLiteral("11");
        m_entry->batchFields().operatorCode = QStringLiteral("1");
        m_entry->batchFields().date = batchDate;
        m_entry->deskLeft();
        m_entry->operatorLeft();
        m_entry->batchDateLeft();
        m_prompter.opening = false;
    }
    ~Desk()
    {
        if (m_entry)
            m_entry->release();
    }
    bool open() const { return m_entry->batchInUse().has_value(); }
    void setCheckpointInterval(int minutes) { journal::saveCheckpointSettings(*m_db, {minutes, {}}); }
    // Up to the last field before the recording.
    void typeReceipt()
    {
        m_entry->newReceipt();
        m_entry->form().barcode = m_slip;
        m_entry->barcodeEntered();
        m_entry->revenueLeft();
        m_entry->valueLeft();
        m_entry->chargedLeft();
    }
    void record() { m_entry->recordReceipt(); }
    void pay()
    {
        if (m_screen == Screen::ClientVariant) {
            m_entry->form().cash = Money::fromUnits(2000000);
            m_entry->form().cheque = Money();
            m_entry->paidEntered();
            m_entry->paidLeft();
        } else {
            m_entry->form().paid = Money::fromUnits(2000000);
            m_entry->paidLeft();
            m_entry->paymentKindLeft();
        }
        QFile::remove(m_files.filePath(QStringLiteral("printer.bin")));
    }

private:
    BenchDatabase m_database;
    std::unique_ptr<Database> m_attached;
    Database* m_db;
    Screen m_screen;
    QTemporaryDir m_files;
    SessionSettings m_settings;
    PrinterPortMap m_ports;
    orv::test::recording::CashierPrompter m_prompter;
    std::unique_ptr<cashier::CheckpointKeeper> m_keeper;
    std::unique_ptr<cashier::EntrySession> m_entry;
    QString m_slip = Collection().value(12345).due(QStringLiteral("20261210")).code();
};

// The desk's recording, timed; the payment typed after it a counter of its own.
void BM_RecordReceiptSession(benchmark::State& state)
{
    const auto where = Where(state.range(0));
    if (serverMissing(state, where))
        return;
    ScopedFixedClock clock(QDateTime(batchDate, QTime(10, 30, 15)));
    Desk desk(where, Journal::Kept);
    if (!desk.open()) {
        state.SkipWithError("the batch could not be opened");
        return;
    }
    StepActivity recording(relayFor(where));
    StepActivity payment(relayFor(where));
    for (auto _ : state) {
        pauseTiming(state);
        desk.typeReceipt();
        recording.begin();
        resumeTiming(state);
        desk.record();
        pauseTiming(state);
        recording.end();
        payment.begin();
        desk.pay();
        payment.end();
        resumeTiming(state);
    }
    profile(false);
    recording.report(state, "recording");
    payment.report(state, "payment", StepActivity::Counts | StepActivity::Times);
}
BENCHMARK(BM_RecordReceiptSession)->Arg(Embedded)->Arg(Server)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordReceiptSession)->Arg(ServerCounted)->Iterations(200)->Unit(benchmark::kMillisecond);

// Types into the focused field (after clearing it) without Enter: the cashier's keystrokes, which a desk
// without a window has no counterpart of, stay out of what is measured.
void typeDigits(EntryScreen& screen, const QString& text)
{
    QWidget* target = screen.focused();
    if (auto* edit = qobject_cast<QLineEdit*>(target)) {
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
    }
    QTest::keyClicks(target, text);
}

// A window of either screen in a batch of 10 receipts, driven with keys as a cashier drives it: the steps it
// runs (the Enter that leaves a field) are measured, the keystrokes typed between them are not. Under
// callgrind only the window's steps are profiled.
class WindowDesk
{
public:
    explicit WindowDesk(Screen screen) : m_screen(screen)
    {
        m_window.boxes().answerUnscriptedWithDefault(true); // Sim to the confirmation, Não to further copies
        fillBatch(m_window.db(), 10);
        if (screen == Screen::ClientVariant) {
            m_window.session().orgCode = QStringLiteral("3248");
            m_window.openVariant();
            m_slip =
                Collection().org(QStringLiteral("3248")).value(12345).due(QStringLiteral("20261210")).code();
        } else {
            m_window.open();
        }
        m_window.openBatch(1, 2, batchDate);
    }
    bool open() { return m_window.window()->batchInUse().has_value(); }
    // Insert, the slip scanned, Enter up to the field whose exit records.
    void typeReceipt()
    {
        const QString last = m_screen == Screen::ClientVariant ? QStringLiteral("CurrencyEdtJuros")
                                                               : QStringLiteral("CurrencyEdtExtra3");
        m_window.key(Qt::Key_Insert);
        m_window.type(m_slip);
        while (m_window.focused() && m_window.focused()->objectName() != last)
            m_window.enter();
    }
    void record(StepActivity& activity) { step(activity); }
    // 200 handed over in cash: the standard screen's value paid and payment kind, the client variant's cash,
    // cheque and "Valor Pago" ("Realizar novo lançamento?" Sim).
    void pay(StepActivity& activity)
    {
        typeDigits(m_window, QStringLiteral("200"));
        step(activity);
        if (m_screen == Screen::ClientVariant) {
            typeDigits(m_window, QStringLiteral("0"));
            step(activity);
        }
        step(activity);
        m_window.clearPrinted();
    }

private:
    // Enter where the cashier stands, measured.
    void step(StepActivity& activity)
    {
        activity.begin();
        profile(true);
        m_window.enter();
        profile(false);
        activity.end();
    }

    EntryScreen m_window{QDateTime(batchDate, QTime(10, 30, 15))};
    Screen m_screen;
    QString m_slip = EntryScreen::slip(12345);
};

// What a window adds to the entry session's own work: a window (argument 0: the standard screen, 1: the
// client variant's) and a desk without one, each on an embedded database of its own, take turns receipt by
// receipt (which goes first alternates) so that a disk slow for a while weighs on both alike. Counters per
// receipt: the recording and the payment of each, wall and CPU (the table at the end sets the window against
// the session).
void BM_WindowAgainstSession(benchmark::State& state)
{
    const Screen screen = state.range(0) == 1 ? Screen::ClientVariant : Screen::Standard;
    ScopedFixedClock clock(QDateTime(batchDate, QTime(10, 30, 15)));
    WindowDesk window(screen);
    Desk desk(Embedded, Journal::Kept, false, screen);
    if (!window.open() || !desk.open()) {
        state.SkipWithError("the batch could not be opened");
        return;
    }
    StepActivity recording[2], payment[2]; // 0: the window, 1: the session alone
    bool windowFirst = true;
    for (auto _ : state) {
        for (int turn = 0; turn < 2; ++turn) {
            if ((turn == 0) == windowFirst) {
                window.typeReceipt();
                window.record(recording[0]);
                window.pay(payment[0]);
            } else {
                desk.typeReceipt();
                recording[1].begin();
                desk.record();
                recording[1].end();
                payment[1].begin();
                desk.pay();
                payment[1].end();
            }
        }
        windowFirst = !windowFirst;
    }
    for (int which = 0; which < 2; ++which) {
        const std::string name = which == 0 ? "window" : "session";
        recording[which].report(state, "recording_" + name, StepActivity::Counts | StepActivity::Times);
        payment[which].report(state, "payment_" + name, StepActivity::Counts | StepActivity::Times);
    }
}
BENCHMARK(BM_WindowAgainstSession)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One receipt recorded and paid at each of two desks, `a` first when `aFirst`; each step counted for its
// desk (0: `a`, 1: `b`), reported as "with" and "without".
void takeTurns(Desk& a, Desk& b, bool aFirst, StepActivity (&recording)[2], StepActivity (&payment)[2])
{
    for (int turn = 0; turn < 2; ++turn) {
        const int which = (turn == 0) == aFirst ? 0 : 1;
        Desk& desk = which == 0 ? a : b;
        desk.typeReceipt();
        recording[which].begin();
        desk.record();
        recording[which].end();
        payment[which].begin();
        desk.pay();
        payment[which].end();
    }
}

void reportTurns(benchmark::State& state, StepActivity (&recording)[2], StepActivity (&payment)[2])
{
    for (int which = 0; which < 2; ++which) {
        const std::string name = which == 0 ? "with" : "without";
        recording[which].report(state, "recording_" + name, StepActivity::Counts | StepActivity::Times);
        payment[which].report(state, "payment_" + name, StepActivity::Counts | StepActivity::Times);
    }
}

// What the journal costs the desk: two desks, one on a database without the journal's table (nothing
// recorded, as before it), take turns receipt by receipt (which goes first alternates), so that a disk
// slow for a while weighs on both alike. Counters per receipt: each desk's recording and payment, wall and
// CPU (the table at the end sets the desk with the journal against the one without).
void BM_JournalCost(benchmark::State& state)
{
    const auto where = Where(state.range(0));
    if (serverMissing(state, where))
        return;
    ScopedFixedClock clock(QDateTime(batchDate, QTime(10, 30, 15)));
    Desk with(where, Journal::Kept);
    Desk without(where, Journal::Absent);
    if (!with.open() || !without.open()) {
        state.SkipWithError("the batch could not be opened");
        return;
    }
    StepActivity recording[2], payment[2];
    bool withFirst = true;
    for (auto _ : state) {
        takeTurns(with, without, withFirst, recording, payment);
        withFirst = !withFirst;
    }
    reportTurns(state, recording, payment);
}
BENCHMARK(BM_JournalCost)->Arg(Embedded)->Arg(Server)->Unit(benchmark::kMillisecond);

// What the checkpoints cost the desk: two desks on databases with the journal, one writing checkpoints (its
// interval of 1 minute), taking turns as above. Argument 0: the clock stands still, so after the first
// recording a MARCO is only due by its timer, as at a counter that records many receipts a minute; 1: the
// clock moves a minute at each receipt, so every recording writes a MARCO and its checkpoint (the worst
// case, a receipt a minute or fewer).
void BM_CheckpointCost(benchmark::State& state)
{
    const bool everyReceipt = state.range(0) == 1;
    QDateTime now(batchDate, QTime(8, 0));
    ScopedFixedClock clock(now);
    Desk with(Embedded, Journal::Kept, true);
    Desk without(Embedded, Journal::Kept);
    if (!with.open() || !without.open()) {
        state.SkipWithError("the batch could not be opened");
        return;
    }
    with.setCheckpointInterval(1);
    StepActivity recording[2], payment[2];
    // The run's first recording writes a MARCO in both cases: it is left out, so that argument 0 shows the
    // recordings between two checkpoints.
    StepActivity untimed[2], untimedPayment[2];
    takeTurns(with, without, true, untimed, untimedPayment);
    bool withFirst = true;
    for (auto _ : state) {
        if (everyReceipt) {
            now = now.addSecs(60);
            Clock::setFixed(now);
        }
        takeTurns(with, without, withFirst, recording, payment);
        withFirst = !withFirst;
    }
    reportTurns(state, recording, payment);
}
BENCHMARK(BM_CheckpointCost)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckpointCost)->Arg(1)->Iterations(400)->Unit(benchmark::kMillisecond);

// Keeps every run's figures and, at the end, sets each recording and payment against its floor.
class FloorTable : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration)
                continue;
            const double toMs = 1e3 / benchmark::GetTimeUnitMultiplier(run.time_unit);
            Figures f{run.GetAdjustedRealTime() * toMs, run.GetAdjustedCPUTime() * toMs, {}};
            for (const auto& [name, counter] : run.counters)
                f.counters[name] = counter.value;
            m_figures[run.benchmark_name()] = f;
        }
    }

    // Per receipt, in milliseconds: each recording and payment beside its floor (the mean of the floor's
    // first and last runs; wall and this thread's CPU, and their ratios), what it asked of the database
    // (statements, commits, calls into the engine) and, from the runs through the relay, its round trips and
    // the server's CPU beside the floor's.
    void print() const
    {
        const auto find = [&](const std::string& name) -> const Figures* {
            auto it = m_figures.find(name);
            return it == m_figures.end() ? nullptr : &it->second;
        };
        const auto value = [](const Figures* f, const std::string& name) {
            if (!f)
                return -1.0;
            auto it = f->counters.find(name);
            return it == f->counters.end() ? -1.0 : it->second;
        };
        const auto text = [](double v, int decimals = 2) {
            return v < 0 ? std::string("-") : QByteArray::number(v, 'f', decimals).toStdString();
        };
        const auto ratio = [&](double a, double b) {
            return a < 0 || b <= 0 ? std::string("-") : text(a / b);
        };
        const char* format = "%-40s %8s %8s %7s %7s %5s %6s %5s %5s %7s\n";
        std::printf("\n");
        std::printf(format, "per receipt (ms)", "wall", "CPU", "wall/fl", "CPU/fl", "stmts", "commit",
                    "calls", "trips", "srvCPU");
        for (const char* where : {"0", "1"}) {
            const bool embedded = where[0] == '0';
            std::printf("-- %s\n", embedded ? "embedded" : "server on 127.0.0.1");
            std::map<std::string, Figures> floors;
            for (const std::string step : {"recording", "payment"}) {
                const std::string name = step == "recording" ? "BM_RawInsertCommit" : "BM_RawPaymentCommit";
                const Figures* first = find(name + "/" + where);
                const Figures* last = find(name + "/again/" + where);
                const Figures* counted = embedded ? nullptr : find(name + "/2/iterations:200");
                for (const Figures* f : {first, last})
                    if (f)
                        std::printf(format, (name + (f == last ? " (last)" : " (first)")).c_str(),
                                    text(f->wall, 3).c_str(), text(f->cpu, 3).c_str(), "", "", "", "",
                                    text(value(f, "calls_" + step)).c_str(),
                                    text(value(counted, "trips_" + step)).c_str(),
                                    text(value(counted, "server_cpu_ms_" + step)).c_str());
                if (first && last)
                    floors[step] = {(first->wall + last->wall) / 2, (first->cpu + last->cpu) / 2, {}};
                else if (first || last)
                    floors[step] = *(first ? first : last);
            }
            std::vector<std::string> recordings{std::string("BM_RecordReceiptSession/") + where};
            if (embedded)
                recordings.insert(recordings.begin(),
                                  {"BM_RecordReceipt/10", "BM_RecordReceipt/5000",
                                   "BM_RecordReceiptClientVariant/10", "BM_RecordReceiptClientVariant/5000"});
            const Figures* sessionCounted =
                embedded ? nullptr : find("BM_RecordReceiptSession/2/iterations:200");
            for (const std::string& name : recordings) {
                const Figures* f = find(name);
                if (!f)
                    continue;
                for (const std::string step : {"recording", "payment"}) {
                    const bool timedByBenchmark = step == "recording";
                    const double wall = timedByBenchmark ? f->wall : value(f, "wall_ms_" + step);
                    const double cpu = timedByBenchmark ? f->cpu : value(f, "cpu_ms_" + step);
                    const auto floor = floors.find(step);
                    const bool known = floor != floors.end();
                    std::printf(format, (name + " " + step).c_str(), text(wall, 3).c_str(),
                                text(cpu, 3).c_str(), known ? ratio(wall, floor->second.wall).c_str() : "-",
                                known ? ratio(cpu, floor->second.cpu).c_str() : "-",
                                text(value(f, "stmts_" + step)).c_str(),
                                text(value(f, "commits_" + step)).c_str(),
                                text(value(f, "calls_" + step)).c_str(),
                                text(value(sessionCounted, "trips_" + step)).c_str(),
                                text(value(sessionCounted, "server_cpu_ms_" + step)).c_str());
                }
            }
        }
        // Two desks that took turns in one run, each step of the one against the same step of the other:
        // the counters' names end in `mine` and `other`; one row per argument, named by `label`.
        const auto pairTable = [&](const char* title, const std::string& benchmark, const char* otherColumn,
                                   const std::string& mine, const std::string& other,
                                   const std::function<std::string(char)>& label) {
            std::printf("\n%-40s %8s %8s %8s %8s %7s %7s\n", title, "wall",
                        (std::string("wall/") + otherColumn).c_str(), "CPU",
                        (std::string("CPU/") + otherColumn).c_str(), "wall x", "CPU x");
            for (const char* argument : {"0", "1"}) {
                const Figures* f = find(benchmark + "/" + argument);
                if (!f)
                    continue;
                for (const std::string step : {"recording", "payment"}) {
                    const double wall = value(f, "wall_ms_" + step + "_" + mine);
                    const double wallOther = value(f, "wall_ms_" + step + "_" + other);
                    const double cpu = value(f, "cpu_ms_" + step + "_" + mine);
                    const double cpuOther = value(f, "cpu_ms_" + step + "_" + other);
                    std::printf("%-40s %8s %8s %8s %8s %7s %7s\n", (label(argument[0]) + step).c_str(),
                                text(wall, 3).c_str(), text(wallOther, 3).c_str(), text(cpu, 3).c_str(),
                                text(cpuOther, 3).c_str(), ratio(wall, wallOther).c_str(),
                                ratio(cpu, cpuOther).c_str());
                }
            }
        };
        // The journal's cost: each step of the desk with it against the same step of the desk without it.
        pairTable("journal cost per receipt (ms)", "BM_JournalCost", "no", "with", "without",
                  [](char where) { return where == '0' ? "embedded " : "server "; });
        // What each window adds: its recording and payment against the same steps of the session alone.
        pairTable("window against session per receipt (ms)", "BM_WindowAgainstSession", "ses", "window",
                  "session", [](char screen) { return screen == '0' ? "standard " : "client variant "; });
        if (const Figures* f = find("BM_BareInsertCommit"))
            std::printf("%-40s %8.3f %8.3f (the program's own insert and commit)\n", "BM_BareInsertCommit",
                        f->wall, f->cpu);
        std::fflush(stdout);
    }

private:
    struct Figures
    {
        double wall;
        double cpu;
        std::map<std::string, double> counters;
    };
    std::map<std::string, Figures> m_figures;
};

} // namespace

int main(int argc, char** argv)
{
    EngineShutdown engine;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The station's key is the run's own.
    QTemporaryDir keyFolder;
    journal::Journal::setKeyPath(keyFolder.filePath(QStringLiteral("estacao.chave")));
    ServerSide side;
    serverSide = &side;
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("BM_RawInsertCommit/again", BM_RawInsertCommit)
        ->Arg(Embedded)
        ->Arg(Server)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_RawPaymentCommit/again", BM_RawPaymentCommit)
        ->Arg(Embedded)
        ->Arg(Server)
        ->Unit(benchmark::kMillisecond);
    FloorTable table;
    benchmark::RunSpecifiedBenchmarks(&table);
    table.print();
    benchmark::Shutdown();
    return 0;
}
