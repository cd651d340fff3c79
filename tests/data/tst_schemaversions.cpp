// Schema versions: an installed database of every released version is brought to the current schema, the
// same to the last column as a new database, and an upgrade that fails or is cut short is completed.
#include "TestDatabase.h"

#include "data/SchemaScript.h"
#include "data/SchemaVersions.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace orv;
using namespace Qt::StringLiterals;
using orv::test::TestDatabase;

namespace {

using orv::test::releasedSchema;

// Everything a schema defines, one line per thing, independent of creation order and of the names the
// engine makes up (the domain of each column, unnamed indexes).
QStringList metadata(Database& db)
{
    // Each catalogue row becomes one line prefixed by its kind, and the sort at the end makes the
    // result independent of the order in which the queries return rows.
    QStringList lines;
    // Every value is turned to text and trimmed, because the engine's name columns are padded with
    // blanks. A null becomes the word null, and the cells are joined with a bar, so a whole row
    // compares as a single string.
    const auto add = [&lines](const QString& kind, const Row& row) {
        QStringList cells{kind};
        for (const SqlValue& v : row.values())
            cells << (v.isNull() ? u"null"_s : v.toString().trimmed());
        lines << cells.join(u'|');
    };
    // Only the type attributes of a column's domain are selected, never the domain's name, so two
    // databases whose generated domain names differ still give equal lines. Collation, nullness
    // and default are read from the column first and then from the domain, nullness defaults to 0,
    // and the default source is cast so it compares as text.
    for (const Row& row :
         db.query(u"SELECT rf.rdb$relation_name, rf.rdb$field_position, rf.rdb$field_name, f.rdb$field_type, "
                  u"f.rdb$field_sub_type, f.rdb$field_length, f.rdb$field_scale, f.rdb$field_precision, "
                  u"f.rdb$character_length, f.rdb$character_set_id, COALESCE(rf.rdb$collation_id, "
                  u"f.rdb$collation_id), "
                  u"COALESCE(rf.rdb$null_flag, f.rdb$null_flag, 0), "
                  u"CAST(COALESCE(rf.rdb$default_source, f.rdb$default_source) AS VARCHAR(200)) "
                  u"FROM rdb$relation_fields rf JOIN rdb$fields f ON f.rdb$field_name = rf.rdb$field_source "
                  u"JOIN rdb$relations r ON r.rdb$relation_name = rf.rdb$relation_name "
                  u"WHERE COALESCE(r.rdb$system_flag, 0) = 0"_s))
        add(u"column"_s, row);
    // Index names the engine generated, starting with RDB$, are replaced by an empty name. Each
    // index gives one line per segment, so an index on two columns produces two lines.
    for (const Row& row : db.query(
             u"SELECT IIF(i.rdb$index_name STARTING WITH 'RDB$', '', i.rdb$index_name), i.rdb$relation_name, "
             u"i.rdb$unique_flag, i.rdb$index_type, s.rdb$field_position, s.rdb$field_name "
             u"FROM rdb$indices i JOIN rdb$index_segments s ON s.rdb$index_name = i.rdb$index_name "
             u"WHERE COALESCE(i.rdb$system_flag, 0) = 0"_s))
        add(u"index"_s, row);
    // NOT NULL constraints are left out: their names are made up by the engine, and nullness is
    // already part of each column line.
    for (const Row& row :
         db.query(u"SELECT c.rdb$constraint_name, c.rdb$constraint_type, c.rdb$relation_name "
                  u"FROM rdb$relation_constraints c JOIN rdb$relations r "
                  u"ON r.rdb$relation_name = c.rdb$relation_name "
                  u"WHERE COALESCE(r.rdb$system_flag, 0) = 0 AND c.rdb$constraint_type <> 'NOT NULL'"_s))
        add(u"constraint"_s, row);
    // User triggers are compared by type, order, active flag and source text, with the source cast
    // to a string so it can be trimmed and joined like every other cell.
    for (const Row& row : db.query(u"SELECT rdb$trigger_name, rdb$relation_name, rdb$trigger_type, "
                                   u"rdb$trigger_sequence, rdb$trigger_inactive, "
                                   u"CAST(rdb$trigger_source AS VARCHAR(8000)) FROM rdb$triggers "
                                   u"WHERE COALESCE(rdb$system_flag, 0) = 0"_s))
        add(u"trigger"_s, row);
    // CHECK constraints are triggers of the engine's, named by it.
    for (const Row& row : db.query(u"SELECT rdb$relation_name, rdb$trigger_type, "
                                   u"CAST(rdb$trigger_source AS VARCHAR(8000)) FROM rdb$triggers "
                                   u"WHERE rdb$system_flag = 3"_s))
        add(u"check"_s, row);
    // Procedures are compared by name and source; their parameters follow as separate lines.
    for (const Row& row : db.query(u"SELECT rdb$procedure_name, CAST(rdb$procedure_source AS VARCHAR(8000)) "
                                   u"FROM rdb$procedures WHERE COALESCE(rdb$system_flag, 0) = 0"_s))
        add(u"procedure"_s, row);
    // As with columns, a parameter is described by the type of its domain rather than by the
    // domain's generated name.
    for (const Row& row : db.query(
             u"SELECT p.rdb$procedure_name, p.rdb$parameter_type, p.rdb$parameter_number, "
             u"p.rdb$parameter_name, "
             u"f.rdb$field_type, f.rdb$field_length, f.rdb$field_scale, f.rdb$field_precision "
             u"FROM rdb$procedure_parameters p JOIN rdb$fields f ON f.rdb$field_name = p.rdb$field_source "
             u"WHERE COALESCE(p.rdb$system_flag, 0) = 0"_s))
        add(u"parameter"_s, row);
    // Generators and the exceptions below are compared by name only.
    for (const Row& row : db.query(u"SELECT rdb$generator_name FROM rdb$generators "
                                   u"WHERE COALESCE(rdb$system_flag, 0) = 0"_s))
        add(u"generator"_s, row);
    for (const Row& row : db.query(u"SELECT rdb$exception_name FROM rdb$exceptions "
                                   u"WHERE COALESCE(rdb$system_flag, 0) = 0"_s))
        add(u"exception"_s, row);
    // The sort is needed because the same schema made in another order lists its rows in another
    // order.
    lines.sort();
    return lines;
}

// Builds the reference listing that every upgraded database must equal.
QStringList metadataOfANewDatabase()
{
    // The static is built once per process, so every data row of every test compares against one
    // new database. The TestDatabase is destroyed once its listing has been read.
    static const QStringList lines = [] {
        TestDatabase fresh;
        return metadata(fresh.db());
    }();
    return lines;
}

// A database made by a released schema, attached by nobody.
struct OldDatabase
{
    // The database file lives in folder and backups is a separate empty folder, so tests can count
    // exactly the files an upgrade wrote.
    QTemporaryDir folder;
    QTemporaryDir backups;
    ConnectionSettings settings;
    explicit OldDatabase(int version)
    {
        settings.database = folder.filePath(u"ORV.FDB"_s);
        // The connection from create is not kept past this statement, so the database exists with
        // the released schema and nothing stays attached to it.
        runSqlScript(*Database::create(settings), releasedSchema(version));
    }
    schema::UpgradeOptions options() const
    {
        // With zero grace and busy-wait times, tests that meet another attachment or a held lock
        // get their error at once instead of waiting.
        schema::UpgradeOptions o;
        o.station = u"ESTACAO-1"_s;
        o.backupFolder = backups.path();
        o.othersGraceSeconds = 0;
        o.busyWaitSeconds = 0;
        return o;
    }
    // Opens a new attachment on each call; callers drop it before calling upgrade, unless the
    // attachment is the point of the test.
    std::unique_ptr<Database> attach() const { return Database::attach(settings); }
};

// Every version from `first` to the program's, as an upgrade from `first` records them.
QList<int> versionsFrom(int first)
{
    // If the program's schema version were 7, versionsFrom(3) would give 3, 4, 5, 6, 7.
    QList<int> versions;
    for (int v = first; v <= schema::programSchemaVersion(); ++v)
        versions << v;
    return versions;
}

// Returns the versions recorded in versao_banco in ascending order, to be compared against
// versionsFrom.
QList<int> recordedVersions(Database& db)
{
    QList<int> versions;
    for (const Row& row : db.query(u"SELECT vb_versao FROM versao_banco ORDER BY vb_versao"_s))
        versions << int(row.toInt(u"vb_versao"));
    return versions;
}

} // namespace

