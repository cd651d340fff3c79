#include "data/SchemaVersions.h"

#include "common/Clock.h"
#include "data/DatabaseAccount.h"
#include "data/Journal.h"
#include "data/JournalBaseline.h"
#include "data/SchemaScript.h"
#include "data/Services.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace orv::schema {

namespace {

// What a version-1 database holds: a database that lacks any of it is not one of ours.
const QStringList firstTables{u"CAIXA_LANCAMENTOS"_s,
                              u"CAIXA_LOTES"_s,
                              u"CAIXA_ABERTO"_s,
                              u"ATIVOS"_s,
                              u"ACESSOS"_s,
                              u"CONTROLE"_s,
                              u"BANCOS"_s,
                              u"OPERADORES"_s,
                              u"CAIXA_RECEITAS"_s,
                              u"TRIBUTOS_RECEITA"_s,
                              u"CAIXA_RESUMO_LANCTOS"_s,
                              u"CAIXA_PAGTOS"_s,
                              u"FERIADOS"_s,
                              u"INDICES"_s,
                              u"ANISTIA_CONTROLE"_s,
                              u"CAIXA_ARREC"_s,
                              u"CAIXA_PARCTOS_CANCELADOS"_s};
const QStringList firstProcedures{
    u"RESUMO_LANCTOS_SOMA"_s, u"RESUMO_LOTE_MOVIMENTOS"_s, u"CAIXA_RESUMO"_s,        u"TOTAL_DISCRIMINADO"_s,
    u"RESUMO_KVL"_s,          u"TOTAL_LANCTOS_HULB"_s,     u"GERA_RELATORIO_HULB"_s, u"FU_COPY"_s};

// The version tables themselves, for a database made before them; the same as in db/schema.sql.
const QStringList versionTables{uR"(CREATE TABLE versao_banco (
    vb_versao          INTEGER NOT NULL,
    vb_data            TIMESTAMP NOT NULL,
    vb_programa        VARCHAR(20) NOT NULL,
    vb_estacao         VARCHAR(60),
    vb_programa_minimo VARCHAR(20) NOT NULL,
    vb_descricao       VARCHAR(200),
    CONSTRAINT pk_versao_banco PRIMARY KEY (vb_versao)
))"_s,
                                uR"(CREATE TABLE versao_banco_trava (
    vbt_codigo INTEGER NOT NULL,
    CONSTRAINT pk_versao_banco_trava PRIMARY KEY (vbt_codigo)
))"_s};

// Released steps: never edit one; a change to the schema is a new step at the end, with db/schema.sql
// changed to match.
const QList<Step> releasedSteps{
    {2,
     u"tabelas da conferência do caixa no fechamento"_s,
     u"0.1"_s,
     {uR"(CREATE TABLE controle_conferencia (
    ctc_codigo   INTEGER NOT NULL,
    ctc_conferir CHAR(1) NOT NULL,
    CONSTRAINT pk_controle_conferencia PRIMARY KEY (ctc_codigo)
))"_s,
      uR"(CREATE TABLE caixa_conferencia (
    ccf_caixa        INTEGER NOT NULL,
    ccf_operador     INTEGER NOT NULL,
    ccf_data         DATE NOT NULL,
    ccf_seq          INTEGER NOT NULL,
    ccf_qtd_200      INTEGER DEFAULT 0 NOT NULL,
    ccf_qtd_100      INTEGER DEFAULT 0 NOT NULL,
    ccf_qtd_50       INTEGER DEFAULT 0 NOT NULL,
    ccf_qtd_20       INTEGER DEFAULT 0 NOT NULL,
    ccf_qtd_10       INTEGER DEFAULT 0 NOT NULL,
    ccf_qtd_5        INTEGER DEFAULT 0 NOT NULL,
    ccf_qtd_2        INTEGER DEFAULT 0 NOT NULL,
    ccf_qtd_m100     INTEGER DEFAULT 0 NOT NULL,
    ccf_qtd_m050     INTEGER DEFAULT 0 NOT NULL,
    ccf_qtd_m025     INTEGER DEFAULT 0 NOT NULL,
    ccf_qtd_m010     INTEGER DEFAULT 0 NOT NULL,
    ccf_qtd_m005     INTEGER DEFAULT 0 NOT NULL,
    ccf_vr_cheques   NUMERIC(18,2) DEFAULT 0 NOT NULL,
    ccf_vr_esperado  NUMERIC(18,2) NOT NULL,
    ccf_vr_contado   NUMERIC(18,2) NOT NULL,
    ccf_vr_diferenca NUMERIC(18,2) NOT NULL,
    ccf_motivo       VARCHAR(200),
    ccf_usuario      VARCHAR(60),
    ccf_data_conf    DATE NOT NULL,
    ccf_hora_conf    VARCHAR(10) NOT NULL,
    CONSTRAINT pk_caixa_conferencia PRIMARY KEY (ccf_caixa, ccf_operador, ccf_data, ccf_seq)
))"_s,
      u"CREATE INDEX ix_ccf_data ON caixa_conferencia (ccf_data)"_s},
     {}},
    {3,
     u"diário de eventos assinado (caixa_jornal)"_s,
     u"0.2"_s,
     {uR"(CREATE TABLE caixa_jornal (
    cj_cadeia     VARCHAR(40) NOT NULL,
    cj_numero     INTEGER NOT NULL,
    cj_tipo       VARCHAR(20) NOT NULL,
    cj_formato    SMALLINT NOT NULL,
    cj_instante   TIMESTAMP NOT NULL,
    cj_caixa      INTEGER,
    cj_operador   INTEGER,
    cj_data       DATE,
    cj_sequencia  INTEGER,
    cj_conteudo   VARCHAR(8000) NOT NULL,
    cj_anterior   CHAR(64),
    cj_hash       CHAR(64) NOT NULL,
    cj_chave      CHAR(16) NOT NULL,
    cj_assinatura CHAR(128) NOT NULL,
    CONSTRAINT pk_caixa_jornal PRIMARY KEY (cj_cadeia, cj_numero) USING DESC INDEX pk_caixa_jornal
))"_s,
      uR"(CREATE TABLE caixa_jornal_chave (
    cjc_chave      CHAR(16) NOT NULL,
    cjc_numero     INTEGER NOT NULL,
    cjc_fechamento INTEGER,
    CONSTRAINT pk_caixa_jornal_chave PRIMARY KEY (cjc_chave)
))"_s,
      u"CREATE EXCEPTION e_caixa_jornal 'O diário de eventos só recebe eventos novos: nenhum é alterado ou "
      u"removido.'"_s,
      uR"(CREATE TRIGGER caixa_jornal_so_inclusao FOR caixa_jornal BEFORE UPDATE OR DELETE AS
