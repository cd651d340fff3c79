#pragma once

// Station users on the test's own Firebird server: made with SQL as SYSDBA, as station-user add makes them.

#include "TestServer.h"
#include "data/Database.h"

namespace orv::test {

// A user of the server holding `role` in the database `fileName`, and the settings a station holding it
// attaches with.
inline ConnectionSettings stationUser(const TestServer& server, const QString& fileName, const QString& user,
                                      const QString& role)
{
    const QString password = QStringLiteral("Est-") + user;
    {
        auto owner = Database::attach(server.settings(fileName));
        owner->exec(
            QStringLiteral("CREATE OR ALTER USER %1 PASSWORD '%2' USING PLUGIN Srp").arg(user, password));
        owner->exec(QStringLiteral("GRANT %1 TO USER %2").arg(role, user));
    }
    ConnectionSettings settings = server.settings(fileName);
    settings.user = user;
    settings.password = password;
    settings.role = role;
    return settings;
}

// Firebird's "no permission for ... access" (isc_no_priv).
inline bool isNoPermission(const DatabaseError& error)
{
    return error.codes().contains(335544352);
}

} // namespace orv::test
