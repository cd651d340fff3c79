/*
 * Compares the journal's own database objects with what the schema version requires, and writes
 * one Portuguese line per difference. Each table's columns are read from the engine's system
 * tables as "NAME type length scale null" entries joined by '|', and the string is compared whole
 * with the constants. Triggers are read once into a map. Each expected trigger is checked for
 * presence, active state, relation, type and normalized source, and no other trigger may act on a
 * journal table. Journal checks fill one list and DDL-record checks the other.
 */
#include "data/JournalObjects.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace orv::journal {

namespace {

// Each column as "NAME type length scale null?": the type and length as the engine records them, so a
// column widened, narrowed, retyped or made nullable reads differently.
const QString journalColumns =
    u"CJ_CADEIA 37 40 0 1|CJ_NUMERO 8 4 0 1|CJ_TIPO 37 20 0 1|CJ_FORMATO 7 2 0 1|CJ_INSTANTE 35 8 0 1|"
    u"CJ_CAIXA 8 4 0 0|CJ_OPERADOR 8 4 0 0|CJ_DATA 12 4 0 0|CJ_SEQUENCIA 8 4 0 0|CJ_CONTEUDO 37 8000 0 1|"
    u"CJ_ANTERIOR 14 64 0 0|CJ_HASH 14 64 0 1|CJ_CHAVE 14 16 0 1|CJ_ASSINATURA 14 128 0 1"_s;
const QString keyColumns = u"CJC_CHAVE 14 16 0 1|CJC_NUMERO 8 4 0 1|CJC_FECHAMENTO 8 4 0 0"_s;
const QString ddlColumns = u"CJD_NUMERO 16 8 0 1|CJD_INSTANTE 35 8 0 1|CJD_USUARIO 37 63 0 0|"
                           u"CJD_PAPEL 37 63 0 0|CJD_EVENTO 37 63 0 0|CJD_OBJETO 37 63 0 0|"
                           u"CJD_ETAPA 37 10 0 0|CJD_SQL 261 8 0 0"_s;

// Trigger types as the engine records them.
constexpr qint64 beforeUpdateOrDelete = 27;
constexpr qint64 beforeAnyDdl = 9223372036854767614LL;

// An empty result means no column was found, which checkTable reads as the table missing. Padded
// names are trimmed; a null flag from the column or from its domain counts, and any nonzero value
// is written as 1.
QString columnsOf(Database& db, const QString& table)
{
    QStringList columns;
    db.forEach(
        u"SELECT rf.rdb$field_name AS n, f.rdb$field_type AS t, "
        u"COALESCE(f.rdb$character_length, f.rdb$field_length) AS l, f.rdb$field_scale AS s, "
        u"COALESCE(rf.rdb$null_flag, f.rdb$null_flag, 0) AS nn FROM rdb$relation_fields rf "
        u"JOIN rdb$fields f ON f.rdb$field_name = rf.rdb$field_source WHERE rf.rdb$relation_name = :p_tabela "
        u"ORDER BY rf.rdb$field_position"_s,
        {{"p_tabela", table}}, [&](const Row& row) {
            columns << u"%1 %2 %3 %4 %5"_s.arg(row.toString(u"n").trimmed())
                           .arg(row.toInt(u"t"))
                           .arg(row.toInt(u"l"))
                           .arg(row.toInt(u"s"))
                           .arg(row.toInt(u"nn") ? 1 : 0);
        });
    return columns.join(u'|');
}

// One non-system trigger: the table it acts on, its type code, whether it is inactive, and its
// source with blanks collapsed and upper-cased.
struct Trigger
{
    QString relation;
    qint64 type = 0;
    bool inactive = false;
    QString source; // words only: blanks and case do not count
};

// Only the first 2000 characters of each source are read; simplified and toUpper make spacing and
// case changes compare equal.
QHash<QString, Trigger> triggers(Database& db)
{
    QHash<QString, Trigger> found;
    db.forEach(u"SELECT rdb$trigger_name AS n, rdb$relation_name AS r, rdb$trigger_type AS t, "
               u"rdb$trigger_inactive AS i, "
               u"CAST(SUBSTRING(rdb$trigger_source FROM 1 FOR 2000) AS VARCHAR(2000)) AS s FROM rdb$triggers "
               u"WHERE COALESCE(rdb$system_flag, 0) = 0"_s,
               {}, [&](const Row& row) {
                   found.insert(row.toString(u"n").trimmed(),
                                Trigger{row.toString(u"r").trimmed(), row.toInt(u"t"), row.toInt(u"i") != 0,
                                        row.toString(u"s").simplified().toUpper()});
               });
    return found;
}

// Because columns are ordered by position, a reordered, renamed, retyped, resized or
// nullability-changed column makes the strings differ.
void checkTable(Database& db, const QString& table, const QString& expected, QStringList& problems)
{
    const QString columns = columnsOf(db, table);
    if (columns.isEmpty())
        problems << u"a tabela %1 não existe"_s.arg(table);
    else if (columns != expected)
        problems << u"as colunas da tabela %1 foram alteradas"_s.arg(table);
}

// A trigger that is both inactive and altered adds two lines; a missing one adds only one.
void checkTrigger(const QHash<QString, Trigger>& all, const QString& name, const QString& relation,
                  qint64 type, const QString& source, QStringList& problems)
{
    const auto it = all.constFind(name);
    if (it == all.constEnd()) {
        problems << u"o gatilho %1 não existe"_s.arg(name);
        return;
    }
    if (it->inactive)
        problems << u"o gatilho %1 está desligado (INACTIVE)"_s.arg(name);
    if (it->relation != relation || it->type != type || it->source != source)
        problems << u"o gatilho %1 foi alterado"_s.arg(name);
}

// Any other trigger on the table may rewrite or hold back what is appended.
void checkNoOtherTrigger(const QHash<QString, Trigger>& all, const QString& table, const QString& own,
                         QStringList& problems)
{
    // Every trigger on the table counts, active or not, except the one named own.
    for (auto it = all.constBegin(); it != all.constEnd(); ++it)
        if (it->relation == table && it.key() != own)
            problems << u"o gatilho %1, que não é do programa, age sobre a tabela %2"_s.arg(it.key(), table);
}

} // namespace

