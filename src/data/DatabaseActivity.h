#pragma once

#include <QtGlobal>

namespace orv {

// What the process has asked of the database so far: statements run, transactions committed, and calls into
// the engine that wait for its answer (each a round trip on the wire against a server: transaction starts,
// prepares, executions, fetches, information requests, commits and rollbacks). The benchmarks count a step's
// share with it.
struct DatabaseActivity
{
    qint64 statements = 0;
    qint64 commits = 0;
    qint64 engineRequests = 0;
};

DatabaseActivity databaseActivity();

} // namespace orv
