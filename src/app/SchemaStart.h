#pragma once

class QWidget;

namespace orv {

class Database;
class StationConfig;

// At start, before anything is written: a database of the schema version this program needs (or of a newer
// one that still lets it write) goes on at once. An older one is upgraded here when this station is its only
// attachment, after a backup, under a wait window; otherwise the box says who is attached and who can
// upgrade it. False when the program must end: a box has said why, and nothing was written.
bool bringSchemaUpToDate(QWidget* parent, Database& db, const StationConfig& station);

// At start, before the schema's check: the station's signing key, made at the first start. False when it
// cannot be read or made: a box has said why, and the program must end (nothing could be recorded).
bool prepareStationKey(QWidget* parent, Database& db);

// Every later attachment of `db` (after a lost connection, a restore) waits under the connecting window and
// then checks the version again: a database that an upgrade made meanwhile too new for this program refuses
// every statement, with the reason, instead of being written into.
void checkSchemaOnReattach(Database& db);

} // namespace orv
