// A desk killed (SIGKILL) at random moments on the embedded database, while it records receipts and their
// payments, or while it opens, records in and closes batch after batch: after every kill each stored
// receipt has its LANCAMENTO event and each stored payment its PAGAMENTO event, no event is left without its
// row, the chains hold together and the verifier finds nothing (a closing and its events, the desk's
// perpetual total included, are stored whole or not at all); at the end every receipt and closing the desk
// reported done is stored. The desks use the test's own engine lock folder (FIREBIRD_LOCK, set per test),
// so a desk killed inside the engine stalls no other test.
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
    void killedDeskLeavesNoWriteWithoutItsEvent_data();
    void killedDeskLeavesNoWriteWithoutItsEvent();
};

void TstJournalKill::killedDeskLeavesNoWriteWithoutItsEvent_data()
{
    QTest::addColumn<bool>("closing");
    QTest::newRow("recording") << false;
    QTest::newRow("opening and closing") << true;
}

void TstJournalKill::killedDeskLeavesNoWriteWithoutItsEvent()
{
    QFETCH(bool, closing);
    const int askedKills = qEnvironmentVariableIntValue("ORV_JOURNAL_KILLS");
    const int kills = askedKills > 0 ? askedKills : 25;
    const int askedSeed = qEnvironmentVariableIntValue("ORV_JOURNAL_SEED");
    const quint32 seed = quint32(askedSeed > 0 ? askedSeed : 7);
    test::TestDatabase fixture(test::TestDatabase::Content::Demo);
    const ConnectionSettings settings = fixture.settings();
    const BatchKey key{1, 2, batchDate};
    std::mt19937 random(seed);
    // Only once the desk has attached: a process killed inside the engine's attachment (its user mapping)
    // can leave the lock folder's mutex held, and every later attachment waits on it for good.
    std::uniform_int_distribution<int> killAfterMs(0, 400);
    QByteArray reported;
    for (int run = 0; run <= kills; ++run) {
        const bool last = run == kills;
        auto desk =
            startHelper(closing ? closingDeskArguments(settings.database, key.desk, last ? 2 : 0)
                                : deskArguments(settings.database, key, last ? 5 : 0, seed + quint32(run)));
        QByteArray output;
        {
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
        reported += output;

        auto db = Database::attach(settings);
        const QString problem = journalProblem(*db);
        QVERIFY2(problem.isEmpty(), qPrintable(QStringLiteral("after run %1: %2").arg(run).arg(problem)));
    }

    // What the desk said it had done outlived every kill.
    auto db = Database::attach(settings);
    int receiptsDone = 0;
    int closingsDone = 0;
    for (const QByteArray& line : reported.split('\n')) {
        const QByteArray what = line.mid(2);
        if (line.startsWith("R ")) {
            ++receiptsDone;
            QVERIFY2(
                db->queryOne(QStringLiteral("SELECT 1 FROM caixa_lancamentos WHERE cla_caixa = :p_caixa AND "
                                            "cla_operador = :p_operador AND cla_data = :p_data AND "
                                            "cla_sequencia = :p_sequencia AND cla_vr_pago IS NOT NULL"),
                             Params(batchKeyParams(key)) << Param("p_sequencia", what.toInt())),
                qPrintable(QStringLiteral("receipt %1 reported paid, not stored").arg(what)));
        } else if (line.startsWith("F ")) {
            ++closingsDone;
            QVERIFY2(
                db->queryOne(QStringLiteral("SELECT 1 FROM caixa_lotes WHERE clo_caixa = :p_caixa AND "
                                            "clo_operador = 1 AND clo_data = :p_data AND clo_situacao = 'F'"),
                             {{"p_caixa", key.desk},
                              {"p_data", QDate::fromString(QString::fromLatin1(what), Qt::ISODate)}}),
                qPrintable(QStringLiteral("batch of %1 reported closed, not stored closed").arg(what)));
        }
    }
    const auto count = [&](const QString& sql) { return db->queryOne(sql)->value(0).toLongLong(); };
    qInfo("%d kills; %lld receipts and %lld closings stored, %d receipts and %d closings reported done",
          kills, count(QStringLiteral("SELECT COUNT(*) FROM caixa_lancamentos")),
          count(QStringLiteral(
              "SELECT COUNT(*) FROM caixa_jornal WHERE cj_tipo = 'LOTE_FECHADO' AND cj_cadeia = 'G'")),
          receiptsDone, closingsDone);
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (const std::optional<int> helper = runHelper(app.arguments()))
        return *helper;
    TstJournalKill test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_journalkill.moc"
