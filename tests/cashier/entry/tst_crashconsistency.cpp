// A desk killed (SIGKILL) at random points while it records receipts and reversals on the embedded database:
// after every kill what is stored holds together and nothing the desk had recorded is lost, and its daily log
// holds only whole lines. A final run that is not killed logs what the kills left unlogged, once.
//
// ORV_CRASH_KILLS (default 6) and ORV_CRASH_SEED (default 16) give more kills, or other points, on demand.

#include "RecordingStation.h"
#include "cashier/dailylog/DailyLog.h"
#include "data/SchemaScript.h"

#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>

using namespace orv;
using namespace orv::test::recording;

namespace {

int setting(const char* name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

// A line is whole when it is as long as the log's layout makes the line of the receipt it names: every
// piece has a fixed width but the authentication text and a bar code longer than its field, which are
// written as stored (receipt 10,000's authentication is one character longer than receipt 9,999's).
QString wholeLineProblem(Database& db, const BatchKey& key, const QByteArray& line)
{
    bool ok = false;
    const int sequence = line.simplified().split(' ').value(1).toInt(&ok);
    if (!ok || !line.endsWith('\r'))
        return QStringLiteral("is no receipt's line");
    const std::optional<Row> row =
        db.queryOne(QStringLiteral("SELECT * FROM caixa_lancamentos WHERE cla_caixa = :p_caixa AND "
                                   "cla_operador = :p_operador AND cla_data = :p_data AND "
                                   "cla_sequencia = :p_sequencia"),
                    {{"p_caixa", key.desk},
                     {"p_operador", key.operatorCode},
                     {"p_data", key.date},
                     {"p_sequencia", sequence}});
    if (!row)
        return QStringLiteral("names receipt %1, which is not stored").arg(sequence);
    const qsizetype expected =
        cashier::logLine(cashier::LogEntry::fromRow(*row), cashier::LogLayout::Standard, QTime(0, 0)).size();
    if (line.size() - 1 != expected)
        return QStringLiteral("has %1 characters where the layout gives receipt %2 %3")
            .arg(line.size() - 1)
            .arg(sequence)
            .arg(expected);
    return {};
}

} // namespace

class TstCrashConsistency : public QObject
{
    Q_OBJECT

private slots:
    void killedDeskLosesNothing();
};

void TstCrashConsistency::killedDeskLosesNothing()
{
    const int kills = setting("ORV_CRASH_KILLS", 6);
    const quint32 seed = quint32(setting("ORV_CRASH_SEED", 16));
    QTemporaryDir folder;
    const QString database = folder.filePath(QStringLiteral("ORV.FDB"));
    {
        auto db = Database::create({database, QStringLiteral("SYSDBA"), {}});
        runSqlScript(*db, builtInScript(QStringLiteral("schema")));
        runSqlScript(*db, builtInScript(QStringLiteral("demo")));
    }
    const BatchKey key{1, 2, batchDate};
    const QString logPath =
        cashier::buildLogFilePath(folder.path() + u'/', QStringLiteral("AAMMDDCX"), batchDate, 1);
    QList<std::pair<BatchKey, Reported>> reported{{key, {}}};
    Reported& desk = reported.first().second;

    std::mt19937 random(seed);
    // From before the desk has attached to well after it has recorded several receipts.
    std::uniform_int_distribution<int> killAfterMs(20, 1500);
    for (int run = 0; run <= kills; ++run) {
        const bool last = run == kills;
        auto child = startStation(database, {}, key, folder.path(), last ? 3 : 0, seed + run);
        if (!last) {
            QThread::msleep(killAfterMs(random));
            ::kill(pid_t(child->processId()), SIGKILL);
        }
        QVERIFY(child->waitForFinished(120000));
        const QByteArray output = child->readAllStandardOutput();
        const QByteArray errors =
            QByteArray::number(child->exitCode()) + ": " + child->readAllStandardError() + output.right(200);
        desk.read(output);
        if (last)
            QVERIFY2(child->exitStatus() == QProcess::NormalExit && child->exitCode() == 0 && desk.done,
                     errors.constData());
        else
            QVERIFY2(child->exitStatus() == QProcess::CrashExit, errors.constData());

        auto db = Database::attach({database, QStringLiteral("SYSDBA"), {}});
        const QString problem = storedProblem(*db, reported);
        QVERIFY2(problem.isEmpty(), qPrintable(QStringLiteral("after run %1: %2").arg(run).arg(problem)));

        QFile log(logPath);
        if (!log.open(QIODevice::ReadOnly))
            continue; // killed before its first line
        const QByteArray text = log.readAll();
        // Empty when killed between creating the file and writing to it: the next line writes the header.
        QVERIFY2(text.isEmpty() || text.endsWith("\r\n"),
                 qPrintable(QStringLiteral("after run %1: a cut line").arg(run)));
        const QList<QByteArray> lines = text.split('\n');
        QVERIFY2(text.isEmpty() || lines.value(1) == cashier::logRule().toLatin1() + '\r',
                 qPrintable(QStringLiteral("after run %1: no header").arg(run)));
        for (int i = 2; i < lines.size() - 1; ++i) {
            const QString problem = wholeLineProblem(*db, key, lines[i]);
            QVERIFY2(problem.isEmpty(),
                     qPrintable(QStringLiteral("after run %1: line %2 %3").arg(run).arg(i + 1).arg(problem)));
        }
    }

    // Every receipt after the first one logged is logged, and none twice.
    auto db = Database::attach({database, QStringLiteral("SYSDBA"), {}});
    const int stored =
        int(db->queryOne(QStringLiteral("SELECT COUNT(*) FROM caixa_lancamentos"))->value(0).toLongLong());
    const QSet<int> logged = cashier::loggedSequences(logPath, cashier::LogLayout::Standard, 1, 2, batchDate);
    QVERIFY(!logged.isEmpty());
    const int first = *std::min_element(logged.cbegin(), logged.cend());
    for (int sequence = first; sequence <= stored; ++sequence)
        QVERIFY2(logged.contains(sequence),
                 qPrintable(QStringLiteral("receipt %1 never logged").arg(sequence)));
    QFile log(logPath);
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = log.readAll().trimmed().split('\n');
    QCOMPARE(lines.size() - 2, logged.size()); // the header, the rule, then one line per receipt
    qInfo("%d kills, %d receipts stored, %d reported recorded, %d reversals", kills, stored,
          int(desk.receipts.size()), int(desk.reversals.size()));
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "--station") == 0)
        return runStation(app.arguments().mid(2));
    TstCrashConsistency test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_crashconsistency.moc"
