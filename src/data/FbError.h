#pragma once

// Internal to src/data: the only folder that sees Firebird's own headers.

#include "data/Database.h"

#include <firebird/Interface.h>

namespace orv {

// The engine's own text of a failure and its error codes (isc_*), first to last, as raised at `where`.
DatabaseError toDatabaseError(const Firebird::FbException& e, const QString& where);

} // namespace orv
