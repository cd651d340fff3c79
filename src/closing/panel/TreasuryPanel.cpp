/*
 * Builds the treasury panel's rows, one per batch of the chosen date or still open, and keeps them
 * between reads. refresh reads the batch list and sums each date's receipts, PIX payments and
 * drawer counts into a text per batch. It re-reads through readBatch only the batches whose text
 * differs from the previous refresh and copies the other rows as they were. readBatch takes counts
 * and amounts from the summary procedure and the PIX store, splits the receipts into cheque, other
 * and cash, works out the expected cash and, for a closed batch, adds the latest drawer count.
 * totalsOf and toJson serve the totals row and the JSON form.
 */
#include "closing/panel/TreasuryPanel.h"

#include "closing/summary/DrawerCountStore.h"
#include "closing/summary/SummaryReader.h"
#include "data/Database.h"
#include "pix/PixStore.h"

#include <QScopeGuard>
#include <QSet>

using namespace Qt::StringLiterals;

namespace orv::panel {

namespace {

Params keyParams(const BatchKey& key)
{
    return {{"p_caixa", key.desk}, {"p_operador", key.operatorCode}, {"p_data", key.date}};
}

// The key of held, before and m_fingerprints: desk, operator and ISO date joined by slashes, as
// "3/17/" followed by the date.
QString batchName(int desk, int operatorCode, const QDate& date)
{
    return u"%1/%2/%3"_s.arg(desk).arg(operatorCode).arg(date.toString(Qt::ISODate));
}

QString batchName(const BatchKey& key)
{
    return batchName(key.desk, key.operatorCode, key.date);
}

// 'F' means closed; otherwise a set clo_reaberto marks the batch as reopened.
QString situationOf(const Row& batch)
{
    if (batch.toString(u"clo_situacao").trimmed() == u"F")
        return u"Fechado"_s;
    return batch.isNull(u"clo_reaberto") ? u"Aberto"_s : u"Reaberto"_s;
}

// Everything of a row but the key, as one text: equal texts, nothing changed.
QString cells(const Row& row, int from)
{
    // Called with from 3 on a batch row, skipping desk, operator and date, and with from 2 on an
    // aggregate row, skipping its caixa and operador.
    QStringList texts;
    for (int i = from; i < row.size(); ++i)
        texts << row.value(i).toString();
    return texts.join(u'|');
}

// Two decimals, as the database keeps money.
QString plain(Money value)
{
    const QString four = value.rounded(2).toPlainString();
    return four.left(four.size() - 2);
}

} // namespace

DeskRow totalsOf(const QList<DeskRow>& rows)
{
    DeskRow total;
    for (const DeskRow& row : rows) {
        total.receipts += row.receipts;
        total.received += row.received;
        total.cash += row.cash;
        total.cheque += row.cheque;
        total.pix += row.pix;
        total.other += row.other;
        total.reversals += row.reversals;
        total.reversed += row.reversed;
        total.expectedCash += row.expectedCash;
        // counted and difference stay empty unless some row has them; then only the rows that have
        // them are summed.
        if (row.counted)
            total.counted = total.counted.value_or(Money()) + *row.counted;
        if (row.difference)
            total.difference = total.difference.value_or(Money()) + *row.difference;
        // A string maximum, so this is the latest time only while every time is written in the
        // same fixed form.
        total.lastReceiptAt = std::max(total.lastReceiptAt, row.lastReceiptAt);
        for (int hour = 0; hour < 24; ++hour)
            total.perHour[hour] += row.perHour[hour];
    }
    return total;
}

QJsonObject toJson(const DeskRow& row)
{
    const auto optional = [](const std::optional<Money>& value) {
        // Absent money becomes JSON null; present money becomes a two-decimal string, not a
        // number.
        return value ? QJsonValue(plain(*value)) : QJsonValue();
    };
    return {{u"caixa"_s, row.batch.desk},
            {u"operador"_s, row.batch.operatorCode},
            {u"nome_operador"_s, row.operatorName},
            {u"data"_s, row.batch.date.toString(u"dd/MM/yyyy"_s)},
            {u"situacao"_s, row.situation},
            {u"aberto_as"_s, row.openedAt},
            {u"recibos"_s, row.receipts},
            {u"recebido"_s, plain(row.received)},
            {u"dinheiro"_s, plain(row.cash)},
            {u"cheque"_s, plain(row.cheque)},
            {u"pix"_s, plain(row.pix)},
            {u"outros"_s, plain(row.other)},
            {u"estornos"_s, row.reversals},
            {u"valor_estornos"_s, plain(row.reversed)},
            {u"dinheiro_esperado"_s, plain(row.expectedCash)},
            {u"ultimo_recibo_as"_s, row.lastReceiptAt},
            {u"contado"_s, optional(row.counted)},
            {u"diferenca"_s, optional(row.difference)}};
}

bool TreasuryPanel::refresh(const QDate& date)
{
    // A read-only transaction, ended here: the engine's old versions are never held for the panel.
    const auto ended = qScopeGuard([this] {
        // The guard runs on every exit, a thrown DatabaseError included, so no transaction stays
        // open after a failed read.
        if (m_db.inTransaction())
            m_db.commit();
    });
    // Batches of the date plus every open one ('A') whatever its date, so a batch left open on an
    // earlier day still shows.
    const Rows batches = m_db.query(
        u"SELECT l.clo_caixa, l.clo_operador, l.clo_data, l.clo_hora, l.clo_situacao, l.clo_reaberto, "
        u"o.ope_nome FROM caixa_lotes l LEFT JOIN operadores o ON o.ope_codigo = l.clo_operador "
        u"WHERE l.clo_data = :p_data OR l.clo_situacao = 'A' "
        u"ORDER BY l.clo_caixa, l.clo_operador, l.clo_data"_s,
        {{"p_data", date}});

    // What each batch holds, summed by date: one look-up per table and date, by its date index.
    QSet<QDate> dates;
    // Distinct dates: open batches can bring days other than the chosen one, and each day is
    // summed once.
    for (const Row& batch : batches)
        dates.insert(batch.toDate(u"clo_data"));
    QHash<QString, QString> held;
    // Each table's aggregate row appends its cells and a ';' to its batch's text. The tables
    // always run in the same order, so unchanged data gives the same text.
    const auto gather = [&](const QString& sql, const QDate& day) {
        for (const Row& row : m_db.query(sql, {{"p_data", day}}))
            held[batchName(int(row.toInt(u"caixa")), int(row.toInt(u"operador")), day)] +=
                cells(row, 2) + u';';
    };
    // Weighting by sequence makes a change visible in the sum. If receipt 5 goes from 'D'
    // (position 2 in '-DCAO') to 'C' (position 3), the sum grows by 5. An empty kind counts as
    // '-', position 1. The cla_estorno and cla_acumulo sums are weighted the same way.
    for (const QDate& day : std::as_const(dates)) {
        // Sums that any write the panel shows moves: a receipt stored or removed, a payment's kind or
        // amounts, a reversal's mark, a block's end, a correction of the total. Arithmetic only, so the
        // day's receipts are summed at little cost.
        gather(u"SELECT cla_caixa AS caixa, cla_operador AS operador, COUNT(*), MAX(cla_sequencia), "
               u"SUM(cla_sequencia * POSITION(COALESCE(cla_pagto, '-') IN '-DCAO')), COUNT(cla_estorno), "
               u"SUM(cla_sequencia * COALESCE(cla_estorno, 0)), SUM(cla_vr_total), SUM(cla_vr_cheque), "
               u"SUM(cla_vr_dinheiro), SUM(cla_vr_pago), SUM(cla_sequencia * POSITION(COALESCE(cla_acumulo, '-') "
               u"IN '-IF')), MAX(cla_hora_aut) FROM caixa_lancamentos WHERE cla_data = :p_data "
               u"GROUP BY cla_caixa, cla_operador"_s,
               day);
        gather(u"SELECT cpx_caixa AS caixa, cpx_operador AS operador, COUNT(*), SUM(cpx_valor) FROM caixa_pix "
               u"WHERE cpx_data = :p_data GROUP BY cpx_caixa, cpx_operador"_s,
               day);
        // A count stored for the batch raises MAX(ccf_seq) and forces a full re-read.
        gather(u"SELECT ccf_caixa AS caixa, ccf_operador AS operador, MAX(ccf_seq) FROM caixa_conferencia "
               u"WHERE ccf_data = :p_data GROUP BY ccf_caixa, ccf_operador"_s,
               day);
    }

    QList<DeskRow> rows;
    QHash<QString, QString> fingerprints;
    // Points into m_rows, which stays as it was until the assignment below; a reused row is copied
    // before then.
    QHash<QString, const DeskRow*> before;
    for (const DeskRow& row : std::as_const(m_rows))
        before.insert(batchName(row.batch), &row);
    m_readInFull = 0;
    for (const Row& batch : batches) {
        const BatchKey key{int(batch.toInt(u"clo_caixa")), int(batch.toInt(u"clo_operador")),
                           batch.toDate(u"clo_data")};
        const QString name = batchName(key);
        // The batch's own columns from clo_hora on, then '#' and what it holds. A batch with no
        // receipts, PIX payments or counts holds an empty text.
        const QString fingerprint = cells(batch, 3) + u'#' + held.value(name);
        fingerprints.insert(name, fingerprint);
        const DeskRow* known = before.value(name);
        // A row is reused only if the batch was read before and nothing in its text moved;
        // anything new or changed costs one readBatch.
        if (known && m_fingerprints.value(name) == fingerprint) {
            rows.append(*known);
            continue;
        }
        ++m_readInFull;
        rows.append(readBatch(key, situationOf(batch), batch.toString(u"clo_hora").trimmed(),
                              batch.toString(u"ope_nome").trimmed()));
    }
    // Also true when a batch dropped out, which alone re-reads nothing, or when the date changed.
    const bool changed = m_readInFull > 0 || rows.size() != m_rows.size() || date != m_date;
    m_rows = rows;
    m_fingerprints = fingerprints;
    m_date = date;
    return changed;
}

DeskRow TreasuryPanel::readBatch(const BatchKey& key, const QString& situation, const QString& openedAt,
                                 const QString& operatorName)
{
    DeskRow row;
    row.batch = key;
    row.situation = situation;
    row.openedAt = openedAt;
    row.operatorName = operatorName;

    // Receipt count and amount, and the reversals, come from the CaixaResumo totals whatever the
    // organization.
    const closing::BatchTotals totals =
        closing::SummaryReader(m_db).totals(key, closing::TotalsProcedure::CaixaResumo);
    row.receipts = totals.figure(u"R_VRCAIXA"_s).quantity;
    row.received = totals.figure(u"R_VRCAIXA"_s).value;
    row.reversals = totals.figure(u"R_VRESTORNO"_s).quantity;
    row.reversed = totals.figure(u"R_VRESTORNO"_s).value;
    row.pix = pix::PixStore(m_db).batchTotal(key).value;

    // The cheques of the paid-values window's lines, for a receipt paid in cash and cheque together.
    QString chequeLines;
    for (int line = 1; line <= 6; ++line)
        chequeLines += u"%1COALESCE(IIF(p.cap_tipopagto%2 = 'C', p.cap_valorpago%2, 0), 0)"_s.arg(
            line == 1 ? QString() : u" + "_s, QString::number(line));
    QList<closing::DrawerReceipt> drawer;
    const Rows receipts = m_db.query(
        u"SELECT a.cla_movimento, a.cla_estorno, a.cla_pagto, a.cla_vr_total, a.cla_vr_cheque, "
        u"a.cla_vr_dinheiro, a.cla_hora_aut, b.cr_tipo, IIF("_s +
            pix::paidByPix(u"a"_s) + u", 1, 0) AS pago_pix, "_s + chequeLines +
            u" AS cheques_linhas FROM caixa_lancamentos a LEFT JOIN caixa_receitas b ON b.cr_cod = "
            u"a.cla_receita "
            u"LEFT JOIN caixa_pagtos p ON p.cap_caixa = a.cla_caixa AND p.cap_operador = a.cla_operador AND "
            u"p.cap_data = a.cla_data AND p.cap_sequencia = a.cla_sequencia "
            u"WHERE a.cla_caixa = :p_caixa AND a.cla_operador = :p_operador AND a.cla_data = :p_data"_s,
        keyParams(key));
    // Every receipt, reversed ones too, goes into the drawer list for expectedCash and into
    // lastReceiptAt.
    for (const Row& receipt : receipts) {
        const closing::DrawerReceipt one{receipt.toString(u"cla_movimento").trimmed(),
                                         !receipt.isNull(u"cla_estorno"), receipt.toString(u"cr_tipo").trimmed(),
                                         receipt.toString(u"cla_pagto").trimmed(),
                                         receipt.toMoney(u"cla_vr_total"), receipt.toInt(u"pago_pix") != 0};
        drawer.append(one);
        const QString time = receipt.toString(u"cla_hora_aut").trimmed();
        row.lastReceiptAt = std::max(row.lastReceiptAt, time);
        // Only unreversed receipts of movement 'N' count per hour and split the amount.
        if (one.reversed || one.movement != u"N")
            continue;
        // The hour comes from the first two characters of cla_hora_aut; shorter texts and hours
        // outside 0..23 are left out.
        if (const int hour = time.left(2).toInt(); time.size() >= 2 && hour >= 0 && hour < 24)
            ++row.perHour[hour];
        // A PIX receipt is already in row.pix, so it adds no cheque or other amount.
        if (one.paidByPix)
            continue;
        // Cheques as handed over (the change came out of the cash): the client variant's on the receipt that
        // carries its customer's payment, the standard screen's on a receipt paid by cheque, or in the
        // paid-values lines of one paid in cash and cheque together. An outflow's leave the drawer.
        Money cheque;
        // A receipt with no cla_vr_dinheiro and a kind other than 'C' or 'A' leaves cheque at
        // zero.
        if (!receipt.isNull(u"cla_vr_dinheiro") || one.paymentKind == u"C")
            cheque = receipt.toMoney(u"cla_vr_cheque");
        else if (one.paymentKind == u"A")
            cheque = receipt.toMoney(u"cheques_linhas");
        // A receipt of revenue type 'S' subtracts its cheque and other amounts.
        const bool outflow = one.revenueType == u"S";
        row.cheque += outflow ? -cheque : cheque;
        if (one.paymentKind == u"O")
            row.other += outflow ? -one.total : one.total;
    }
    // The rest is cash: received and split add up whatever the screens stored.
    row.cash = row.received - row.cheque - row.pix - row.other;
    // Cash above is only the remainder: received 500 less cheque 200, PIX 100 and other 50 leaves
    // 150. expectedCash instead comes receipt by receipt from the drawer list.
    row.expectedCash = closing::expectedCash(drawer);
    // Only a closed batch shows a count; a reopened one shows none, even one counted before.
    if (situation == u"Fechado")
        if (const std::optional<closing::StoredCount> count = closing::DrawerCountStore(m_db).latest(key)) {
            row.counted = count->counted;
            row.difference = count->difference;
        }
    return row;
}

} // namespace orv::panel
