/*
 * Implements the database side of code reading. Each look-up runs one parameterised query through
 * queryOne and turns a missing row into nullopt; a found row becomes a RevenueRow, a situation
 * text or a date. The three paid-receipt queries skip reversed rows (cla_estorno IS NULL) and ask
 * for the first match only. The two writes keep the tributos_receita link from organization, tax
 * and kind of debt to a revenue. insertLink falls back to updateLink when the key already exists,
 * and updateLink retries a conflicting write up to ten times before it gives up.
 */
#include "cashier/barcode/BarcodeLookups.h"

#include "data/Database.h"

namespace orv::cashier {

namespace {

// Used by all four date look-ups: no row gives nullopt, and a row gives what toDate reads from the
// named column.
std::optional<QDate> dateOf(const std::optional<Row>& row, QStringView column)
{
    if (!row)
        return std::nullopt;
    return row->toDate(column);
}

} // namespace

DatabaseBarcodeLookups::DatabaseBarcodeLookups(Database& db) : m_db(db) {}

std::optional<RevenueRow> DatabaseBarcodeLookups::linkedRevenue(const QString& orgCode, qint64 tax,
                                                                int debtKind,
                                                                const std::optional<QString>& guideCode)
{
    // The parameters are built before the SQL so that the optional guide filter can add its own
    // parameter.
    Params params{{"p_cod_febraban", orgCode}, {"p_cod_tributo", tax}, {"p_tipo", debtKind}};
    QString sql =
        QStringLiteral("SELECT r.cr_cod AS cod_receita, r.cr_nome AS nome_receita "
                       "FROM tributos_receita tr, caixa_receitas r "
                       "WHERE tr.tr_cod_febraban = :p_cod_febraban AND tr.tr_tributo = :p_cod_tributo "
                       "AND tr.tr_tipo = :p_tipo AND r.cr_cod = tr.tr_cod_receita");
    // Without a guide code (the standard screen), the query matches a link of any tr_guia.
    if (guideCode) {
        sql += QStringLiteral(" AND tr.tr_guia = :p_guiacodbarras");
        params.append({"p_guiacodbarras", *guideCode});
    }
    const auto row = m_db.queryOne(sql, params);
    if (!row)
        return std::nullopt;
    // The column names are the aliases given in the SELECT, not the table's own column names.
    return RevenueRow{row->toInt(u"cod_receita"), row->toString(u"nome_receita")};
}

std::optional<RevenueRow> DatabaseBarcodeLookups::revenue(qint64 code)
{
    const auto row =
        m_db.queryOne(QStringLiteral("SELECT cr_cod, cr_nome FROM caixa_receitas WHERE cr_cod = :p_cod"),
                      {{"p_cod", code}});
    if (!row)
        return std::nullopt;
    return RevenueRow{row->toInt(u"cr_cod"), row->toString(u"cr_nome")};
}

std::optional<QString> DatabaseBarcodeLookups::slipRegisterSituation(qint64 slipNumber)
{
    const auto row =
        m_db.queryOne(QStringLiteral("SELECT carr_situacao FROM caixa_arrec WHERE carr_arrec = :p_arrec"),
                      {{"p_arrec", slipNumber}});
    if (!row)
        return std::nullopt;
    return row->toString(u"carr_situacao");
}

std::optional<QDate> DatabaseBarcodeLookups::paidTaxDate(const PaidTaxKey& key)
{
    // The receipt must match all six key fields. With no ORDER BY, when several receipts match,
    // the date of any one of them may come back.
    return dateOf(m_db.queryOne(QStringLiteral("SELECT FIRST 1 cla_data_aut FROM caixa_lancamentos "
                                               "WHERE cla_codigo = :p_codigoe AND cla_unidade = :p_unidadee "
                                               "AND cla_tributo = :p_tributoe AND cla_parcela = :p_parcelae "
                                               "AND cla_ano = :p_anoe AND cla_empresa = :p_empresae "
                                               "AND cla_codigo IS NOT NULL AND cla_estorno IS NULL"),
                                {{"p_codigoe", key.identification},
                                 {"p_unidadee", key.unit},
                                 {"p_tributoe", key.tax},
                                 {"p_parcelae", key.instalment},
                                 {"p_anoe", key.year},
                                 {"p_empresae", key.orgCode}}),
                  u"cla_data_aut");
}

std::optional<QDate> DatabaseBarcodeLookups::paidGuideDate(const PaidGuideKey& key)
{
    // The value is part of the match, so the same guide paid with a different amount is not found.
    return dateOf(
        m_db.queryOne(QStringLiteral("SELECT FIRST 1 cla_data_aut FROM caixa_lancamentos "
                                     "WHERE cla_nro_guia = :p_nroguiae AND cla_ano_guia = :p_anoguiae "
                                     "AND cla_sis_guia = :p_sisguiae AND cla_tributo = :p_tributoe "
                                     "AND cla_valor = :p_valore AND cla_estorno IS NULL"),
                      {{"p_nroguiae", key.number},
                       {"p_anoguiae", key.year},
                       {"p_sisguiae", key.system},
                       {"p_tributoe", key.tax},
                       {"p_valore", key.value}}),
        u"cla_data_aut");
}

std::optional<QDate> DatabaseBarcodeLookups::paidBarcodeDate(const QString& barcode)
{
    // This compares with cla_barra as stored, so the code must be given in the same form the
    // receipt kept.
    return dateOf(m_db.queryOne(QStringLiteral("SELECT FIRST 1 cla_data_aut FROM caixa_lancamentos "
                                               "WHERE cla_barra = :p_barra AND cla_estorno IS NULL"),
                                {{"p_barra", barcode}}),
                  u"cla_data_aut");
}

std::optional<QDate> DatabaseBarcodeLookups::cancelledPlanDate(qint64 tax, qint64 process, qint64 year)
{
    // Unlike the receipt queries, this one has no FIRST 1 and no reversal filter.
    return dateOf(
        m_db.queryOne(QStringLiteral("SELECT cpc_dtcancto FROM caixa_parctos_cancelados "
                                     "WHERE cpc_tributo = :p1 AND cpc_processo = :p2 AND cpc_ano = :p3"),
                      {{"p1", tax}, {"p2", process}, {"p3", year}}),
        u"cpc_dtcancto");
}

// Every station writes the link of the slips it reads, most of them the same few taxes: a link already
// pointing at the revenue is not written again, and a station that meets another writing the same link at
// the same instant writes it once that one has committed (the last one typed stands, as it always did).
void DatabaseBarcodeLookups::updateLink(const QString& orgCode, qint64 tax, int debtKind, qint64 revenue)
{
    // This is the total number of tries, the first one included: the tenth conflict is rethrown.
    constexpr int attempts = 10;
    // The retry loop has no pause between tries; it ends only through the return or a throw.
    for (int attempt = 1;; ++attempt) {
        try {
            // IS DISTINCT FROM makes the update touch no row when the link already points at this
            // revenue. It also treats a null tr_cod_receita as different, so an empty link does
            // get filled.
            m_db.exec(
                QStringLiteral("UPDATE tributos_receita SET tr_cod_receita = :p1 "
                               "WHERE tr_cod_febraban = :p_codfebraban AND tr_tributo = :p_codtributo "
                               "AND tr_tipo = :p_tipo AND tr_cod_receita IS DISTINCT FROM :p1"),
                {{"p1", revenue}, {"p_codfebraban", orgCode}, {"p_codtributo", tax}, {"p_tipo", debtKind}},
                CommitMode::CommitRetaining);
            // The method counts as done even when no row was changed, for example when the link
            // was already right or no link exists for the key.
            return;
        } catch (const DatabaseError& error) {
            // Only conflicts are retried. Any other database error propagates at once, and so does
            // a conflict on attempt 10.
            if (!error.isConflict() || attempt == attempts)
                throw;
        }
    }
}

void DatabaseBarcodeLookups::insertLink(const QString& orgCode, qint64 tax, int debtKind, qint64 revenue,
                                        const QString& guideCode)
{
    try {
        // Only the insert stores tr_guia; the update's WHERE has no guide, so it changes the link
        // for every guide of the same organization, tax and kind.
        m_db.exec(QStringLiteral(
                      "INSERT INTO tributos_receita "
                      "(tr_cod_febraban, tr_tributo, tr_tipo, tr_cod_receita, tr_guia) "
                      "VALUES (:p_cod_febraban, :p_codtrib, :p_tipotrib, :p_cod_receita, :p_guiacodbarras)"),
                  {{"p_cod_febraban", orgCode},
                   {"p_codtrib", tax},
                   {"p_tipotrib", debtKind},
                   {"p_cod_receita", revenue},
                   {"p_guiacodbarras", guideCode}});
    } catch (const DatabaseError& error) {
        // Another station made the link a moment ago: it now points here.
        if (!error.isUniqueViolation())
            throw;
        // A unique violation means the key now exists, so the same revenue is written through the
        // update path, with its conflict retries.
        updateLink(orgCode, tax, debtKind, revenue);
    }
}

} // namespace orv::cashier
