#pragma once

#include "common/Money.h"

#include <optional>

namespace orv {
class Database;
}

namespace orv::closing {

// "Diferença máxima sem supervisor" (CONTROLE_SUPERVISOR, row 1): a drawer count whose difference goes
// beyond it closes only with a supervisor's approval. None (no row, NULL, or a database without the table):
// never asked.
std::optional<Money> supervisorLimit(Database& db);
// Written at once (inside the caller's write scope when there is one); none removes the limit.
void setSupervisorLimit(Database& db, const std::optional<Money>& limit);

} // namespace orv::closing
