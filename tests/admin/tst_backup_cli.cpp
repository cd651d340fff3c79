/*
 * Checks backup and restore through the administration command line on a TestDatabase fixture,
 * comparing its receipt rows before and after. The helpers run() and runOn() put the shared
 * --config from m_station and a --database path in front of the command, so each test names only
 * the command and its options. The tests close the fixture's connection with disconnect() before
 * running a command and call reconnect() to inspect the result. A row in ativos makes either
 * command refuse with status 1, and a successful run prints a JSON object on standard output.
 */
#include "../tools/Receipts.h"
#include "AdminRun.h"
#include "TestDatabase.h"

#include "tools/backup/BackupRestore.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace orv;
using orv::test::TestDatabase;

class TestBackupCli : public QObject
{
    Q_OBJECT

private slots:
    void backupThenRestoreForAScheduledJob();
    void refusedWhileUsersAreLoggedIn_data();
    void refusedWhileUsersAreLoggedIn();
    void restoreLeavesNoSessionOfTheBackupsTime();
    void restoreCreatesALostDatabase_data();
    void restoreCreatesALostDatabase();
    void wrongUsage_data();
    void wrongUsage();

private:
    // run targets the fixture's own database file, while runOn lets a test point at another path,
    // such as one whose file is gone.
    test::AdminRun run(TestDatabase& fixture, const QStringList& arguments)
    {
        return runOn(fixture.path(), arguments);
    }
    test::AdminRun runOn(const QString& database, const QStringList& arguments)
    {
        return test::admin(QStringList{"--config", m_station.filePath("caixa.ini"), "--database", database} +
                           arguments);
    }
    // m_station lives as long as the test object, so every run in this class uses the same station
    // folder.
    QTemporaryDir m_station;
};

void TestBackupCli::backupThenRestoreForAScheduledJob()
{
    TestDatabase fixture(TestDatabase::Content::Demo);
    // The 30 receipts are captured by receiptRows so that the restore can later be compared row
    // for row.
    test::addReceipts(fixture.db(), 30);
    const QStringList saved = test::receiptRows(fixture.db());
    QTemporaryDir out;
    const QString file = QDir(out.path()).filePath(QStringLiteral("ORV.FBK"));

    fixture.db().disconnect(); // the program of the desk is not running
    const test::AdminRun backup = run(fixture, {"backup", "--out", out.path()});
    QVERIFY2(backup.status == 0, qPrintable(backup.err));
    // The JSON names the backup file and the database and gives the byte count, which must equal
    // the file's size on disk.
    const QJsonObject json = QJsonDocument::fromJson(backup.out.toUtf8()).object();
    QCOMPARE(json.value("backup").toString(), file);
    QCOMPARE(json.value("database").toString(), fixture.path());
    // JSON numbers are read as double, so the value is converted before it is compared with the
    // file size.
    QCOMPARE(qint64(json.value("bytes").toDouble()), QFileInfo(file).size());
    QVERIFY(backup.err.isEmpty());

    fixture.db().reconnect();
    // The receipts added after the backup make the restore visible: the row count goes from
    // saved.size() + 2 back to the saved rows.
    test::addReceipts(fixture.db(), 2, 300);
    fixture.db().disconnect();
    // Without --yes, restore refuses with status 1 and mentions the flag; the count check that
    // follows shows nothing was restored.
    const test::AdminRun unconfirmed = run(fixture, {"restore", "--from", file});
    QCOMPARE(unconfirmed.status, 1);
    QVERIFY(unconfirmed.err.contains(QStringLiteral("--yes")));
    fixture.db().reconnect();
    QCOMPARE(test::receiptRows(fixture.db()).size(), saved.size() + 2);

    fixture.db().disconnect();
    // --verbose sends the service's own lines to standard error, while standard output still holds
    // only the JSON.
    const test::AdminRun restore = run(fixture, {"restore", "--from", file, "--yes", "--verbose"});
    QVERIFY2(restore.status == 0, qPrintable(restore.err));
    QCOMPARE(QJsonDocument::fromJson(restore.out.toUtf8()).object().value("from").toString(), file);
    QVERIFY(restore.err.contains(QStringLiteral("gbak:"))); // --verbose: the service's lines
    fixture.db().reconnect();
    QCOMPARE(test::receiptRows(fixture.db()), saved);
}

void TestBackupCli::refusedWhileUsersAreLoggedIn_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("backup") << "backup";
    QTest::newRow("restore") << "restore";
}

void TestBackupCli::refusedWhileUsersAreLoggedIn()
{
    QFETCH(QString, command);
    TestDatabase fixture;
    // A row in ativos makes both commands refuse with status 1 and name the table.
    fixture.db().exec(QStringLiteral("INSERT INTO ativos VALUES ('ANA', '10:00:00')"));
    fixture.db().disconnect();
    QTemporaryDir out;
    const QString file = QDir(out.path()).filePath(QStringLiteral("ORV.FBK"));
    // An 8-byte file sits where the backup would be written and also serves as the restore source;
    // after the refusal it is still the only file and still 8 bytes long.
    QFile previous(file);
    QVERIFY(previous.open(QIODevice::WriteOnly));
    previous.write("previous");
    previous.close();
    const test::AdminRun refused = command == u"backup" ? run(fixture, {"backup", "--out", out.path()})
                                                        : run(fixture, {"restore", "--from", file, "--yes"});
    QCOMPARE(refused.status, 1);
    QVERIFY(refused.err.contains(QStringLiteral("ATIVOS")));
    QVERIFY(refused.out.isEmpty());
    QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList{QStringLiteral("ORV.FBK")});
    QCOMPARE(QFileInfo(file).size(), 8);
}

