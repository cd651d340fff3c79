// A restore of an older backup as the journal's verifier reads it afterwards: the window of what the
// database held and lost (from the backup's newest event to the replaced database's newest, in any chain) is
// named, where it meets the period asked.

#include "JournalChains.h"
#include "TestDatabase.h"
#include "common/Clock.h"
#include "data/Journal.h"
#include "data/JournalVerifier.h"
#include "tools/backup/BackupRestore.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace orv;
using namespace orv::tools;
using namespace Qt::StringLiterals;

class TestRestoreVerify : public QObject
{
    Q_OBJECT

private slots:
    void restoreOfAnOlderBackupNamesTheLostWindow();
};

void TestRestoreVerify::restoreOfAnOlderBackupNamesTheLostWindow()
{
    test::TestDatabase fixture(test::TestDatabase::Content::Demo);
    Database& db = fixture.db();
    QTemporaryDir folder;
    const auto appendAt = [&db](const QDateTime& when, const QString& chain = journal::globalChain) {
        ScopedFixedClock clock(when);
        test::appendNoteEvent(db, when.toString(Qt::ISODate), chain);
    };
    // Days after the template database's own events, which the real clock dated.
    const QDate first = QDate::currentDate().addDays(10);
    const QDateTime saved(first, QTime(18, 0, 0));
    const QDateTime lastLost(first.addDays(2), QTime(17, 45, 30));
    appendAt(saved);
    db.disconnect();
    QVERIFY(backupDatabase(fixture.settings(), folder.path(), {}).ok);
    db.reconnect();
    appendAt(first.addDays(1).startOfDay().addSecs(9 * 3600));
    appendAt(lastLost);
    const journal::Head replaced = db.journal().head(journal::globalChain);
    // The day's receipts go into their batch's chain, after the global chain's last event.
    const QDateTime newestLost(first.addDays(2), QTime(18, 5, 10));
    appendAt(newestLost, journal::batchChain({1, 2, first.addDays(2)}));
    QVERIFY(journal::verify(db).findings.isEmpty());

    db.disconnect();
    ScopedFixedClock restoredAt(QDateTime(first.addDays(3), QTime(8, 10, 0)));
    const ServiceOutcome restored =
        restoreDatabase(fixture.settings(), QDir(folder.path()).filePath(backupFileName), {});
    db.reconnect();
    QVERIFY2(restored.ok, qPrintable(restored.reason));

    const journal::Verification result = journal::verify(db);
    QCOMPARE(result.findings.size(), 1);
    const journal::Finding& lost = result.findings.first();
    QCOMPARE(lost.kind, journal::finding::restore);
    QCOMPARE(lost.chain, journal::globalChain);
    QVERIFY(!lost.batch);
    const QString expected =
        u"Restauração da cópia de segurança %1 em %4 08:10:00: perdido o que foi gravado de "
        u"%5 18:00:00 (último evento da cópia restaurada) a %6 18:05:10 (último evento do banco "
        u"substituído, cuja cadeia global ia até o evento %2, %3…)."_s.arg(QDir(folder.path()).filePath(backupFileName))
            .arg(replaced.number)
            .arg(replaced.hash.left(16))
            .arg(first.addDays(3).toString(u"dd/MM/yyyy"_s), first.toString(u"dd/MM/yyyy"_s),
                 first.addDays(2).toString(u"dd/MM/yyyy"_s));
    QCOMPARE(lost.text, expected);

    journal::VerifyOptions after;
    after.from = first.addDays(3);
    QVERIFY(journal::verify(db, after).findings.isEmpty());
    journal::VerifyOptions lostDay;
    lostDay.from = lostDay.to = first.addDays(2);
    QCOMPARE(journal::verify(db, lostDay).findings.size(), 1);
}

QTEST_GUILESS_MAIN(TestRestoreVerify)
#include "tst_restoreverify.moc"
