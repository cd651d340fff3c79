// upgrade-db and db-version as processes: an upgrade killed at any moment is completed by the next run, two
// stations upgrading one server database at once apply each step once, and a database that needs a newer
// program is refused by every command that would write into it.
#include "AdminRun.h"
#include "TestDatabase.h"
#include "TestServer.h"

#include "data/Database.h"
#include "data/SchemaScript.h"
#include "data/SchemaVersions.h"
#include "data/Services.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>


using namespace orv;
using namespace Qt::StringLiterals;

namespace {

using orv::test::releasedSchema;

QList<int> recordedVersions(const ConnectionSettings& settings)
{
    QList<int> versions;
    auto db = Database::attach(settings);
    for (const Row& row : db->query(u"SELECT vb_versao FROM versao_banco ORDER BY vb_versao"_s))
        versions << int(row.toInt(u"vb_versao"));
    return versions;
}

// Every version from `first` to the program's, as an upgrade from `first` records them.
QList<int> versionsFrom(int first)
{
    QList<int> versions;
    for (int v = first; v <= schema::programSchemaVersion(); ++v)
        versions << v;
    return versions;
}

struct Finished
{
    int status = -1;
    QString out;
    QString err;
};

Finished finish(QProcess& process)
{
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// A process killed inside the embedded engine can die holding a mutex of its lock folder's shared memory, which
// then holds every later process of that folder (the test's own included). So each run the test may kill gets
// a lock folder of its own; the runs and the test's own attachments never overlap in time.
void useOwnLockFolder(QProcess& process, const QTemporaryDir& lockFolder)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"FIREBIRD_LOCK"_s, lockFolder.path());
    process.setProcessEnvironment(environment);
}

} // namespace

class TestUpgradeCli : public QObject
{
    Q_OBJECT

private slots:
    void aKilledUpgradeIsCompletedByTheNextRun_data();
    void aKilledUpgradeIsCompletedByTheNextRun();
    void twoStationsUpgradingOneServerDatabase();
    void aDatabaseThatNeedsANewerProgramIsNotWritten();
};

void TestUpgradeCli::aKilledUpgradeIsCompletedByTheNextRun_data()
{
    QTest::addColumn<QString>("killAt");
    // Killed when the program says what it starts, or after a delay that lands elsewhere in the work.
    QTest::newRow("at the backup") << u"Cópia de segurança em"_s;
    QTest::newRow("at the backup's check") << u"Cópia de segurança verificada"_s;
    QTest::newRow("at the version's record") << u"Versão 1 registrada"_s;
    QTest::newRow("at step 2") << u"Passo 2:"_s;
    QTest::newRow("after 100 ms") << u"100"_s;
    QTest::newRow("after 400 ms") << u"400"_s;
}

void TestUpgradeCli::aKilledUpgradeIsCompletedByTheNextRun()
{
    QFETCH(QString, killAt);
    QTemporaryDir folder;
    ConnectionSettings settings;
    settings.database = folder.filePath(u"ORV.FDB"_s);
    runSqlScript(*Database::create(settings), releasedSchema(1));
    const QStringList arguments{u"--config"_s,   folder.filePath(u"caixa.ini"_s),
                                u"--database"_s, settings.database,
                                u"upgrade-db"_s, u"--backup-dir"_s,
                                folder.path()};

    QProcess upgrade;
    const QTemporaryDir killedLock;
    useOwnLockFolder(upgrade, killedLock);
    upgrade.start(QStringLiteral(ORV_ADMIN_EXE), arguments);
    QVERIFY(upgrade.waitForStarted());
    bool delay = false;
    const int ms = killAt.toInt(&delay);
    if (delay) {
        QTest::qWait(ms);
    } else {
        QString said;
        while (!said.contains(killAt) && upgrade.state() == QProcess::Running) {
            upgrade.waitForReadyRead(100);
            said += QString::fromUtf8(upgrade.readAllStandardOutput());
        }
        QVERIFY2(said.contains(killAt), qPrintable(said));
    }
    upgrade.kill(); // SIGKILL: nothing of the process's own runs
    upgrade.waitForFinished();
    // Under a finished copy's name stands only a finished copy, which restores; a killed copy keeps its
    // partial name.
    QDir backups(folder.path());
    for (const QString& name : backups.entryList({u"ORV-versao*.FBK"_s}, QDir::Files)) {
        ConnectionSettings restored = settings;
        restored.database = folder.filePath(u"restaurada.fdb"_s);
        try {
            runRestoreService(restored, backups.filePath(name), {});
        } catch (const std::exception& e) {
            QFAIL(qPrintable(u"%1 (%2 bytes) is no finished copy: %3"_s.arg(name)
                                 .arg(QFileInfo(backups.filePath(name)).size())
                                 .arg(QString::fromUtf8(e.what()))));
        }
        Database::attach(restored)->drop();
    }

    QProcess again;
    const QTemporaryDir againLock;
    useOwnLockFolder(again, againLock);
    again.start(QStringLiteral(ORV_ADMIN_EXE), arguments);
    const Finished done = finish(again);
    QVERIFY2(done.status == 0, qPrintable(done.out + done.err));
    QCOMPARE(recordedVersions(settings), versionsFrom(1));
    QCOMPARE(backups.entryList({u"*.parcial"_s}, QDir::Files), QStringList());
    auto db = Database::attach(settings);
    QCOMPARE(schema::readVersion(*db).state, schema::State::Current);
    QCOMPARE(db->queryOne(u"SELECT COUNT(*) AS n FROM rdb$indices WHERE rdb$index_name = 'IX_CCF_DATA'"_s)
                 ->toInt(u"n"),
             1);
}