// A backup made while someone worked holds that session; once restored, the nightly backup still runs.
void TestBackupCli::restoreLeavesNoSessionOfTheBackupsTime()
{
    TestDatabase fixture(TestDatabase::Content::Demo);
    // A session in ativos, an open desk in caixa_aberto and an access row are saved by calling
    // tools::backupDatabase directly, since the command line would refuse while ativos has a row.
    fixture.db().exec(QStringLiteral("INSERT INTO ativos VALUES ('ANA', '10:00:00')"));
    fixture.db().exec(QStringLiteral("INSERT INTO caixa_aberto VALUES (1, 3, '2026-12-11')"));
    fixture.db().exec(
        QStringLiteral("INSERT INTO acessos VALUES (1, 'ANA', '2026-12-11', '10:00:00', 'ENTRADA')"));
    fixture.db().disconnect();
    QTemporaryDir out;
    QVERIFY(tools::backupDatabase(fixture.settings(), out.path(), {}).ok); // as the window makes it

    fixture.db().reconnect();
    // Clearing ativos lets the restore pass its check, while the backup file still holds the
    // session row.
    fixture.db().exec(QStringLiteral("DELETE FROM ativos"));
    fixture.db().disconnect();
    const QString file = QDir(out.path()).filePath(QStringLiteral("ORV.FBK"));
    const test::AdminRun restore = run(fixture, {"restore", "--from", file, "--yes"});
    QVERIFY2(restore.status == 0, qPrintable(restore.err));

    fixture.db().reconnect();
    // After the restore, ativos and caixa_aberto are empty while acessos keeps its row.
    QVERIFY(fixture.db().query(QStringLiteral("SELECT * FROM ativos")).isEmpty());
    QVERIFY(fixture.db().query(QStringLiteral("SELECT * FROM caixa_aberto")).isEmpty());
    QCOMPARE(fixture.db().query(QStringLiteral("SELECT * FROM acessos")).size(), 1);
    fixture.db().disconnect();
    // A later backup succeeds, so nothing restored from the session blocks it.
    const test::AdminRun nightly = run(fixture, {"backup", "--out", out.path()});
    QVERIFY2(nightly.status == 0, qPrintable(nightly.err));
}

// The database file is lost and only the backup remains: the restore creates the database where it was.
void TestBackupCli::restoreCreatesALostDatabase_data()
{
    QTest::addColumn<bool>("folderThere");
    QTest::newRow("file lost") << true;
    QTest::newRow("folder lost too") << false;
}

void TestBackupCli::restoreCreatesALostDatabase()
{
    QFETCH(bool, folderThere);
    TestDatabase fixture(TestDatabase::Content::Demo);
    test::addReceipts(fixture.db(), 12);
    const QStringList saved = test::receiptRows(fixture.db());
    fixture.db().disconnect();
    QTemporaryDir out;
    QVERIFY(run(fixture, {"backup", "--out", out.path()}).status == 0);
    const QString file = QDir(out.path()).filePath(QStringLiteral("ORV.FBK"));

    const QString folder =
        QDir(out.path()).filePath(folderThere ? QStringLiteral("dados") : QStringLiteral("sumiu"));
    if (folderThere)
        QVERIFY(QDir().mkpath(folder));
    const QString lost = QDir(folder).filePath(QStringLiteral("ORV.FDB"));
    // runOn points --database at the lost path instead of the fixture's file.
    const test::AdminRun restore = runOn(lost, {"restore", "--from", file, "--yes"});
    // A missing folder is not created: the restore fails with status 1 and names the folder.
    if (!folderThere) {
        QCOMPARE(restore.status, 1);
        QVERIFY2(restore.err.contains(QStringLiteral("A pasta ") + folder + QStringLiteral(" não existe.")),
                 qPrintable(restore.err));
        QVERIFY(!QFileInfo::exists(folder));
        return;
    }
    QVERIFY2(restore.status == 0, qPrintable(restore.err));
    ConnectionSettings settings = fixture.settings();
    // Only the database path changes; the fixture's other connection settings are reused.
    settings.database = lost;
    const std::unique_ptr<Database> db = Database::attach(settings);
    QCOMPARE(test::receiptRows(*db), saved);
    // The restored database is the only file the folder holds.
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("ORV.FDB")});
}

void TestBackupCli::wrongUsage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("backup without --out") << QStringList{"backup"};
    // --yes is accepted by restore but not by backup, so here it is wrong usage.
    QTest::newRow("backup with --yes") << QStringList{"backup", "--out", "/tmp", "--yes"};
    QTest::newRow("restore without --from") << QStringList{"restore", "--yes"};
    QTest::newRow("restore with an unknown option") << QStringList{"restore", "--from", "x", "--force"};
}

void TestBackupCli::wrongUsage()
{
    QFETCH(QStringList, arguments);
    TestDatabase fixture;
    // The fixture stays connected here, and every row is still expected to end with status 2.
    QCOMPARE(run(fixture, arguments).status, 2);
}

// The moc include supplies the Q_OBJECT code for a class declared in this .cpp file.
QTEST_GUILESS_MAIN(TestBackupCli)
#include "tst_backup_cli.moc"
