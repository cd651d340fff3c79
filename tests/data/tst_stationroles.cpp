// The stations' roles on a real Firebird server: each role can run what its windows run and nothing that
// would let a station rewrite history (the journal, a receipt's amounts, the schema, a sequence, another
// database); the upgrade stays the owner's, and a database upgraded holds the same rights as a new one.

#include "StationUsers.h"
#include "TestDatabase.h"
#include "TestServer.h"
#include "data/DatabaseAccount.h"
#include "data/SchemaScript.h"
#include "data/SchemaVersions.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace orv;
using namespace orv::test;
using namespace Qt::StringLiterals;

namespace {

// Checks, on a running test server, what the two station roles named here may and may not do on a
// schema the owner created. initTestCase builds one shared fixture: the server, the owner's
// connection to ORV.FDB and one station connection per role, kept in m_stations under these role
// names. Every later test uses those connections and must leave the database as it found it.
// refusal() runs a statement in a write scope that is never committed, so the data rows only tell
// a permission from a refusal, and privileges() flattens the grant table into sorted lines for
// comparing rights; the upgrade tests use files of their own.
const QString operador = u"CAIXA_OPERADOR"_s;
const QString supervisor = u"CAIXA_SUPERVISOR"_s;

// Runs the statement and undoes it: empty when it ran, else the engine's text. Every statement below touches
// no row, so only the rights decide.
std::optional<QString> refusal(Database& db, const QString& sql)
{
    // Only DatabaseError is turned into the returned text; any other exception is not caught here
    // and reaches the test.
    try {
        // The scope encloses both branches, so whatever ran is undone when it goes out of scope at
        // either return, and the next row starts from the same data.
        WriteScope scope(db);
        // Statements starting with SELECT, including the selectable procedures and GEN_ID, go
        // through query(); everything else, EXECUTE PROCEDURE and UPDATE OR INSERT among them,
        // goes through exec(). The test is a case-sensitive prefix match, so a lowercase select
        // would go to exec().
        if (sql.startsWith(u"SELECT"_s))
            db.query(sql);
        else
            db.exec(sql);
        return std::nullopt; // the scope rolls back
    } catch (const DatabaseError& e) {
        // Callers inspect this text rather than the exception's type: the role test looks for "no
        // permission" in it.
        return e.serverText();
    }
}

// Every right a new database grants, one line each, independent of the order they were granted in.
QStringList privileges(Database& db)
{
    QStringList lines;
    // System users and system relations are left out, so only the rights the schema itself grants
    // are compared. Each row carries the grantee, its type, the object, its type, the privilege,
    // the column (empty for a table-wide right) and the grant option.
    for (const Row& row :
         db.query(u"SELECT TRIM(rdb$user) AS quem, rdb$user_type AS tipo, "
                  u"TRIM(rdb$relation_name) AS objeto, rdb$object_type AS tipo_objeto, "
                  u"TRIM(rdb$privilege) AS direito, TRIM(COALESCE(rdb$field_name, '')) AS coluna, "
                  u"rdb$grant_option AS repassa FROM rdb$user_privileges "
                  u"WHERE rdb$user <> 'SYSDBA' AND rdb$user <> 'PUBLIC' "
                  u"AND rdb$relation_name NOT STARTING WITH 'RDB$' "
                  u"AND rdb$relation_name NOT STARTING WITH 'MON$' "
                  u"AND rdb$relation_name NOT STARTING WITH 'SEC$'"_s)) {
        // TRIM in the query and trimmed() here remove the padding of Firebird's CHAR catalogue
        // columns, so the same right always yields the same line.
        QStringList cells;
        // A NULL cell is written as the word null, so a missing value and an empty one give
        // different lines.
        for (const SqlValue& v : row.values())
            cells << (v.isNull() ? u"null"_s : v.toString().trimmed());
        lines << cells.join(u'|');
    }
    lines.sort();
    return lines;
}

} // namespace

// QtTest runs these slots in declaration order after initTestCase. The data-driven slots share the
// fixture's connections, so each row has to leave the database unchanged.
class TestStationRoles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void eachRoleRunsWhatItsWindowsNeedAndNoMore_data();
    void eachRoleRunsWhatItsWindowsNeedAndNoMore();
    void aStationCannotChangeTheSchema_data();
    void aStationCannotChangeTheSchema();
    void aStationCannotReadAnotherDatabase();
    void theStationAttachesAsItsUserWithItsRole();
    void theUpgradeIsRefusedToAStationAndRunsForTheOwner();
    void anUpgradedDatabaseGrantsWhatANewOneGrants();

