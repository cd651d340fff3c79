/*
 * Tests the backup and restore services and the helpers around them: folder readiness, the check
 * for other logged-in users, and how a connection string splits into a database file and a service
 * manager. Receipts are added with addReceipts and compared as full text dumps from receiptRows.
 * Every backup or restore runs inside withConnectionClosed, so the test's own connection is
 * detached while the service works and attached again before the results are read. The failure
 * cases check that a failed run leaves the previous backup copy, the live database and the folders
 * exactly as they were.
 */
#include "../Receipts.h"
#include "JournalChains.h"
#include "TestDatabase.h"
#include "TestFiles.h"
#include "TestServer.h"

#include "data/Journal.h"
#include "data/SchemaScript.h"
#include "tools/backup/BackupRestore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace orv;
using namespace orv::tools;
using orv::test::readAll;
using orv::test::TestDatabase;
using orv::test::TestServer;
using orv::test::writeFile;

namespace {

QStringList entries(const QString& folder)
{
    // The listing is sorted by name so it can be compared with a literal QStringList. System is
    // included so that special entries are listed too, and dot entries are left out. Hidden files
    // are not listed, because QDir::Hidden is not set.
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
}

// The way the windows run a service: their own connection closed meanwhile, opened again afterwards.
template <typename Service> ServiceOutcome withConnectionClosed(Database& db, Service service)
{
    // The order matters: the service runs with this connection detached, and the connection is
    // attached again only after the service has returned its outcome.
    db.disconnect();
    const ServiceOutcome outcome = service();
    db.reconnect();
    return outcome;
}

// The same receipts as the live database's, restored from a backup.
void compareRoundTrip(Database& db, const ConnectionSettings& settings, const QString& folder)
{
    // Adds 120 receipts with sequences 1 to 120, spread over three dates. Every fourth one (i = 0,
    // 4, 8, …) has a null bar code, so null handling is part of the round trip.
    test::addReceipts(db, 120);
    const QStringList before = test::receiptRows(db);
    QStringList lines;
    const ServiceLineSink collect = [&lines](const QString& line) { lines << line; };

    const ServiceOutcome saved =
        withConnectionClosed(db, [&] { return backupDatabase(settings, folder, collect); });
    QVERIFY2(saved.ok, qPrintable(saved.reason));
    // The backup must leave exactly one entry in the folder: the finished copy under
    // backupFileName, with no work file beside it.
    QCOMPARE(entries(folder), QStringList{backupFileName});
    QVERIFY(lines.size() > 10); // verbose: a line per step
    // The first progress line must not end in a space.
    QVERIFY(!lines.first().endsWith(u' '));

    // Removes sequences 101 to 120 and then adds 500 to 504. The next check proves the live rows
    // now differ, so an equal dump after the restore can only come from the backup.
    db.exec(QStringLiteral("DELETE FROM caixa_lancamentos WHERE cla_sequencia > 100"));
    test::addReceipts(db, 5, 500);
    QVERIFY(test::receiptRows(db) != before);

    lines.clear();
    const ServiceOutcome restored = withConnectionClosed(
        db, [&] { return restoreDatabase(settings, QDir(folder).filePath(backupFileName), collect); });
    QVERIFY2(restored.ok, qPrintable(restored.reason));
    QVERIFY(!lines.isEmpty());
    // The round trip passes only if every column of every receipt, nulls included, matches the
    // dump taken before the backup.
    QCOMPARE(test::receiptRows(db), before);
}

} // namespace

class TestBackupRestore : public QObject
{
    Q_OBJECT

private slots:
    void roundTripGivesBackTheReceiptsOfTheBackup();
    void roundTripThroughAServer();
    void failedBackupKeepsThePreviousCopy_data();
    void failedBackupKeepsThePreviousCopy();
    void backupNeverGoesThroughALink_data();
    void backupNeverGoesThroughALink();
    void failedRestoreLeavesTheLiveDatabase_data();
    void failedRestoreLeavesTheLiveDatabase();
    void restoreRecordsTheHeadItReplaced();
    void restoreOfADatabaseWithoutTheJournalRecordsNothing();
    void folderReadiness_data();
    void folderReadiness();
    void otherUsersAreThoseOfAtivosButTheCurrentOne();
    void databaseFileAndServiceManagerOfAConnection_data();
    void databaseFileAndServiceManagerOfAConnection();
};

void TestBackupRestore::roundTripGivesBackTheReceiptsOfTheBackup()
{
    TestDatabase fixture(TestDatabase::Content::Demo);
    QTemporaryDir folder;
    // On the embedded fixture, the backup is written to a separate temporary folder. The live
    // database's folder must end up holding only ORV.FDB.
    compareRoundTrip(fixture.db(), fixture.settings(), folder.path());
    // Nothing left beside the live database but the database itself.
    QCOMPARE(entries(fixture.folder()), QStringList{QStringLiteral("ORV.FDB")});
}

