/*
 * Reads and writes the drawer-count tables for a batch: the organization's counting switch in row
 * 1 of CONTROLE_CONFERENCIA, the batch's receipts that feed the expected-cash rule, and the
 * numbered counts in CAIXA_CONFERENCIA. Every batch query binds the same three parameters from
 * keyParams. storedCount turns a stored row back into a StoredCount, so its column names must
 * match the ones insert writes. insert refuses a count whose sums overflowed before it touches the
 * database. The readers return false, nullopt or an empty list when their table is absent.
 */
#include "closing/summary/DrawerCountStore.h"

#include "common/Format.h"
#include "data/Database.h"
#include "data/SchemaVersions.h"
#include "pix/PixStore.h"

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace orv::closing {

namespace {

// Index 0 is the switch's table and index 1 the counts' table; countingOn, latest and period pick
// them by position.
const QStringList countTables{u"CONTROLE_CONFERENCIA"_s, u"CAIXA_CONFERENCIA"_s};

Params keyParams(const BatchKey& key)
{
    // These are the parameter names that every batch query below uses.
    return {{"p_caixa", key.desk}, {"p_operador", key.operatorCode}, {"p_data", key.date}};
}

// The quantities come from the columns named in denominations(), in the same order that insert
// writes them; operatorName is left for period to fill.
StoredCount storedCount(const Row& row)
{
    StoredCount stored;
    stored.batch = {int(row.toInt(u"ccf_caixa")), int(row.toInt(u"ccf_operador")), row.toDate(u"ccf_data")};
    stored.sequence = int(row.toInt(u"ccf_seq"));
    for (int i = 0; i < denominationCount; ++i)
        stored.count.quantities[size_t(i)] = row.toInt(denominations()[size_t(i)].column);
    stored.count.cheques = row.toMoney(u"ccf_vr_cheques");
    stored.count.expected = row.toMoney(u"ccf_vr_esperado");
    stored.count.reason = row.toString(u"ccf_motivo");
    stored.counted = row.toMoney(u"ccf_vr_contado");
    stored.difference = row.toMoney(u"ccf_vr_diferenca");
    stored.user = row.toString(u"ccf_usuario");
    stored.date = row.toDate(u"ccf_data_conf");
    stored.time = row.toString(u"ccf_hora_conf");
    return stored;
}

} // namespace

bool DrawerCountStore::countingOn()
{
    // A database not yet upgraded reads as counting off instead of failing on the missing table.
    if (!schema::tableExists(m_db, countTables[0]))
        return false;
    const std::optional<Row> row =
        m_db.queryOne(u"SELECT ctc_conferir FROM controle_conferencia WHERE ctc_codigo = 1"_s);
    // Counting is off when row 1 is missing or holds any value other than 'S' after trimming.
    return row && row->toString(u"ctc_conferir").trimmed() == u"S";
}

void DrawerCountStore::setCountingOn(bool on)
{
    const Param flag("p_conferir", on ? u"S"_s : u"N"_s);
    // The update runs first; if it touched no row, row 1 does not exist yet and is inserted, and
    // both statements commit together.
    WriteScope scope(m_db);
    if (m_db.exec(u"UPDATE controle_conferencia SET ctc_conferir = :p_conferir WHERE ctc_codigo = 1"_s,
                  {flag}) == 0)
        m_db.exec(u"INSERT INTO controle_conferencia (ctc_codigo, ctc_conferir) VALUES (1, :p_conferir)"_s,
                  {flag});
    scope.commit();
}

QList<DrawerReceipt> DrawerCountStore::receipts(const BatchKey& key)
{
    QList<DrawerReceipt> result;
    // The LEFT JOIN keeps receipts whose revenue is not registered: their cr_tipo comes back empty
    // and the rule counts them as income. The PIX test comes from pix::paidByPix for alias a, and
    // IIF turns it into 1 or 0.
    const Rows rows = m_db.query(
        u"SELECT a.cla_movimento, a.cla_estorno, a.cla_pagto, a.cla_vr_total, b.cr_tipo, IIF("_s +
            pix::paidByPix(u"a"_s) +
            u", 1, 0) AS pago_pix "
            u"FROM caixa_lancamentos a LEFT JOIN caixa_receitas b ON b.cr_cod = a.cla_receita "
            u"WHERE a.cla_caixa = :p_caixa AND a.cla_operador = :p_operador AND a.cla_data = :p_data"_s,
        keyParams(key));
    result.reserve(rows.size());
    for (const Row& row : rows)
        result.append({row.toString(u"cla_movimento").trimmed(), !row.isNull(u"cla_estorno"),
                       row.toString(u"cr_tipo").trimmed(), row.toString(u"cla_pagto").trimmed(),
                       row.toMoney(u"cla_vr_total"), row.toInt(u"pago_pix") != 0});
    return result;
}

void DrawerCountStore::insert(const BatchKey& key, const DrawerCount& count, const QString& user,
                              const QDate& date, const QTime& time)
{
    const std::optional<Money> counted = count.counted();
    const std::optional<Money> difference = count.difference();
    // This check runs before any query, so an overflowing count leaves the database untouched and
    // the caller gets std::invalid_argument.
    if (!counted || !difference)
        throw std::invalid_argument("a drawer count past the amount limit is not stored");
    const std::optional<Row> last =
        m_db.queryOne(u"SELECT MAX(ccf_seq) AS ultimo FROM caixa_conferencia WHERE ccf_caixa = :p_caixa AND "
                      u"ccf_operador = :p_operador AND ccf_data = :p_data"_s,
                      keyParams(key));
    QString columns = u"ccf_caixa, ccf_operador, ccf_data, ccf_seq"_s;
    QString values = u":p_caixa, :p_operador, :p_data, :p_seq"_s;
    Params params = keyParams(key);
    // The next sequence is one above the highest stored for the batch: after counts 1 and 2, a
    // reopened batch's new count becomes 3, and the earlier counts stay.
    params << Param("p_seq", (last ? last->toInt(u"ultimo") : 0) + 1);
    // The parameter names are our own table's columns, never outside text.
    for (int i = 0; i < denominationCount; ++i) {
        const QString& column = denominations()[size_t(i)].column;
        columns += u", "_s + column;
        values += u", :p_"_s + column;
        params << Param((u"p_"_s + column).toLatin1().constData(), count.quantities[size_t(i)]);
    }
    columns += u", ccf_vr_cheques, ccf_vr_esperado, ccf_vr_contado, ccf_vr_diferenca, ccf_motivo, "
               u"ccf_usuario, ccf_data_conf, ccf_hora_conf"_s;
    values += u", :p_cheques, :p_esperado, :p_contado, :p_diferenca, :p_motivo, :p_usuario, :p_data_conf, "
              u":p_hora_conf"_s;
    // The stored counted and difference are the count's sums at insert time and are not recomputed
    // on read. The reason is trimmed and cut to 200 characters, the user is cut to 60, and the
    // time is written as "hh:mm:ss" text.
    params << Param("p_cheques", count.cheques) << Param("p_esperado", count.expected)
           << Param("p_contado", *counted) << Param("p_diferenca", *difference)
           << Param("p_motivo", textOrNull(count.reason.trimmed().left(200)))
           << Param("p_usuario", textOrNull(user.left(60))) << Param("p_data_conf", date)
           << Param("p_hora_conf", formatTime(time));
    m_db.exec(u"INSERT INTO caixa_conferencia ("_s + columns + u") VALUES ("_s + values + u')', params);
}

std::optional<StoredCount> DrawerCountStore::latest(const BatchKey& key)
{
    if (!schema::tableExists(m_db, countTables[1]))
        return std::nullopt;
    // Sorting by descending ccf_seq and taking FIRST 1 keeps only the batch's latest count, the
    // one after its last reopening.
    const std::optional<Row> row = m_db.queryOne(
        u"SELECT FIRST 1 * FROM caixa_conferencia WHERE ccf_caixa = :p_caixa AND ccf_operador = :p_operador "
        u"AND ccf_data = :p_data ORDER BY ccf_seq DESC"_s,
        keyParams(key));
    if (!row)
        return std::nullopt;
    return storedCount(*row);
}

QList<StoredCount> DrawerCountStore::period(const QDate& from, const QDate& to)
{
    QList<StoredCount> result;
    if (!schema::tableExists(m_db, countTables[1]))
        return result;
    // For each batch (desk, operator, date) in the range, the correlated subquery keeps only the
    // row with the highest sequence. The LEFT JOIN keeps counts whose operator is not registered;
    // their name comes back empty.
    const Rows rows = m_db.query(
        u"SELECT c.*, o.ope_nome FROM caixa_conferencia c LEFT JOIN operadores o ON o.ope_codigo = "
        u"c.ccf_operador WHERE c.ccf_data BETWEEN :p_de AND :p_ate AND c.ccf_seq = (SELECT MAX(x.ccf_seq) "
        u"FROM caixa_conferencia x WHERE x.ccf_caixa = c.ccf_caixa AND x.ccf_operador = c.ccf_operador AND "
        u"x.ccf_data = c.ccf_data) ORDER BY c.ccf_operador, c.ccf_data, c.ccf_caixa"_s,
        {{"p_de", from}, {"p_ate", to}});
    result.reserve(rows.size());
    for (const Row& row : rows) {
        StoredCount stored = storedCount(row);
        // ope_nome exists only in this query's result, so it is set here rather than in
        // storedCount.
        stored.operatorName = row.toString(u"ope_nome");
        result.append(stored);
    }
    return result;
}

} // namespace orv::closing
