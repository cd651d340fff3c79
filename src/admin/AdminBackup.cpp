#include "admin/AdminCommands.h"

#include "tools/backup/BackupRestore.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace orv::admin {

namespace {

struct Options
{
    QString path; // --out DIR or --from FILE
    bool yes = false;
    bool verbose = false;
};

Options parseOptions(const QString& command, const QStringList& args, const QString& pathOption,
                     bool takesYes)
{
    Options o;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == pathOption && i + 1 < args.size())
            o.path = args[++i];
        else if (a == u"--yes" && takesYes)
            o.yes = true;
        else if (a == u"--verbose")
            o.verbose = true;
        else
            throw UsageError(
                QStringLiteral("%1: unknown option or missing value: %2").arg(command, a).toStdString());
    }
    if (o.path.isEmpty())
        throw UsageError(QStringLiteral("%1: %2 is required").arg(command, pathOption).toStdString());
    return o;
}

// The program's own guard: nobody may be logged in while the database is saved or replaced.
bool refuseWhenUsersLoggedIn(const ConnectionSettings& settings, const QString& command, AdminIo& io)
{
    try {
        const std::unique_ptr<Database> db = Database::attach(settings);
        if (!tools::otherUsersLoggedIn(*db, QString()))
            return false;
        io.err << command << ": users are logged in to the program (ATIVOS); nothing was done" << Qt::endl;
    } catch (const DatabaseError& e) {
        io.err << command << ": " << e.serverText().simplified() << Qt::endl;
    }
    return true;
}

ServiceLineSink linesTo(AdminIo& io, bool verbose)
{
    if (!verbose)
        return {};
    return [&io](const QString& line) { io.err << line << Qt::endl; };
}

} // namespace

int backupCommand(const Invocation& inv, AdminIo& io)
{
    const Options o = parseOptions(QStringLiteral("backup"), inv.options, QStringLiteral("--out"), false);
    const ConnectionSettings settings = connectionSettings(inv);
    const QString folder = QFileInfo(o.path).absoluteFilePath();
    if (!tools::folderReady(folder, true)) {
        io.err << "backup: " << folder << " is not a folder this user can write to" << Qt::endl;
        return 1;
    }
    if (refuseWhenUsersLoggedIn(settings, QStringLiteral("backup"), io))
        return 1;
    const tools::ServiceOutcome outcome = tools::backupDatabase(settings, folder, linesTo(io, o.verbose));
    if (!outcome.ok) {
        io.err << "backup: Não foi possível efetuar o backup. " << outcome.reason.simplified() << Qt::endl;
        return 1;
    }
    const QString file = QDir(folder).filePath(tools::backupFileName);
    const QJsonObject json{{QStringLiteral("database"), settings.database},
                           {QStringLiteral("backup"), file},
                           {QStringLiteral("bytes"), QFileInfo(file).size()}};
    io.out << QJsonDocument(json).toJson(QJsonDocument::Compact) << Qt::endl;
    return 0;
}

int restoreCommand(const Invocation& inv, AdminIo& io)
{
    const Options o = parseOptions(QStringLiteral("restore"), inv.options, QStringLiteral("--from"), true);
    const ConnectionSettings settings = connectionSettings(inv);
    const QString file = QFileInfo(o.path).absoluteFilePath();
    if (!QFileInfo(file).isFile()) {
        io.err << "restore: " << file << " is not a backup file" << Qt::endl;
        return 1;
    }
    if (!o.yes) {
        io.err << "restore: every change made to " << settings.database
               << " after the backup would be lost; --yes confirms" << Qt::endl;
        return 1;
    }
    // A lost database has nobody logged in: the restore creates it again.
    const QFileInfo live(tools::localDatabaseFile(settings.database));
    const bool lost = !live.exists() && !live.isSymLink();
    if (!lost && refuseWhenUsersLoggedIn(settings, QStringLiteral("restore"), io))
        return 1;
    const tools::ServiceOutcome outcome = tools::restoreDatabase(settings, file, linesTo(io, o.verbose));
    if (!outcome.ok) {
        io.err << "restore: Não foi possível restaurar o backup. " << outcome.reason.simplified() << Qt::endl;
        return 1;
    }
    const QJsonObject json{{QStringLiteral("database"), settings.database}, {QStringLiteral("from"), file}};
    io.out << QJsonDocument(json).toJson(QJsonDocument::Compact) << Qt::endl;
    return 0;
}

} // namespace orv::admin
