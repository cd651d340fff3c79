// A desk killed (SIGKILL) at random moments while it records receipts and their payments on the embedded
// database: after every kill each stored receipt has its LANCAMENTO event and each stored payment its
// PAGAMENTO event, no event is left without its row, the chains hold together and the verifier finds
// nothing. The desks use the test's own engine lock folder (FIREBIRD_LOCK, set per test), so a desk killed
// inside the engine stalls no other test.
//
// ORV_JOURNAL_KILLS (default 25) and ORV_JOURNAL_SEED (default 7) give more kills, or other moments.

#include "JournalDesk.h"
#include "TestDatabase.h"

#include <QTest>
#include <QThread>

using namespace orv;
using namespace orv::test::journaldesk;

class TstJournalKill : public QObject
{
    Q_OBJECT

private slots:
    void killedDeskLeavesNoWriteWithoutItsEvent();
};

void TstJournalKill::killedDeskLeavesNoWriteWithoutItsEvent()
{
    const int askedKills = qEnvironmentVariableIntValue("ORV_JOURNAL_KILLS");
    const int kills = askedKills > 0 ? askedKills : 25;
    const int askedSeed = qEnvironmentVariableIntValue("ORV_JOURNAL_SEED");
    const quint32 seed = quint32(askedSeed > 0 ? askedSeed : 7);
    test::TestDatabase fixture;
    const ConnectionSettings settings = fixture.settings();
    const BatchKey key{1, 2, batchDate};
    std::mt19937 random(seed);
    // Now and then while the desk attaches and takes its batch; mostly while it records.
    std::uniform_int_distribution<int> whileStarting(0, 4);
    std::uniform_int_distribution<int> killAfterMs(0, 400);
    int reported = 0;
    for (int run = 0; run <= kills; ++run) {
        const bool last = run == kills;
        auto desk = startDesk(settings.database, key, last ? 5 : 0, seed + quint32(run));
        QByteArray output;
        if (last || whileStarting(random) != 0) {
            while (!output.startsWith("S\n") && desk->state() == QProcess::Running) {
                desk->waitForReadyRead(1000);
                output += desk->readAllStandardOutput();
            }
            QVERIFY2(output.startsWith("S\n"), desk->readAllStandardError().constData());
        }
        if (!last) {
            QThread::msleep(killAfterMs(random));
            desk->kill();
        }
        QVERIFY(desk->waitForFinished(120000));
        output += desk->readAllStandardOutput();
        const QByteArray said = output.right(200) + desk->readAllStandardError();
        if (last)
            QVERIFY2(desk->exitStatus() == QProcess::NormalExit && desk->exitCode() == 0 &&
                         output.endsWith("D\n"),
                     said.constData());
        else
            QVERIFY2(desk->exitStatus() == QProcess::CrashExit, said.constData());
        reported += int(output.count("\nR "));

        auto db = Database::attach(settings);
        const QString problem = journalProblem(*db);
        QVERIFY2(problem.isEmpty(), qPrintable(QStringLiteral("after run %1: %2").arg(run).arg(problem)));
    }
    auto db = Database::attach(settings);
    const qint64 stored =
        db->queryOne(QStringLiteral("SELECT COUNT(*) FROM caixa_lancamentos"))->value(0).toLongLong();
    QVERIFY(stored >= reported);
    qInfo("%d kills, %lld receipts stored, %d reported paid", kills, stored, reported);
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "--desk") == 0)
        return runDesk(app.arguments().mid(2));
    TstJournalKill test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_journalkill.moc"
