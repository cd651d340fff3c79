#pragma once

// Backup and restore of the whole database through Firebird's services, as the backup and restore windows
// and the command line run them. The caller closes its own connection first and opens it again afterwards.

#include "data/Database.h"
#include "data/Services.h"

#include <QFileInfo>
#include <QString>

namespace orv::tools {

// The backup file's one name, in the folder chosen.
inline const QString backupFileName = QStringLiteral("ORV.FBK");

// Rows of ATIVOS other than `loggedUser`'s: users who would lose the database under them.
bool otherUsersLoggedIn(Database& db, const QString& loggedUser);

// The folder the backup window starts in; the upgrade's own backup goes there too.
QString defaultBackupFolder();

// The folder exists and is a folder; for a backup, files can be created in it.
bool folderReady(const QString& folder, bool forWriting);

struct ServiceOutcome
{
    bool ok = false;
    // Why it failed, in Portuguese; the engine's own text, when there is one, on a second line ("\r").
    QString reason;
};

// Backs the database up into `folder`/ORV.FBK. The service writes beside it; the new copy replaces ORV.FBK
// only once the service reported success, so a failure leaves the previous copy as it was.
ServiceOutcome backupDatabase(const ConnectionSettings& settings, const QString& folder,
                              const ServiceLineSink& onLine);

// Restores `backupFile` over the database of `settings`. The service builds a new file beside the live
// one; that file replaces the live database only when the service reported success and no other
// attachment is open on the live database. Otherwise the live database is untouched. A database that is
// not there (the file was lost) is created from the backup. The restored database keeps no session of
// the backup's time (ATIVOS, CAIXA_ABERTO).
ServiceOutcome restoreDatabase(const ConnectionSettings& settings, const QString& backupFile,
                               const ServiceLineSink& onLine);

// The partial files of a backup or restore stopped because the process is ending (stopServices): the
// engine may go on writing, even create, them until its shutdown. Called once the engine is shut down (or
// just before the process ends without it), removes them for good.
void removeFilesOfStoppedWork();

// "A cópia de segurança ORV.FBK não foi encontrada na pasta:" and the folder: said before anything is asked.
QString missingBackup(const QString& backupFile);
// "A pasta ... não existe." for a folder that is not there; empty otherwise.
QString folderProblem(const QString& folder);

// The database file as this machine sees it, for the replacement: the path itself for the embedded engine,
// the server's path for a server (which this machine must see under the same name).
QString localDatabaseFile(const QString& database);
// Nothing by the database file's name, not even a dangling link: a restore creates the database anew.
bool databaseFileLost(const QFileInfo& live);

} // namespace orv::tools