class TestSchemaVersions : public QObject
{
    Q_OBJECT

private slots:
    void aNewDatabaseRecordsTheCurrentVersion();
    void everyReleasedVersionUpgradesToTheNewSchema_data();
    void everyReleasedVersionUpgradesToTheNewSchema();
    void releasedStepsAreNeverEdited();
    void recognition_data();
    void recognition();
    void aFailedStepIsCompletedByTheNextRun();
    void anotherAttachmentStopsTheUpgradeBeforeAnythingIsWritten();
    void anUnrecordedDatabaseWithStationsAtWorkIsLeftAlone();
    void aStationFindingTheLockTakenWaitsEvenBeforeAVersionIsRecorded();
    void aDatabaseThatNeedsANewerProgramIsRefused();
    void aNewerDatabaseThatAllowsThisProgramIsLeftAlone();
    void programVersionsCompareByParts_data();
    void programVersionsCompareByParts();
};

// A database made new by the test fixture must already hold a version record for the current
// schema, with the program's version and the station TESTE.
void TestSchemaVersions::aNewDatabaseRecordsTheCurrentVersion()
{
    TestDatabase db;
    const schema::Version v = schema::readVersion(db.db());
    QCOMPARE(v.version, schema::programSchemaVersion());
    QVERIFY(v.recorded);
    QCOMPARE(v.state, schema::State::Current);
    const Row row = *db.db().queryOne(u"SELECT vb_programa, vb_estacao FROM versao_banco"_s);
    QCOMPARE(row.toString(u"vb_programa"), schema::programVersion());
    QCOMPARE(row.toString(u"vb_estacao"), u"TESTE"_s);
}