ObjectProblems objectProblems(Database& db, int schemaVersion)
{
    ObjectProblems problems;
    if (schemaVersion < journalSchemaVersion)
        return problems;
    // Read once and shared by every trigger check below.
    const QHash<QString, Trigger> all = triggers(db);
    checkTable(db, u"CAIXA_JORNAL"_s, journalColumns, problems.journal);
    checkTable(db, u"CAIXA_JORNAL_CHAVE"_s, keyColumns, problems.journal);
    checkTrigger(all, u"CAIXA_JORNAL_SO_INCLUSAO"_s, u"CAIXA_JORNAL"_s, beforeUpdateOrDelete,
                 u"AS BEGIN EXCEPTION E_CAIXA_JORNAL; END"_s, problems.journal);
    checkNoOtherTrigger(all, u"CAIXA_JORNAL"_s, u"CAIXA_JORNAL_SO_INCLUSAO"_s, problems.journal);
    // Versions 3 and 4 stop here, with ddlLog left empty.
    if (schemaVersion < ddlLogSchemaVersion)
        return problems;
    checkTable(db, u"CAIXA_JORNAL_DDL"_s, ddlColumns, problems.ddlLog);
    checkTrigger(all, u"CAIXA_JORNAL_DDL_SO_INCLUSAO"_s, u"CAIXA_JORNAL_DDL"_s, beforeUpdateOrDelete,
                 u"AS BEGIN EXCEPTION E_CAIXA_JORNAL_DDL; END"_s, problems.ddlLog);
    checkNoOtherTrigger(all, u"CAIXA_JORNAL_DDL"_s, u"CAIXA_JORNAL_DDL_SO_INCLUSAO"_s, problems.ddlLog);
    // This trigger acts on the database, not on a table, so it is expected with an empty relation;
    // its source must match word for word once blanks and case are set aside.
    checkTrigger(
        all, u"CAIXA_JORNAL_DDL_REGISTRO"_s, QString(), beforeAnyDdl,
        u"AS DECLARE VARIABLE TEXTO BLOB SUB_TYPE TEXT; BEGIN IF (RDB$GET_CONTEXT('DDL_TRIGGER', "
        u"'DDL_EVENT') NOT LIKE '% USER') THEN TEXTO = RDB$GET_CONTEXT('DDL_TRIGGER', 'SQL_TEXT'); INSERT "
        u"INTO CAIXA_JORNAL_DDL (CJD_NUMERO, CJD_INSTANTE, CJD_USUARIO, CJD_PAPEL, CJD_EVENTO, CJD_OBJETO, "
        u"CJD_ETAPA, CJD_SQL) VALUES (NEXT VALUE FOR GEN_CAIXA_JORNAL_DDL, CURRENT_TIMESTAMP, CURRENT_USER, "
        u"CURRENT_ROLE, RDB$GET_CONTEXT('DDL_TRIGGER', 'DDL_EVENT'), RDB$GET_CONTEXT('DDL_TRIGGER', "
        u"'OBJECT_NAME'), RDB$GET_CONTEXT('USER_SESSION', 'ORV_ETAPA'), :TEXTO); END"_s,
        problems.ddlLog);
    return problems;
}

} // namespace orv::journal
