#pragma once

// What the commands of orv-caixa-admin share: the parsed command line and the station's settings.

#include "admin/AdminCli.h"
#include "data/Database.h"

#include <QString>
#include <QStringList>

#include <stdexcept>

namespace orv::admin {

struct Invocation
{
    QString configFile; // --config
    QString database;   // --database
    QString command;
    QStringList options; // everything after the command
};

// Wrong usage: exit status 2 and the usage text.
class UsageError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The station's caixa.ini: --config, else caixa.ini in the program folder (ORV_CAIXA_DIR, the machine's
// folder of an installed copy, or the executable's).
QString configFilePath(const Invocation& inv);

// The folder of the station's files (caixa.ini, RDusers.RDA).
QString stationFolder(const Invocation& inv);

// The connection the program would use: --database, else the CaixaBD key, else ORV.FDB beside caixa.ini;
// read without creating or changing the file.
ConnectionSettings connectionSettings(const Invocation& inv);

// Each returns the exit status: 0 done, 1 refused or failed; a UsageError for wrong usage.
int addUserCommand(const Invocation& inv, AdminIo& io);
int barcodeCommand(const Invocation& inv, AdminIo& io);
int febrabanCommand(const Invocation& inv, AdminIo& io);
int printViewCommand(const Invocation& inv, AdminIo& io);
int reportCommand(const Invocation& inv, AdminIo& io);
int backupCommand(const Invocation& inv, AdminIo& io);
int restoreCommand(const Invocation& inv, AdminIo& io);

} // namespace orv::admin