void TestBackupRestore::roundTripThroughAServer()
{
    TestServer server;
    QVERIFY2(server.isRunning(), qPrintable(server.error()));
    const ConnectionSettings settings = server.settings(QStringLiteral("ORV.FDB"));
    std::unique_ptr<Database> db = Database::create(settings);
    // The schema script has to run before the demo script, and both before compareRoundTrip,
    // because addReceipts inserts into caixa_lancamentos.
    runSqlScript(*db, builtInScript(QStringLiteral("schema")));
    runSqlScript(*db, builtInScript(QStringLiteral("demo")));
    // The server writes the backup file: a folder it can write to.
    QTemporaryDir folder;
    compareRoundTrip(*db, settings, folder.path());
}

void TestBackupRestore::failedBackupKeepsThePreviousCopy_data()
{
    QTest::addColumn<bool>("databaseMissing");
    QTest::addColumn<bool>("serviceCannotWrite");
    // The first row makes the service fail to reach the database. The second makes writing the new
    // copy fail.
    QTest::newRow("the service cannot attach to the database") << true << false;
    QTest::newRow("the new copy's file cannot be made") << false << true;
}

void TestBackupRestore::failedBackupKeepsThePreviousCopy()
{
    QFETCH(bool, databaseMissing);
    QFETCH(bool, serviceCannotWrite);
    TestDatabase fixture(TestDatabase::Content::Demo);
    QTemporaryDir folder;
    const QString previous = QDir(folder.path()).filePath(backupFileName);
    // The known contents let the test prove that the old copy was neither replaced nor truncated.
    writeFile(previous, "the last good copy");
    if (serviceCannotWrite) // the name the new copy is written under is taken by a folder with a file in it
        QVERIFY(QDir(folder.path()).mkpath(backupFileName + QStringLiteral(".novo/x")));
    ConnectionSettings settings = fixture.settings();
    if (databaseMissing)
        settings.database = fixture.folder() + QStringLiteral("/missing.fdb");

    QStringList lines;
    const ServiceOutcome outcome = withConnectionClosed(fixture.db(), [&] {
        return backupDatabase(settings, folder.path(), [&](const QString& l) { lines << l; });
    });
    QVERIFY(!outcome.ok);
    QVERIFY(!outcome.reason.isEmpty());
    QCOMPARE(readAll(previous), QByteArray("the last good copy"));
    // Only this row requires the folder to hold just the old copy. In the other row, the blocking
    // folder the test created itself is still there.
    if (databaseMissing)
        QCOMPARE(entries(folder.path()), QStringList{backupFileName});
}

void TestBackupRestore::backupNeverGoesThroughALink_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a link to another file") << QStringLiteral("link");
    QTest::newRow("a dangling link") << QStringLiteral("dangling");
    QTest::newRow("a folder") << QStringLiteral("folder");
}

void TestBackupRestore::backupNeverGoesThroughALink()
{
    QFETCH(QString, kind);
    TestDatabase fixture(TestDatabase::Content::Demo);
    QTemporaryDir folder;
    QTemporaryDir elsewhere;
    const QString target = QDir(folder.path()).filePath(backupFileName);
    const QString other = elsewhere.filePath(QStringLiteral("precious"));
    if (kind == u"link") {
        writeFile(other, "somebody else's file");
        // A symbolic link at the target name points to a file in another directory. The backup
        // must refuse it rather than write through it.
        QVERIFY(QFile::link(other, target));
    } else if (kind == u"dangling") {
        // In this case the link's destination is never created, so the link dangles.
        QVERIFY(QFile::link(other, target));
    } else {
        QVERIFY(QDir(folder.path()).mkdir(backupFileName));
    }

    const ServiceOutcome outcome = withConnectionClosed(
        fixture.db(), [&] { return backupDatabase(fixture.settings(), folder.path(), [](const QString&) {}); });
    QVERIFY(!outcome.ok);
    // The reason must name the exact path that blocked the backup.
    QVERIFY2(outcome.reason.contains(target), qPrintable(outcome.reason));
    QCOMPARE(QFileInfo(target).isSymLink(), kind != u"folder");
    // The destination exists only where the test wrote it. A dangling link must not lead to a file
    // being created at its destination.
    QCOMPARE(QFileInfo::exists(other), kind == u"link");
    if (kind == u"link")
        QCOMPARE(readAll(other), QByteArray("somebody else's file"));
    QCOMPARE(entries(folder.path()), QStringList{backupFileName});
}

