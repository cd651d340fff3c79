#pragma once

// The server's own users (its security database), managed through the server's service manager rather than
// with SQL: a CREATE USER or ALTER USER statement carries the password in its text, which the database's
// record of DDL statements would keep for whoever may read it.

#include "data/Database.h"

#include <QString>

namespace orv::serverusers {

// `owner` names the server (its database) and the account that manages users there; its role is passed on
// (RDB$ADMIN for an owner other than SYSDBA). Each throws DatabaseError with the service's own text.
void add(const ConnectionSettings& owner, const QString& user, const QString& password);
void setPassword(const ConnectionSettings& owner, const QString& user, const QString& password);
void remove(const ConnectionSettings& owner, const QString& user);

} // namespace orv::serverusers