void TestUpgradeCli::twoStationsUpgradingOneServerDatabase()
{
    test::TestServer server;
    QVERIFY2(server.isRunning(), qPrintable(server.error()));
    runSqlScript(*Database::create(server.settings(u"ORV.FDB"_s)), releasedSchema(1));
    QTemporaryDir stations[2];
    QTemporaryDir backups;
    QProcess upgrades[2];
    for (int i = 0; i < 2; ++i) {
        const QString ini = stations[i].filePath(u"caixa.ini"_s);
        QFile file(ini);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Banco]\nCaixaBD=" + server.databaseName(u"ORV.FDB"_s).toUtf8() + "\n");
        file.close();
        QCOMPARE(test::admin({u"--config"_s, ini, u"set-db-password"_s}, server.password() + u'\n').status,
                 0);
    }
    for (int i = 0; i < 2; ++i)
        upgrades[i].start(QStringLiteral(ORV_ADMIN_EXE),
                          {u"--config"_s, stations[i].filePath(u"caixa.ini"_s), u"upgrade-db"_s,
                           u"--backup-dir"_s, backups.path()});
    const Finished first = finish(upgrades[0]);
    const Finished second = finish(upgrades[1]);

    // One applies; the other waits for it and finds nothing to do.
    QVERIFY2(first.status == 0, qPrintable(first.out + first.err));
    QVERIFY2(second.status == 0, qPrintable(second.out + second.err));
    const QString both = first.out + second.out;
    const int current = schema::programSchemaVersion();
    QCOMPARE(both.count(u"Banco de dados atualizado da versão 1 para a versão %1"_s.arg(current)), 1);
    QCOMPARE(both.count(u"já está na versão %1"_s.arg(current)), 1);
    QCOMPARE(recordedVersions(server.settings(u"ORV.FDB"_s)), versionsFrom(1));
    QCOMPARE(QDir(backups.path()).entryList({u"*.FBK"_s}).size(), 1);
}

void TestUpgradeCli::aDatabaseThatNeedsANewerProgramIsNotWritten()
{
    QTemporaryDir folder;
    ConnectionSettings settings;
    settings.database = folder.filePath(u"ORV.FDB"_s);
    {
        auto db = Database::create(settings);
        schema::createSchema(*db, u"ESTACAO"_s);
        db->exec(u"INSERT INTO versao_banco (vb_versao, vb_data, vb_programa, vb_programa_minimo) "
                 u"VALUES (:p_versao, CURRENT_TIMESTAMP, '9.0', '9.0')"_s,
                 {{"p_versao", schema::programSchemaVersion() + 1}});
    }
    QFile backup(folder.filePath(u"ORV.FBK"_s));
    QVERIFY(backup.open(QIODevice::WriteOnly));
    backup.close();
    const QStringList station{u"--config"_s, folder.filePath(u"caixa.ini"_s), u"--database"_s,
                              settings.database};

    for (const QStringList& command :
         {QStringList{u"upgrade-db"_s, u"--backup-dir"_s, folder.path()},
          QStringList{u"restore"_s, u"--from"_s, backup.fileName(), u"--yes"_s}}) {
        const test::AdminRun run = test::admin(station + command);
        QVERIFY2(run.status == 1, qPrintable(command.first() + u": "_s + run.err));
        QVERIFY2(run.err.contains(u"(versão %1)"_s.arg(schema::programVersion())), qPrintable(run.err));
        QVERIFY2(run.err.contains(u"a partir da versão 9.0"_s), qPrintable(run.err));
    }
    QCOMPARE(recordedVersions(settings),
             (QList<int>{schema::programSchemaVersion(), schema::programSchemaVersion() + 1}));

    const test::AdminRun version = test::admin(station + QStringList{u"db-version"_s});
    QCOMPARE(version.status, 0);
    const QJsonObject json = QJsonDocument::fromJson(version.out.toUtf8()).object();
    QCOMPARE(json[u"state"_s].toString(), u"program-too-old"_s);
    QCOMPARE(json[u"version"_s].toInt(), schema::programSchemaVersion() + 1);
    QCOMPARE(json[u"minimumProgram"_s].toString(), u"9.0"_s);
    QCOMPARE(json[u"programSchema"_s].toInt(), schema::programSchemaVersion());
}

QTEST_GUILESS_MAIN(TestUpgradeCli)
#include "tst_upgrade_cli.moc"
