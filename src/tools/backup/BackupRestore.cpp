#include "tools/backup/BackupRestore.h"

#include "common/SafeFile.h"
#include "data/DatabaseAccount.h"
#include "data/Journal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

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

// A file a failed service left behind; a leftover of an earlier failure is removed before starting. False,
// with the system's reason in `reason`, when it stays.
bool removeIfPresent(const QString& path, QString* reason = nullptr)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return true;
    QFile file(path);
    if (file.remove())
        return true;
    if (reason)
        *reason = file.errorString();
    return false;
}

// One that cannot be removed is named on standard error.
void removeOrWarn(const QString& pending)
{
    QString reason;
    if (!removeIfPresent(pending, &reason))
        qWarning("the temporary file %s could not be removed: %s", qUtf8Printable(pending),
                 qUtf8Printable(reason));
}

// Never destroyed: a process that ends on a signal may remove these files from another thread while its
// main thread already runs the destructors of the end.
QMutex& stoppedWorkMutex()
{
    static auto* mutex = new QMutex;
    return *mutex;
}
QStringList& stoppedWork()
{
    static auto* files = new QStringList;
    return *files;
}

// The caller reports the failure that left the file. It never stands under the final name: only a
// finished file is renamed there.
void discardPending(const QString& pending)
{
    if (servicesStopping()) {
        const QMutexLocker lock(&stoppedWorkMutex());
        stoppedWork().append(pending);
    }
    removeOrWarn(pending);
}

