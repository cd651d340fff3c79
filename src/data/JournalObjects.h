#pragma once

// The journal's own objects as the schema made them: its table, its key table, the trigger that keeps it
// append-only and, from version 5 on, the record of DDL statements with its triggers. A journal that is
// missing, switched off or altered protects nothing: the verifier names it, and no money is recorded then.

#include "data/Database.h"

#include <QString>
#include <QStringList>

namespace orv::journal {

struct ObjectProblems
{
    QStringList journal; // the journal itself (table, key table, append-only trigger): recording stops
    QStringList ddlLog;  // the DDL record and its triggers: a finding, recording goes on
    bool isEmpty() const { return journal.isEmpty() && ddlLog.isEmpty(); }
};

// What differs from the schema of `schemaVersion` (from 3 on the journal must be there; before it, nothing is
// checked). Each line in Portuguese names the object and what is wrong with it.
ObjectProblems objectProblems(Database& db, int schemaVersion);

// The schema version from which the journal exists, and the one from which DDL statements are recorded.
inline constexpr int journalSchemaVersion = 3;
inline constexpr int ddlLogSchemaVersion = 5;

} // namespace orv::journal