private:
    // Started in initTestCase; if it is not running, the whole case fails there with the server's
    // error.
    std::unique_ptr<TestServer> m_server;
    // The connection that created ORV.FDB and its schema. The tests use it to read the state back
    // after a station was refused.
    std::unique_ptr<Database> m_owner;
    // Keyed by the same strings the data rows carry in their role column, so each row finds its
    // connection by role.
    std::map<QString, std::unique_ptr<Database>> m_stations;
};

void TestStationRoles::initTestCase()
{
    m_server = std::make_unique<TestServer>();
    if (!m_server->isRunning())
        QFAIL(qPrintable(m_server->error()));
    // The schema is created before either station attaches, so both attach to a complete database.
    m_owner = Database::create(m_server->settings(u"ORV.FDB"_s));
    schema::createSchema(*m_owner, u"TESTE"_s);
    // Each role gets its own station user on ORV.FDB. The upgrade test asks stationUser for
    // another name on another file.
    m_stations[operador] = Database::attach(stationUser(*m_server, u"ORV.FDB"_s, u"CX01"_s, operador));
    m_stations[supervisor] = Database::attach(stationUser(*m_server, u"ORV.FDB"_s, u"TES01"_s, supervisor));
}

void TestStationRoles::eachRoleRunsWhatItsWindowsNeedAndNoMore_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("allowed");
    // Sequence 0, like never below, keeps each statement from matching a row. The key still names
    // the columns a window filters on, so the WHERE clause needs the same read rights a real one
    // would.
    const QString receiptKey = u" WHERE cla_caixa = 0 AND cla_operador = 0 AND cla_data = DATE '2026-12-01' "
                               u"AND cla_sequencia = 0"_s;
    const QString batchKey = u" WHERE clo_caixa = 0 AND clo_operador = 0 AND clo_data = DATE '2026-12-01'"_s;
    const QString never = u" WHERE 1 = 0"_s;
    // Inserts the table's own rows filtered to none, so nothing is stored, yet the statement still
    // needs the INSERT right on the table and the right to read it. arg() fills both %1.
    const QString copy = u"INSERT INTO %1 SELECT * FROM %1 WHERE 1 = 0"_s;
    // both gives the two roles the same expectation, and each gives them different ones. The role
    // prefix keeps row names unique for QTest.
    const auto both = [&](const char* name, const QString& sql, bool allowed) {
        QTest::addRow("operador: %s", name) << operador << sql << allowed;
        QTest::addRow("supervisor: %s", name) << supervisor << sql << allowed;
    };
    const auto each = [&](const char* name, const QString& sql, bool byOperator, bool bySupervisor) {
        QTest::addRow("operador: %s", name) << operador << sql << byOperator;
        QTest::addRow("supervisor: %s", name) << supervisor << sql << bySupervisor;
    };

    // The counter: receipts and their payments, reversals, accumulations and corrections.
    both("receipt stored", copy.arg(u"caixa_lancamentos"_s), true);
    both("receipt read", u"SELECT * FROM caixa_lancamentos"_s + never, true);
    // Firebird checks UPDATE rights column by column, so each allowed update lists exactly the
    // columns one window writes. A column added here without its grant would turn the row into a
    // refusal.
    both("payment",
         u"UPDATE caixa_lancamentos SET cla_pagto = 'D', cla_vr_troco = 0, cla_vr_cheque = 0, "
         u"cla_vr_dinheiro = 0, cla_vr_pago = 0"_s +
             receiptKey,
         true);
    both("reversal mark", u"UPDATE caixa_lancamentos SET cla_estorno = 1"_s + receiptKey, true);
    both("accumulation end",
         u"UPDATE caixa_lancamentos SET cla_qtd_acm = 1, cla_acumulo = 'F', cla_vr_acm = 0"_s + receiptKey,
         true);
    both("correction, tax panel",
         u"UPDATE caixa_lancamentos SET cla_barra = '', cla_codigo = 1, cla_unidade = 1, "
         u"cla_tributo = 1, cla_sub_trib = 1, cla_parcela = 1, cla_ano = 1"_s +
             receiptKey,
         true);
    both("correction, guide panel",
         u"UPDATE caixa_lancamentos SET cla_nro_guia = 1, cla_ano_guia = 1, cla_sis_guia = 1, cla_nossonro = '1', "
         u"cla_codcedente = '1'"_s +
             receiptKey,
         true);
    both("correction, appropriation panel",
         u"UPDATE caixa_lancamentos SET cla_ficha = 1, cla_empenho = 1, cla_subemp = 1, cla_banco_pgto = 1, "
         u"cla_artcx = 1"_s +
             receiptKey,
         true);
    // ...and never what a receipt is: its key, revenue, movement or amounts.
    both("receipt amount changed", u"UPDATE caixa_lancamentos SET cla_valor = 0"_s + receiptKey, false);
    both("receipt total changed", u"UPDATE caixa_lancamentos SET cla_vr_total = 0"_s + receiptKey, false);
    both("receipt revenue changed", u"UPDATE caixa_lancamentos SET cla_receita = 0"_s + receiptKey, false);
    // The receipt's key column cla_caixa is outside the update grant, even though the WHERE clause
    // reads it.
    both("receipt moved to another batch", u"UPDATE caixa_lancamentos SET cla_caixa = 9"_s + receiptKey,
         false);
    both("receipt movement changed", u"UPDATE caixa_lancamentos SET cla_movimento = 'N'"_s + receiptKey,
         false);
    both("receipt authentication changed",
         u"UPDATE caixa_lancamentos SET cla_autenticacao = ''"_s + receiptKey, false);
    // DELETE has no column list, so only a table-wide DELETE right could allow it; the refusal
    // means neither role holds that right.
    both("receipt removed", u"DELETE FROM caixa_lancamentos"_s + receiptKey, false);

    // Batches: opened and closed at the counter, reopened by the supervisor.
    both("batch opened", copy.arg(u"caixa_lotes"_s), true);
    both("batch closed",
         u"UPDATE caixa_lotes SET clo_situacao = 'F', clo_data_fecha = NULL, clo_hora_fecha = NULL"_s +
             batchKey,
         true);
    // The operator may set clo_situacao when closing, so the refusal for the operator here comes
    // from clo_reaberto, the column only the supervisor is expected to update.
    each("batch reopened", u"UPDATE caixa_lotes SET clo_situacao = 'A', clo_reaberto = NULL"_s + batchKey,
         false, true);
    both("batch removed", u"DELETE FROM caixa_lotes"_s + batchKey, false);
    // Setting a column to itself changes nothing, yet the engine still asks for the UPDATE right
    // on that column. The journal and upgrade-lock rows below rely on the same thing.
    both("batch redated", u"UPDATE caixa_lotes SET clo_data = clo_data"_s + batchKey, false);
    both("batch in use marked", copy.arg(u"caixa_aberto"_s), true);
    both("batch in use released", u"DELETE FROM caixa_aberto"_s + never, true);

    // The journal: appended and read, never changed or removed.
    both("event appended", copy.arg(u"caixa_jornal"_s), true);
    both("event read", u"SELECT * FROM caixa_jornal"_s + never, true);
    both("event changed", u"UPDATE caixa_jornal SET cj_conteudo = cj_conteudo"_s + never, false);
    both("event removed", u"DELETE FROM caixa_jornal"_s + never, false);
    both("station key registered", copy.arg(u"caixa_jornal_chave"_s), true);
    // On the same table cjc_fechamento may be set but cjc_numero may not, so a station can record
    // its first closing without moving the event its key points to.
    both("station key's first closing", u"UPDATE caixa_jornal_chave SET cjc_fechamento = 1"_s + never, true);
    both("station key's event moved", u"UPDATE caixa_jornal_chave SET cjc_numero = 1"_s + never, false);
    both("station key removed", u"DELETE FROM caixa_jornal_chave"_s + never, false);
    // Only the supervisor may read the DDL record, and neither role may write it.
    each("DDL record read", u"SELECT * FROM caixa_jornal_ddl"_s + never, false, true);
    both("DDL record written", copy.arg(u"caixa_jornal_ddl"_s), false);

    // The summary (kept by the receipts' trigger) and the closing with its count, paid values and PIX.
    both("summary read", u"SELECT * FROM caixa_resumo_lanctos"_s + never, true);
    both("summary written", copy.arg(u"caixa_resumo_lanctos"_s), false);
    both("summary changed", u"UPDATE caixa_resumo_lanctos SET car_valor = 0"_s + never, false);
    // The selectable procedures are called with arguments that match nothing, so the row passes
    // exactly when EXECUTE on the procedure is granted.
    both("summary procedure", u"SELECT * FROM caixa_resumo(1, 2, DATE '2026-12-01')"_s, true);
    both("itemised totals", u"SELECT * FROM total_discriminado(1, 2, DATE '2026-12-01')"_s, true);
    both("client variant's summary", u"SELECT * FROM resumo_kvl(1, 2, DATE '2026-12-01')"_s, true);
    both("water authority's batch totals", u"SELECT * FROM total_lanctos_hulb(1, 2, DATE '2026-12-01')"_s,
         true);
    both("water authority's report",
         u"SELECT * FROM gera_relatorio_hulb(DATE '2026-12-01', DATE '2026-12-01')"_s, true);
    // Refused to both roles, although the procedures above run; calling this one by hand would add
    // to the summary directly.
    both("summary row added by hand",
         u"EXECUTE PROCEDURE resumo_lanctos_soma(1, 2, DATE '2026-12-01', 1, 'N', 1, 1)"_s, false);
    both("drawer count", copy.arg(u"caixa_conferencia"_s), true);
    both("drawer count changed", u"UPDATE caixa_conferencia SET ccf_vr_contado = 0"_s + never, false);
    both("paid values", copy.arg(u"caixa_pagtos"_s), true);
    both("PIX payment", copy.arg(u"caixa_pix"_s), true);
    both("PIX payment changed", u"UPDATE caixa_pix SET cpx_valor = 0"_s + never, false);

    // Who is logged in, and the login and exit record.
    both("login", copy.arg(u"ativos"_s), true);
    both("logout", u"DELETE FROM ativos"_s + never, true);
    both("access recorded", copy.arg(u"acessos"_s), true);
    both("access record changed", u"UPDATE acessos SET ace_evento = ''"_s + never, false);
    // controle is otherwise read-only to the operator (see the loop below), yet both roles may
    // update its ct_ano column.
    both("login's year", u"UPDATE controle SET ct_ano = 2026"_s + never, true);
    // A slip read links its tax to the revenue typed for it, at every counter.
    both("slip's revenue linked", copy.arg(u"tributos_receita"_s), true);
    both("slip's revenue relinked", u"UPDATE tributos_receita SET tr_cod_receita = 1"_s + never, true);
    // Both roles may relink tr_cod_receita, but only the supervisor may change the key column
    // tr_guia or delete a link.
    each("slip's link rekeyed", u"UPDATE tributos_receita SET tr_guia = '000000'"_s + never, false, true);
    each("slip's link removed", u"DELETE FROM tributos_receita"_s + never, false, true);

    // Registers and system parameters: read at the counter, kept by the supervisor.
    for (const char* table :
         {"bancos", "operadores", "caixa_receitas", "feriados", "indices", "anistia_controle", "controle"}) {
        const QString name = QString::fromLatin1(table);
        QTest::addRow("operador: %s read", table) << operador << u"SELECT * FROM "_s + name + never << true;
        QTest::addRow("operador: %s written", table) << operador << copy.arg(name) << false;
        QTest::addRow("supervisor: %s written", table) << supervisor << copy.arg(name) << true;
        QTest::addRow("supervisor: %s removed", table)
            << supervisor << u"DELETE FROM "_s + name + never << true;
    }
    each("organization row changed", u"UPDATE controle SET ct_razao = ''"_s + never, false, true);
    each("count asked at closing", u"UPDATE controle_conferencia SET ctc_conferir = 'S'"_s + never, false,
         true);
    each("PIX receiving key", copy.arg(u"pix_parametros"_s), false, true);
    both("checkpoint settings read", u"SELECT * FROM controle_marcos"_s + never, true);
    // This statement has no WHERE clause; whatever it stores is rolled back by refusal's scope.
    each("checkpoint settings",
         u"UPDATE OR INSERT INTO controle_marcos (cmc_codigo, cmc_intervalo) "
         u"VALUES (1, 5) MATCHING (cmc_codigo)"_s,
         false, true);
    both("supervisor's limit read", u"SELECT * FROM controle_supervisor"_s + never, true);
    each("supervisor's limit",
         u"UPDATE OR INSERT INTO controle_supervisor (csu_codigo, csu_diferenca_maxima) "
         u"VALUES (1, 10) MATCHING (csu_codigo)"_s,
         false, true);
    both("slip register read", u"SELECT * FROM caixa_arrec"_s + never, true);
    both("cancelled instalments read", u"SELECT * FROM caixa_parctos_cancelados"_s + never, true);

    // The schema's version: read by every station, written only by the owner's upgrade.
    both("version read", u"SELECT * FROM versao_banco"_s + never, true);
    both("version written", copy.arg(u"versao_banco"_s), false);
    both("upgrade lock taken", u"UPDATE versao_banco_trava SET vbt_codigo = vbt_codigo"_s + never, false);
    // Firebird sequences are outside transaction control, so a GEN_ID that ran would keep its
    // increment of 100 after the rollback. The row therefore requires the engine to refuse it.
    both("sequence moved", u"SELECT GEN_ID(gen_caixa_jornal_ddl, 100) FROM rdb$database"_s, false);
}

