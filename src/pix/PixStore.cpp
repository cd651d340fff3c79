/*
 * Keeps the PIX side of the counter: one settings row, one caixa_pix payment row per paid receipt,
 * and queries that tie payments back to receipts in caixa_lancamentos. storeWith records a payment
 * by running the caller's receipt update and the insert under one write scope. It then journals
 * the row the insert returns. counterCharge derives a receipt's charge from the settings. The
 * readers list payments by key, batch or date range, each with its receipt's reversal mark.
 */
#include "pix/PixStore.h"

#include "data/Journal.h"

namespace orv::pix {

namespace {

// The kind the receipt keeps for a payment by PIX: "Outros".
const QString otherKind = QStringLiteral("O");

// Each payment with the reversal mark of its receipt.
const QString receivedColumns = QStringLiteral(
    "SELECT p.cpx_caixa, p.cpx_operador, p.cpx_data, p.cpx_sequencia, p.cpx_txid, p.cpx_valor, "
    "p.cpx_recebido, "
    "l.cla_estorno FROM caixa_pix p LEFT JOIN caixa_lancamentos l ON l.cla_caixa = p.cpx_caixa AND "
    "l.cla_operador = p.cpx_operador AND l.cla_data = p.cpx_data AND l.cla_sequencia = p.cpx_sequencia ");

// A block's marks as stored (CHAR): "I" its first receipt, "" the next ones (and reversal rows), "F" its last
// once ended; "IF" a receipt paid alone. A receipt without a mark belongs to no block.
const QString paidByPixCondition = QStringLiteral(
    "EXISTS (SELECT 1 FROM caixa_pix px WHERE px.cpx_caixa = %1.cla_caixa AND px.cpx_operador = "
    "%1.cla_operador AND px.cpx_data = %1.cla_data AND (px.cpx_sequencia = %1.cla_sequencia OR "
    "(px.cpx_sequencia > %1.cla_sequencia AND TRIM(%1.cla_acumulo) IN ('I', '') "
    "AND EXISTS (SELECT 1 FROM caixa_lancamentos bf WHERE bf.cla_caixa = %1.cla_caixa AND bf.cla_operador = "
    "%1.cla_operador AND bf.cla_data = %1.cla_data AND bf.cla_sequencia = px.cpx_sequencia AND "
    "TRIM(bf.cla_acumulo) = 'F') "
    "AND NOT EXISTS (SELECT 1 FROM caixa_lancamentos bx WHERE bx.cla_caixa = %1.cla_caixa AND "
    "bx.cla_operador = %1.cla_operador AND bx.cla_data = %1.cla_data AND bx.cla_sequencia > "
    "%1.cla_sequencia AND bx.cla_sequencia < px.cpx_sequencia AND (bx.cla_acumulo IS NULL OR "
    "TRIM(bx.cla_acumulo) IN ('I', 'IF', 'F'))))))");

// Through the left join, a payment whose receipt row is missing still appears and reads as not
// reversed; any non-null cla_estorno marks it reversed.
PixReceived receivedOf(const Row& row)
{
    return {BatchKey{int(row.toInt(u"cpx_caixa")), int(row.toInt(u"cpx_operador")), row.toDate(u"cpx_data")},
            int(row.toInt(u"cpx_sequencia")),
            row.toString(u"cpx_txid"),
            row.toMoney(u"cpx_valor"),
            row.value(u"cpx_recebido").toDateTime(),
            !row.isNull(u"cla_estorno")};
}

QList<PixReceived> receivedOf(const Rows& rows)
{
    QList<PixReceived> list;
    for (const Row& row : rows)
        list << receivedOf(row);
    return list;
}

} // namespace

// Puts the receipt's table alias into every %1. A receipt counts as paid when a payment shares its
// sequence, or when it lies inside a block whose 'F' receipt carries the payment. With 5 'I', 6 ''
// and 7 'F' paid at 7, receipts 5 and 6 match. They stop matching if any receipt between them and
// 7 has no mark or opens or closes a block.
QString paidByPix(const QString& receipt)
{
    return paidByPixCondition.arg(receipt);
}

std::optional<PixSettings::Problem> PixSettings::problemOf(KeyKind kind, const QString& key,
                                                           const QString& name, const QString& city)
{
    // The checks run key, then name, then city, and only the first failure is reported. Name and
    // city count as empty when folding leaves nothing, as with a name made only of symbols.
    if (!normalizedKey(kind, key))
        return Problem{Problem::Field::Key,
                       QStringLiteral("Chave PIX inválida para o tipo %1.").arg(keyKindName(kind))};
    if (merchantText(name, NameLimit).isEmpty())
        return Problem{Problem::Field::Name, QStringLiteral("Informe o nome do beneficiário do PIX.")};
    if (merchantText(city, CityLimit).isEmpty())
        return Problem{Problem::Field::City, QStringLiteral("Informe a cidade do beneficiário do PIX.")};
    return std::nullopt;
}

PixSettings PixSettings::checked(KeyKind kind, const QString& key, const QString& name, const QString& city)
{
    if (const std::optional<Problem> problem = problemOf(kind, key, name, city))
        throw BrCodeError(problem->text);
    // Stores the normalized key and the folded name and city, not the typed texts; problemOf has
    // already rejected any key that normalizedKey would refuse.
    return {kind, *normalizedKey(kind, key), merchantText(name, NameLimit), merchantText(city, CityLimit)};
}

PixCharge counterCharge(const PixSettings& settings, const BatchKey& batch, int sequence, Money amount)
{
    PixCharge charge;
    charge.batch = batch;
    charge.sequence = sequence;
    // What the receipt's NUMERIC(18,2) columns keep of the amount, so the code asks for what is stored.
    charge.amount = Money::fromScaled(amount.toScaledAsStored(2), 2);
    // The identifier, and so the payload, depend only on batch and sequence. BrCodeError comes
    // from an identifier over 25 characters or from an amount that is not above zero after
    // rounding.
    charge.txid = counterTxid(batch, sequence);
    charge.settings = settings;
    charge.payload = brCodePayload({settings.key, settings.name, settings.city, charge.amount, charge.txid});
    return charge;
}

std::optional<PixSettings> PixStore::settings()
{
    const std::optional<Row> row = m_db.queryOne(
        QStringLiteral("SELECT pxp_tipo_chave, pxp_chave, pxp_nome, pxp_cidade FROM pix_parametros "
                       "WHERE pxp_codigo = 1"));
    if (!row)
        return std::nullopt;
    // An unknown kind code reads as no settings, the same as a missing row; only the row with code
    // 1 is read.
    const std::optional<KeyKind> kind = keyKindFromCode(row->toString(u"pxp_tipo_chave").trimmed());
    if (!kind)
        return std::nullopt;
    return PixSettings{*kind, row->toString(u"pxp_chave").trimmed(), row->toString(u"pxp_nome").trimmed(),
                       row->toString(u"pxp_cidade").trimmed()};
}

void PixStore::saveSettings(const std::optional<PixSettings>& settings)
{
    WriteScope scope(m_db);
    // All rows are deleted before the single row with code 1 is inserted, so nullopt clears the
    // settings; both statements share one commit.
    m_db.exec(QStringLiteral("DELETE FROM pix_parametros"));
    if (settings)
        m_db.exec(
            QStringLiteral("INSERT INTO pix_parametros (pxp_codigo, pxp_tipo_chave, pxp_chave, pxp_nome, "
                           "pxp_cidade) VALUES (1, :p_tipo, :p_chave, :p_nome, :p_cidade)"),
            {{"p_tipo", QString(keyKindCode(settings->kind))},
             {"p_chave", settings->key},
             {"p_nome", settings->name},
             {"p_cidade", settings->city}});
    scope.commit();
}

void PixStore::storeWith(const PixCharge& charge, const QDateTime& received,
                         const std::function<void(const QString& kind)>& payReceipt)
{
    // A repeat for the same receipt with the same identifier and amount does nothing, so the
    // receipt is not paid twice. The check runs before the write scope opens.
    if (storedAlready(charge))
        return;
    WriteScope scope(m_db);
    // The receipt is updated first, with kind "O", and the payment row is inserted after. Both
    // come under one commit, which an exception from either step skips.
    payReceipt(otherKind);
    insertReceived(charge, received);
    scope.commit();
}

bool PixStore::storedAlready(const PixCharge& charge)
{
    const std::optional<PixReceived> stored = received(charge.batch, charge.sequence);
    // Matches on batch and sequence, then requires the same identifier and amount; a row that
    // differs in either does not count as stored.
    return stored && stored->txid == charge.txid && stored->amount == charge.amount;
}

void PixStore::insertReceived(const PixCharge& charge, const QDateTime& received)
{
    // The row comes back as the database keeps it (its columns' own scale): the event describes that.
    static const QString insertReturning =
        QStringLiteral("INSERT INTO caixa_pix (cpx_caixa, cpx_operador, cpx_data, cpx_sequencia, cpx_txid, "
                       "cpx_valor, cpx_recebido) VALUES (:p_caixa, :p_operador, :p_data, :p_sequencia, "
                       ":p_txid, :p_valor, :p_recebido) RETURNING ") +
        journal::pixColumns().join(QStringLiteral(", "));
    const std::optional<Row> stored = m_db.queryOne(
        insertReturning, batchKeyParams(charge.batch)
                             << Param("p_sequencia", charge.sequence) << Param("p_txid", charge.txid)
                             << Param("p_valor", charge.amount) << Param("p_recebido", received));
    // With the journal off, the returned row is not needed. With it on, a missing row raises an
    // error instead of producing an event without content.
    if (!m_db.journal().active())
        return;
    if (!stored)
        throw DatabaseError(
            QStringLiteral("O pagamento PIX gravado não foi encontrado para o diário de eventos."),
            QStringLiteral("insert caixa_pix"));
    // Events are chained per batch and keyed by batch and sequence.
    m_db.journal().append(journal::batchChain(charge.batch), journal::kind::pix,
                          {charge.batch, charge.sequence},
                          journal::Body().row(QStringLiteral("caixa_pix"), *stored, journal::pixColumns()));
}

std::optional<PixReceived> PixStore::received(const BatchKey& batch, int sequence)
{
    Params params = batchKeyParams(batch);
    params << Param("p_sequencia", sequence);
    const std::optional<Row> row = m_db.queryOne(
        receivedColumns + QStringLiteral("WHERE cpx_caixa = :p_caixa AND cpx_operador = :p_operador AND "
                                         "cpx_data = :p_data AND cpx_sequencia = :p_sequencia"),
        params);
    return row ? std::optional(receivedOf(*row)) : std::nullopt;
}

QList<PixReceived> PixStore::receivedInBatch(const BatchKey& batch)
{
    // Ordered by when each payment arrived, with the sequence breaking ties.
    return receivedOf(
        m_db.query(receivedColumns + QStringLiteral("WHERE cpx_caixa = :p_caixa AND cpx_operador = "
                                                    ":p_operador AND cpx_data = :p_data "
                                                    "ORDER BY cpx_recebido, cpx_sequencia"),
                   batchKeyParams(batch)));
}

QList<PixReceived> PixStore::receivedBetween(const QDate& from, const QDate& to)
{
    // BETWEEN makes both dates inclusive.
    return receivedOf(m_db.query(
        receivedColumns + QStringLiteral("WHERE cpx_data BETWEEN :p_inicio AND :p_fim "
                                         "ORDER BY cpx_data, cpx_recebido, cpx_caixa, cpx_operador, "
                                         "cpx_sequencia"),
        {{"p_inicio", from}, {"p_fim", to}}));
}

QSet<int> PixStore::paidSequences(const BatchKey& batch)
{
    QSet<int> sequences;
    // The alias "l" must match the one passed to paidByPix. Reversal rows inside a paid block also
    // match, because the condition never looks at cla_estorno.
    for (const Row& row :
         m_db.query(QStringLiteral("SELECT l.cla_sequencia FROM caixa_lancamentos l WHERE "
                                   "l.cla_caixa = :p_caixa AND l.cla_operador = :p_operador AND "
                                   "l.cla_data = :p_data AND ") +
                        paidByPix(QStringLiteral("l")),
                    batchKeyParams(batch)))
        sequences.insert(int(row.toInt(u"cla_sequencia")));
    return sequences;
}

PixStore::Total PixStore::batchTotal(const BatchKey& batch)
{
    // The inner join and the cla_estorno test leave out payments whose receipt is missing or
    // reversed.
    const std::optional<Row> row = m_db.queryOne(
        QStringLiteral(
            "SELECT COUNT(*) AS qtd, SUM(p.cpx_valor) AS soma FROM caixa_pix p "
            "JOIN caixa_lancamentos l ON l.cla_caixa = p.cpx_caixa AND l.cla_operador = p.cpx_operador "
            "AND l.cla_data = p.cpx_data AND l.cla_sequencia = p.cpx_sequencia "
            "WHERE p.cpx_caixa = :p_caixa AND p.cpx_operador = :p_operador AND p.cpx_data = :p_data "
            "AND l.cla_estorno IS NULL"),
        batchKeyParams(batch));
    if (!row)
        return {};
    return {row->toInt(u"qtd"), row->toMoney(u"soma")};
}

} // namespace orv::pix