void TestBackupRestore::failedRestoreLeavesTheLiveDatabase_data()
{
    QTest::addColumn<QString>("backup");
    QTest::addColumn<bool>("anotherAttachment");
    // In the first three rows the backup file is made unusable. In the fourth the file is good,
    // but a second attachment stays open during the restore.
    QTest::newRow("not a backup file") << "garbage" << false;
    QTest::newRow("a backup cut in half") << "half" << false;
    QTest::newRow("no backup file") << "missing" << false;
    QTest::newRow("another attachment open on the database") << "good" << true;
}

void TestBackupRestore::failedRestoreLeavesTheLiveDatabase()
{
    QFETCH(QString, backup);
    QFETCH(bool, anotherAttachment);
    TestDatabase fixture(TestDatabase::Content::Demo);
    Database& db = fixture.db();
    test::addReceipts(db, 200);
    QTemporaryDir folder;
    const QString file = QDir(folder.path()).filePath(backupFileName);
    db.disconnect();
    // The baseline backup is taken with the connection detached by hand, the same way
    // withConnectionClosed does it.
    QVERIFY(backupDatabase(fixture.settings(), folder.path(), {}).ok);
    db.reconnect();
    const QByteArray good = readAll(file);
    if (backup == u"garbage")
        writeFile(file, QByteArray(4096, 'x'));
    else if (backup == u"half")
        writeFile(file, good.left(good.size() / 2));
    else if (backup == u"missing")
        QFile::remove(file);
    // Changes after the backup: a restore that went through would lose them.
    test::addReceipts(db, 3, 900);
    // This snapshot includes receipts 900 to 902, which exist only in the live database, so a
    // restore that wrongly went through would change it.
    const QStringList live = test::receiptRows(db);

    std::unique_ptr<Database> other = anotherAttachment ? fixture.attachAnother() : nullptr;
    const ServiceOutcome outcome =
        withConnectionClosed(db, [&] { return restoreDatabase(fixture.settings(), file, {}); });
    QVERIFY(!outcome.ok);
    QVERIFY(!outcome.reason.isEmpty());
    // The extra attachment is released before the rows are read back.
    other.reset();
    QCOMPARE(test::receiptRows(db), live);
    // A failed restore must leave no temporary or partial database beside ORV.FDB.
    QCOMPARE(entries(fixture.folder()), QStringList{QStringLiteral("ORV.FDB")});
}

void TestBackupRestore::restoreRecordsTheHeadItReplaced()
{
    TestDatabase fixture(TestDatabase::Content::Demo);
    Database& db = fixture.db();
    QTemporaryDir folder;
    const auto appendEvent = [&db](const char* what) {
        test::appendNoteEvent(db, QString::fromLatin1(what));
    };
    appendEvent("antes da copia");
    // This records the head of the global chain as stored in the backup. The restore event is
    // expected to chain onto this head.
    const journal::Head saved = db.journal().head(journal::globalChain);
    QVERIFY(withConnectionClosed(db, [&] { return backupDatabase(fixture.settings(), folder.path(), {}); }).ok);
    // The days the restore will lose.
    appendEvent("depois da copia");
    appendEvent("depois da copia, de novo");
    // These are the live events that the restore will discard. The last of them is the head being
    // replaced.
    const QList<journal::Event> live = journal::readChain(db, journal::globalChain);

    const QString file = QDir(folder.path()).filePath(backupFileName);
    const ServiceOutcome restored =
        withConnectionClosed(db, [&] { return restoreDatabase(fixture.settings(), file, {}); });
    QVERIFY2(restored.ok, qPrintable(restored.reason));

    const QList<journal::Event> chain = journal::readChain(db, journal::globalChain);
    // The restored chain is the saved chain plus one restore event. For example, a saved head
    // numbered 5 gives a chain of six events.
    QCOMPARE(chain.size(), saved.number + 1);
    const journal::Event& restore = chain.last();
    QCOMPARE(restore.kind, journal::kind::restore);
    // The restore event links to the saved head's hash, not to the head it replaced. Its fields
    // keep the trace of the replaced head.
    QCOMPARE(restore.previous, saved.hash);
    // The arquivo field holds the backup path wrapped in double quotes.
    QCOMPARE(restore.field(QStringLiteral("arquivo")), QStringLiteral("\"%1\"").arg(file));
    QCOMPARE(restore.field(QStringLiteral("substituida_numero")), QString::number(live.last().number));
    QCOMPARE(restore.field(QStringLiteral("substituida_hash")), live.last().hash);
    // The expected instant is rebuilt from the date and time alone before canonicalValue formats
    // it.
    QCOMPARE(restore.field(QStringLiteral("substituida_instante")),
             journal::canonicalValue(QDateTime(live.last().instant.date(), live.last().instant.time())));
}

