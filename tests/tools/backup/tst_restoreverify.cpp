// A restore of an older backup as the journal's verifier reads it afterwards: the window of what the
// database held and lost (from the backup's last global event to the replaced database's head) is named.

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
    const auto appendAt = [&db](const QDateTime& when) {
        ScopedFixedClock clock(when);
        WriteScope scope(db);
        db.journal().append(journal::globalChain, journal::kind::schemaStep, {},
                            journal::Body().field(u"descricao"_s, when.toString(Qt::ISODate)));
        scope.commit();
    };
    const QDateTime saved(QDate(2026, 12, 1), QTime(18, 0, 0));
    const QDateTime lastLost(QDate(2026, 12, 3), QTime(17, 45, 30));
    appendAt(saved);
    db.disconnect();
    QVERIFY(backupDatabase(fixture.settings(), folder.path(), {}).ok);
    db.reconnect();
    appendAt(QDate(2026, 12, 2).startOfDay().addSecs(9 * 3600));
    appendAt(lastLost);
    const journal::Head replaced = db.journal().head(journal::globalChain);
    QVERIFY(journal::verify(db).findings.isEmpty());

    db.disconnect();
    ScopedFixedClock restoredAt(QDateTime(QDate(2026, 12, 4), QTime(8, 10, 0)));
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
        u"Restauração da cópia de segurança %1 em 04/12/2026 08:10:00: perdido o que foi gravado de "
        u"01/12/2026 18:00:00 (último evento global da cópia restaurada) a 03/12/2026 17:45:30 (evento global %2 "
        u"do banco substituído, %3…)."_s.arg(QDir(folder.path()).filePath(backupFileName))
            .arg(replaced.number)
            .arg(replaced.hash.left(16));
    QCOMPARE(lost.text, expected);
}

QTEST_GUILESS_MAIN(TestRestoreVerify)
#include "tst_restoreverify.moc"