void TestSchemaVersions::everyReleasedVersionUpgradesToTheNewSchema_data()
{
    // recordedBefore is false for versions 1 and 2, whose schemas hold no version record, so
    // readVersion has to recognise them from their objects and the upgrade records them now.
    // backedUp is true in every row, so only the backup branch runs.
    QTest::addColumn<int>("version");
    QTest::addColumn<QList<int>>("recorded");
    QTest::addColumn<bool>("backedUp");
    QTest::addColumn<bool>("recordedBefore");
    QTest::newRow("version 1") << 1 << versionsFrom(1) << true << false;
    QTest::newRow("version 2") << 2 << versionsFrom(2) << true << false;
    QTest::newRow("version 3") << 3 << versionsFrom(3) << true << true;
    QTest::newRow("version 4") << 4 << versionsFrom(4) << true << true;
    QTest::newRow("version 5") << 5 << versionsFrom(5) << true << true;
    QTest::newRow("version 6") << 6 << versionsFrom(6) << true << true;
}

void TestSchemaVersions::everyReleasedVersionUpgradesToTheNewSchema()
{
    QFETCH(int, version);
    QFETCH(QList<int>, recorded);
    QFETCH(bool, backedUp);
    QFETCH(bool, recordedBefore);
    OldDatabase old(version);
    {
        // The attachment lives only inside this block; if it were still open, the upgrade would
        // stop with OthersAttached, as a later test shows.
        auto db = old.attach();
        const schema::Version before = schema::readVersion(*db);
        QCOMPARE(before.version, version);
        QCOMPARE(before.recorded, recordedBefore);
        QCOMPARE(before.state, schema::State::Older);
    }
    QStringList said;
    schema::UpgradeOptions options = old.options();
    // The progress lines are collected so the test can check that exactly one of them reports the
    // backup as verificada.
    options.progress = [&said](const QString& line) { said << line; };

    const schema::UpgradeReport report = schema::upgrade(old.settings, options);

    // recordedNow must be true exactly when the old database had no version record.
    QCOMPARE(report.from, version);
    QCOMPARE(report.to, schema::programSchemaVersion());
    QCOMPARE(report.recordedNow, !recordedBefore);
    if (backedUp) {
        QVERIFY(QFileInfo(report.backupFile).isFile());
        // The backup lands directly in the configured backup folder, not in a subfolder.
        QCOMPARE(QFileInfo(report.backupFile).absolutePath(),
                 QFileInfo(old.backups.path()).absoluteFilePath());
        QVERIFY2(said.filter(u"verificada"_s).size() == 1, qPrintable(said.join(u'\n')));
        // The scratch copy the backup was read back into is gone.
        QCOMPARE(QDir(old.backups.path()).entryList(QDir::Files),
                 QStringList{QFileInfo(report.backupFile).fileName()});
    } else {
        // This branch, with no backup file and an empty folder, is not taken by any current data
        // row.
        QVERIFY(report.backupFile.isEmpty());
        QVERIFY(QDir(old.backups.path()).isEmpty());
    }

    auto db = old.attach();
    // After the upgrade the schema must equal a new database's schema, down to each column's
    // attributes, index segment and trigger source.
    QCOMPARE(metadata(*db), metadataOfANewDatabase());
    // Every step from the old version onward leaves its own row.
    QCOMPARE(recordedVersions(*db), recorded);
    QCOMPARE(schema::readVersion(*db).state, schema::State::Current);

    // Again: nothing to do, nothing written, no backup.
    const schema::UpgradeReport again = schema::upgrade(old.settings, old.options());
    // db is still attached during this second run, yet no exception is expected. A current
    // database therefore finishes without the other-attachments check stopping it, and writes no
    // backup and applies no step.
    QVERIFY(again.backupFile.isEmpty());
    QVERIFY(again.applied.isEmpty());
    QCOMPARE(recordedVersions(*db), recorded);
}

