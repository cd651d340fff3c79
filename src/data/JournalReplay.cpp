/*
 * Replays a chain's events in order to check that each one changed only what its kind allows, and
 * tallies receipts against the stored summary. ChainReplay keeps, per receipt, paid-value and PIX
 * sequence, and for the batch row, the last image seen and the event that wrote it. apply sends
 * each section to receipt, row or batchRow, which compare it with that last image through changes
 * and record an excess for anything out of place. Images and events are kept by pointer, so the
 * events given to apply must outlive the ChainReplay.
 */
#include "data/JournalReplay.h"

#include "common/Format.h"
#include "data/JournalVerifier.h"

using namespace Qt::StringLiterals;

namespace orv::journal::replay {

namespace {

const QString receiptTable = u"caixa_lancamentos"_s;

// Returns nullopt when the column is absent or not an integer; callers then skip the image.
std::optional<int> sequenceOf(const Section& image, const QString& column)
{
    const std::optional<QString> value = image.value(column);
    bool ok = false;
    const int sequence = value ? value->toInt(&ok) : 0;
    return ok ? std::optional(sequence) : std::nullopt;
}

QString listed(const QList<Change>& changed)
{
    QStringList parts;
    for (const Change& c : changed)
        parts << u"%1 de %2 para %3"_s.arg(c.column, c.before, c.after);
    return parts.join(u"; "_s);
}

QString eventRef(const Event& e)
{
    return u"o evento %1 (%2, %3)"_s.arg(QString::number(e.number), e.kind, instantText(e.instant));
}

QString quantity(qint64 count)
{
    return count == 1 ? u"1 lançamento"_s : u"%1 lançamentos"_s.arg(count);
}

} // namespace

const QStringList& paymentColumns()
{
    // The plain payment and the split one (which also sets the cash part).
    static const QStringList columns{u"cla_pagto"_s, u"cla_vr_troco"_s, u"cla_vr_cheque"_s,
                                     u"cla_vr_dinheiro"_s, u"cla_vr_pago"_s};
    return columns;
}

const QStringList& accumulationColumns()
{
    static const QStringList columns{u"cla_qtd_acm"_s, u"cla_acumulo"_s, u"cla_vr_acm"_s};
    return columns;
}

const QStringList& reversalMarkColumns()
{
    static const QStringList columns{u"cla_estorno"_s};
    return columns;
}

// Gives the columns a correction panel may change, or nullopt for an unknown panel, which apply
// reports and then checks with nothing allowed.
std::optional<QStringList> correctionColumns(const QString& panel)
{
    static const QHash<QString, QStringList> panels{
        {u"tributo"_s,
         {u"cla_barra"_s, u"cla_codigo"_s, u"cla_unidade"_s, u"cla_tributo"_s, u"cla_sub_trib"_s,
          u"cla_parcela"_s, u"cla_ano"_s}},
        // A bank slip's guide panel also rewrites its own number and payee code.
        {u"guia"_s,
         {u"cla_barra"_s, u"cla_nro_guia"_s, u"cla_ano_guia"_s, u"cla_sis_guia"_s, u"cla_nossonro"_s,
          u"cla_codcedente"_s}},
        {u"dotacao"_s,
         {u"cla_barra"_s, u"cla_ficha"_s, u"cla_empenho"_s, u"cla_subemp"_s, u"cla_banco_pgto"_s,
          u"cla_artcx"_s}},
        {u"barra"_s, {u"cla_barra"_s}}};
    const auto it = panels.constFind(panel);
    return it == panels.constEnd() ? std::nullopt : std::optional(*it);
}

// Lists each column whose value differs and is not in allowed. Example: before {a=1,b=2} and after
// {b=2,a=3} are not aligned, so a look-up by name finds a changed from 1 to 3. A column on one
// side only shows as (ausente).
QList<Change> changes(const Section& before, const Section& after, const QStringList& allowed)
{
    QList<Change> changed;
    const auto note = [&](const QString& column, const QString& was, const QString& is) {
        if (was != is && !allowed.contains(column))
            changed.append({column, was, is});
    };
    const qsizetype n = after.fields.size();
    // Images of one table list the same columns in the same order: compared side by side, without a look-up.
    bool aligned = before.fields.size() == n;
    for (qsizetype i = 0; aligned && i < n; ++i)
        aligned = before.fields[i].first == after.fields[i].first;
    if (aligned) {
        for (qsizetype i = 0; i < n; ++i)
            note(after.fields[i].first, before.fields[i].second, after.fields[i].second);
        return changed;
    }
    const QString absent = u"(ausente)"_s;
    for (const auto& [column, value] : after.fields)
        note(column, before.value(column).value_or(absent), value);
    for (const auto& [column, value] : before.fields)
        if (!after.value(column))
            note(column, value, absent);
    return changed;
}

// Only the first receipt, paid-value or PIX section is read; an unreadable sequence there gives
// nullopt without looking further.
std::optional<int> sequenceDescribed(const Event& event)
{
    static const QHash<QString, QString> sequenceColumns{{receiptTable, u"cla_sequencia"_s},
                                                         {u"caixa_pagtos"_s, u"cap_sequencia"_s},
                                                         {u"caixa_pix"_s, u"cpx_sequencia"_s}};
    for (const Section& s : event.sections)
        if (const auto column = sequenceColumns.constFind(s.table); column != sequenceColumns.cend())
            return sequenceOf(s, *column);
    return std::nullopt;
}

// covered says whether a receipt sequence is one the chain's events must have written; only then
// is changing an undescribed receipt reported.
ChainReplay::ChainReplay(std::function<bool(int)> covered) : m_covered(std::move(covered)) {}

void ChainReplay::exceeded(const Event& e, const QString& table, int sequence, const QString& text)
{
    m_excesses.append({&e, table, sequence, text});
}

// Events with a problem or a format outside 1..formatVersion are not replayed.
void ChainReplay::apply(const Event& e)
{
    if (!e.problem.isEmpty() || e.format < 1 || e.format > formatVersion)
        return;
    if (e.kind == kind::correction) {
        const Section* before = e.image(receiptTable, 0);
        const Section* after = e.image(receiptTable, 1);
        // A correction needs image 0 (before) and image 1 (after); with only the before image,
        // that image is still checked and becomes the last.
        if (!before || !after) {
            exceeded(e, receiptTable, e.sequence.value_or(0),
                     eventRef(e) + u" não traz as duas imagens do lançamento, antes e depois da correção"_s);
            if (before)
                receipt(e, *before, Step::Changes, {});
            return;
        }
        const QString panel = e.field(u"painel"_s).value_or(QString()).remove(u'"');
        const std::optional<QStringList> allowed = correctionColumns(panel);
        if (!allowed)
            exceeded(e, receiptTable, sequenceOf(*after, u"cla_sequencia"_s).value_or(0),
                     eventRef(e) + u" corrige pelo painel \"%1\", que nenhuma tela tem"_s.arg(panel));
        // The before image is checked against the last one first; the after image then becomes the
        // last, free to differ only in the panel's columns.
        receipt(e, *before, Step::Restates, {});
        receipt(e, *after, Step::Changes, allowed.value_or(QStringList()));
        return;
    }
    const bool receiptEvent = e.kind == kind::receiptStored || e.kind == kind::payment ||
                              e.kind == kind::accumulation || e.kind == kind::reversal;
    int receiptImages = 0;
    for (const Section& s : e.sections) {
        if (s.table == receiptTable) {
            // nth numbers receipt images within this event. A reversal's first image creates a
            // receipt; any later one may change only cla_estorno.
            const int nth = receiptImages++;
            // Other kinds may still carry receipt images; those are checked as changes with
            // nothing allowed.
            if (!receiptEvent)
                receipt(e, s, Step::Changes, {});
            else if (e.kind == kind::receiptStored || (e.kind == kind::reversal && nth == 0))
                receipt(e, s, Step::Creates, {});
            else if (e.kind == kind::payment)
                receipt(e, s, Step::Changes, paymentColumns());
            else if (e.kind == kind::accumulation)
                receipt(e, s, Step::Changes, accumulationColumns());
            else
                receipt(e, s, Step::Changes, reversalMarkColumns());
        } else if (s.table == u"caixa_pagtos") {
            row(m_paid, s.table, u"cap_sequencia"_s, e, s);
        } else if (s.table == u"caixa_pix") {
            row(m_pix, s.table, u"cpx_sequencia"_s, e, s);
        } else if (s.table == u"caixa_lotes") {
            batchRow(e, s);
        }
    }
    // Each kind writes a fixed number of receipt images: one more is a row it had no business with.
    const int expected = e.kind == kind::reversal ? 2 : receiptEvent ? 1 : 0;
    // Example: a payment with two receipt images reports 2 against 1, after both were replayed
    // above.
    if (receiptImages > expected)
        exceeded(e, receiptTable, e.sequence.value_or(0),
                 eventRef(e) +
                     u" traz %1 imagens de lançamento, e um evento desse tipo traz %2"_s.arg(receiptImages)
                         .arg(expected));
}

// Creates reports a receipt already described; Restates reports a before-image that differs from
// the last one; Changes reports columns outside allowed. Every path except a described Restates
// then makes this image the receipt's last.
void ChainReplay::receipt(const Event& e, const Section& image, Step step, const QStringList& allowed)
{
    const std::optional<int> sequence = sequenceOf(image, u"cla_sequencia"_s);
    if (!sequence)
        return;
    auto last = m_receipts.find(*sequence);
    const bool described = last != m_receipts.end();
    const QString earlier = described ? eventRef(*last->second) : QString();
    switch (step) {
    case Step::Creates:
        if (described) {
            const QList<Change> changed = changes(*last->first, image);
            exceeded(e, receiptTable, *sequence,
                     eventRef(e) + u" grava de novo o lançamento que "_s + earlier + u" já descrevia"_s +
                         (changed.isEmpty() ? QString() : u", mudando "_s + listed(changed)));
        }
        break;
    case Step::Restates:
        // The image before a correction is the receipt as its last event left it.
        if (described) {
            if (const QList<Change> changed = changes(*last->first, image); !changed.isEmpty())
                exceeded(e, receiptTable, *sequence,
                         eventRef(e) + u" descreve o lançamento antes da correção diferente de como "_s +
                             earlier + u" o deixou: "_s + listed(changed));
            return; // the last image stays the one the receipt's events agree on
        }
        if (m_covered(*sequence))
            exceeded(e, receiptTable, *sequence,
                     eventRef(e) + u" corrige um lançamento que nenhum evento gravou"_s);
        break;
    case Step::Changes:
        if (!described) {
            if (m_covered(*sequence))
                exceeded(e, receiptTable, *sequence,
                         eventRef(e) + u" muda um lançamento que nenhum evento gravou"_s);
        } else if (const QList<Change> changed = changes(*last->first, image, allowed); !changed.isEmpty()) {
            exceeded(e, receiptTable, *sequence,
                     eventRef(e) + u" muda o que um evento desse tipo não muda: "_s + listed(changed) +
                         u" (desde "_s + earlier + u')');
        }
        break;
    }
    m_receipts[*sequence] = {&image, &e};
}

// Paid values and PIX payments are only ever inserted: a second image of the same row is a rewrite.
void ChainReplay::row(Images& images, const QString& table, const QString& sequenceColumn, const Event& e,
                      const Section& image)
{
    const std::optional<int> sequence = sequenceOf(image, sequenceColumn);
    if (!sequence)
        return;
    if (const auto last = images.constFind(*sequence); last != images.constEnd()) {
        const QList<Change> changed = changes(*last->first, image);
        exceeded(e, table, *sequence,
                 eventRef(e) + u" grava de novo o que "_s + eventRef(*last->second) + u" já descrevia"_s +
                     (changed.isEmpty() ? QString() : u", mudando "_s + listed(changed)));
    }
    // The newest image replaces the old one, so a third write is compared with the second.
    images[*sequence] = {&image, &e};
}

// One batch row per chain is tracked, with sequence 0 in its excesses. A batchOpened after an
// earlier image is reported. Other kinds may change only the closing columns (batchClosed), those
// plus clo_reaberto (batchReopened), or nothing. The first image, of any kind, is taken unchecked.
void ChainReplay::batchRow(const Event& e, const Section& image)
{
    static const QStringList closing{u"clo_situacao"_s, u"clo_data_fecha"_s, u"clo_hora_fecha"_s};
    static const QStringList reopening = closing + QStringList{u"clo_reaberto"_s};
    const auto& [last, lastEvent] = m_batch;
    if (e.kind == kind::batchOpened) {
        if (last)
            exceeded(e, u"caixa_lotes"_s, 0,
                     eventRef(e) + u" abre de novo o lote que "_s + eventRef(*lastEvent) +
                         u" já descrevia"_s);
    } else if (last) {
        const QStringList allowed = e.kind == kind::batchReopened ? reopening
                                    : e.kind == kind::batchClosed ? closing
                                                                  : QStringList();
        if (const QList<Change> changed = changes(*last, image, allowed); !changed.isEmpty())
            exceeded(e, u"caixa_lotes"_s, 0,
                     eventRef(e) + u" muda no lote o que um evento desse tipo não muda: "_s +
                         listed(changed) + u" (desde "_s + eventRef(*lastEvent) + u')');
    }
    m_batch = {&image, &e};
}

void SummaryTally::add(const Row& receipt)
{
    // Grouped by revenue and trimmed movement; the key is created on first use.
    Line& line = m_lines[{receipt.toInt(u"cla_receita"), receipt.toString(u"cla_movimento").trimmed()}];
    ++line.count;
    line.total += receipt.toMoney(u"cla_vr_total");
}

// Walks the union of tallied and stored keys in key order. It writes a line for each key missing
// from the table, or differing in count or total; when those match, car_seq_mov is checked against
// the movement's rank, with unlisted movements ranked 5. Example: a matching S line stored with
// car_seq_mov 3 gives a line naming 3 and 4.
QStringList SummaryTally::differences(const QList<Row>& stored) const
{
    struct Kept
    {
        qint64 count = 0;
        Money total;
        qint64 order = 0;
    };
    QMap<std::pair<qint64, QString>, Kept> kept;
    for (const Row& row : stored)
        kept.insert({row.toInt(u"car_receita"), row.toString(u"car_movimento").trimmed()},
                    {row.toInt(u"car_qtdade"), row.toMoney(u"car_valor"), row.toInt(u"car_seq_mov")});
    QMap<std::pair<qint64, QString>, bool> keys;
    for (auto it = m_lines.cbegin(); it != m_lines.cend(); ++it)
        keys.insert(it.key(), true);
    for (auto it = kept.cbegin(); it != kept.cend(); ++it)
        keys.insert(it.key(), true);
    static const QHash<QString, qint64> orderOf{{u"N"_s, 1}, {u"E"_s, 2}, {u"R"_s, 3}, {u"S"_s, 4}};
    QStringList lines;
    for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
        const auto& [revenue, movement] = it.key();
        const auto line = m_lines.constFind(it.key());
        const auto row = kept.constFind(it.key());
        const QString subject = u"receita %1, movimento %2: "_s.arg(revenue).arg(movement);
        const QString counted = line == m_lines.cend()
                                    ? u"nenhum lançamento"_s
                                    : quantity(line->count) + u" somando "_s + formatGrouped(line->total);
        if (row == kept.cend()) {
            lines << subject + counted + u" e nenhuma linha em CAIXA_RESUMO_LANCTOS"_s;
            continue;
        }
        const QString stored = quantity(row->count) + u" somando "_s + formatGrouped(row->total);
        if (line == m_lines.cend() || line->count != row->count || line->total != row->total)
            lines << subject + counted + u", e CAIXA_RESUMO_LANCTOS diz "_s + stored;
        else if (row->order != orderOf.value(movement, 5))
            lines << subject +
                         u"car_seq_mov é %1 em CAIXA_RESUMO_LANCTOS e %2 pelo movimento"_s.arg(row->order)
                             .arg(orderOf.value(movement, 5));
    }
    return lines;
}

} // namespace orv::journal::replay
