#pragma once

#include <QtGlobal>

namespace orv {

// What the process has asked of the database so far: statements run and transactions committed. The
// benchmarks count a step's statements with it.
struct DatabaseActivity
{
    qint64 statements = 0;
    qint64 commits = 0;
};

DatabaseActivity databaseActivity();

} // namespace orv
