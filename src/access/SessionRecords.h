#pragma once

#include <QString>

namespace orv {

class Database;
class DatabaseError;

// The presence row (ATIVOS) and the access log (ACESSOS) a login and a leave write.
namespace sessionRecords {

// Each write below takes its turn again when another station wrote the same rows at the same instant; this
// tells the error it gives up on after many turns, which the login explains in its own words.
bool isRaceWithAnotherStation(const DatabaseError& error);

// One ATIVOS row per user: a second login of the same name replaces the first.
void registerActiveUser(Database& db, const QString& user);
// Removes the user's ATIVOS row if it is still there (another station may have disconnected it).
void removeActiveUser(Database& db, const QString& user);
// Appends an ACESSOS row, "ENTRADA" or "SAIDA", numbered as the maximum plus one.
void appendAccess(Database& db, const QString& user, const QString& kind);

} // namespace sessionRecords
} // namespace orv
