/*
 * Reads one batch's cash summary: its summary rows joined to their revenues, the single output row
 * of a chosen totals procedure, and the batch's PIX total. summary gathers all three into one
 * CashSummary, and isBatchClosed reads the batch's status. Every query binds the batch's desk,
 * operator and date.
 */
#include "closing/summary/SummaryReader.h"

#include "data/Database.h"
#include "pix/PixStore.h"

namespace orv::closing {

QList<SummaryRow> SummaryReader::rows(const BatchKey& key)
{
    // The inner join to caixa_receitas drops summary rows whose revenue is not registered.
    const Rows found = m_db.query(
        QStringLiteral(
            "SELECT c.*, r.cr_nome, r.cr_sigla, r.cr_tipo FROM caixa_resumo_lanctos c, caixa_receitas r\n"
            "WHERE c.car_caixa=:p_cod_caixa AND c.car_operador=:p_cod_operador AND c.car_data = :p_data AND "
            "c.car_receita=r.cr_cod\n"
            "ORDER BY car_receita, car_seq_mov"),
        {{"p_cod_caixa", key.desk}, {"p_cod_operador", key.operatorCode}, {"p_data", key.date}});
    QList<SummaryRow> result;
    result.reserve(found.size());
    for (const Row& row : found) {
        result.append({int(row.toInt(u"car_receita")), int(row.toInt(u"car_seq_mov")),
                       row.toString(u"car_movimento").trimmed(), row.toInt(u"car_qtdade"),
                       row.toMoney(u"car_valor"), row.toString(u"cr_nome"), row.toString(u"cr_sigla"),
                       row.toString(u"cr_tipo").trimmed()});
    }
    return result;
}

BatchTotals SummaryReader::totals(const BatchKey& key, TotalsProcedure procedure)
{
    // The procedure's name comes from our own table, never from outside.
    const std::optional<Row> row =
        m_db.queryOne(QStringLiteral("SELECT * FROM ") + procedureName(procedure) +
                          QStringLiteral("(:p_caixa, :p_operador, :p_data)"),
                      {{"p_caixa", key.desk}, {"p_operador", key.operatorCode}, {"p_data", key.date}});
    BatchTotals totals;
    totals.procedure = procedure;
    // Each quantity/value column pair of the procedure gives one figure, keyed by the value
    // column's name. When the procedure returns no row, each figure is still present, as an empty
    // Figure.
    for (const auto& [quantity, value] : outputPairs(procedure))
        totals.figures.insert(value, row ? Figure{row->toInt(quantity), row->toMoney(value)} : Figure{});
    return totals;
}

CashSummary SummaryReader::summary(const BatchKey& key, TotalsProcedure procedure)
{
    CashSummary summary;
    summary.rows = rows(key);
    summary.totals = totals(key, procedure);
    const pix::PixStore::Total pix = pix::PixStore(m_db).batchTotal(key);
    // The PIX figure is set only when the batch has at least one PIX payment, so a batch without
    // any keeps summary.pix at its default.
    if (pix.count > 0)
        summary.pix = Figure{pix.count, pix.value};
    return summary;
}

bool SummaryReader::isBatchClosed(const BatchKey& key)
{
    const std::optional<Row> batch = m_db.queryOne(
        QStringLiteral("SELECT clo_caixa, clo_operador, clo_data, clo_situacao FROM caixa_lotes WHERE "
                       "clo_caixa=:p1 AND clo_operador=:p2 AND clo_data=:p3"),
        {{"p1", key.desk}, {"p2", key.operatorCode}, {"p3", key.date}});
    // A batch with no row reads as not closed.
    return batch && batch->toString(u"clo_situacao").trimmed() == u"F";
}

} // namespace orv::closing