// A released step is history: its text is pinned here, and a change to the schema is a new step.
void TestSchemaVersions::releasedStepsAreNeverEdited()
{
    // Maps each step's version to the SHA-256 hex digest of its text as built below.
    const QMap<int, QByteArray> pinned{
        {2, "ae5cc57a959f26914e9a1f3f8839baa1a3a61771f33f23234315fa49af36e7b2"},
        {3, "4848fe48ccbdfd494e0f63e48c446a884dc8e95776c4b2ee9162cd163d6f2454"},
        {4, "d12a957ccc66ea7ab72e499c24b3c0b706155704215032f642ff937687617807"},
        {5, "78d56618b91178bcd60196701881fe20da28d5a2f0e8cc1fe68e3de9983415d9"},
        {6, "9888e3d22fe28bb979f307a91040458fee772a0ffeb003cc0e6bb461a5cdcb74"},
        {7, "99c8227f76728f16ba439fe9fea89321ee8f9c657fb1dfa05cfff37bdea400b9"},
    };
    // The definitions of the version tables are pinned as well, joined with newlines before
    // hashing.
    QCOMPARE(QCryptographicHash::hash(schema::versionTableDefinitions().join(u'\n').toUtf8(),
                                      QCryptographicHash::Sha256)
                 .toHex(),
             QByteArray("4ebdd3438bf00fa812196ed1f18fa75d909952138fd21a601431e0c574440897"));
    // A step missing from the map fails with a message, so each new step has to be pinned here.
    for (const schema::Step& step : schema::steps()) {
        QVERIFY2(pinned.contains(step.version), "a new step: pin its hash here once it is released");
        // The hashed text is the definitions, a -- separator, the data statements, then the
        // minimum program and the description, joined with newlines. Moving a statement between
        // definitions and data therefore changes the hash just as rewording it does.
        const QByteArray text = (step.definitions + QStringList{u"--"_s} + step.data +
                                 QStringList{step.minimumProgram, step.description})
                                    .join(u'\n')
                                    .toUtf8();
        // Compared as hex text, so a mismatch prints both digests.
        QCOMPARE(QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex(), pinned[step.version]);
    }
}

