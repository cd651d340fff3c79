/*
 * Decides whether a cash desk, operator or revenue may be deleted by looking for a single row that
 * still names its code. Each check runs its queries in turn through anyRow and returns the first
 * refusal message, so the caller can show the text and keep the record. The checks share no state
 * and need no call order.
 */
#include "registers/RecordUse.h"

using namespace Qt::StringLiterals;

namespace orv {

namespace {

// True when the query returns any row; the code is bound as the only parameter, named :p_codigo in
// every query here, and FIRST 1 stops the search at the first match.
bool anyRow(Database& db, const QString& sql, const Param& code)
{
    return db.queryOne(sql, {code}).has_value();
}

} // namespace

// A batch names its desk and operator; every receipt belongs to a batch.
std::optional<QString> deskInUse(Database& db, const Param& code)
{
    if (anyRow(db, u"SELECT FIRST 1 1 AS usado FROM caixa_lotes WHERE clo_caixa = :p_codigo"_s, code))
        return u"Não é possível excluir este caixa.\r\rExistem lotes de lançamentos registrados para ele."_s;
    return std::nullopt;
}

std::optional<QString> operatorInUse(Database& db, const Param& code)
{
    if (anyRow(db, u"SELECT FIRST 1 1 AS usado FROM caixa_lotes WHERE clo_operador = :p_codigo"_s, code))
        return u"Não é possível excluir este operador.\r\rExistem lotes de lançamentos registrados para ele."_s;
    return std::nullopt;
}

std::optional<QString> revenueInUse(Database& db, const Param& code)
{
    if (anyRow(db, u"SELECT FIRST 1 1 AS usado FROM caixa_lancamentos WHERE cla_receita = :p_codigo"_s, code))
        return u"Não é possível excluir esta receita.\r\rExistem lançamentos registrados nela."_s;
    // Receipts are checked before the bar-code tax links, so a revenue named by both gets the
    // receipts message.
    if (anyRow(db, u"SELECT FIRST 1 1 AS usado FROM tributos_receita WHERE tr_cod_receita = :p_codigo"_s, code))
        return u"Não é possível excluir esta receita.\r\rExistem tributos de código de barras vinculados a ela "
               u"(Configurações - Alterar vinculação de receitas com código de barras)."_s;
    return std::nullopt;
}

} // namespace orv