void TestStationRoles::eachRoleRunsWhatItsWindowsNeedAndNoMore()
{
    QFETCH(QString, role);
    QFETCH(QString, sql);
    QFETCH(bool, allowed);
    const std::optional<QString> refused = refusal(*m_stations[role], sql);
    // An allowed row fails with the engine's text. A forbidden row must fail for lack of
    // permission, so a syntax error or an unknown column does not count as a pass.
    if (allowed)
        QVERIFY2(!refused, qPrintable(refused.value_or(QString())));
    else
        QVERIFY2(refused && refused->contains(u"no permission"_s, Qt::CaseInsensitive),
                 qPrintable(refused.value_or(u"it ran"_s)));
}

void TestStationRoles::aStationCannotChangeTheSchema_data()
{
    QTest::addColumn<QString>("sql");
    QTest::newRow("journal's trigger switched off") << u"ALTER TRIGGER caixa_jornal_so_inclusao INACTIVE"_s;
    QTest::newRow("journal's trigger dropped") << u"DROP TRIGGER caixa_jornal_so_inclusao"_s;
    QTest::newRow("DDL record's trigger switched off")
        << u"ALTER TRIGGER caixa_jornal_ddl_registro INACTIVE"_s;
    QTest::newRow("journal dropped") << u"DROP TABLE caixa_jornal"_s;
    QTest::newRow("receipts altered") << u"ALTER TABLE caixa_lancamentos ADD cla_x INTEGER"_s;
    QTest::newRow("summary procedure replaced")
        << u"ALTER PROCEDURE fu_copy (p_texto VARCHAR(1000), p_inicio INTEGER, p_tamanho INTEGER) "
           u"RETURNS (r_copy VARCHAR(1000)) AS BEGIN SUSPEND; END"_s;
    QTest::newRow("table of its own") << u"CREATE TABLE estacao_x (x INTEGER)"_s;
    // Both spellings of resetting the same sequence are tried, and the test function then checks
    // that its value is unchanged.
    QTest::newRow("sequence restarted") << u"ALTER SEQUENCE gen_caixa_jornal_ddl RESTART WITH 0"_s;
    QTest::newRow("generator set") << u"SET GENERATOR gen_caixa_jornal_ddl TO 0"_s;
    // Checked afterwards through privileges(): the grant lines before and after must be equal.
    QTest::newRow("right given to itself") << u"GRANT UPDATE ON caixa_jornal TO PUBLIC"_s;
    QTest::newRow("exception reworded") << u"ALTER EXCEPTION e_caixa_jornal 'ok'"_s;
}