void TestSchemaVersions::recognition_data()
{
    // Each row lists statements run against a version-2 database, the version readVersion should
    // then recognise, and the objects it should report as missing.
    QTest::addColumn<QStringList>("drop");
    QTest::addColumn<int>("version");
    QTest::addColumn<QStringList>("missing");
    // Made from version 1 and upgraded by the program's first drawer-count look-up, cut short.
    QTest::newRow("count tables, no index") << QStringList{u"DROP INDEX ix_ccf_data"_s} << 1 << QStringList{};
    // Dropping one table and one procedure makes the database unrecognisable, version 0. The
    // missing names come back upper-case, the way the engine stores unquoted identifiers.
    QTest::newRow("not ours") << QStringList{u"DROP TABLE caixa_pagtos"_s, u"DROP PROCEDURE fu_copy"_s} << 0
                              << QStringList{u"CAIXA_PAGTOS"_s, u"FU_COPY"_s};
}

void TestSchemaVersions::recognition()
{
    QFETCH(QStringList, drop);
    QFETCH(int, version);
    QFETCH(QStringList, missing);
    // A version-2 database has no version record, so the result depends only on recognising its
    // objects.
    OldDatabase old(2);
    auto db = old.attach();
    for (const QString& statement : drop)
        db->exec(statement);
    const schema::Version v = schema::readVersion(*db);
    QCOMPARE(v.version, version);
    QCOMPARE(v.missing, missing);
    // A database that is still recognised is only checked for its version.
    if (missing.isEmpty())
        return;
    QCOMPARE(v.state, schema::State::Unrecognised);
    // The attachment is closed first, so the refusal comes from the unknown schema and not from
    // another attachment.
    db.reset();
    try {
        schema::upgrade(old.settings, old.options());
        QFAIL("an unknown database was upgraded");
    } catch (const schema::UpgradeError& e) {
        QCOMPARE(e.kind(), schema::UpgradeError::Kind::Refused);
        // The refusal message lists the missing objects, separated by commas.
        QVERIFY2(e.message().contains(u"faltam CAIXA_PAGTOS, FU_COPY"_s), qPrintable(e.message()));
    }
    // The refused upgrade must not even create the version table.
    QVERIFY(!old.attach()->queryOne(
        u"SELECT 1 AS n FROM rdb$relations WHERE rdb$relation_name = 'VERSAO_BANCO'"_s));
}

// A DDL trigger refuses the step's index: the tables are made, the version is not recorded, the message
// names the step, the engine's reason and the backup; the next run completes the step once.
void TestSchemaVersions::aFailedStepIsCompletedByTheNextRun()
{
    // The trigger is added to a version-1 database, so step 2 is the first to run, and it fails.
    OldDatabase old(1);
    {
        auto db = old.attach();
        db->exec(u"CREATE EXCEPTION teste_falha 'falha provocada pelo teste'"_s);
        // The DDL trigger fires before each CREATE INDEX and raises teste_falha only for
        // IX_CCF_DATA, the name the engine gives to ix_ccf_data, so the step's other statements go
        // through.
        db->exec(u"CREATE TRIGGER teste_falha_indice BEFORE CREATE INDEX AS BEGIN "
                 u"IF (RDB$GET_CONTEXT('DDL_TRIGGER', 'OBJECT_NAME') = 'IX_CCF_DATA') THEN "
                 u"EXCEPTION teste_falha; END"_s);
    }
    QString backup;
    try {
        schema::upgrade(old.settings, old.options());
        QFAIL("the step went through");
    } catch (const schema::UpgradeError& e) {
        // The message must name o passo 2, carry the exception's own text, and give the full path
        // of the single .FBK written to the backup folder.
        QCOMPARE(e.kind(), schema::UpgradeError::Kind::Failed);
        QVERIFY2(e.message().contains(u"o passo 2"_s), qPrintable(e.message()));
        QVERIFY2(e.message().contains(u"falha provocada pelo teste"_s), qPrintable(e.message()));
        const QStringList files = QDir(old.backups.path()).entryList({u"*.FBK"_s});
        QCOMPARE(files.size(), 1);
        backup = QDir(old.backups.path()).filePath(files[0]);
        QVERIFY2(e.message().contains(backup), qPrintable(e.message()));
    }
    {
        auto db = old.attach();
        const schema::Version v = schema::readVersion(*db);
        // After the failure, version 1 is recorded even though it was not before. The version
        // tables were made before step 2 failed, and the state stays Older.
        QCOMPARE(v.version, 1);
        QVERIFY(v.recorded);
        QCOMPARE(v.state, schema::State::Older);
        // Both objects are dropped so the next run can create the index and the final schema can
        // equal a new database's.
        db->exec(u"DROP TRIGGER teste_falha_indice"_s);
        db->exec(u"DROP EXCEPTION teste_falha"_s);
    }

    const schema::UpgradeReport report = schema::upgrade(old.settings, old.options());

    // The second run applies step 2 once and every later step. The recorded versions also include
    // 1, written by the failed run.
    QCOMPARE(report.applied, versionsFrom(2));
    auto db = old.attach();
    QCOMPARE(recordedVersions(*db), versionsFrom(1));
    QCOMPARE(metadata(*db), metadataOfANewDatabase());
}

