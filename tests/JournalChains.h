#pragma once

// What every chain of the journal holds, for tests that write events: numbers from 1 without a gap, each
// event naming the previous one's hash, its text giving its hash and saying what its columns say, and its
// signature by a key a CHAVE event of the global chain registers. And what the verifier says of one
// tampering.

#include "data/Database.h"
#include "data/Journal.h"
#include "data/JournalVerifier.h"
#include "TestDatabase.h"

#include <QHash>
#include <QScopeGuard>

namespace orv::test {

// A day after the journal began: a batch of it written with SQL alone is behind the journal's back.
inline const QDate dayAfterTheJournal = QDate::currentDate().addDays(30);

// A batch of desk 7, operator 3 on dayAfterTheJournal and one receipt of it, written with SQL alone.
inline void insertBatchBehindTheJournal(Database& db)
{
    db.exec(
        QStringLiteral("INSERT INTO caixa_lotes VALUES (7, 3, :p_data, '08:00:00', 'A', NULL, NULL, NULL)"),
        {{"p_data", dayAfterTheJournal}});
    db.exec(
        QStringLiteral("INSERT INTO caixa_lancamentos (cla_caixa, cla_operador, cla_data, cla_sequencia, "
                       "cla_receita, cla_operacao, cla_movimento, cla_valor) VALUES (7, 3, :p_data, 1, 1, "
                       "'CB', 'N', 10)"),
        {{"p_data", dayAfterTheJournal}});
}

// One event appended to `chain` and committed, carrying `description`: something for a test to date, back
// up or lose.
inline void appendNoteEvent(Database& db, const QString& description,
                            const QString& chain = journal::globalChain)
{
    WriteScope scope(db);
    db.journal().append(chain, journal::kind::schemaStep, {},
                        journal::Body().field(QStringLiteral("descricao"), description));
    scope.commit();
}

// What a forger holding the station's key and INSERT on the journal does: appends an event of `kind` whose
// image of the receipt carries a tenth of its amount (a correction of the tax panel, with its image before),
// signed like any other, then updates the receipt to it in the same transaction.
inline void appendEventLoweringReceipt(Database& db, const BatchKey& batch, int sequence, const QString& kind)
{
    const Params key{{"p_caixa", batch.desk},
                     {"p_operador", batch.operatorCode},
                     {"p_data", batch.date},
                     {"p_sequencia", sequence}};
    const QString where = QStringLiteral(" WHERE cla_caixa = :p_caixa AND cla_operador = :p_operador AND "
                                         "cla_data = :p_data AND cla_sequencia = :p_sequencia");
    const Row before = *db.queryOne(QStringLiteral("SELECT * FROM caixa_lancamentos") + where, key);
    QList<SqlValue> values = before.values();
    const Money lowered = Money::fromUnits(before.toMoney(u"cla_vr_total").units() / 10);
    for (const QString& column : {QStringLiteral("cla_valor"), QStringLiteral("cla_vr_total")})
        values[before.columns().indexOf(column)] = QVariant::fromValue(lowered);
    const Row after(QSharedPointer<const Columns>::create(before.columns().names()), values);
    const QString receipts = QStringLiteral("caixa_lancamentos");
    journal::Body body;
    if (kind == journal::kind::correction)
        body.field(QStringLiteral("painel"), QStringLiteral("tributo"))
            .row(receipts, before, journal::receiptColumns());
    body.row(receipts, after, journal::receiptColumns());
    WriteScope scope(db);
    db.journal().append(journal::batchChain(batch), kind, {batch, sequence}, body);
    db.exec(QStringLiteral("UPDATE caixa_lancamentos SET cla_valor = :p_valor, cla_vr_total = :p_valor") +
                where,
            Params(key) << Param("p_valor", lowered));
    scope.commit();
}

// `description` appended as a note by another station signing with the key in `keyPath` (made there when
// the file is missing), which registers that key with a CHAVE event of its own: a key nobody certified until
// the treasury does.
inline void appendAsAnotherStation(const TestDatabase& fixture, const QString& keyPath, const QString& description)
{
    const QString ownKey = journal::Journal::keyPath();
    journal::Journal::setKeyPath(keyPath);
    const auto back = qScopeGuard([&] { journal::Journal::setKeyPath(ownKey); });
    appendNoteEvent(*fixture.attachAnother(), description);
}

// The public keys the global chain registers, by id.
inline QHash<QString, QByteArray> registeredKeys(Database& db)
{
    QHash<QString, QByteArray> keys;
    for (const journal::Event& e : journal::readChain(db, journal::globalChain))
        if (e.kind == journal::kind::key)
            keys.insert(
                e.keyId,
                QByteArray::fromHex(
                    e.field(QStringLiteral("chave_publica")).value_or(QString()).remove(u'"').toLatin1()));
    return keys;
}

// The first problem of one chain; empty when it is whole.
inline QString chainProblem(Database& db, const QString& chain, const QHash<QString, QByteArray>& keys)
{
    using namespace journal;
    const QList<Event> events = readChain(db, chain);
    QString previous;
    for (qsizetype i = 0; i < events.size(); ++i) {
        const Event& e = events[i];
        const QString where = QStringLiteral("%1 #%2 (%3)").arg(chain).arg(e.number).arg(e.kind);
        if (e.number != i + 1)
            return QStringLiteral("%1: event %2 of the chain").arg(where).arg(i + 1);
        if (e.previous != previous)
            return where +
                   QStringLiteral(": names %1 as the previous event, not %2").arg(e.previous, previous);
        if (!e.problem.isEmpty() || hashHex(e.content.toUtf8()) != e.hash)
            return where + QStringLiteral(": its text does not give its hash");
        if (e.field(QStringLiteral("cadeia")) != canonicalValue(chain) ||
            e.field(QStringLiteral("numero")) != QString::number(e.number) ||
            e.field(QStringLiteral("tipo")) != e.kind ||
            e.field(QStringLiteral("anterior")) != (previous.isEmpty() ? QStringLiteral("~") : previous) ||
            e.field(QStringLiteral("chave")) != e.keyId)
            return where + QStringLiteral(": its header and columns differ");
        if (!signatureValid(keys.value(e.keyId), e.hash, e.signature))
            return where + QStringLiteral(": not signed by a registered key");
        previous = e.hash;
    }
    return {};
}

// The first problem of any chain; empty when all are whole.
inline QString chainsProblem(Database& db)
{
    const QHash<QString, QByteArray> keys = registeredKeys(db);
    for (const QString& chain : journal::chains(db))
        if (const QString problem = chainProblem(db, chain, keys); !problem.isEmpty())
            return problem;
    return {};
}

// The kind of every finding, in order.
inline QStringList findingKinds(const journal::Verification& result)
{
    QStringList kinds;
    for (const journal::Finding& f : result.findings)
        kinds << f.kind;
    return kinds;
}

// Every finding as "kind: text", in order.
inline QStringList findingLines(const journal::Verification& result)
{
    QStringList lines;
    for (const journal::Finding& f : result.findings)
        lines << f.kind + QStringLiteral(": ") + f.text;
    return lines;
}

// Empty when the verifier found nothing (`kind` empty), or exactly one finding: of `kind`, about the batch
// and receipt, its line beginning with `start`. Otherwise every finding, a line each.
inline QString soleFindingProblem(const journal::Verification& result, const QString& kind,
                                  const BatchKey& batch, int receipt, const QString& start)
{
    if (kind.isEmpty() ? result.findings.isEmpty()
                       : result.findings.size() == 1 && result.findings[0].kind == kind &&
                             result.findings[0].batch == batch && result.findings[0].sequence == receipt &&
                             result.findings[0].text.startsWith(start))
        return {};
    const QString expected = kind.isEmpty() ? QStringLiteral("nothing") : kind;
    return (QStringList{QStringLiteral("expected %1").arg(expected)} + findingLines(result)).join(u'\n');
}

} // namespace orv::test
