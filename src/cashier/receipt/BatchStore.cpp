#include "cashier/receipt/BatchStore.h"

#include "common/Format.h"

using namespace Qt::StringLiterals;

namespace orv::cashier {

namespace {

const QString selectInExecution = u"SELECT * FROM caixa_aberto WHERE cab_caixa = :p_caixa AND cab_operador = "
                                  u":p_operador AND cab_data = :p_data"_s;
const QString selectLatestDate = u"select first 1 clo_data from caixa_lotes order by clo_data desc"_s;
const QString selectBatch = u"SELECT * FROM caixa_lotes WHERE clo_caixa = :p_caixa AND clo_operador = "
                            u":p_operador AND clo_data = :p_data"_s;
const QString insertBatch =
    u"INSERT INTO caixa_lotes VALUES (:p_caixa, :p_operador, :p_data, :p_hora, 'A', null, null, null)"_s;
const QString insertMarker = u"INSERT INTO caixa_aberto VALUES (:p_caixa, :p_operador, :p_data)"_s;
const QString deleteMarker = u"DELETE FROM caixa_aberto WHERE cab_caixa = :p_caixa AND cab_operador = "
                             u":p_operador AND cab_data = :p_data"_s;
const QString updateReopen =
    u"UPDATE caixa_lotes SET clo_situacao = 'A', clo_data_fecha=:p_datafecha, clo_hora_fecha=:p_horafecha, "
    u"clo_reaberto=:p_data WHERE clo_caixa=:p1 AND clo_operador=:p2 AND clo_data=:p3"_s;
const QString updateClose =
    u"UPDATE caixa_lotes SET clo_situacao = 'F', clo_data_fecha = :p_data_fecha, clo_hora_fecha = "
    u":p_hora_fecha WHERE clo_caixa = :p_caixa AND clo_operador = :p_operador AND clo_data = :p_data"_s;
const QString selectBatchesOfYear =
    u"SELECT a.*, b.bco_nome Caixa, c.ope_nome Operador FROM caixa_lotes a, bancos b, operadores c WHERE "
    u"EXTRACT(YEAR FROM clo_data) = :p_exercicio AND a.clo_caixa = b.bco_codigo AND a.clo_operador = "
    u"c.ope_codigo ORDER BY clo_data"_s;
const QString selectDesk = u"SELECT * FROM bancos WHERE bco_codigo = :p_codigo AND bco_tipo = 'P'"_s;
const QString selectOperator = u"SELECT * FROM operadores WHERE ope_codigo = :p_codigo"_s;

} // namespace

Params batchKeyParams(const BatchKey& key)
{
    return {{"p_caixa", key.desk}, {"p_operador", key.operatorCode}, {"p_data", key.date}};
}

namespace {

// Runs the writes that mark a batch in use; a key another station holds means the batch is in use.
template <typename Writes> BatchStore::Marking markingOf(Writes writes)
{
    try {
        writes();
    } catch (const DatabaseError& error) {
        // Another station holds the key: it stored the row first (our insert waits for its commit, then
        // fails on the key), or the server reports a conflict with its pending insert instead of waiting.
        if (error.isUniqueViolation() || error.isConflict())
            return BatchStore::Marking::InUse;
        throw;
    }
    return BatchStore::Marking::Marked;
}

std::optional<QString> nameOf(Database& db, const QString& sql, qint64 code, QStringView column)
{
    const std::optional<Row> row = db.queryOne(sql, {{"p_codigo", code}});
    if (!row)
        return std::nullopt;
    return row->toString(column);
}

} // namespace

bool BatchStore::inExecution(const BatchKey& key)
{
    return m_db.queryOne(selectInExecution, batchKeyParams(key)).has_value();
}

QDate BatchStore::latestBatchDate()
{
    const std::optional<Row> row = m_db.queryOne(selectLatestDate);
    return row ? row->toDate(u"clo_data") : QDate();
}

std::optional<Row> BatchStore::batch(const BatchKey& key)
{
    return m_db.queryOne(selectBatch, batchKeyParams(key));
}

BatchStore::Marking BatchStore::openNew(const BatchKey& key, const QTime& openedAt)
{
    return markingOf([&] {
        // The marker goes first: its key is what keeps a second station out of the batch.
        WriteScope scope(m_db);
        m_db.exec(insertMarker, batchKeyParams(key));
        m_db.exec(insertBatch, batchKeyParams(key) << Param("p_hora", formatTime(openedAt)));
        scope.commit();
    });
}

BatchStore::Marking BatchStore::markInUse(const BatchKey& key)
{
    return markingOf([&] { m_db.exec(insertMarker, batchKeyParams(key)); });
}

void BatchStore::unmark(const BatchKey& key)
{
    m_db.exec(deleteMarker, batchKeyParams(key));
}

void BatchStore::reopen(const BatchKey& key, const QDate& today)
{
    m_db.exec(updateReopen, {{"p_datafecha", sqlNull},
                             {"p_horafecha", sqlNull},
                             {"p_data", today},
                             {"p1", key.desk},
                             {"p2", key.operatorCode},
                             {"p3", key.date}});
}

void BatchStore::close(const BatchKey& key, const QDate& today, const QTime& now)
{
    m_db.exec(updateClose, batchKeyParams(key)
                               << Param("p_data_fecha", today) << Param("p_hora_fecha", formatTime(now)));
    unmark(key);
}

Rows BatchStore::batchesOfYear(int year)
{
    return m_db.query(selectBatchesOfYear, {{"p_exercicio", year}});
}

std::optional<QString> BatchStore::deskName(qint64 code)
{
    return nameOf(m_db, selectDesk, code, u"bco_nome");
}

std::optional<QString> BatchStore::operatorName(qint64 code)
{
    return nameOf(m_db, selectOperator, code, u"ope_nome");
}

} // namespace orv::cashier
