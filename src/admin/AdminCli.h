#pragma once

#include <QStringList>
#include <QTextStream>

namespace orv {

struct AdminIo
{
    QTextStream& out;
    QTextStream& err;
    QTextStream& in; // passwords are read from here, never from the command line
};

// orv-caixa-admin [--config FILE] [--database DB] COMMAND [options]
// Returns the process exit status: 0 done, 1 refused or failed, 2 wrong usage.
int runAdmin(const QStringList& arguments, AdminIo io);

} // namespace orv
