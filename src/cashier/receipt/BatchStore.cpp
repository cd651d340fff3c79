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
const QString selectSummary = u"SELECT * FROM caixa_resumo(:p_caixa, :p_operador, :p_data)"_s;
const QString selectLastCount =
    u"SELECT FIRST 1 * FROM caixa_conferencia WHERE ccf_caixa = :p_caixa AND ccf_operador = :p_operador "
    u"AND ccf_data = :p_data ORDER BY ccf_seq DESC"_s;
// The global chain's last closing of a desk, and of one batch.
const QString selectDeskClosing =
    u"SELECT FIRST 1 cj_conteudo FROM caixa_jornal WHERE cj_cadeia = :p_cadeia AND cj_tipo = :p_tipo AND "
    u"cj_caixa = :p_caixa ORDER BY cj_cadeia DESC, cj_numero DESC"_s;
const QString selectBatchClosing =
    u"SELECT FIRST 1 cj_conteudo FROM caixa_jornal WHERE cj_cadeia = :p_cadeia AND cj_tipo = :p_tipo AND "
    u"cj_caixa = :p_caixa AND cj_operador = :p_operador AND cj_data = :p_data ORDER BY cj_cadeia DESC, "
    u"cj_numero DESC"_s;
const QString selectDesk = u"SELECT * FROM bancos WHERE bco_codigo = :p_codigo AND bco_tipo = 'P'"_s;
const QString selectOperator = u"SELECT * FROM operadores WHERE ope_codigo = :p_codigo"_s;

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

const QString batchTable = u"caixa_lotes"_s;

// The batch's row as stored, described by an event in its own chain and then cited by the global chain's.
void recordBatchEvent(Database& db, const QString& kind, const BatchKey& key)
{
    const std::optional<Row> row = db.queryOne(selectBatch, batchKeyParams(key));
    if (!row)
        throw DatabaseError(u"O lote não existe mais no banco de dados."_s, u"select caixa_lotes"_s);
    journal::Journal& j = db.journal();
    const journal::Head head = j.append(journal::batchChain(key), kind, {key, std::nullopt},
                                        journal::Body().row(batchTable, *row, journal::batchColumns()));
    j.append(journal::globalChain, kind, {key, std::nullopt},
             journal::Body()
                 .field(u"lote_numero"_s, qint64(head.number))
                 .rawField(u"lote_hash"_s, head.hash));
}

// A figure of the last closing event a statement finds; 0 when there is none. A figure that cannot be read,
// or beyond any amount so that adding to it would wrap (the event was changed outside the program), counts
// as 0 too: the journal is never corrected, so refusing would keep the desk from ever closing again, and the
// verifier names the changed event and the break in the perpetual total.
Money closingFigure(Database& db, const QString& sql, const Params& params, const QString& name)
{
    const std::optional<Row> row = db.queryOne(sql, params);
    if (!row)
        return Money();
    journal::Event event;
    event.content = row->toString(u"cj_conteudo");
    journal::parseContent(event);
    const std::optional<QString> text = event.field(name);
    const std::optional<Money> value = text ? Money::parse(*text) : std::nullopt;
    if (!value || !value->withinLimit()) {
        qWarning("the journal's last closing has no readable \"%s\"; the perpetual total goes on from 0",
                 qPrintable(name));
        return Money();
    }
    return *value;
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
        if (m_db.journal().active())
            recordBatchEvent(m_db, journal::kind::batchOpened, key);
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
    WriteScope scope(m_db);
    m_db.exec(updateReopen, {{"p_datafecha", sqlNull},
                             {"p_horafecha", sqlNull},
                             {"p_data", today},
                             {"p1", key.desk},
                             {"p2", key.operatorCode},
                             {"p3", key.date}});
    if (m_db.journal().active())
        recordBatchEvent(m_db, journal::kind::batchReopened, key);
    scope.commit();
}

