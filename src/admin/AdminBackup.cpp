/*
 * Implements the backup and restore admin commands on top of the tools' service functions. Both
 * refuse to run while anyone is logged into the program. Restore skips that guard, and the
 * program-version guard, when the database file is lost. On success each command prints one
 * compact JSON line on standard output and returns 0; on failure it writes a reason to standard
 * error and returns 1. After a restore, the restored head is kept as a checkpoint for this
 * station.
 */
#include "admin/AdminCommands.h"

#include "cashier/checkpoint/CheckpointKeeper.h"
#include "tools/backup/BackupRestore.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace orv::admin {

namespace {

// The program's own guard: nobody may be logged in while the database is saved or replaced.
bool refuseWhenUsersLoggedIn(const ConnectionSettings& settings, const QString& command, AdminIo& io)
{
    // Returns true to refuse, both when others are logged in and when the database cannot be
    // opened. It returns false only when the database opened and nobody else is in.
    try {
        const std::unique_ptr<Database> db = Database::attach(settings);
        if (!tools::otherUsersLoggedIn(*db, QString()))
            return false;
        io.err << command << ": Há usuários conectados ao programa (ATIVOS); nada foi feito." << Qt::endl;
    } catch (const DatabaseError& e) {
        io.err << command << ": " << cannotOpen(settings.database, e) << Qt::endl;
    }
    return true;
}

ServiceLineSink linesTo(AdminIo& io, bool verbose)
{
    // Without --verbose the sink is empty and the service's lines are not shown.
    if (!verbose)
        return {};
    // Captures io by reference, so the sink must not outlive the command.
    return [&io](const QString& line) { io.err << line << Qt::endl; };
}

} // namespace

int backupCommand(const Invocation& inv, AdminIo& io)
{
    const CommandLine line(inv, {.flags = {QStringLiteral("verbose")}, .valued = {QStringLiteral("out")}});
    const QString folder = QFileInfo(line.required(QStringLiteral("out"))).absoluteFilePath();
    const ConnectionSettings settings = connectionSettings(inv);
    // The folder is checked before connecting, so an unusable target fails without touching the
    // database.
    if (!tools::folderReady(folder, true)) {
        io.err << "backup: " << folder << " não é uma pasta em que este usuário possa gravar." << Qt::endl;
        return 1;
    }
    if (refuseWhenUsersLoggedIn(settings, QStringLiteral("backup"), io))
        return 1;
    const tools::ServiceOutcome outcome =
        tools::backupDatabase(settings, folder, linesTo(io, line.isSet(QStringLiteral("verbose"))));
    if (!outcome.ok) {
        io.err << "backup: Não foi possível efetuar o backup. " << outcome.reason.simplified() << Qt::endl;
        return 1;
    }
    const QString file = QDir(folder).filePath(tools::backupFileName);
    // The size is read from the file the backup has just written.
    const QJsonObject json{{QStringLiteral("database"), settings.database},
                           {QStringLiteral("backup"), file},
                           {QStringLiteral("bytes"), QFileInfo(file).size()}};
    io.out << QJsonDocument(json).toJson(QJsonDocument::Compact) << Qt::endl;
    return 0;
}

int restoreCommand(const Invocation& inv, AdminIo& io)
{
    const CommandLine line(inv, {.flags = {QStringLiteral("yes"), QStringLiteral("verbose")},
                                 .valued = {QStringLiteral("from")}});
    const QString file = QFileInfo(line.required(QStringLiteral("from"))).absoluteFilePath();
    const ConnectionSettings settings = connectionSettings(inv);
    // A path that exists but is not a regular file, such as a folder, gets its own message.
    if (!QFileInfo(file).isFile()) {
        if (QFileInfo::exists(file))
            io.err << "restore: " << file << " não é um arquivo de backup." << Qt::endl;
        else
            io.err << "restore: O arquivo de backup " << file << " não existe." << Qt::endl;
        return 1;
    }
    // Without --yes nothing is done, because restoring discards every change made since the
    // backup.
    if (!line.isSet(QStringLiteral("yes"))) {
        io.err << "restore: Toda alteração feita em " << settings.database
               << " depois do backup seria perdida; --yes confirma." << Qt::endl;
        return 1;
    }
    // A lost database has nobody logged in: the restore creates it again.
    const bool lost = tools::databaseFileLost(QFileInfo(tools::localDatabaseFile(settings.database)));
    // Both guards need to open the database; when its file is lost they are skipped and the
    // restore goes ahead.
    if (!lost && refuseWhenUsersLoggedIn(settings, QStringLiteral("restore"), io))
        return 1;
    if (!lost && refuseWhenProgramTooOld(settings, QStringLiteral("restore"), io))
        return 1;
    const tools::ServiceOutcome outcome =
        tools::restoreDatabase(settings, file, linesTo(io, line.isSet(QStringLiteral("verbose"))));
    if (!outcome.ok) {
        io.err << "restore: Não foi possível restaurar o backup. " << outcome.reason.simplified() << Qt::endl;
        return 1;
    }
    // The restored head leaves the station at once: signed into the seals file beside caixa.ini, and e-mailed
    // with the account of its [Marcos].
    try {
        const std::unique_ptr<Database> restored = Database::attach(settings);
        cashier::keepRestoreCheckpoint(*restored, cashier::stationCheckpointOptions(
                                                      {}, QFileInfo(configFilePath(inv)).absolutePath()));
    } catch (const DatabaseError& e) {
        // A failure here is reported, but the restore stands and the command still returns 0.
        io.err << "restore: O marco da restauração não foi gravado: " << e.message() << Qt::endl;
    }
    const QJsonObject json{{QStringLiteral("database"), settings.database}, {QStringLiteral("from"), file}};
    io.out << QJsonDocument(json).toJson(QJsonDocument::Compact) << Qt::endl;
    return 0;
}

} // namespace orv::admin
