#include "tools/backup/BackupRestore.h"

#include "common/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <filesystem>
#include <system_error>

namespace orv::tools {

namespace {

// Beside the file it will replace, so that the replacement is one rename on the same file system.
QString pendingName(const QString& target)
{
    return target + QStringLiteral(".novo");
}

// Replaces `target` with `source` in one step: at every moment one of the two whole files is in place.
std::optional<QString> replaceFile(const QString& source, const QString& target)
{
    std::error_code error;
    std::filesystem::rename(QFile::encodeName(source).toStdString(), QFile::encodeName(target).toStdString(),
                            error);
    if (error)
        return QString::fromLocal8Bit(error.message());
    return std::nullopt;
}

// A file a failed service left behind; a leftover of an earlier failure is removed before starting.
bool removeIfPresent(const QString& path)
{
    const QFileInfo info(path);
    return (!info.exists() && !info.isSymLink()) || QFile::remove(path);
}

QString errorText(const std::exception& e)
{
    if (const auto* db = dynamic_cast<const DatabaseError*>(&e))
        return db->serverText();
    return QString::fromLocal8Bit(e.what());
}

// Attachments to the live database besides the one asking: the monitoring tables see every process and
// every workstation, including a program that crashed without removing its ATIVOS row.
qint64 otherAttachments(const ConnectionSettings& settings)
{
    const std::unique_ptr<Database> probe = Database::attach(settings);
    const std::optional<Row> row = probe->queryOne(
        QStringLiteral("SELECT COUNT(*) AS n FROM mon$attachments "
                       "WHERE mon$attachment_id <> CURRENT_CONNECTION AND mon$system_flag = 0"));
    return row ? row->toInt(u"n") : 0;
}

} // namespace

bool otherUsersLoggedIn(Database& db, const QString& loggedUser)
{
    return !db.query(QStringLiteral("select * from ativos where ati_usuario <> :p_atual"),
                     {{"p_atual", loggedUser}})
                .isEmpty();
}

bool folderReady(const QString& folder, bool forWriting)
{
    const QFileInfo info(folder);
    if (folder.trimmed().isEmpty() || !info.isDir() || !info.isReadable())
        return false;
    if (!forWriting)
        return true;
    // Permission bits do not tell about read-only mounts or access lists: try.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".orv-XXXXXX")));
    return probe.open();
}

QString localDatabaseFile(const QString& database)
{
    return QDir::cleanPath(databaseFileOf(database));
}

ServiceOutcome backupDatabase(const ConnectionSettings& settings, const QString& folder,
                              const ServiceLineSink& onLine)
{
    const QString target = QDir(folder).filePath(backupFileName);
    // A copy is never written through a link nor put in place of one: it would land where the link leads.
    if (const QString problem = outputPathProblem(target); !problem.isEmpty())
        return {false, problem};
    const QString pending = pendingName(target);
    if (!removeIfPresent(pending))
        return {false, QStringLiteral("Não foi possível remover o arquivo ") + pending};
    try {
        runBackupService(settings, pending, onLine);
    } catch (const std::exception& e) {
        QFile::remove(pending);
        return {false, errorText(e)};
    }
    if (const std::optional<QString> error = replaceFile(pending, target)) {
        QFile::remove(pending);
        return {false, *error};
    }
    return {true, {}};
}

ServiceOutcome restoreDatabase(const ConnectionSettings& settings, const QString& backupFile,
                               const ServiceLineSink& onLine)
{
    const QString live = localDatabaseFile(settings.database);
    if (!QFileInfo(live).isFile())
        return {false,
                QStringLiteral("O arquivo do banco de dados não foi encontrado nesta estação: ") + live};
    const QString pending = pendingName(live);
    if (!removeIfPresent(pending))
        return {false, QStringLiteral("Não foi possível remover o arquivo ") + pending};

    ConnectionSettings fresh = settings;
    fresh.database = pendingName(settings.database);
    try {
        runRestoreService(fresh, backupFile, onLine);
    } catch (const std::exception& e) {
        QFile::remove(pending);
        return {false, errorText(e)};
    }
    try {
        if (otherAttachments(settings) > 0) {
            QFile::remove(pending);
            return {false,
                    QStringLiteral("Há outras conexões abertas no banco de dados, que não foi alterado.")};
        }
    } catch (const std::exception& e) {
        QFile::remove(pending);
        return {false, errorText(e)};
    }
    if (const std::optional<QString> error = replaceFile(pending, live)) {
        QFile::remove(pending);
        return {false, *error};
    }
    return {true, {}};
}

} // namespace orv::tools
