// Desks recording through the entry session at the same time, each in a process of its own, against one
// Firebird server on 127.0.0.1: each in its own batch, and two of them in one batch (its marker removed by
// hand), who meet on the same sequence and record again with the receipt they had typed.
//
// ORV_STATION_BENCH=1 also measures receipts per second for 1, 2, 4 and 8 desks in batches of their own
// (ORV_STATION_BENCH_RECEIPTS per desk, 80 by default) and prints the figures; it is never run in CI.

#include "RecordingStation.h"
#include "TestServer.h"
#include "data/SchemaScript.h"

#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace orv;
using namespace orv::test;
using namespace orv::test::recording;

namespace {

struct Desk
{
    BatchKey key;
    std::unique_ptr<QProcess> process;
    Reported reported;
    QByteArray output; // read before the desk ended
};

// Desks 11 to 18 beside the demonstration's, all worked by operator 1.
void addDesks(Database& db)
{
    for (int desk = 11; desk <= 18; ++desk)
        db.exec(QStringLiteral("INSERT INTO bancos VALUES (:p_codigo, :p_nome, NULL, NULL, 0, 'P')"),
                {{"p_codigo", desk}, {"p_nome", QStringLiteral("CAIXA %1").arg(desk)}});
}

} // namespace

class TstStations : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void desksRecordingAtOnceStoreEveryReceiptOnce();
    void receiptsPerSecond();

private:
    // Starts one desk per key on a fresh database and waits for all of them; empty when every one ended well.
    // `together`: every desk opens its batch, then all start recording at once.
    QString run(const QString& file, const QList<BatchKey>& keys, int receipts, std::vector<Desk>& desks,
                bool together = false);

    std::unique_ptr<TestServer> m_server;
    QTemporaryDir m_folders;
};

void TstStations::initTestCase()
{
    m_server = std::make_unique<TestServer>();
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->error()));
}

QString TstStations::run(const QString& file, const QList<BatchKey>& keys, int receipts,
                         std::vector<Desk>& desks, bool together)
{
    {
        auto db = Database::create(m_server->settings(file));
        runSqlScript(*db, builtInScript(QStringLiteral("schema")));
        runSqlScript(*db, builtInScript(QStringLiteral("demo")));
        addDesks(*db);
    }
    for (int i = 0; i < keys.size(); ++i) {
        const QString folder = m_folders.filePath(QStringLiteral("%1-%2").arg(file).arg(i));
        QDir().mkpath(folder);
        desks.push_back({keys[i],
                         startStation(m_server->databaseName(file), m_server->password(), keys[i], folder,
                                      receipts, quint32(i + 1), keys.count(keys[i]) > 1, together),
                         {},
                         {}});
    }
    QString problems;
    if (together) {
        for (Desk& desk : desks) {
            while (!desk.output.startsWith("W\n") && desk.process->state() == QProcess::Running) {
                desk.process->waitForReadyRead(1000);
                desk.output += desk.process->readAllStandardOutput();
            }
        }
        // Written out at once: QProcess sends only when waited on, and this one is waited on last.
        for (Desk& desk : desks)
            desk.process->write("go\n");
        for (Desk& desk : desks)
            desk.process->waitForBytesWritten(10000);
    }
    for (Desk& desk : desks) {
        if (!desk.process->waitForFinished(600000))
            problems += QStringLiteral("desk %1 never ended\n").arg(desk.key.desk);
        const QByteArray output = desk.output + desk.process->readAllStandardOutput();
        desk.reported.read(output);
        if (desk.process->exitStatus() != QProcess::NormalExit || desk.process->exitCode() != 0 ||
            !desk.reported.done)
            problems += QStringLiteral("desk %1 (%2, exit %3): %4 / %5\n")
                            .arg(desk.key.desk)
                            .arg(desk.process->exitStatus() == QProcess::NormalExit ? "ended" : "crashed")
                            .arg(desk.process->exitCode())
                            .arg(QString::fromUtf8(desk.process->readAllStandardError()),
                                 QString::fromUtf8(output.right(200)));
    }
    return problems;
}

