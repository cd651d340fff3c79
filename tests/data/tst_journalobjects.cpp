// The journal's own objects: a journal switched off, altered or removed is named by the verifier, and no
// money is recorded while it is so; every DDL statement made outside a schema step is named too.

#include "JournalChains.h"
#include "TestDatabase.h"
#include "TestServer.h"
#include "data/Journal.h"
#include "data/JournalObjects.h"
#include "data/JournalVerifier.h"
#include "data/SchemaScript.h"
#include "data/SchemaVersions.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace orv;
using namespace orv::journal;

namespace {

// Appends one event on a new attachment (which reads the journal's objects afresh); the refusal, if any.
QString recordingRefusal(test::TestDatabase& fixture)
{
    const std::unique_ptr<Database> station = fixture.attachAnother();
    try {
        test::appendNoteEvent(*station, u"depois da alteração"_s);
        return {};
    } catch (const DatabaseError& e) {
        return e.message();
    }
}

} // namespace

class TstJournalObjects : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void aNewDatabaseIsSoundAndClean();
    void tampering_data();
    void tampering();
    void stepsOwnDdlIsNotAFinding();
    void aUsersPasswordIsNotRecorded();

private:
    QTemporaryDir m_keys;
};

void TstJournalObjects::initTestCase()
{
    Journal::setKeyPath(m_keys.filePath(u"estacao.chave"_s));
}

void TstJournalObjects::aNewDatabaseIsSoundAndClean()
{
    test::TestDatabase fixture;
    QVERIFY(objectProblems(fixture.db(), schema::programSchemaVersion()).isEmpty());
    test::appendNoteEvent(fixture.db(), u"um evento"_s);
    const Verification result = verify(fixture.db());
    QVERIFY2(result.findings.isEmpty(), qPrintable(test::findingLines(result).join(u'\n')));
}

void TstJournalObjects::tampering_data()
{
    QTest::addColumn<QStringList>("statements"); // run by the database's owner, each committed
    QTest::addColumn<QStringList>("kinds");      // the verifier's findings, in order
    QTest::addColumn<bool>("refused");           // a station records nothing afterwards

    const QString altered = finding::journalAltered;
    const QString ddl = finding::ddlOutsideStep;
    QTest::newRow("append-only trigger switched off")
        << QStringList{u"ALTER TRIGGER caixa_jornal_so_inclusao INACTIVE"_s} << QStringList{altered, ddl}
        << true;
    QTest::newRow("append-only trigger dropped")
        << QStringList{u"DROP TRIGGER caixa_jornal_so_inclusao"_s} << QStringList{altered, ddl} << true;
    QTest::newRow("append-only trigger emptied")
        << QStringList{u"ALTER TRIGGER caixa_jornal_so_inclusao AS BEGIN END"_s} << QStringList{altered, ddl}
        << true;
    QTest::newRow("a trigger of someone else's on the journal")
        << QStringList{u"CREATE TRIGGER outro FOR caixa_jornal BEFORE INSERT AS BEGIN NEW.cj_caixa = 1; END"_s}
        << QStringList{altered, ddl} << true;
    QTest::newRow("journal column widened")
        << QStringList{u"ALTER TABLE caixa_jornal ALTER cj_conteudo TYPE VARCHAR(8100)"_s}
        << QStringList{altered, ddl} << true;
    QTest::newRow("key table dropped")
        << QStringList{u"DROP TABLE caixa_jornal_chave"_s} << QStringList{altered, ddl} << true;
    QTest::newRow("DDL record switched off")
        << QStringList{u"ALTER TRIGGER caixa_jornal_ddl_registro INACTIVE"_s} << QStringList{altered, ddl}
        << false;
    QTest::newRow("an index on the receipts outside a step")
        << QStringList{u"CREATE INDEX ix_teste ON caixa_lancamentos (cla_vr_total)"_s} << QStringList{ddl}
        << false;
    QTest::newRow("journal dropped") << QStringList{u"DROP TABLE caixa_jornal"_s}
                                     << QStringList{finding::journalMissing} << true;
    // With the versions that recorded it, the database claims to predate the journal: what later steps
    // made still gives it away.
    QTest::newRow("journal dropped with the versions from 3 on")
        << QStringList{u"DROP TABLE caixa_jornal"_s, u"DELETE FROM versao_banco WHERE vb_versao >= 3"_s}
        << QStringList{finding::journalMissing} << false;
}

