#pragma once

// Firebird's backup and restore services. The service runs where the database lies: in this process for a
// plain path (the embedded engine), on the server for "host:/path" or "host/port:/path". Every file name
// handed to a service is a name on that machine.

#include "data/Database.h"

#include <QString>

#include <functional>

namespace orv {

// One line of the service's verbose output, as it comes.
using ServiceLineSink = std::function<void(const QString& line)>;

// The database part of a connection string: "/srv/orv/ORV.FDB" of "host/3050:/srv/orv/ORV.FDB".
QString databaseFileOf(const QString& database);
// The service manager that serves the database: "service_mgr", or "host/3050:service_mgr".
QString serviceManagerOf(const QString& database);

// Each throws DatabaseError (the service's own text) when the service cannot start or reports a failure;
// returning means the service ended well. `settings` gives the database, the user and the password.

// A backup of the database into `backupFile` (replaced when it exists), verbose.
void runBackupService(const ConnectionSettings& settings, const QString& backupFile,
                      const ServiceLineSink& onLine);
// A new database created from `backupFile` at the database of `settings`, which must not exist; every page
// filled completely; verbose.
void runRestoreService(const ConnectionSettings& settings, const QString& backupFile,
                       const ServiceLineSink& onLine);

} // namespace orv