void TstStations::desksRecordingAtOnceStoreEveryReceiptOnce()
{
    // Desk 11 alone, desks 12 and 12 again: one batch for two stations.
    const QList<BatchKey> keys{{11, 1, batchDate}, {12, 1, batchDate}, {12, 1, batchDate}};
    std::vector<Desk> desks;
    const QString problems = run(QStringLiteral("STATIONS.FDB"), keys, 25, desks);
    QVERIFY2(problems.isEmpty(), qPrintable(problems));

    QList<std::pair<BatchKey, Reported>> reported;
    for (const Desk& desk : desks)
        reported.append({desk.key, desk.reported});
    auto db = Database::attach(m_server->settings(QStringLiteral("STATIONS.FDB")));
    const QString problem = storedProblem(*db, reported);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));

    // The pair never both reported one sequence, and the batch holds what the two recorded, nothing more.
    const Reported& first = desks[1].reported;
    const Reported& second = desks[2].reported;
    for (auto it = first.receipts.cbegin(); it != first.receipts.cend(); ++it)
        QVERIFY2(!second.receipts.contains(it.key()) && !second.reversals.contains(it.key()),
                 qPrintable(QStringLiteral("sequence %1 reported by both").arg(it.key())));
    const qsizetype pairStored =
        first.receipts.size() + first.reversals.size() + second.receipts.size() + second.reversals.size();
    QCOMPARE(db->queryOne(QStringLiteral("SELECT COUNT(*) FROM caixa_lancamentos WHERE cla_caixa = 12"))
                 ->value(0)
                 .toLongLong(),
             pairStored);
    QCOMPARE(first.receipts.size() + second.receipts.size(), 50);
    qInfo("the pair met on a sequence %d times", first.sequencesTaken + second.sequencesTaken);
}

void TstStations::receiptsPerSecond()
{
    if (qEnvironmentVariableIntValue("ORV_STATION_BENCH") == 0)
        QSKIP("a measurement, run on demand with ORV_STATION_BENCH=1");
    bool set = false;
    const int perDesk = qEnvironmentVariableIntValue("ORV_STATION_BENCH_RECEIPTS", &set);
    const int receipts = set && perDesk > 0 ? perDesk : 80;
    double singleMean = 0;
    double previousRate = 0;
    for (const int count : {1, 2, 4, 8}) {
        QList<BatchKey> keys;
        for (int i = 0; i < count; ++i)
            keys.append({11 + i, 1, batchDate});
        std::vector<Desk> desks;
        const QString file = QStringLiteral("BENCH%1.FDB").arg(count);
        const QString problems = run(file, keys, receipts, desks, true);
        QVERIFY2(problems.isEmpty(), qPrintable(problems));

        // Only the span in which every desk was recording: starting and attaching are not receipts.
        qint64 from = 0;
        qint64 to = std::numeric_limits<qint64>::max();
        QList<qint64> took;
        for (const Desk& desk : desks) {
            const Reported& r = desk.reported;
            from = std::max(from, r.endedAt.first());
            to = std::min(to, r.endedAt.last());
            took += r.microseconds;
        }
        int inSpan = 0;
        for (const Desk& desk : desks)
            for (const qint64 end : desk.reported.endedAt)
                inSpan += end > from && end <= to;
        // A round in which no receipt ended while every desk was recording measured nothing.
        QVERIFY2(to > from && inSpan > 0,
                 qPrintable(QStringLiteral("%1 desk(s): no receipt was recorded while all of them were "
                                           "recording")
                                .arg(count)));
        const double rate = inSpan * 1e6 / double(to - from);
        std::sort(took.begin(), took.end());
        double mean = 0;
        for (const qint64 t : took)
            mean += double(t);
        mean /= double(took.size());
        if (count == 1)
            singleMean = mean;
        const double worst = double(took.last());
        qInfo("%d desk(s): %.1f receipts/s in all; per receipt mean %.1f ms, 99th %.1f ms, worst %.1f ms "
              "(%.1f x one desk's mean)%s%s",
              count, rate, mean / 1000, double(took[qsizetype(took.size() * 0.99)]) / 1000, worst / 1000,
              worst / singleMean, count > 1 && rate <= previousRate ? "; the total did not grow" : "",
              worst > 10 * singleMean ? "; a receipt waited more than 10 times" : "");
        previousRate = rate;
        auto db = Database::attach(m_server->settings(file));
        QList<std::pair<BatchKey, Reported>> reported;
        for (const Desk& desk : desks)
            reported.append({desk.key, desk.reported});
        const QString problem = storedProblem(*db, reported);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "--station") == 0)
        return runStation(app.arguments().mid(2));
    TstStations test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_stations.moc"