void TestSchemaVersions::anotherAttachmentStopsTheUpgradeBeforeAnythingIsWritten()
{
    OldDatabase old(1);
    // This attachment plays a station at work and is kept open across the upgrade.
    auto station = old.attach();
    const QStringList before = metadata(*station);
    try {
        schema::upgrade(old.settings, old.options());
        QFAIL("upgraded under another attachment");
    } catch (const schema::UpgradeError& e) {
        QCOMPARE(e.kind(), schema::UpgradeError::Kind::OthersAttached);
        // The message names the source and target versions and upgrade-db, and gives this
        // process's id, because the other attachment belongs to the test itself.
        QCOMPARE(e.others().size(), 1);
        QVERIFY2(e.message().contains(u"da versão 1 para a versão %1"_s.arg(schema::programSchemaVersion())),
                 qPrintable(e.message()));
        QVERIFY2(e.message().contains(u"upgrade-db"_s), qPrintable(e.message()));
        QVERIFY2(e.message().contains(u"processo %1"_s.arg(QCoreApplication::applicationPid())),
                 qPrintable(e.message()));
    }
    // Both the schema and the backup folder are unchanged, so the upgrade stopped before it wrote
    // anything.
    QCOMPARE(metadata(*station), before);
    QVERIFY(QDir(old.backups.path()).entryList(QDir::Files).isEmpty());
}

// The last release's databases never recorded a version and now need a step: with a station at work they
// are left exactly as they are.
void TestSchemaVersions::anUnrecordedDatabaseWithStationsAtWorkIsLeftAlone()
{
    // A version-2 database has no version record and needs steps; with a station attached, the
    // upgrade throws and still leaves no record.
    OldDatabase old(2);
    auto station = old.attach();
    const QStringList before = metadata(*station);
    QVERIFY_THROWS_EXCEPTION(schema::UpgradeError, schema::upgrade(old.settings, old.options()));
    QCOMPARE(metadata(*station), before);
    QVERIFY(!schema::readVersion(*station).recorded);
}

// The first upgrade of a database that never recorded a version: the upgrading station made the version
// tables and holds the lock while its backup runs; another one starting meanwhile waits for it instead of
// taking it for a station at work.
void TestSchemaVersions::aStationFindingTheLockTakenWaitsEvenBeforeAVersionIsRecorded()
{
    OldDatabase old(1);
    // This copy of the settings, with waitForLocks off, is used only for the attachment that holds
    // the lock.
    ConnectionSettings noWait = old.settings;
    noWait.waitForLocks = false;
    auto upgrading = Database::attach(noWait);
    // The version tables are created by hand, as an upgrading station would create them, without
    // recording any version.
    for (const QString& statement : schema::versionTableDefinitions())
        upgrading->exec(statement);
    upgrading->exec(u"INSERT INTO versao_banco_trava (vbt_codigo) VALUES (1)"_s);
    WriteScope held(*upgrading);
    // The no-op UPDATE inside the write scope held locks row 1 of versao_banco_trava until the end
    // of the test, so the upgrade under test finds the lock taken.
    upgrading->exec(u"UPDATE versao_banco_trava SET vbt_codigo = vbt_codigo WHERE vbt_codigo = 1"_s);
    QStringList said;
    schema::UpgradeOptions options = old.options();
    options.progress = [&said](const QString& line) { said << line; };
    try {
        schema::upgrade(old.settings, options);
        QFAIL("upgraded under another station's lock");
    } catch (const schema::UpgradeError& e) {
        // The expected kind is Busy, not OthersAttached, even though upgrading is another
        // attachment and no version is recorded yet.
        QCOMPARE(e.kind(), schema::UpgradeError::Kind::Busy);
    }
    // Exactly one progress line must say Outra estação está atualizando.
    QVERIFY2(said.filter(u"Outra estação está atualizando"_s).size() == 1, qPrintable(said.join(u'\n')));
}

