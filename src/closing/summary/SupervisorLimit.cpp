/*
 * Reads and writes the supervisor limit kept in row 1 of CONTROLE_SUPERVISOR.
 */
#include "closing/summary/SupervisorLimit.h"

#include "data/Database.h"
#include "data/SchemaVersions.h"

using namespace Qt::StringLiterals;

namespace orv::closing {

std::optional<Money> supervisorLimit(Database& db)
{
    // A database without the table reads as having no limit.
    if (!schema::tableExists(db, u"CONTROLE_SUPERVISOR"_s))
        return std::nullopt;
    const std::optional<Row> row =
        db.queryOne(u"SELECT csu_diferenca_maxima FROM controle_supervisor WHERE csu_codigo = 1"_s);
    return row ? row->optMoney(u"csu_diferenca_maxima") : std::nullopt;
}

void setSupervisorLimit(Database& db, const std::optional<Money>& limit)
{
    // UPDATE OR INSERT ... MATCHING updates row 1 when it exists and inserts it otherwise, in one
    // statement.
    db.exec(u"UPDATE OR INSERT INTO controle_supervisor (csu_codigo, csu_diferenca_maxima) VALUES (1, :p_limite) "
            u"MATCHING (csu_codigo)"_s,
            {{"p_limite", limit}});
}

} // namespace orv::closing