BEGIN
    EXCEPTION e_caixa_jornal;
END)"_s},
     {}},
    {4,
     u"PIX no caixa: parâmetros do recebedor e pagamentos recebidos"_s,
     u"0.2"_s,
     {uR"(CREATE TABLE pix_parametros (
    pxp_codigo     INTEGER NOT NULL,
    pxp_tipo_chave CHAR(1) NOT NULL,
    pxp_chave      VARCHAR(77) NOT NULL,
    pxp_nome       VARCHAR(25) NOT NULL,
    pxp_cidade     VARCHAR(15) NOT NULL,
    CONSTRAINT pk_pix_parametros PRIMARY KEY (pxp_codigo),
    CONSTRAINT ck_pix_parametros_um CHECK (pxp_codigo = 1)
))"_s,
      uR"(CREATE TABLE caixa_pix (
    cpx_caixa     INTEGER NOT NULL,
    cpx_operador  INTEGER NOT NULL,
    cpx_data      DATE NOT NULL,
    cpx_sequencia INTEGER NOT NULL,
    cpx_txid      VARCHAR(25) NOT NULL,
    cpx_valor     NUMERIC(18,2) NOT NULL,
    cpx_recebido  TIMESTAMP NOT NULL,
    CONSTRAINT pk_caixa_pix PRIMARY KEY (cpx_caixa, cpx_operador, cpx_data, cpx_sequencia),
    CONSTRAINT uq_caixa_pix_txid UNIQUE (cpx_txid)
))"_s,
      u"CREATE INDEX ix_cpx_data ON caixa_pix (cpx_data)"_s},
     {}},
    {5,
     u"marcos do diário enviados para fora e registro das alterações do banco"_s,
     u"0.3"_s,
     {uR"(CREATE TABLE controle_marcos (
    cmc_codigo    INTEGER NOT NULL,
    cmc_intervalo INTEGER DEFAULT 5 NOT NULL,
    cmc_email     VARCHAR(200),
    CONSTRAINT pk_controle_marcos PRIMARY KEY (cmc_codigo),
    CONSTRAINT ck_controle_marcos_um CHECK (cmc_codigo = 1),
    CONSTRAINT ck_controle_marcos_intervalo CHECK (cmc_intervalo BETWEEN 1 AND 1440)
))"_s,
      uR"(CREATE TABLE caixa_jornal_ddl (
    cjd_numero      BIGINT NOT NULL,
    cjd_instante    TIMESTAMP NOT NULL,
    cjd_usuario     VARCHAR(63),
    cjd_papel       VARCHAR(63),
    cjd_evento      VARCHAR(63),
    cjd_objeto      VARCHAR(63),
    cjd_etapa       VARCHAR(10),
    cjd_sql         BLOB SUB_TYPE TEXT,
    CONSTRAINT pk_caixa_jornal_ddl PRIMARY KEY (cjd_numero)
))"_s,
      u"CREATE SEQUENCE gen_caixa_jornal_ddl"_s,
      u"CREATE EXCEPTION e_caixa_jornal_ddl 'O registro de alterações do banco só recebe linhas novas: nenhuma é "
      u"alterada ou removida.'"_s,
      uR"(CREATE TRIGGER caixa_jornal_ddl_so_inclusao FOR caixa_jornal_ddl BEFORE UPDATE OR DELETE AS
BEGIN
    EXCEPTION e_caixa_jornal_ddl;
END)"_s,
      uR"(CREATE TRIGGER caixa_jornal_ddl_registro BEFORE ANY DDL STATEMENT AS
    DECLARE VARIABLE texto BLOB SUB_TYPE TEXT;
BEGIN
    IF (RDB$GET_CONTEXT('DDL_TRIGGER', 'DDL_EVENT') NOT LIKE '% USER') THEN
        texto = RDB$GET_CONTEXT('DDL_TRIGGER', 'SQL_TEXT');
    INSERT INTO caixa_jornal_ddl (cjd_numero, cjd_instante, cjd_usuario, cjd_papel, cjd_evento, cjd_objeto,
                                  cjd_etapa, cjd_sql)
    VALUES (NEXT VALUE FOR gen_caixa_jornal_ddl, CURRENT_TIMESTAMP, CURRENT_USER, CURRENT_ROLE,
            RDB$GET_CONTEXT('DDL_TRIGGER', 'DDL_EVENT'), RDB$GET_CONTEXT('DDL_TRIGGER', 'OBJECT_NAME'),
            RDB$GET_CONTEXT('USER_SESSION', 'ORV_ETAPA'), :texto);