void TestStationRoles::aStationCannotChangeTheSchema()
{
    QFETCH(QString, sql);
    // Everything the statement could have changed is read through the owner's connection before
    // the stations try it.
    const QStringList before = privileges(*m_owner);
    // Only the row count is compared. Name, state and source are selected but not checked one by
    // one, and the inactive count below covers the switched-off rows.
    const auto triggers = [this] {
        return m_owner
            ->query(u"SELECT rdb$trigger_name, rdb$trigger_inactive, "
                    u"CAST(rdb$trigger_source AS VARCHAR(8000)) FROM rdb$triggers "
                    u"WHERE COALESCE(rdb$system_flag, 0) = 0 ORDER BY 1"_s)
            .size();
    };
    const qsizetype triggersBefore = triggers();
    // Reading with an increment of 0 returns the current value without moving it.
    const qint64 sequence =
        m_owner->queryOne(u"SELECT GEN_ID(gen_caixa_jornal_ddl, 0) AS n FROM rdb$database"_s)->toInt(u"n");
    // Both roles run the same statement; if either one gets through, the row fails with that
    // role's name.
    for (const QString& role : {operador, supervisor}) {
        Database& station = *m_stations[role];
        QVERIFY2(refusal(station, sql), qPrintable(role + u": it ran"_s));
    }
    m_owner->commit();
    QCOMPARE(privileges(*m_owner), before);
    QCOMPARE(triggers(), triggersBefore);
    // The check expects no inactive user trigger, so any count above 0 means an ALTER TRIGGER ...
    // INACTIVE took effect.
    QCOMPARE(m_owner
                 ->queryOne(u"SELECT COUNT(*) AS n FROM rdb$triggers WHERE rdb$trigger_inactive = 1 AND "
                            u"COALESCE(rdb$system_flag, 0) = 0"_s)
                 ->toInt(u"n"),
             0);
    // Upper case, because the catalogue stores unquoted names that way.
    QVERIFY(schema::tableExists(*m_owner, u"CAIXA_JORNAL"_s));
    QVERIFY(!schema::tableExists(*m_owner, u"ESTACAO_X"_s));
    QCOMPARE(
        m_owner->queryOne(u"SELECT GEN_ID(gen_caixa_jornal_ddl, 0) AS n FROM rdb$database"_s)->toInt(u"n"),
        sequence);
}