void TestSchemaVersions::aDatabaseThatNeedsANewerProgramIsRefused()
{
    TestDatabase db;
    // The inserted row claims a version one past the program's and requires program 9.0.
    db.db().exec(u"INSERT INTO versao_banco (vb_versao, vb_data, vb_programa, vb_programa_minimo) "
                 u"VALUES (:p_versao, CURRENT_TIMESTAMP, '9.0', '9.0')"_s,
                 {{"p_versao", schema::programSchemaVersion() + 1}});
    const schema::Version v = schema::readVersion(db.db());
    QCOMPARE(v.state, schema::State::ProgramTooOld);
    // The message must name this program's version and the required 9.0; the refused upgrade must
    // give the same text word for word.
    const QString message = schema::tooOldMessage(v);
    QVERIFY2(message.contains(u"versão %1"_s.arg(schema::programVersion())), qPrintable(message));
    QVERIFY2(message.contains(u"a partir da versão 9.0"_s), qPrintable(message));

    // Disconnects so the fixture's own attachment does not stop the upgrade. Only the backup
    // folder is set in options.
    db.db().disconnect();
    QTemporaryDir backups;
    schema::UpgradeOptions options;
    options.backupFolder = backups.path();
    try {
        schema::upgrade(db.settings(), options);
        QFAIL("a program too old went on");
    } catch (const schema::UpgradeError& e) {
        QCOMPARE(e.kind(), schema::UpgradeError::Kind::Refused);
        QCOMPARE(e.message(), message);
    }
}

void TestSchemaVersions::aNewerDatabaseThatAllowsThisProgramIsLeftAlone()
{
    TestDatabase db;
    // The newer database names this very program as its minimum, so readVersion reports Newer
    // instead of ProgramTooOld.
    db.db().exec(u"INSERT INTO versao_banco (vb_versao, vb_data, vb_programa, vb_programa_minimo) "
                 u"VALUES (:p_versao, CURRENT_TIMESTAMP, '9.0', :p_minimo)"_s,
                 {{"p_versao", schema::programSchemaVersion() + 1}, {"p_minimo", schema::programVersion()}});
    QCOMPARE(schema::readVersion(db.db()).state, schema::State::Newer);
    db.db().disconnect();
    QTemporaryDir backups;
    schema::UpgradeOptions options;
    options.backupFolder = backups.path();
    const schema::UpgradeReport report = schema::upgrade(db.settings(), options);
    // report.to is the database's version, one past the program's, and no backup is written.
    QCOMPARE(report.to, schema::programSchemaVersion() + 1);
    QVERIFY(report.backupFile.isEmpty());
}

void TestSchemaVersions::programVersionsCompareByParts_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("order");
    // Parts are compared as numbers and a missing part counts as zero: 0.10 is after 0.9 even
    // though it sorts before it as text, and 0.1 equals 0.1.0.
    QTest::newRow("equal") << "0.1"
                           << "0.1" << 0;
    QTest::newRow("missing part is zero") << "0.1"
                                          << "0.1.0" << 0;
    QTest::newRow("by number, not by text") << "0.10"
                                            << "0.9" << 1;
    QTest::newRow("older") << "0.1"
                           << "1.0" << -1;
}

void TestSchemaVersions::programVersionsCompareByParts()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, order);
    // Each pair is also checked in reverse, so the sign of the result must flip, and equal
    // versions must give 0 both ways.
    QCOMPARE(schema::compareProgramVersions(a, b), order);
    QCOMPARE(schema::compareProgramVersions(b, a), -order);
}

// The test runs without a GUI application; the moc include below is needed because the class with
// Q_OBJECT is declared in this file.
QTEST_GUILESS_MAIN(TestSchemaVersions)
#include "tst_schemaversions.moc"