// A backup of a version before the journal: the restored database has nowhere to record the restore.
void TestBackupRestore::restoreOfADatabaseWithoutTheJournalRecordsNothing()
{
    TestDatabase fixture(TestDatabase::Content::Empty);
    // Version 2 of the released schema has no journal tables.
    runSqlScript(fixture.db(), test::releasedSchema(2));
    QTemporaryDir folder;
    QVERIFY(withConnectionClosed(fixture.db(), [&] { return backupDatabase(fixture.settings(), folder.path(), {}); })
                .ok);
    const ServiceOutcome restored = withConnectionClosed(fixture.db(), [&] {
        return restoreDatabase(fixture.settings(), QDir(folder.path()).filePath(backupFileName), {});
    });
    QVERIFY2(restored.ok, qPrintable(restored.reason));
    // After the restore the journal stays inactive, and the restore still counts as a success.
    QVERIFY(!fixture.db().journal().active());
}

void TestBackupRestore::folderReadiness_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<bool>("forWriting");
    QTest::addColumn<bool>("ready");
    QTest::newRow("a folder, for a backup") << "folder" << true << true;
    QTest::newRow("a folder, for a restore") << "folder" << false << true;
    QTest::newRow("a folder that is not there") << "missing" << true << false;
    QTest::newRow("a file, not a folder") << "file" << false << false;
    QTest::newRow("nothing typed") << "" << false << false;
    // Creating a file in /proc fails, so a folder that exists is still not ready for writing.
    QTest::newRow("a folder that takes no file") << "/proc" << true << false;
}

void TestBackupRestore::folderReadiness()
{
    QFETCH(QString, which);
    QFETCH(bool, forWriting);
    QFETCH(bool, ready);
    QTemporaryDir dir;
    // The file serves as the "file" row's target and is the only entry the later listing may show.
    writeFile(dir.filePath(QStringLiteral("file")), "x");
    // "folder" maps to the temporary directory itself. An empty or absolute value is used as it
    // is. Any other value is joined to the temporary directory, so "missing" names a subfolder
    // that does not exist.
    const QString folder = which == u"folder"                          ? dir.path()
                           : which.isEmpty() || which.startsWith(u'/') ? which
                                                                       : dir.filePath(which);
    QCOMPARE(folderReady(folder, forWriting), ready);
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("file")}); // the write probe leaves nothing
}

void TestBackupRestore::otherUsersAreThoseOfAtivosButTheCurrentOne()
{
    TestDatabase fixture;
    Database& db = fixture.db();
    // With the table empty the answer is false. A row for ANA alone is still false, because the
    // current user is excluded. Adding JOAO makes it true.
    QVERIFY(!otherUsersLoggedIn(db, QStringLiteral("ANA")));
    db.exec(QStringLiteral("INSERT INTO ativos VALUES ('ANA', '10:00:00')"));
    QVERIFY(!otherUsersLoggedIn(db, QStringLiteral("ANA")));
    db.exec(QStringLiteral("INSERT INTO ativos VALUES ('JOAO', '10:05:00')"));
    QVERIFY(otherUsersLoggedIn(db, QStringLiteral("ANA")));
}

void TestBackupRestore::databaseFileAndServiceManagerOfAConnection_data()
{
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("manager");
    // Without a host prefix, the file is the whole string and the manager is just service_mgr.
    QTest::newRow("embedded") << "/srv/orv/ORV.FDB"
                              << "/srv/orv/ORV.FDB"
                              << "service_mgr";
    // With a host prefix, the part after the first colon is the file, and the manager keeps the
    // prefix.
    QTest::newRow("server") << "caixa01:/srv/orv/ORV.FDB"
                            << "/srv/orv/ORV.FDB"
                            << "caixa01:service_mgr";
    // A host/port prefix is kept whole in the manager name.
    QTest::newRow("server and port") << "10.0.0.5/3051:/srv/orv/ORV.FDB"
                                     << "/srv/orv/ORV.FDB"
                                     << "10.0.0.5/3051:service_mgr";
}

void TestBackupRestore::databaseFileAndServiceManagerOfAConnection()
{
    QFETCH(QString, database);
    QFETCH(QString, file);
    QFETCH(QString, manager);
    QCOMPARE(databaseFileOf(database), file);
    QCOMPARE(serviceManagerOf(database), manager);
}

// The main function runs the test class without a GUI application object.
QTEST_GUILESS_MAIN(TestBackupRestore)
#include "tst_backuprestore.moc"