END)"_s},
     {},
     // The rows the journal found when it took over are sealed as they stand.
     [](Database& db) { journal::sealBaseline(db); }},
    // Stations attach as users of their own holding one of these roles; the objects stay the owner's. The
    // engine runs triggers and procedures with the caller's rights, so each is granted what it touches and
    // a role needs only what its windows run.
    {6,
     u"papéis das estações (CAIXA_OPERADOR, CAIXA_SUPERVISOR) e seus direitos"_s,
     u"0.3"_s,
     {u"CREATE ROLE caixa_operador"_s,
      u"CREATE ROLE caixa_supervisor"_s,
      u"GRANT EXECUTE ON PROCEDURE resumo_lanctos_soma TO TRIGGER caixa_lancamentos_resumo"_s,
      u"GRANT SELECT, INSERT, UPDATE, DELETE ON caixa_resumo_lanctos TO PROCEDURE resumo_lanctos_soma"_s,
      u"GRANT SELECT ON caixa_resumo_lanctos TO PROCEDURE resumo_lote_movimentos"_s,
      u"GRANT SELECT ON caixa_receitas TO PROCEDURE resumo_lote_movimentos"_s,
      u"GRANT EXECUTE ON PROCEDURE resumo_lote_movimentos TO PROCEDURE caixa_resumo"_s,
      u"GRANT EXECUTE ON PROCEDURE resumo_lote_movimentos TO PROCEDURE total_discriminado"_s,
      u"GRANT EXECUTE ON PROCEDURE resumo_lote_movimentos TO PROCEDURE resumo_kvl"_s,
      u"GRANT EXECUTE ON PROCEDURE resumo_lote_movimentos TO PROCEDURE total_lanctos_hulb"_s,
      u"GRANT SELECT ON caixa_receitas TO PROCEDURE total_lanctos_hulb"_s,
      u"GRANT SELECT ON controle TO PROCEDURE gera_relatorio_hulb"_s,
      u"GRANT SELECT ON caixa_lancamentos TO PROCEDURE gera_relatorio_hulb"_s,
      u"GRANT SELECT ON caixa_receitas TO PROCEDURE gera_relatorio_hulb"_s,
      u"GRANT USAGE ON EXCEPTION e_caixa_jornal TO TRIGGER caixa_jornal_so_inclusao"_s,
      u"GRANT INSERT ON caixa_jornal_ddl TO TRIGGER caixa_jornal_ddl_registro"_s,
      u"GRANT USAGE ON SEQUENCE gen_caixa_jornal_ddl TO TRIGGER caixa_jornal_ddl_registro"_s,
      u"GRANT USAGE ON EXCEPTION e_caixa_jornal_ddl TO TRIGGER caixa_jornal_ddl_so_inclusao"_s,
      u"GRANT SELECT, INSERT, UPDATE (cla_estorno, cla_pagto, cla_vr_troco, cla_vr_cheque, cla_vr_dinheiro, "
      u"cla_vr_pago, cla_qtd_acm, cla_acumulo, cla_vr_acm, cla_barra, cla_codigo, cla_unidade, cla_tributo, "
      u"cla_sub_trib, cla_parcela, cla_ano, cla_nro_guia, cla_ano_guia, cla_sis_guia, cla_ficha, "
      u"cla_empenho, cla_subemp, cla_banco_pgto, cla_artcx, cla_nossonro, cla_codcedente) ON caixa_lancamentos "
      u"TO ROLE caixa_operador"_s,
      u"GRANT SELECT, INSERT, DELETE ON caixa_aberto TO ROLE caixa_operador"_s,
      u"GRANT SELECT ON caixa_resumo_lanctos TO ROLE caixa_operador"_s,
      u"GRANT SELECT, INSERT ON caixa_pagtos TO ROLE caixa_operador"_s,
      u"GRANT SELECT, INSERT ON caixa_conferencia TO ROLE caixa_operador"_s,
      u"GRANT SELECT, INSERT ON caixa_jornal TO ROLE caixa_operador"_s,
      u"GRANT SELECT, INSERT, UPDATE (cjc_fechamento) ON caixa_jornal_chave TO ROLE caixa_operador"_s,
      u"GRANT SELECT, INSERT ON caixa_pix TO ROLE caixa_operador"_s,
      u"GRANT SELECT ON caixa_arrec TO ROLE caixa_operador"_s,
      u"GRANT SELECT ON caixa_parctos_cancelados TO ROLE caixa_operador"_s,
      u"GRANT SELECT, INSERT, DELETE ON ativos TO ROLE caixa_operador"_s,
      u"GRANT SELECT, INSERT ON acessos TO ROLE caixa_operador"_s,
      u"GRANT SELECT ON versao_banco TO ROLE caixa_operador"_s,
      u"GRANT SELECT, INSERT, UPDATE (clo_situacao, clo_data_fecha, clo_hora_fecha) ON caixa_lotes TO ROLE "
      u"caixa_operador"_s,
      u"GRANT SELECT ON controle_conferencia TO ROLE caixa_operador"_s,
      u"GRANT SELECT ON pix_parametros TO ROLE caixa_operador"_s,
      u"GRANT SELECT, UPDATE (ct_ano) ON controle TO ROLE caixa_operador"_s,
      u"GRANT SELECT ON controle_marcos TO ROLE caixa_operador"_s,
      u"GRANT SELECT, INSERT, UPDATE (tr_cod_receita) ON tributos_receita TO ROLE caixa_operador"_s,
      u"GRANT SELECT ON bancos TO ROLE caixa_operador"_s,
      u"GRANT SELECT ON operadores TO ROLE caixa_operador"_s,
      u"GRANT SELECT ON caixa_receitas TO ROLE caixa_operador"_s,
      u"GRANT SELECT ON feriados TO ROLE caixa_operador"_s,
      u"GRANT SELECT ON indices TO ROLE caixa_operador"_s,
      u"GRANT SELECT ON anistia_controle TO ROLE caixa_operador"_s,
      u"GRANT EXECUTE ON PROCEDURE caixa_resumo TO ROLE caixa_operador"_s,
      u"GRANT EXECUTE ON PROCEDURE total_discriminado TO ROLE caixa_operador"_s,
      u"GRANT EXECUTE ON PROCEDURE resumo_kvl TO ROLE caixa_operador"_s,
      u"GRANT EXECUTE ON PROCEDURE total_lanctos_hulb TO ROLE caixa_operador"_s,
      u"GRANT EXECUTE ON PROCEDURE gera_relatorio_hulb TO ROLE caixa_operador"_s,
      u"GRANT SELECT, INSERT, UPDATE (cla_estorno, cla_pagto, cla_vr_troco, cla_vr_cheque, cla_vr_dinheiro, "
      u"cla_vr_pago, cla_qtd_acm, cla_acumulo, cla_vr_acm, cla_barra, cla_codigo, cla_unidade, cla_tributo, "
      u"cla_sub_trib, cla_parcela, cla_ano, cla_nro_guia, cla_ano_guia, cla_sis_guia, cla_ficha, "
      u"cla_empenho, cla_subemp, cla_banco_pgto, cla_artcx, cla_nossonro, cla_codcedente) ON caixa_lancamentos "
      u"TO ROLE caixa_supervisor"_s,
      u"GRANT SELECT, INSERT, DELETE ON caixa_aberto TO ROLE caixa_supervisor"_s,
      u"GRANT SELECT ON caixa_resumo_lanctos TO ROLE caixa_supervisor"_s,
      u"GRANT SELECT, INSERT ON caixa_pagtos TO ROLE caixa_supervisor"_s,
      u"GRANT SELECT, INSERT ON caixa_conferencia TO ROLE caixa_supervisor"_s,
      u"GRANT SELECT, INSERT ON caixa_jornal TO ROLE caixa_supervisor"_s,
      u"GRANT SELECT, INSERT, UPDATE (cjc_fechamento) ON caixa_jornal_chave TO ROLE caixa_supervisor"_s,
      u"GRANT SELECT, INSERT ON caixa_pix TO ROLE caixa_supervisor"_s,
      u"GRANT SELECT ON caixa_arrec TO ROLE caixa_supervisor"_s,
      u"GRANT SELECT ON caixa_parctos_cancelados TO ROLE caixa_supervisor"_s,
      u"GRANT SELECT, INSERT, DELETE ON ativos TO ROLE caixa_supervisor"_s,
      u"GRANT SELECT, INSERT ON acessos TO ROLE caixa_supervisor"_s,
      u"GRANT SELECT ON versao_banco TO ROLE caixa_supervisor"_s,
      u"GRANT SELECT, INSERT, UPDATE (clo_situacao, clo_data_fecha, clo_hora_fecha, clo_reaberto) ON "
      u"caixa_lotes TO ROLE caixa_supervisor"_s,
      u"GRANT SELECT, INSERT, UPDATE ON controle_conferencia TO ROLE caixa_supervisor"_s,
      u"GRANT SELECT, INSERT, DELETE ON pix_parametros TO ROLE caixa_supervisor"_s,
      u"GRANT SELECT, INSERT, UPDATE, DELETE ON controle TO ROLE caixa_supervisor"_s,
      u"GRANT SELECT, INSERT, UPDATE ON controle_marcos TO ROLE caixa_supervisor"_s,
      u"GRANT SELECT ON caixa_jornal_ddl TO ROLE caixa_supervisor"_s,
      u"GRANT SELECT, INSERT, UPDATE, DELETE ON bancos TO ROLE caixa_supervisor"_s,
      u"GRANT SELECT, INSERT, UPDATE, DELETE ON operadores TO ROLE caixa_supervisor"_s,
      u"GRANT SELECT, INSERT, UPDATE, DELETE ON caixa_receitas TO ROLE caixa_supervisor"_s,
      u"GRANT SELECT, INSERT, UPDATE, DELETE ON tributos_receita TO ROLE caixa_supervisor"_s,
      u"GRANT SELECT, INSERT, UPDATE, DELETE ON feriados TO ROLE caixa_supervisor"_s,
      u"GRANT SELECT, INSERT, UPDATE, DELETE ON indices TO ROLE caixa_supervisor"_s,
      u"GRANT SELECT, INSERT, UPDATE, DELETE ON anistia_controle TO ROLE caixa_supervisor"_s,
      u"GRANT EXECUTE ON PROCEDURE caixa_resumo TO ROLE caixa_supervisor"_s,
      u"GRANT EXECUTE ON PROCEDURE total_discriminado TO ROLE caixa_supervisor"_s,
      u"GRANT EXECUTE ON PROCEDURE resumo_kvl TO ROLE caixa_supervisor"_s,
      u"GRANT EXECUTE ON PROCEDURE total_lanctos_hulb TO ROLE caixa_supervisor"_s,
      u"GRANT EXECUTE ON PROCEDURE gera_relatorio_hulb TO ROLE caixa_supervisor"_s},
     {}},
    // The treasurer's panel learns of every commit that changes what it shows from an event the commit
    // posts; the triggers touch no table, so they need no grant. The limit above which a closing asks for a
    // supervisor is a table of its own: stations read it, the supervisor keeps it.
    {7,
     u"painel da tesouraria (aviso de gravação) e diferença máxima sem supervisor"_s,
     u"0.3"_s,
     {uR"(CREATE TABLE controle_supervisor (
    csu_codigo           INTEGER NOT NULL,
    csu_diferenca_maxima NUMERIC(18,2),
    CONSTRAINT pk_controle_supervisor PRIMARY KEY (csu_codigo),
    CONSTRAINT ck_controle_supervisor_um CHECK (csu_codigo = 1),
    CONSTRAINT ck_controle_supervisor_limite CHECK (csu_diferenca_maxima >= 0)
))"_s,
      uR"(CREATE TRIGGER caixa_lancamentos_painel FOR caixa_lancamentos
ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10
AS
BEGIN
    POST_EVENT 'ORV_PAINEL';