ClosingSeal BatchStore::close(const BatchKey& key, const QDate& today, const QTime& now,
                              const std::function<void()>& alsoStore, const QString& supervisor)
{
    WriteScope scope(m_db);
    m_db.exec(updateClose, batchKeyParams(key)
                               << Param("p_data_fecha", today) << Param("p_hora_fecha", formatTime(now)));
    unmark(key);
    if (alsoStore)
        alsoStore();
    ClosingSeal seal;
    journal::Journal& j = m_db.journal();
    if (j.active()) {
        seal.recorded = true;
        if (!j.keyHasClosed())
            seal.fingerprint = j.key().fingerprint();
        // What the closing seals is read against this head: a receipt another station stores in the batch
        // meanwhile (an administrator freed it) moves the head, and the closing must not seal totals without it.
        const QString chain = journal::batchChain(key);
        const journal::Head sealedHead = j.head(chain);
        const std::optional<Row> batchRow = m_db.queryOne(selectBatch, batchKeyParams(key));
        const std::optional<Row> summary = m_db.queryOne(selectSummary, batchKeyParams(key));
        if (!batchRow || !summary)
            throw DatabaseError(u"O lote não existe mais no banco de dados."_s, u"select caixa_lotes"_s);
        const std::optional<Row> count = m_db.queryOne(selectLastCount, batchKeyParams(key));
        const Money batchTotal = summary->toMoney(u"r_vrcaixa");
        // Read again if another station takes the global chain's next number first: its closing of the
        // same desk would change the running total.
        const journal::Head global = j.append(
            journal::globalChain, journal::kind::batchClosed, {key, std::nullopt}, [&](const journal::Head&) {
                const Params closingOf{{"p_cadeia", journal::globalChain},
                                       {"p_tipo", journal::kind::batchClosed},
                                       {"p_caixa", key.desk}};
                const Money before = closingFigure(m_db, selectDeskClosing, closingOf, u"total_perpetuo"_s);
                const Money sealed = closingFigure(m_db, selectBatchClosing,
                                                   Params(closingOf) << Param("p_operador", key.operatorCode)
                                                                     << Param("p_data", key.date),
                                                   u"total_lote"_s);
                seal.perpetualTotal = before - sealed + batchTotal;
                const journal::Head batchHead = j.head(chain);
                return journal::Body()
                    .field(u"lote_numero"_s, qint64(batchHead.number))
                    .rawField(u"lote_hash"_s, batchHead.hash.isEmpty() ? u"~"_s : batchHead.hash)
                    .field(u"total_lote"_s, QVariant::fromValue(batchTotal))
                    .field(u"selado_anterior"_s, QVariant::fromValue(sealed))
                    .field(u"total_anterior"_s, QVariant::fromValue(before))
                    .field(u"total_perpetuo"_s, QVariant::fromValue(seal.perpetualTotal));
            });
        // The figures first: a line after an image would read as one of its columns.
        journal::Body body;
        body.field(u"global_numero"_s, qint64(global.number))
            .rawField(u"global_hash"_s, global.hash)
            .field(u"total_perpetuo"_s, QVariant::fromValue(seal.perpetualTotal));
        if (!supervisor.isEmpty())
            body.field(u"supervisor"_s, supervisor);
        body.row(batchTable, *batchRow, journal::batchColumns())
            .row(u"caixa_resumo"_s, *summary, journal::summaryColumns());
        if (count)
            body.row(u"caixa_conferencia"_s, *count, journal::countColumns());
        seal.batchHead = j.append(chain, journal::kind::batchClosed, {key, std::nullopt}, [&](const journal::Head& previous) {
            if (previous.number != sealedHead.number || previous.hash != sealedHead.hash)
                throw DatabaseError(u"Outra estação gravou neste lote enquanto ele era fechado. Nada foi gravado: "
                                    u"feche o lote de novo."_s,
                                    u"caixa_jornal"_s);
            return body;
        });
    }
    scope.commit();
    return seal;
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
