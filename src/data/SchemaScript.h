#pragma once

#include <QString>
#include <QStringList>

namespace orv {

class Database;

// Splits a script into statements: ';' ends a statement, "SET TERM x ;" changes the terminator for
// PSQL bodies; comments and string literals are respected. No other client command is understood.
QStringList splitSqlScript(const QString& script);

// The scripts built into the program: "schema", "demo", "protocol".
QString builtInScript(const QString& name);

// Runs every statement of the script, committing after each one.
void runSqlScript(Database& db, const QString& script);

} // namespace orv
