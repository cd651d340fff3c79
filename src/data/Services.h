#pragma once

// Firebird's backup and restore services. The service runs where the database lies: in this process for a
// plain path (the embedded engine), on the server for "host:/path" or "host/port:/path". Every file name
// handed to a service is a name on that machine.

#include "data/Database.h"

#include <QString>

#include <functional>

namespace orv {

// A service ended because the process asked its services to stop (stopServices): nothing went wrong
// with the database or the files.
class ServiceStopped : public DatabaseError
{
public:
    using DatabaseError::DatabaseError;
};

// Asks the services of this process to stop, for good: the process is ending. A running service throws
// ServiceStopped at its next line of output and is detached (the engine ends the work it leaves at its
// shutdown); a service asked for later throws at once. Safe in a signal handler.
void stopServices() noexcept;
// stopServices() was called: the process is ending.
bool servicesStopping() noexcept;
// A backup or restore of this process is under way: a service, or the work around one (ServiceWork).
bool serviceRunning() noexcept;

// Counts the work around a service (its files made ready, its result put in place) as the service's own,
// for serviceRunning(): a process told to end lets it finish or fail as it does the service.
class ServiceWork
{
public:
    ServiceWork() noexcept;
    ~ServiceWork();
    ServiceWork(const ServiceWork&) = delete;
    ServiceWork& operator=(const ServiceWork&) = delete;
};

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