void TestStationRoles::aStationCannotReadAnotherDatabase()
{
    {
        // Created by the owner inside a block, so that handle is gone before the station tries the
        // file.
        auto other = Database::create(m_server->settings(u"OUTRO.FDB"_s));
        other->exec(u"CREATE TABLE segredo (s VARCHAR(20))"_s);
        other->exec(u"INSERT INTO segredo VALUES ('senha')"_s);
    }
    // The station's own settings, with its user, password and role; only the database is changed.
    ConnectionSettings settings = m_stations[operador]->settings();
    settings.database = m_server->databaseName(u"OUTRO.FDB"_s);
    try {
        // Attach and select share the try: a refusal at either step passes, and success at both
        // fails.
        auto other = Database::attach(settings);
        other->query(u"SELECT * FROM segredo"_s);
        QFAIL("the station read another database");
    } catch (const DatabaseError& e) {
        // Either wording passes, whichever step refused.
        QVERIFY2(e.serverText().contains(u"no permission"_s, Qt::CaseInsensitive) ||
                     e.serverText().contains(u"not defined"_s, Qt::CaseInsensitive),
                 qPrintable(e.serverText()));
    }
}

void TestStationRoles::theStationAttachesAsItsUserWithItsRole()
{
    for (const QString& role : {operador, supervisor}) {
        const account::Account who = account::accountOf(*m_stations[role]);
        QCOMPARE(who.role, role);
        // Neither station connection counts as the owner, and neither gets the owner's notice.
        QVERIFY(!who.owner);
        QVERIFY(account::ownerAccountNotice(*m_stations[role]).isEmpty());
    }
    const account::Account owner = account::accountOf(*m_owner);
    // SYSDBA is also the user privileges() leaves out.
    QCOMPARE(owner.user, u"SYSDBA"_s);
    QVERIFY(owner.owner);
    // The owner's account at a station on the server is said; on the embedded engine nothing protects
    // anything, so nothing is said about the account.
    QVERIFY(account::ownerAccountNotice(*m_owner).contains(u"conta do proprietário (SYSDBA)"_s));
    TestDatabase embedded;
    QVERIFY(account::ownerAccountNotice(embedded.db()).isEmpty());

    // A password that is not the user's is refused whatever role is asked for.
    ConnectionSettings wrong = m_stations[operador]->settings();
    // Only the password differs from a station's working settings, so the throw is caused by the
    // password alone.
    wrong.password = u"outra"_s;
    QVERIFY_THROWS_EXCEPTION(DatabaseError, Database::attach(wrong));
}

