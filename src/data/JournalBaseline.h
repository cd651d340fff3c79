#pragma once

// The baseline: when the journal takes over a database that already holds batches, every row it does not
// describe (batches without a chain, and the receipts a chain counts as stored before it) is sealed by its
// hash in BASE events, so that a later change to those rows is named like any other.

#include "data/BatchKey.h"
#include "data/Database.h"
#include "data/Journal.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace orv::journal {

// The first 32 hex digits of a row image's hash: what a BASE event keeps of each row.
QString rowDigest(const QString& table, const Row& row, const QStringList& columns);

// Seals every batch's rows the journal does not describe, each batch in its own chain, and one global BASE
// event over them; inside the caller's WriteScope. Returns the number of batches sealed.
int sealBaseline(Database& db);

// What a chain's BASE events sealed, and the events after them (whose images then stand for the rows).
struct Baseline
{
    int upTo = 0;                    // receipts 1..upTo
    QHash<QString, QString> digests; // "l3", "p3", "x3", "c1", "lote" -> digest
    const Event* last = nullptr;     // the last BASE event of the chain
};
std::optional<Baseline> baselineOf(const QList<Event>& chain);

} // namespace orv::journal
