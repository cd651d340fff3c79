/*
 * Seals the rows the journal does not yet describe into BASE events, and reads back what a chain's
 * BASE events sealed. sealBaseline first reads each batch chain's first event to learn how many
 * receipts it counts as stored before it. It then collects, per batch, one
 * "letter+sequence=digest" line for each row to seal and writes them as BASE events in that
 * batch's chain. It closes with one global BASE event over every chain's last head. baselineOf
 * folds a chain's BASE events back into the receipt bound and the digest map.
 */
#include "data/JournalBaseline.h"

#include "data/SchemaVersions.h"

#include <QMap>
#include <QSet>

#include <limits>
#include <tuple>

using namespace Qt::StringLiterals;

namespace orv::journal {

namespace {

// Lines of one BASE event: its text stays well within the journal's column.
constexpr int linesPerPart = 160;

// What one batch seals. upTo is the highest receipt sequence taken, and the largest int while the
// batch has no chain, so every receipt is taken. receipts and total count and sum the sealed
// receipts, and lines keeps one entry per sealed row in the order read.
struct Sealed
{
    int upTo = 0;
    int receipts = 0;
    Money total;
    QString batchRow; // digest, empty when the chain's events describe the batch
    QStringList lines;
};

using Batches = QMap<std::tuple<QDate, int, int>, std::pair<BatchKey, Sealed>>;

BatchKey keyOf(const Row& row, const QString& prefix)
{
    return BatchKey{int(row.toInt(prefix + u"_caixa"_s)), int(row.toInt(prefix + u"_operador"_s)),
                    row.toDate(prefix + u"_data"_s)};
}

} // namespace

QString rowDigest(const QString& table, const Row& row, const QStringList& columns)
{
    return hashHex(Body().row(table, row, columns).text().toUtf8()).left(32);
}

int sealBaseline(Database& db)
{
    // What each chain already describes: a chain opened by the journal describes its batch whole; one begun
    // later counts the receipts before it (anteriores).
    QHash<QString, int> before; // chain -> receipts before it; absent: no chain
    // Only event 1 of each non-global chain is read; a missing anteriores counts as 0, a chain
    // describing its batch whole.
    db.forEach(
        u"SELECT cj_cadeia, cj_conteudo FROM caixa_jornal WHERE cj_numero = 1 AND cj_cadeia <> :p_global"_s,
        {{"p_global", globalChain}}, [&](const Row& row) {
            Event e;
            e.content = row.toString(u"cj_conteudo");
            parseContent(e);
            before.insert(row.toString(u"cj_cadeia"), e.field(u"anteriores"_s).value_or(u"0"_s).toInt());
        });
    Batches batches;
    // Creates the batch's slot on first use, but returns null when upTo is 0, so nothing of that
    // batch is sealed. Example: a chain whose first event says anteriores=12 seals receipts 1..12;
    // a batch with no chain gets the largest int.
    const auto entry = [&](const BatchKey& batch) -> Sealed* {
        const auto found = before.constFind(batchChain(batch));
        auto& slot = batches[{batch.date, batch.desk, batch.operatorCode}];
        slot.first = batch;
        if (found == before.constEnd())
            slot.second.upTo = std::numeric_limits<int>::max();
        else
            slot.second.upTo = *found;
        return slot.second.upTo > 0 ? &slot.second : nullptr;
    };
    // Only chainless batches have their caixa_lotes row sealed.
    db.forEach(u"SELECT * FROM caixa_lotes"_s, {}, [&](const Row& row) {
        const BatchKey batch = keyOf(row, u"clo"_s);
        if (!before.contains(batchChain(batch)))
            if (Sealed* s = entry(batch))
                s->batchRow = rowDigest(u"caixa_lotes"_s, row, batchColumns());
    });
    const auto seal = [&](const QString& table, const QString& prefix, const QString& sequence,
                          const QStringList& columns, const QString& letter) {
        db.forEach(
            u"SELECT * FROM %1 ORDER BY %2_data, %2_caixa, %2_operador, %3"_s.arg(table, prefix, sequence),
            {}, [&](const Row& row) {
                const BatchKey batch = keyOf(row, prefix);
                Sealed* s = entry(batch);
                const int n = int(row.toInt(sequence));
                // A drawer count belongs to a closing, not to a receipt: each one the chain's events
                // do not carry is sealed.
                if (!s || (letter != u"c" && n > s->upTo))
                    return;
                // Drawer counts pass whatever their sequence; other rows only up to upTo.
                s->lines << letter + QString::number(n) + u'=' + rowDigest(table, row, columns);
                // Only receipts are counted and summed; a sum that would overflow leaves the total
                // unchanged.
                if (letter == u"l") {
                    ++s->receipts;
                    s->total = s->total.checkedPlus(row.toMoney(u"cla_vr_total")).value_or(s->total);
                }
            });
    };
    seal(u"caixa_lancamentos"_s, u"cla"_s, u"cla_sequencia"_s, receiptColumns(), u"l"_s);
    seal(u"caixa_pagtos"_s, u"cap"_s, u"cap_sequencia"_s, paidColumns(), u"p"_s);
    if (schema::tableExists(db, u"CAIXA_PIX"_s))
        seal(u"caixa_pix"_s, u"cpx"_s, u"cpx_sequencia"_s, pixColumns(), u"x"_s);
    if (schema::tableExists(db, u"CAIXA_CONFERENCIA"_s))
        seal(u"caixa_conferencia"_s, u"ccf"_s, u"ccf_seq"_s, countColumns(), u"c"_s);

    QStringList heads;
    int sealed = 0;
    int events = 0;
    for (auto& [batch, s] : batches) {
        if (s.lines.isEmpty() && s.batchRow.isEmpty())
            continue;
        const int upTo = s.upTo == std::numeric_limits<int>::max() ? s.receipts : s.upTo;
        // Ceiling division, at least one part: 0 lines (only a batch row) give 1 part, 160 give 1,
        // 161 give 2.
        const int parts = int(std::max<qsizetype>(1, (s.lines.size() + linesPerPart - 1) / linesPerPart));
        Head head;
        for (int part = 0; part < parts; ++part) {
            Body body;
            body.field(u"parte"_s, part + 1).field(u"partes"_s, parts);
            // Only the first part carries the totals and the batch-row digest, with "~" when none
            // was sealed.
            if (part == 0)
                body.field(u"ate"_s, upTo)
                    .field(u"lancamentos"_s, s.receipts)
                    .field(u"total"_s, SqlValue::fromValue(s.total))
                    .rawField(u"lote_linha"_s, s.batchRow.isEmpty() ? u"~"_s : s.batchRow);
            for (const QString& line : s.lines.mid(qsizetype(part) * linesPerPart, linesPerPart)) {
                const qsizetype eq = line.indexOf(u'=');
                body.rawField(line.left(eq), line.mid(eq + 1));
            }
            head = db.journal().append(batchChain(batch), kind::baseline, {batch, std::nullopt}, body);
            ++events;
        }
        heads << u"%1 %2 %3"_s.arg(batchChain(batch)).arg(head.number).arg(head.hash);
        ++sealed;
    }
    db.journal().append(globalChain, kind::baseline, {},
                        Body()
                            .field(u"lotes"_s, sealed)
                            .field(u"eventos"_s, events)
                            .rawField(u"cabecas"_s, hashHex(heads.join(u'\n').toUtf8())));
    return sealed;
}

// Takes every BASE event without a problem, in chain order, reading only its first section. Later
// events overwrite upTo and same-named digests, and last ends at the final one. Returns nullopt
// when there is none.
std::optional<Baseline> baselineOf(const QList<Event>& chain)
{
    std::optional<Baseline> baseline;
    for (const Event& e : chain) {
        if (e.kind != kind::baseline || !e.problem.isEmpty())
            continue;
        if (!baseline)
            baseline.emplace();
        baseline->last = &e;
        for (const auto& [name, value] : e.sections.first().fields) {
            // A digest field is one of l, p, x or c followed by a digit, so lancamentos and parte
            // are not taken.
            if (name == u"ate")
                baseline->upTo = value.toInt();
            else if (name == u"lote_linha" && value != u"~")
                baseline->digests.insert(u"lote"_s, value);
            else if (name.size() > 1 && QStringView(u"lpxc").contains(name[0]) && name[1].isDigit())
                baseline->digests.insert(name, value);
        }
    }
    return baseline;
}

} // namespace orv::journal