void TestStationRoles::theUpgradeIsRefusedToAStationAndRunsForTheOwner()
{
    // A database one step behind this program, as a newer program's step would find it.
    const QString file = u"ATRASADO.FDB"_s;
    {
        auto db = Database::create(m_server->settings(file));
        schema::createSchema(*db, u"TESTE"_s);
        // Lowering the stored version by one leaves the file exactly one step behind
        // programSchemaVersion().
        db->exec(u"UPDATE versao_banco SET vb_versao = vb_versao - 1"_s);
    }
    // An operator-role user on this file; its name, CX02, must appear in the refusal message.
    const ConnectionSettings station = stationUser(*m_server, file, u"CX02"_s, operador);
    // Each call attaches anew as the owner, so the count never depends on a station's rights or on
    // a connection kept open.
    const auto events = [this, &file] {
        return Database::attach(m_server->settings(file))
            ->queryOne(u"SELECT COUNT(*) AS n FROM caixa_jornal"_s)
            ->toInt(u"n");
    };
    const qint64 eventsBefore = events();
    QTemporaryDir backups;
    // The same options serve the station's attempt and the owner's, so only the account differs
    // between the two.
    schema::UpgradeOptions options;
    options.station = u"CAIXA-1"_s;
    options.backupFolder = backups.path();
    options.othersGraceSeconds = 0;
    options.busyWaitSeconds = 0;
    try {
        // The station's attempt must end in an UpgradeError of kind Refused; no throw, or another
        // kind, fails the test.
        schema::upgrade(station, options);
        QFAIL("a station user upgraded the database");
    } catch (const schema::UpgradeError& e) {
        QCOMPARE(e.kind(), schema::UpgradeError::Kind::Refused);
        QVERIFY2(e.message().contains(u"Peça ao administrador que execute orv-caixa-admin upgrade-db"_s),
                 qPrintable(e.message()));
        QVERIFY2(e.message().contains(u"CX02"_s), qPrintable(e.message()));
        QVERIFY2(e.message().contains(u"Nada foi gravado"_s), qPrintable(e.message()));
    }
    // An empty backup folder, the unchanged version and the unchanged journal together show the
    // refusal came before any step wrote.
    QVERIFY(QDir(backups.path()).isEmpty());
    QCOMPARE(schema::readVersion(*Database::attach(m_server->settings(file))).version,
             schema::programSchemaVersion() - 1);
    QCOMPARE(events(), eventsBefore);

    // The owner upgrades; the step is recorded in the journal, and the station goes on appending to it.
    const schema::UpgradeReport report = schema::upgrade(m_server->settings(file), options);
    // One entry, the program's own version, because the file was one step behind.
    QCOMPARE(report.applied, QList<int>{schema::programSchemaVersion()});
    // The owner's upgrade adds exactly one journal event.
    QCOMPARE(events(), eventsBefore + 1);
    auto cashier = Database::attach(station);
    QCOMPARE(schema::readVersion(*cashier).state, schema::State::Current);
    // A fresh station connection after the upgrade may still append to the journal and still
    // cannot delete from it, so the upgrade kept the station's rights.
    QVERIFY(!refusal(*cashier, u"INSERT INTO caixa_jornal SELECT * FROM caixa_jornal WHERE 1 = 0"_s));
    QVERIFY(refusal(*cashier, u"DELETE FROM caixa_jornal"_s));
}

void TestStationRoles::anUpgradedDatabaseGrantsWhatANewOneGrants()
{
    QTemporaryDir folder;
    QTemporaryDir backups;
    // Only a file path inside a temporary folder is set.
    ConnectionSettings old;
    old.database = folder.filePath(u"ORV.FDB"_s);
    // The file starts as released schema 1, run as a script, and is then upgraded to the program's
    // version.
    runSqlScript(*Database::create(old), releasedSchema(1));
    schema::UpgradeOptions options;
    options.station = u"CAIXA-1"_s;
    options.backupFolder = backups.path();
    options.othersGraceSeconds = 0;
    schema::upgrade(old, options);
    TestDatabase fresh;
    const QStringList expected = privileges(fresh.db());
    // Requiring more than 100 lines stops two empty, or nearly empty, lists from comparing equal
    // without proving anything.
    QVERIFY(expected.size() > 100);
    // Sorted lines make the comparison blind to grant order; a right missing or extra after the
    // upgrade shows up as a differing line.
    QCOMPARE(privileges(*Database::attach(old)), expected);
}

QTEST_GUILESS_MAIN(TestStationRoles)
#include "tst_stationroles.moc"
