// A closing with the station's checkpoint writer: the MARCO written after the closing's commit, its event
// number and head prefix on the slip's seal lines and beside the daily log, the checkpoint itself in the
// seals file; and what a cashier records in between adds no checkpoint before its interval.
#include "EntryStation.h"

#include "cashier/checkpoint/CheckpointKeeper.h"
#include "common/Clock.h"
#include "data/Checkpoints.h"
#include "data/JournalVerifier.h"

#include <QFile>
#include <QTest>

using namespace orv;
using namespace orv::cashier;
using namespace orv::test;
using namespace Qt::StringLiterals;

class TestClosingCheckpoint : public QObject
{
    Q_OBJECT

private slots:
    void closingSlipCarriesItsCheckpoint();
    void correctionOfAClosedBatchIsCheckpointed();
};

void TestClosingCheckpoint::closingSlipCarriesItsCheckpoint()
{
    Station station;
    const QString seals = station.folder() + u"/SELOS.txt"_s;
    CheckpointKeeper::Options options;
    options.sealPath = [seals] { return seals; };
    CheckpointKeeper keeper(station.db(), options);
    station.entry().setCheckpointKeeper(&keeper);
    station.openTheBatch();
    const auto checkpoints = [&station] {
        int n = 0;
        for (const journal::Event& e : journal::readChain(station.db(), journal::globalChain))
            n += e.kind == journal::kind::checkpoint;
        return n;
    };
    station.record(1234);
    station.pay(u"12,34"_s);
    QCOMPARE(checkpoints(), 1); // the first recording of the run
    station.record(500);
    station.pay(u"5,00"_s);
    QCOMPARE(checkpoints(), 1); // the clock stands still: the interval has not passed

    station.clearOutput();
    station.prompter().answer({true});
    station.entry().closeBatch();
    QCOMPARE(checkpoints(), 2);
    const journal::Head global = station.db().journal().head(journal::globalChain);
    const QList<journal::Event> chain = journal::readChain(station.db(), journal::globalChain);
    QCOMPARE(chain.last().kind, journal::kind::checkpoint);
    // It cites the batch chain's head: the closing's own event.
    const journal::Head batchHead =
        station.db().journal().head(journal::batchChain({1, 2, QDate(2026, 12, 1)}));
    QCOMPARE(chain.last().image(journal::citedTable)->value(u"numero"_s), QString::number(batchHead.number));

    const QString prefix = global.hash.left(16).toUpper();
    const QByteArray slip = station.printed();
    QVERIFY2(slip.contains("Marco Global --->   " +
                           QByteArray(28 - 1 - prefix.size() - QString::number(global.number).size(), ' ') +
                           QByteArray::number(global.number) + ' ' + prefix.toLatin1() + "\r\n"),
             slip.constData());
    QVERIFY(slip.contains("Tesouro: estacao nao certificada\r\n"));

    QFile file(seals);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray kept = file.readAll();
    QVERIFY2(kept.contains(" CX 001 OP 002 LOTE 01/12/2026 MARCO " + QByteArray::number(global.number) + ' ' +
                           prefix.toLatin1() + "\r\n"),
             QString::fromLatin1(kept).toUtf8().constData());
    // The seals file alone, given to verify, checks the closings' seals and the checkpoints; all pass.
    journal::VerifyOptions verifyOptions;
    verifyOptions.headsFile = seals;
    verifyOptions.checkpointFiles = {seals};
    const journal::Verification result = journal::verify(station.db(), verifyOptions);
    QStringList kinds;
    for (const journal::Finding& f : result.findings)
        kinds << f.kind + u": "_s + f.text;
    QCOMPARE(kinds, QStringList());
    QCOMPARE(journal::readCheckpointFiles({seals}).size(), 3); // two signed, the closing's seal line typed
}

// A closed batch still takes corrections: its chain moves on, and the next checkpoint cites it even though
// no receipt is recorded in it any more.
void TestClosingCheckpoint::correctionOfAClosedBatchIsCheckpointed()
{
    Station station;
    CheckpointKeeper::Options options;
    const QString seals = station.folder() + u"/SELOS.txt"_s;
    options.sealPath = [seals] { return seals; };
    CheckpointKeeper keeper(station.db(), options);
    station.entry().setCheckpointKeeper(&keeper);
    station.openTheBatch();
    station.record(4200);
    station.pay(u"42,00"_s);
    station.prompter().answer({true});
    station.entry().closeBatch();
    const QString chain = journal::batchChain({1, 2, QDate(2026, 12, 1)});
    const int closed = station.db().journal().head(chain).number;

    // Ten minutes later: the interval has passed.
    Clock::setFixed(QDateTime(QDate(2026, 12, 1), QTime(10, 40, 15)));
    station.openBatch(1, 2, QDate(2026, 12, 1), {});
    station.entry().moveReceipt(0);
    station.entry().startCorrection();
    station.entry().form().instalment = u"7"_s;
    station.entry().form().barcode.clear();
    station.prompter().answer({true});
    station.entry().saveCorrection();

    const journal::Head head = station.db().journal().head(chain);
    QCOMPARE(head.number, closed + 1);
    const journal::Event last = journal::readChain(station.db(), journal::globalChain).last();
    QCOMPARE(last.kind, journal::kind::checkpoint);
    QCOMPARE(last.image(journal::citedTable)->value(u"numero"_s), QString::number(head.number));
}

QTEST_GUILESS_MAIN(TestClosingCheckpoint)
#include "tst_closingcheckpoint.moc"