END)"_s,
      uR"(CREATE TRIGGER caixa_lotes_painel FOR caixa_lotes
ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10
AS
BEGIN
    POST_EVENT 'ORV_PAINEL';
END)"_s,
      uR"(CREATE TRIGGER caixa_conferencia_painel FOR caixa_conferencia
ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10
AS
BEGIN
    POST_EVENT 'ORV_PAINEL';
END)"_s,
      uR"(CREATE TRIGGER caixa_pix_painel FOR caixa_pix
ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10
AS
BEGIN
    POST_EVENT 'ORV_PAINEL';
END)"_s,
      u"GRANT SELECT ON controle_supervisor TO ROLE caixa_operador"_s,
      u"GRANT SELECT, INSERT, UPDATE, DELETE ON controle_supervisor TO ROLE caixa_supervisor"_s},
     {}},
};

// The version a database without VERSAO_BANCO is recorded at, with the program version that wrote it.
constexpr int firstVersion = 1;
const QString firstMinimumProgram = u"0.1"_s;

enum class ObjectKind
{
    Table,
    Index,
    Procedure,
    Trigger,
    Exception,
    Generator,
    Role
};

struct Target
{
    ObjectKind kind;
    QString name; // upper case
};

// What a CREATE statement makes; nullopt for anything else (which then always runs).
std::optional<Target> targetOf(const QString& statement)
{
    static const QRegularExpression create(
        uR"(^\s*CREATE\s+(?:(TABLE)|(?:UNIQUE\s+)?(?:ASC\w*\s+|DESC\w*\s+)?(INDEX)|(PROCEDURE)|(TRIGGER)|)"
        uR"((EXCEPTION)|(ROLE)|GENERATOR|SEQUENCE)\s+(\w+))"_s,
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = create.match(statement);
    if (!m.hasMatch())
        return std::nullopt;
    const QString name = m.captured(7).toUpper();
    if (m.hasCaptured(1))
        return Target{ObjectKind::Table, name};
    if (m.hasCaptured(2))
        return Target{ObjectKind::Index, name};
    if (m.hasCaptured(3))
        return Target{ObjectKind::Procedure, name};
    if (m.hasCaptured(4))
        return Target{ObjectKind::Trigger, name};
    if (m.hasCaptured(5))
        return Target{ObjectKind::Exception, name};
    if (m.hasCaptured(6))
        return Target{ObjectKind::Role, name};
    return Target{ObjectKind::Generator, name};
}

bool exists(Database& db, ObjectKind kind, const QString& name)
{
    static const char* const lookups[] = {
        "SELECT COUNT(*) AS n FROM rdb$relations WHERE rdb$relation_name = :p_nome",
        "SELECT COUNT(*) AS n FROM rdb$indices WHERE rdb$index_name = :p_nome",
        "SELECT COUNT(*) AS n FROM rdb$procedures WHERE rdb$procedure_name = :p_nome",
        "SELECT COUNT(*) AS n FROM rdb$triggers WHERE rdb$trigger_name = :p_nome",
        "SELECT COUNT(*) AS n FROM rdb$exceptions WHERE rdb$exception_name = :p_nome",
        "SELECT COUNT(*) AS n FROM rdb$generators WHERE rdb$generator_name = :p_nome",
        "SELECT COUNT(*) AS n FROM rdb$roles WHERE rdb$role_name = :p_nome",
    };
    const auto row = db.queryOne(QString::fromLatin1(lookups[int(kind)]), {{"p_nome", name}});
    return row && row->toInt(u"n") > 0;
}

// A table definition killed half-way leaves the pages of the table it made behind: invisible, but in the
// way of the next table the engine gives the same place, whose index then cannot be made ("cannot create
// index"). A placeholder table made and dropped in that place clears them.
void clearLeftovers(Database& db)
{
    const QString placeholder = u"ORV_REPARO"_s;
    if (exists(db, ObjectKind::Table, placeholder))
        db.exec(u"DROP TABLE "_s + placeholder);
    db.exec(u"CREATE TABLE "_s + placeholder + u" (x INTEGER)"_s);
    db.exec(u"DROP TABLE "_s + placeholder);
}

// Runs a definition unless what it makes is there; a station that made it meanwhile is as good.
void define(Database& db, const QString& statement)
{
    const std::optional<Target> target = targetOf(statement);
    for (int attempt = 1;; ++attempt) {
        if (target && exists(db, target->kind, target->name))
            return;
        try {
            db.exec(statement);
            return;
        } catch (const DatabaseError&) {
            if (!target)
                throw;
            if (exists(db, target->kind, target->name))
                return;
            if (attempt == 3 || target->kind != ObjectKind::Table)
                throw;
            clearLeftovers(db);
        }
    }
}

bool allDefined(Database& db, const Step& step)
{
    for (const QString& statement : step.definitions) {
        const std::optional<Target> target = targetOf(statement);
        if (target && !exists(db, target->kind, target->name))
            return false;
    }
    return true;
}

// An unrecorded database: version 1 when the first release's tables and procedures are all there, the
// highest step whose objects are all there on top of it (step 2 made by the program before versions were
// recorded).
Version recognise(Database& db)
{
    Version v;
    for (const QString& table : firstTables)
        if (!tableExists(db, table))
            v.missing << table;
    for (const QString& procedure : firstProcedures)
        if (!exists(db, ObjectKind::Procedure, procedure))
            v.missing << procedure;
    if (!v.missing.isEmpty())
        return v;
    v.version = firstVersion;
    v.minimumProgram = firstMinimumProgram;
    for (const Step& step : steps()) {
        if (step.version != v.version + 1 || !allDefined(db, step))
            break;
        v.version = step.version;
        v.minimumProgram = step.minimumProgram;
    }
    return v;
}

State stateOf(const Version& v)
{
    if (v.version == 0)
        return State::Unrecognised;
    if (compareProgramVersions(programVersion(), v.minimumProgram) < 0)
        return State::ProgramTooOld;
    if (!v.recorded || v.version < programSchemaVersion())
        return State::Older;
    return v.version == programSchemaVersion() ? State::Current : State::Newer;
}

// The upgrade's lock: row 1 of VERSAO_BANCO_TRAVA updated in a transaction that never commits, on an
// attachment of its own that does not wait. Whoever tries it meanwhile fails at once; a process that dies
// holding it releases it with its attachment.
class UpgradeLock
{
public:
    enum class Outcome
    {
        Taken,
        Busy,   // another station holds it
        Missing // no lock row (yet): the version tables are being made
    };
    static Outcome tryTake(const ConnectionSettings& settings, std::unique_ptr<UpgradeLock>& lock)
    {
        ConnectionSettings noWait = settings;
        noWait.waitForLocks = false;
        auto taken = std::unique_ptr<UpgradeLock>(new UpgradeLock(Database::attach(noWait)));
        try {
            if (taken->m_db->exec(
                    u"UPDATE versao_banco_trava SET vbt_codigo = vbt_codigo WHERE vbt_codigo = 1"_s) == 0)
                return Outcome::Missing;
        } catch (const DatabaseError& e) {
            if (e.isConflict())
                return Outcome::Busy;
            throw;
        }
        lock = std::move(taken);
        return Outcome::Taken;
    }
    qint64 id() { return attachmentId(*m_db); }

private:
    explicit UpgradeLock(std::unique_ptr<Database> db) : m_db(std::move(db)), m_scope(*m_db) {}
    std::unique_ptr<Database> m_db;
    WriteScope m_scope; // left uncommitted: rolled back when the lock goes
};

void sleepFor(int ms)
{
    QThread::msleep(ulong(ms));
}

QString sameServer(const QString& database, const QString& file)
{
    const QString path = databaseFileOf(database);
    return database.left(database.size() - path.size()) + file;
}

QList<QString> userTables(Database& db)
{
    QList<QString> tables;
    for (const Row& row : db.query(u"SELECT TRIM(rdb$relation_name) AS nome FROM rdb$relations "
                                   u"WHERE COALESCE(rdb$system_flag, 0) = 0 AND rdb$view_blr IS NULL "
                                   u"ORDER BY 1"_s))
        tables << row.toString(u"nome");
    return tables;
}

qint64 rowCount(Database& db, const QString& table)
{
    QString quoted = table;
    quoted.replace(u'"', u"\"\""_s);
    return db.queryOne(u"SELECT COUNT(*) AS n FROM \""_s + quoted + u"\""_s)->toInt(u"n");
}

QString failedMessage(const QString& what, const QString& backupFile, const QString& engineText)
{
    QString text = u"Não foi possível atualizar o banco de dados: "_s + what;
    if (!backupFile.isEmpty())
        text += u"\r\rA cópia de segurança feita antes da atualização está em:\r"_s + backupFile;
    if (!engineText.isEmpty())
        text += u"\r\rErro ocorrido:\r"_s + engineText;
    return text;
}

bool takenName(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// A backup is written under this name and takes its own only once complete: a run killed while it writes
// never leaves a part of a copy under a finished copy's name.
QString partialName(const QString& backupFile)
{
    return backupFile + u".parcial"_s;
}

// The finished copy flushed to the disk and renamed in place, its folder flushed too so that the new name
// lasts; the system's reason when it could not be.
std::optional<QString> putInPlace(const QString& partial, const QString& backupFile)
{
    const QByteArray from = QFile::encodeName(partial);
    if (const int fd = ::open(from.constData(), O_RDONLY | O_CLOEXEC); fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    if (::rename(from.constData(), QFile::encodeName(backupFile).constData()) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    const QByteArray folder = QFile::encodeName(QFileInfo(backupFile).absolutePath());
    if (const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    return std::nullopt;
}

void say(const UpgradeOptions& options, const QString& line)
{
    if (options.progress)
        options.progress(line);
}

// The backup, then a restore of it into a scratch database whose tables must hold as many rows as the
// live ones: a copy that cannot be read back is no copy. Nobody else is attached meanwhile.

QString backUpAndVerify(const ConnectionSettings& settings, Database& live, int from,
                        const UpgradeOptions& options)
{
    const QDir folder(options.backupFolder);
    // The scratch copy of a check that was cut short, and the part of a copy whose backup was killed, hold
    // every receipt: they do not stay behind. Only the upgrade holding the lock gets here.
    for (const QString& left : folder.entryList(
             {u"ORV-versao*.FBK.verifica.fdb"_s, partialName(u"ORV-versao*.FBK"_s)}, QDir::Files))
        QFile::remove(folder.filePath(left));
    const QString name = upgradeBackupName(from, Clock::now());
    QString file = folder.filePath(name);
    // A second try within the same second keeps the first one's copy.
    for (int n = 2; takenName(file) || takenName(partialName(file)); ++n)
        file = folder.filePath(name.chopped(4) + u"-%1.FBK"_s.arg(n));
    say(options, u"Cópia de segurança em "_s + file);
    // A server on another machine writes into a folder this one cannot see, nor rename in: there the copy
    // is written under its own name, as the service alone can.
    const QString written = folder.exists() ? partialName(file) : file;
    try {
        runBackupService(settings, written, {});
        if (written != file)
            if (const std::optional<QString> problem = putInPlace(written, file))
                throw DatabaseError(
                    u"A cópia completa %1 não pôde ser renomeada para %2: %3"_s.arg(written, file, *problem),
                    u"backup"_s);
    } catch (const DatabaseError& e) {
        QFile::remove(written); // the name was free: what stands there is this run's half copy
        throw UpgradeError(
            UpgradeError::Kind::Failed,
            failedMessage(u"a cópia de segurança em "_s + file + u" falhou; nenhum passo foi aplicado."_s,
                          QString(), e.serverText()));
    }
    const QString scratch = file + u".verifica.fdb"_s;
    ConnectionSettings check = settings;
    check.database = sameServer(settings.database, scratch);
    QString problem;
    try {
        runRestoreService(check, file, {});
        QFile::setPermissions(scratch, QFileInfo(file).permissions());
        auto copy = Database::attach(check);
        for (const QString& table : userTables(live)) {
            const qint64 expected = rowCount(live, table);
            const qint64 found = rowCount(*copy, table);
            if (found != expected) {
                problem =
                    u"a tabela %1 tem %2 linhas no banco e %3 na cópia"_s.arg(table).arg(expected).arg(found);
                break;
            }
        }
        copy->drop();
    } catch (const DatabaseError& e) {
        problem = e.serverText();
    }
    QFile::remove(scratch);
    if (!problem.isEmpty())
        throw UpgradeError(
            UpgradeError::Kind::Failed,
            failedMessage(u"a cópia de segurança "_s + file +
                              u" não pôde ser lida de volta (ou o banco mudou durante a cópia); "
                              u"nenhum passo foi aplicado."_s,
                          QString(), problem));
    say(options, u"Cópia de segurança verificada: "_s + file);
    return file;
}

// A step applied, in the journal's global chain once the journal exists.
void recordStepEvent(Database& db, int version, const QString& description)
{
    journal::Journal& events = db.journal();
    events.forget(); // the step may have just made the journal
    if (!events.active())
        return;
    journal::Body body;
    body.field(u"versao"_s, version)
        .field(u"descricao"_s, description)
        .field(u"programa"_s, programVersion());
    try {
        events.append(journal::globalChain, journal::kind::schemaStep, {}, body);
    } catch (const journal::KeyError& e) {
        throw DatabaseError(e.message(), u"caixa_jornal"_s);
    }
}

void recordVersion(Database& db, int version, const QString& minimumProgram, const QString& description,
                   const QString& station)
{
    db.exec(u"INSERT INTO versao_banco (vb_versao, vb_data, vb_programa, vb_estacao, vb_programa_minimo, "
            u"vb_descricao) VALUES (:p_versao, CURRENT_TIMESTAMP, :p_programa, :p_estacao, :p_minimo, "
            u":p_descricao)"_s,
            {{"p_versao", version},
             {"p_programa", programVersion()},
             {"p_estacao", textOrNull(station.left(60))},
             {"p_minimo", minimumProgram},
             {"p_descricao", description.left(200)}});
}

// The version tables and the lock row, for a database made before them; each part skipped when there.
void createVersionTables(Database& db)
{
    for (const QString& statement : versionTables)
        define(db, statement);
    if (!db.queryOne(u"SELECT vbt_codigo FROM versao_banco_trava WHERE vbt_codigo = 1"_s)) {
        try {
            db.exec(u"INSERT INTO versao_banco_trava (vbt_codigo) VALUES (1)"_s);
        } catch (const DatabaseError& e) {
            if (!e.isUniqueViolation())
                throw;
        }
    }
}

// The version a database without one was recognised at, unless a station recorded it meanwhile.
void recordRecognised(Database& db, const Version& v, const QString& station, const QString& backupFile)
{
    try {
        WriteScope scope(db);
        if (!db.queryOne(u"SELECT FIRST 1 vb_versao FROM versao_banco"_s))
            recordVersion(db, v.version, v.minimumProgram, u"Versão reconhecida pelas tabelas do banco"_s,
                          station);
        scope.commit();
    } catch (const DatabaseError& e) {
        if (e.isUniqueViolation())
            return; // another station recorded it at the same moment
        throw UpgradeError(UpgradeError::Kind::Failed,
                           failedMessage(u"a versão %1 não pôde ser registrada."_s.arg(v.version), backupFile,
                                         e.serverText()));
    }
}

void createVersionTablesOrFail(Database& db)
{
    try {
        createVersionTables(db);
    } catch (const DatabaseError& e) {
        throw UpgradeError(
            UpgradeError::Kind::Failed,
            failedMessage(u"as tabelas de versão não puderam ser criadas."_s, QString(), e.serverText()));
    }
}

// Who must close the program, and who may upgrade instead.
QString othersMessage(int version, const QList<Attachment>& others)
{
    QStringList lines;
    for (const Attachment& a : others)
        if (!lines.contains(u"- "_s + a.describe()))
            lines << u"- "_s + a.describe(); // a process's attachments are one station
    const QString text =
        u"O banco de dados precisa ser atualizado da versão %1 para a versão %2, o que só pode ser feito sem "
        u"nenhuma outra conexão a ele. Estão conectados:\r%3\r\rFeche o ORV - CAIXA nessas estações e abra-o "
        u"de novo nesta, que fará a atualização, ou peça ao administrador que execute "
        u"'orv-caixa-admin upgrade-db'. Nada foi gravado."_s;
    return text.arg(version).arg(programSchemaVersion()).arg(lines.join(u'\r'));
}

} // namespace

int programSchemaVersion()
{
    return steps().isEmpty() ? firstVersion : steps().last().version;
}

QString programVersion()
{
    return QStringLiteral(ORV_PROGRAM_VERSION);
}

int compareProgramVersions(const QString& a, const QString& b)
{
    const QStringList left = a.trimmed().split(u'.');
    const QStringList right = b.trimmed().split(u'.');
    for (qsizetype i = 0; i < std::max(left.size(), right.size()); ++i) {
        const qint64 x = left.value(i).toLongLong();
        const qint64 y = right.value(i).toLongLong();
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

const QList<Step>& steps()
{
    return releasedSteps;
}

const QStringList& versionTableDefinitions()
{
    return versionTables;
}

Version readVersion(Database& db)
{
    Version v;
    if (tableExists(db, u"VERSAO_BANCO"_s)) {
        const auto row = db.queryOne(u"SELECT FIRST 1 vb_versao, vb_programa_minimo FROM versao_banco "
                                     u"ORDER BY vb_versao DESC"_s);
        if (row) {
            v.version = int(row->toInt(u"vb_versao"));
            v.minimumProgram = row->toString(u"vb_programa_minimo").trimmed();
            v.recorded = true;
        }
    }
    if (!v.recorded) {
        const Version found = recognise(db);
        v.version = found.version;
        v.minimumProgram = found.minimumProgram;
        v.missing = found.missing;
    }
    v.state = stateOf(v);
    return v;
}

QString tooOldMessage(const Version& version)
{
    const QString text =
        u"Este programa (versão %1) é mais antigo do que o banco de dados permite: o banco está na versão %2 "
        u"do esquema e só aceita gravações de programas a partir da versão %3.\r\rInstale nesta estação a "
        u"versão atual do ORV - CAIXA. Nada foi gravado no banco de dados."_s;
    return text.arg(programVersion()).arg(version.version).arg(version.minimumProgram);
}

QString unrecognisedMessage(const QString& database, const Version& version)
{
    const QString text =
        u"O banco de dados %1 não é um banco do ORV - CAIXA que este programa saiba atualizar: faltam %2.\r\r"
        u"Verifique o banco configurado (CaixaBD no arquivo caixa.ini). Nada foi gravado."_s;
    return text.arg(database, version.missing.join(u", "_s));
}

namespace {

// The schema step the attachment's DDL belongs to, as the DDL record stores it (nullopt: none).
void markStep(Database& db, std::optional<int> version)
{
    db.query(u"SELECT RDB$SET_CONTEXT('USER_SESSION', 'ORV_ETAPA', :p_etapa) AS a FROM rdb$database"_s,
             {{"p_etapa", version ? SqlValue(QString::number(*version)) : SqlValue()}});
}

} // namespace

void createSchema(Database& db, const QString& station)
{
    db.query(u"SELECT RDB$SET_CONTEXT('USER_SESSION', 'ORV_PROGRAMA', :p_programa) AS a, "
             u"RDB$SET_CONTEXT('USER_SESSION', 'ORV_ESTACAO', :p_estacao) AS b FROM rdb$database"_s,
             {{"p_programa", programVersion()}, {"p_estacao", textOrNull(station.left(60))}});
    markStep(db, programSchemaVersion());
    runSqlScript(db, builtInScript(u"schema"_s));
    markStep(db, std::nullopt);
    WriteScope scope(db);
    recordStepEvent(db, programSchemaVersion(), u"Banco de dados novo"_s);
    scope.commit();
}

QString Attachment::describe() const
{
    QStringList parts;
    parts << (host.isEmpty() ? u"nesta máquina"_s : u"estação "_s + host);
    if (!process.isEmpty())
        parts << u"programa "_s + QFileInfo(process).fileName();
    if (pid > 0)
        parts << u"processo %1"_s.arg(pid);
    if (!user.isEmpty())
        parts << u"usuário "_s + user;
    return parts.join(u", "_s);
}

bool tableExists(Database& db, const QString& table)
{
    return exists(db, ObjectKind::Table, table);
}

qint64 attachmentId(Database& db)
{
    return db.queryOne(u"SELECT CURRENT_CONNECTION AS id FROM rdb$database"_s)->toInt(u"id");
}

QList<Attachment> otherAttachments(Database& db, const QList<qint64>& ownIds)
{
    QList<Attachment> others;
    const Rows rows = db.query(u"SELECT mon$attachment_id AS id, TRIM(mon$user) AS usuario, "
                               u"mon$remote_address AS endereco, mon$remote_process AS processo, "
                               u"mon$remote_pid AS pid FROM mon$attachments "
                               u"WHERE mon$attachment_id <> CURRENT_CONNECTION "
                               u"AND COALESCE(mon$system_flag, 0) = 0 ORDER BY mon$attachment_id"_s);
    for (const Row& row : rows) {
        if (ownIds.contains(row.toInt(u"id")))
            continue;
        others.append({row.toString(u"usuario"), row.toString(u"endereco").trimmed(),
                       row.toString(u"processo").trimmed(), row.toInt(u"pid")});
    }
    return others;
}

UpgradeError::UpgradeError(Kind kind, const QString& message, QList<Attachment> others)
    : std::runtime_error(message.toStdString()), m_kind(kind), m_message(message), m_others(std::move(others))
{
}

QString upgradeBackupFolder(const QString& database, const QString& localFolder)
{
    if (!Database::isRemote(database))
        return localFolder;
    return QFileInfo(databaseFileOf(database)).path();
}

QString upgradeBackupName(int from, const QDateTime& when)
{
    return u"ORV-versao%1-%2.FBK"_s.arg(from).arg(when.toString(u"yyyyMMdd-HHmmss"_s));
}

namespace {

// The database as an upgrade holds it: its lock taken, nobody else attached, at `version`.
struct SoleAccess
{
    std::unique_ptr<Database> db;
    std::unique_ptr<UpgradeLock> lock;
    Version version;
};

// The two waits before an upgrade, each said once and bounded: for another station's upgrade to end, and for
// the other attachments to leave, given their whole grace again after each wait for the lock.
class Waits
{
    using Clock = std::chrono::steady_clock; // time waited, not the time of day

public:
    explicit Waits(const UpgradeOptions& options)
        : m_options(options), m_busyUntil(Clock::now() + std::chrono::seconds(options.busyWaitSeconds)),
          m_othersUntil(Clock::now() + std::chrono::seconds(options.othersGraceSeconds))
    {
    }

    void forTheLock()
    {
        if (!m_saidBusy)
            say(m_options, u"Outra estação está atualizando o banco de dados; aguardando que termine."_s);
        m_saidBusy = true;
        if (Clock::now() >= m_busyUntil)
            throw UpgradeError(UpgradeError::Kind::Busy,
                               u"O banco de dados está sendo atualizado por outra estação e a atualização "
                               u"não terminou a tempo.\r\rTente novamente em alguns minutos."_s);
        sleepFor(1000);
        m_othersUntil = Clock::now() + std::chrono::seconds(m_options.othersGraceSeconds);
    }

    // A station that is starting sees the upgrade and leaves at once; one that stays is working.
    void forOthersToLeave(int version, const QList<Attachment>& others)
    {
        if (!m_saidOthers)
            say(m_options,
                u"Há outras conexões ao banco de dados; aguardando alguns segundos que se encerrem."_s);
        m_saidOthers = true;
        if (Clock::now() >= m_othersUntil)
            throw UpgradeError(UpgradeError::Kind::OthersAttached, othersMessage(version, others), others);
        sleepFor(200 + int(QRandomGenerator::global()->bounded(600)));
    }

private:
    const UpgradeOptions& m_options;
    const Clock::time_point m_busyUntil;
    Clock::time_point m_othersUntil;
    bool m_saidBusy = false;
    bool m_saidOthers = false;
};

// The database's version when it is one to upgrade; nullopt when there is nothing to do. What this program
// must not upgrade, or whoever attached must not, is refused.
std::optional<Version> versionToUpgrade(Database& db, const ConnectionSettings& settings,
                                        UpgradeReport& report)
{
    const Version v = readVersion(db);
    report.from = report.to = v.version;
    if (v.state == State::ProgramTooOld)
        throw UpgradeError(UpgradeError::Kind::Refused, tooOldMessage(v));
    if (v.state == State::Unrecognised)
        throw UpgradeError(UpgradeError::Kind::Refused, unrecognisedMessage(settings.database, v));
    if (v.state != State::Older)
        return std::nullopt;
    if (const auto refusal = account::ownerOnlyRefusal(db, u"atualizar o banco de dados"_s, u"upgrade-db"_s))
        throw UpgradeError(UpgradeError::Kind::Refused, *refusal);
    return v;
}

// Attaches until the database is this upgrade's alone; nullopt when, meanwhile, it turned out to need no
// step: already current, or only its version to record (two new tables and a row, which stations at work
// never see).
std::optional<SoleAccess> waitForSoleAccess(const ConnectionSettings& settings, const UpgradeOptions& options,
                                            UpgradeReport& report)
{
    Waits waits(options);
    for (;;) {
        SoleAccess access{Database::attach(settings), nullptr, {}};
        const std::optional<Version> v = versionToUpgrade(*access.db, settings, report);
        if (!v)
            return std::nullopt;
        if (!v->recorded && v->version == programSchemaVersion()) {
            createVersionTablesOrFail(*access.db);
            recordRecognised(*access.db, *v, options.station, QString());
            report.recordedNow = true;
            say(options, u"Versão %1 registrada."_s.arg(v->version));
            return std::nullopt;
        }

        // The lock first, whenever its table is there: a station that finds it taken waits for the upgrade
        // outside the database, where the upgrading station cannot see it.
        if (tableExists(*access.db, u"VERSAO_BANCO_TRAVA"_s) &&
            UpgradeLock::tryTake(settings, access.lock) == UpgradeLock::Outcome::Busy) {
            access.db.reset();
            waits.forTheLock();
            continue;
        }
        QList<qint64> own{attachmentId(*access.db)};
        if (access.lock)
            own << access.lock->id();
        if (const QList<Attachment> others = otherAttachments(*access.db, own); !others.isEmpty()) {
            access.lock.reset();
            access.db.reset();
            waits.forOthersToLeave(v->version, others);
            continue;
        }
        if (!access.lock) {
            createVersionTablesOrFail(*access.db);
            if (UpgradeLock::tryTake(settings, access.lock) != UpgradeLock::Outcome::Taken)
                continue;
        }
        // Someone may have finished while we waited.
        access.version = readVersion(*access.db);
        report.from = report.to = access.version.version;
        if (access.version.state != State::Older)
            return std::nullopt;
        return access;
    }
}

// One step: its definitions, each committed so that what they make is seen by the data that follows, then its
// data, its own record, the version row and the step's event in one transaction. False when the step was
// found applied (by another station) and nothing was written.
bool applyStep(Database& db, const Step& step, const QString& station)
{
    markStep(db, step.version);
    for (const QString& statement : step.definitions)
        define(db, statement);
    WriteScope scope(db);
    // The version check is the last word: a step someone else applied is not applied again.
    const auto reached = db.queryOne(u"SELECT MAX(vb_versao) AS v FROM versao_banco"_s);
    if (reached && reached->toInt(u"v") >= step.version)
        return false;
    for (const QString& statement : step.data)
        db.exec(statement);
    if (step.record) {
        db.journal().forget(); // the step may have just made what the journal needs
        step.record(db);
    }
    recordVersion(db, step.version, step.minimumProgram, step.description, station);
    recordStepEvent(db, step.version, step.description);
    scope.commit();
    return true;
}

// The steps after `from`, in order; the first that fails stops the upgrade where the next one resumes.
void applySteps(Database& db, int from, const UpgradeOptions& options, UpgradeReport& report)
{
    for (const Step& step : steps()) {
        if (step.version <= from)
            continue;
        say(options, u"Passo %1: %2"_s.arg(step.version).arg(step.description));
        try {
            if (applyStep(db, step, options.station))
                report.applied << step.version;
        } catch (const DatabaseError& e) {
            throw UpgradeError(
                UpgradeError::Kind::Failed,
                failedMessage(u"o passo %1 (%2) falhou; a próxima atualização o completa."_s.arg(step.version)
                                  .arg(step.description),
                              report.backupFile, e.serverText()));
        }
        report.to = step.version;
        say(options, u"Passo %1 aplicado."_s.arg(step.version));
    }
}

} // namespace

UpgradeReport upgrade(const ConnectionSettings& settings, const UpgradeOptions& options)
{
    UpgradeReport report;
    const std::optional<SoleAccess> access = waitForSoleAccess(settings, options, report);
    if (!access)
        return report;
    Database& db = *access->db;
    const Version& v = access->version;

    say(options, u"Banco de dados na versão %1; este programa precisa da versão %2."_s.arg(v.version).arg(
                     programSchemaVersion()));
    report.backupFile = backUpAndVerify(settings, db, v.version, options);
    if (!v.recorded) {
        recordRecognised(db, v, options.station, report.backupFile);
        report.recordedNow = true;
        say(options, u"Versão %1 registrada."_s.arg(v.version));
    }
    applySteps(db, v.version, options, report);
    return report;
}

} // namespace orv::schema