void TstJournalObjects::tampering()
{
    QFETCH(QStringList, statements);
    QFETCH(QStringList, kinds);
    QFETCH(bool, refused);
    test::TestDatabase fixture;
    // Gone before the DDL: an attachment that used a table holds it against a change of its definition.
    test::appendNoteEvent(*fixture.attachAnother(), u"antes da alteração"_s);
    for (const QString& statement : std::as_const(statements))
        fixture.db().exec(statement);
    const std::unique_ptr<Database> auditor = fixture.attachAnother();
    const Verification result = verify(*auditor);
    QVERIFY2(test::findingKinds(result) == kinds, qPrintable(test::findingLines(result).join(u'\n')));
    const QString refusal = recordingRefusal(fixture);
    QVERIFY2(refusal.isEmpty() != refused, qPrintable(refusal));
    if (refused)
        QVERIFY2(refusal.contains(u"Nenhum valor é gravado"_s), qPrintable(refusal));
}

// An upgrade's DDL belongs to its step: an upgrade from the first release leaves nothing to name.
void TstJournalObjects::stepsOwnDdlIsNotAFinding()
{
    QTemporaryDir folder;
    const ConnectionSettings settings{folder.filePath(u"ORV.FDB"_s), u"SYSDBA"_s, {}};
    runSqlScript(*Database::create(settings), test::releasedSchema(1));
    schema::UpgradeOptions options;
    options.station = u"TESTE"_s;
    options.backupFolder = folder.path();
    schema::upgrade(settings, options);
    const std::unique_ptr<Database> db = Database::attach(settings);
    QCOMPARE(schema::readVersion(*db).version, schema::programSchemaVersion());
    const Verification result = verify(*db);
    QVERIFY2(!test::findingKinds(result).contains(finding::ddlOutsideStep) &&
                 !test::findingKinds(result).contains(finding::journalAltered),
             qPrintable(test::findingLines(result).join(u'\n')));
}

// A statement on a user carries its password, and every supervisor's station reads the DDL record: only
// that it ran is kept.
void TstJournalObjects::aUsersPasswordIsNotRecorded()
{
    test::TestServer server;
    QVERIFY2(server.isRunning(), qPrintable(server.error()));
    const std::unique_ptr<Database> db = Database::create(server.settings(u"ORV.FDB"_s));
    schema::createSchema(*db, u"TESTE"_s);
    db->exec(u"CREATE USER teste_ddl PASSWORD 'Segredo-9x' USING PLUGIN Srp"_s);
    db->exec(u"ALTER USER teste_ddl PASSWORD 'Outro-Segredo-7' USING PLUGIN Srp"_s);
    db->exec(u"DROP USER teste_ddl USING PLUGIN Srp"_s);
    QStringList events;
    db->forEach(
        u"SELECT cjd_evento, cjd_objeto, CAST(SUBSTRING(cjd_sql FROM 1 FOR 2000) AS VARCHAR(2000)) AS texto "
        u"FROM caixa_jornal_ddl WHERE cjd_evento LIKE '% USER' ORDER BY cjd_numero"_s,
        {}, [&](const Row& row) {
            QVERIFY2(row.isNull(u"texto"), qPrintable(row.toString(u"texto")));
            events << row.toString(u"cjd_evento").trimmed() + u' ' + row.toString(u"cjd_objeto").trimmed();
        });
    QCOMPARE(events,
             (QStringList{u"CREATE USER TESTE_DDL"_s, u"ALTER USER TESTE_DDL"_s, u"DROP USER TESTE_DDL"_s}));
}

QTEST_GUILESS_MAIN(TstJournalObjects)
#include "tst_journalobjects.moc"