// One backup or restore at a time in a folder: a second one (a scheduled job, or the command run again
// while the one told to end still ends) would take the other's file for a leftover and remove it, or lose
// its own to the other's clean-up. The lock goes with the process, however it ends.
class FolderTurn
{
public:
    FolderTurn(const QString& folder, const ServiceLineSink& onLine)
        : m_fd(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        bool told = false;
        while (m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK && errno != EINTR)
                return; // a file system without such locks: the work goes on as it always did
            if (servicesStopping()) {
                m_stopped = true;
                return;
            }
            if (!std::exchange(told, true) && onLine)
                onLine(
                    QStringLiteral("Aguardando o fim de outra cópia de segurança ou restauração na pasta ") +
                    QDir::toNativeSeparators(folder));
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    ~FolderTurn()
    {
        // A stopped service's work goes on in the engine until its shutdown, at the end of the process:
        // the folder stays taken until then.
        if (m_fd >= 0 && !servicesStopping())
            ::close(m_fd);
    }
    FolderTurn(const FolderTurn&) = delete;
    FolderTurn& operator=(const FolderTurn&) = delete;

    // The process was told to end while it waited: nothing may be touched.
    bool stopped() const { return m_stopped; }

private:
    int m_fd;
    bool m_stopped = false;
};

// The engine's published error codes this module tells apart; the client library stays in the data layer.
constexpr qint64 ioError = 335544344;       // isc_io_error
constexpr qint64 noPrivilege = 335544352;   // isc_no_priv
constexpr qint64 loginRefused = 335544472;  // isc_login
constexpr qint64 connectFailed = 335544722; // isc_net_connect_err
constexpr qint64 diskSpaceExhausted = 336331022; // isc_gbak_disk_space_ex

// Which work failed: the backup service, the restore service, or what the restore does with the new file
// after the service, where the backup file is no longer in question.
enum class Service
{
    Backup,
    Restore,
    AfterRestore
};

template <typename Code> bool hasCode(const QList<Code>& codes, std::initializer_list<Code> wanted)
{
    return std::any_of(wanted.begin(), wanted.end(), [&](Code code) { return codes.contains(code); });
}

// What went wrong, in the administrator's words; the engine's own text follows on the next line.
QString whatHappened(const DatabaseError& error, Service service)
{
    const QList<qint64> codes = error.codes();
    const QString text = error.serverText();
    // The system's error numbers first: its words are in the language of the machine.
    const QList<int> system = error.systemErrors();
    if (hasCode(codes, {loginRefused, noPrivilege}))
        return QStringLiteral("O servidor do banco de dados recusou o usuário ou a senha.");
    if (error.isConnectionLost() || hasCode(codes, {connectFailed}))
        return QStringLiteral("Não foi possível falar com o servidor do banco de dados.");
    if (hasCode(codes, {diskSpaceExhausted}) || hasCode(system, {ENOSPC, EFBIG}) ||
        text.contains(u"No space left") || text.contains(u"File too large"))
        return QStringLiteral("Não há espaço livre no disco para o arquivo.");
    if (hasCode(system, {EACCES, EPERM}) || text.contains(u"Permission denied"))
        return QStringLiteral("Este usuário não tem permissão para ler ou gravar o arquivo.");
    if (hasCode(system, {ENOENT}) || text.contains(u"No such file or directory"))
        return QStringLiteral("O arquivo ou a pasta não foi encontrado.");
    if (service == Service::Restore)
        return QStringLiteral("O arquivo não é uma cópia de segurança válida ou está incompleto.");
    if (hasCode(codes, {ioError}))
        return QStringLiteral("Não foi possível ler o banco de dados ou gravar a cópia de segurança.");
    return QStringLiteral("O serviço de cópia de segurança do banco de dados não concluiu o trabalho.");
}

// The process was told to end: nothing to say about the files or the engine.
ServiceOutcome stopped(Service service)
{
    return {false, service == Service::Backup
                       ? QStringLiteral("A cópia de segurança foi interrompida: o programa recebeu o pedido "
                                        "de terminar.")
                       : QStringLiteral("A restauração foi interrompida: o programa recebeu o pedido de "
                                        "terminar. O banco de dados não foi alterado.")};
}

ServiceOutcome failure(const std::exception& e, Service service)
{
    if (dynamic_cast<const ServiceStopped*>(&e))
        return stopped(service);
    if (const auto* db = dynamic_cast<const DatabaseError*>(&e))
        return {false, whatHappened(*db, service) + QLatin1Char('\r') + db->serverText().simplified()};
    return {false, QString::fromLocal8Bit(e.what())};
}

QString missingFolder(const QString& folder)
{
    return QStringLiteral("A pasta %1 não existe.").arg(QDir::toNativeSeparators(folder));
}

// The global chain's last event of the database a restore replaces; nullopt when it had none (no journal,
// no event, or a database that could not be read: often why it is restored).
struct ReplacedHead
{
    int number = 0;
    QString hash;
    QDateTime instant; // UTC, as stored
    QDateTime newest;  // the newest event of any chain: receipts go into the batches' chains
};

// The newest instant of any event (a full read: a restore is rare).
QDateTime newestEvent(Database& db)
{
    const std::optional<Row> row = db.queryOne(QStringLiteral("SELECT MAX(cj_instante) AS ultimo FROM caixa_jornal"));
    return row ? row->value(u"ultimo").toDateTime() : QDateTime();
}

std::optional<ReplacedHead> replacedHead(const ConnectionSettings& settings)
{
    try {
        const std::unique_ptr<Database> db = Database::attach(settings);
        if (!db->journal().active())
            return std::nullopt;
        const std::optional<Row> row = db->queryOne(
            QStringLiteral("SELECT FIRST 1 cj_numero, cj_hash, cj_instante FROM caixa_jornal WHERE cj_cadeia = "
                           ":p_cadeia ORDER BY cj_cadeia DESC, cj_numero DESC"),
            {{"p_cadeia", journal::globalChain}});
        if (!row)
            return std::nullopt;
        return ReplacedHead{int(row->toInt(u"cj_numero")), row->toString(u"cj_hash").trimmed(),
                            row->value(u"cj_instante").toDateTime(), newestEvent(*db)};
    } catch (const DatabaseError& e) {
        qWarning("the database being replaced could not be read: %s", e.what());
        return std::nullopt;
    }
}

// The restored database as it goes live: no session of the backup's time, and (when it keeps the journal)
// the restore recorded in its global chain with the head it replaces, so the days lost show. The sessions
// are users and open batches that are not there any more: they would show as present and block every later
// backup. The access log is history and stays.
void prepareRestored(const ConnectionSettings& restored, const QString& backupFile,
                     const std::optional<ReplacedHead>& replaced)
{
    const std::unique_ptr<Database> db = Database::attach(restored);
    WriteScope scope(*db);
    db->exec(QStringLiteral("DELETE FROM ativos"));
    db->exec(QStringLiteral("DELETE FROM caixa_aberto"));
    if (db->journal().active()) {
        journal::Body body;
        body.field(QStringLiteral("arquivo"), QFileInfo(backupFile).absoluteFilePath());
        // A null value is written "~", as the event of a database that had no head says.
        body.field(QStringLiteral("substituida_numero"), replaced ? SqlValue(qint64(replaced->number)) : SqlValue())
            .rawField(QStringLiteral("substituida_hash"), replaced ? replaced->hash : QStringLiteral("~"))
            .field(QStringLiteral("substituida_instante"), replaced ? SqlValue(replaced->instant) : SqlValue())
            .field(QStringLiteral("substituida_ultimo"), replaced ? SqlValue(replaced->newest) : SqlValue());
        body.field(QStringLiteral("restaurada_ultimo"), newestEvent(*db));
        db->journal().append(journal::globalChain, journal::kind::restore, {}, body);
    }
    scope.commit();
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

QString defaultBackupFolder()
{
    return QDir::homePath();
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

bool databaseFileLost(const QFileInfo& live)
{
    return !live.exists() && !live.isSymLink();
}

ServiceOutcome backupDatabase(const ConnectionSettings& settings, const QString& folder,
                              const ServiceLineSink& onLine)
{
    const ServiceWork work;
    if (const auto refusal = account::ownerOnlyRefusal(
            settings, QStringLiteral("fazer o backup do banco de dados"), QStringLiteral("backup")))
        return {false, *refusal};
    const QString target = QDir(folder).filePath(backupFileName);
    // A copy is never written through a link nor put in place of one: it would land where the link leads.
    if (const QString problem = outputPathProblem(target); !problem.isEmpty())
        return {false, problem};
    const FolderTurn turn(folder, onLine);
    if (turn.stopped())
        return stopped(Service::Backup);
    const QString pending = pendingName(target);
    if (!removeIfPresent(pending))
        return {false, QStringLiteral("Não foi possível remover o arquivo ") + pending};
    try {
        runBackupService(settings, pending, onLine);
    } catch (const std::exception& e) {
        discardPending(pending);
        return failure(e, Service::Backup);
    }
    if (const std::optional<QString> error = replaceFile(pending, target)) {
        discardPending(pending);
        return {false, *error};
    }
    return {true, {}};
}

ServiceOutcome restoreDatabase(const ConnectionSettings& settings, const QString& backupFile,
                               const ServiceLineSink& onLine)
{
    const ServiceWork work;
    if (const auto refusal = account::ownerOnlyRefusal(settings, QStringLiteral("restaurar o banco de dados"),
                                                       QStringLiteral("restore")))
        return {false, *refusal};
    if (!QFileInfo(backupFile).isFile())
        return {false, missingBackup(backupFile)};
    const QString live = localDatabaseFile(settings.database);
    const QFileInfo liveInfo(live);
    // With the database lost, the backup is all there is: the restore creates the database anew.
    const bool replacing = !databaseFileLost(liveInfo);
    if (!replacing && !QFileInfo(liveInfo.absolutePath()).isDir())
        return {false, missingFolder(liveInfo.absolutePath())};
    if (replacing && !liveInfo.isFile())
        return {false,
                QStringLiteral("O arquivo do banco de dados não foi encontrado nesta estação: ") + live};
    const FolderTurn turn(liveInfo.absolutePath(), onLine);
    if (turn.stopped())
        return stopped(Service::Restore);
    const QString pending = pendingName(live);
    if (!removeIfPresent(pending))
        return {false, QStringLiteral("Não foi possível remover o arquivo ") + pending};

    // Read before anything changes; the attachment is gone before the service starts.
    const std::optional<ReplacedHead> replaced = replacing ? replacedHead(settings) : std::nullopt;
    ConnectionSettings fresh = settings;
    fresh.database = pendingName(settings.database);
    try {
        runRestoreService(fresh, backupFile, onLine);
    } catch (const std::exception& e) {
        discardPending(pending);
        return failure(e, Service::Restore);
    }
    try {
        prepareRestored(fresh, backupFile, replaced);
        if (replacing && otherAttachments(settings) > 0) {
            discardPending(pending);
            return {false,
                    QStringLiteral("Há outras conexões abertas no banco de dados, que não foi alterado.")};
        }
    } catch (const std::exception& e) {
        discardPending(pending);
        return failure(e, Service::AfterRestore);
    }
    if (const std::optional<QString> error = replaceFile(pending, live)) {
        discardPending(pending);
        return {false, *error};
    }
    return {true, {}};
}

void removeFilesOfStoppedWork()
{
    QStringList files;
    {
        const QMutexLocker lock(&stoppedWorkMutex());
        files = std::exchange(stoppedWork(), {});
    }
    for (const QString& pending : files)
        removeOrWarn(pending);
}

QString missingBackup(const QString& backupFile)
{
    const QFileInfo info(backupFile);
    return QStringLiteral("A cópia de segurança %1 não foi encontrada na pasta:\r%2")
        .arg(info.fileName(), QDir::toNativeSeparators(info.absolutePath()));
}

QString folderProblem(const QString& folder)
{
    return QFileInfo(folder).exists() || folder.trimmed().isEmpty() ? QString() : missingFolder(folder);
}

} // namespace orv::tools
