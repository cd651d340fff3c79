#include "data/Services.h"

#include "common/SafeFile.h"
#include "data/FbError.h"
#include "data/FbOwner.h"

#include <firebird/Interface.h>

#include <QFile>
#include <QRegularExpression>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Firebird;

namespace orv {

namespace {

std::atomic<bool> stopAsked{false};
std::atomic<int> runningServices{0};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "stopServices is called from signal handlers");

void throwIfStopped(const QString& where)
{
    if (stopAsked.load())
        throw ServiceStopped(QStringLiteral("O serviço foi interrompido: o programa está terminando"), where);
}

// "host:" or "host/port:" in front of a server's database.
const QRegularExpression& serverPrefix()
{
    static const QRegularExpression prefix(QStringLiteral("^([^:/\\\\]{2,}(/[^:/\\\\]+)?):"));
    return prefix;
}

// The service's attachment, detached on every way out.
class ServiceAttachment
{
public:
    explicit ServiceAttachment(const ConnectionSettings& s)
    {
        const auto spb = parameterBlock(IXpbBuilder::SPB_ATTACH, [&](IXpbBuilder* b, ThrowStatusWrapper* st) {
            b->insertString(st, isc_spb_user_name, s.user.toUtf8().constData());
            if (!s.password.isEmpty())
                b->insertString(st, isc_spb_password, s.password.toUtf8().constData());
        });
        FbStatus st;
        FbOwner<IProvider> provider(fbMaster()->getDispatcher());
        m_service.reset(provider->attachServiceManager(&st, serviceManagerOf(s.database).toUtf8().constData(),
                                                       unsigned(spb.size()), spb.data()));
    }

    void start(const std::vector<unsigned char>& spb)
    {
        FbStatus st;
        m_service->start(&st, unsigned(spb.size()), spb.data());
    }

    // Hands every line of the output to `onLine` as the service writes it; returns when the service ended.
    // A failed service answers the query with its error, which is thrown. A service that asks for input
    // (the next volume of a backup file that ended too early) is stopped as failed. A request to stop is
    // seen at the next line: verbose, the service writes one every few thousand rows.
    void readOutput(const ServiceLineSink& onLine, const QString& where, QStringList& lines)
    {
        static const unsigned char wanted[] = {isc_info_svc_stdin, isc_info_svc_line};
        // An info buffer's length is 16 bits: 64 KiB would read as none at all.
        std::vector<unsigned char> buffer(32 * 1024);
        for (;;) {
            throwIfStopped(where);
            FbStatus st;
            m_service->query(&st, 0, nullptr, sizeof wanted, wanted, unsigned(buffer.size()), buffer.data());
            const unsigned char* p = buffer.data();
            const unsigned char* end = p + buffer.size();
            while (p < end && *p != isc_info_end) {
                const unsigned char item = *p++;
                if (item == isc_info_svc_stdin && end - p >= 4) {
                    if (isc_portable_integer(p, 4) > 0)
                        throw DatabaseError(
                            QStringLiteral("O serviço pediu mais dados: o arquivo da cópia de "
                                           "segurança termina antes do fim da cópia."),
                            where);
                    p += 4;
                    continue;
                }
                if (item == isc_info_svc_line && end - p >= 2) {
                    const int length = isc_portable_integer(p, 2);
                    p += 2;
                    // An empty line is the end of the output only when the service is done: one that
                    // is not says so after it, and was taken for the end of a backup still at work.
                    if (length == 0 && p < end && *p == isc_info_data_not_ready) {
                        notReady();
                        break;
                    }
                    if (length == 0)
                        return; // no more output: the service is done
                    QString line = QString::fromUtf8(reinterpret_cast<const char*>(p), length);
                    p += length;
                    while (!line.isEmpty() && line.back().isSpace())
                        line.chop(1);
                    lines.append(line);
                    if (onLine)
                        onLine(line);
                    continue;
                }
                if (item == isc_info_truncated || item == isc_info_data_not_ready)
                    break; // nothing whole yet: ask again
                throw DatabaseError(QStringLiteral("Resposta inesperada %1 do serviço").arg(item), where);
            }
        }
    }

private:
    // Asked again at once, a service with nothing yet would keep the processor busy: a short pause.
    static void notReady() { std::this_thread::sleep_for(std::chrono::milliseconds(10)); }

    FbOwner<IService> m_service;
};

// The embedded engine runs the service in this process, and a backup file that ends too early makes it ask
// the process's console for the next one ("Press return to reopen that file"): with a terminal or an open
// pipe there, the service would wait for ever. No one answers it: standard input reads as empty.
void keepConsoleFromEmbeddedService(const ConnectionSettings& settings)
{
    static bool done = false;
    if (done || Database::isRemote(settings.database))
        return;
    const int empty = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (empty >= 0) {
        ::dup2(empty, STDIN_FILENO);
        ::close(empty);
    }
    done = true;
}

// `lastWords`: the verbose line the service writes once its work is complete. The embedded engine reports
// some failures (a backup file cut short) only on the process's console and then ends as if it had
// succeeded; without these words the service did not finish.
void runService(const ConnectionSettings& settings, const std::vector<unsigned char>& spb,
                const ServiceLineSink& onLine, const QString& where, const QString& lastWords)
{
    keepConsoleFromEmbeddedService(settings);
    // Counted before the stop is looked at: a stop asked for meanwhile is either seen here or finds the
    // service running.
    const ServiceWork work;
    throwIfStopped(where);
    QStringList lines;
    try {
        ServiceAttachment service(settings);
        service.start(spb);
        service.readOutput(onLine, where, lines);
    } catch (const FbException& e) {
        throw toDatabaseError(e, where);
    }
    for (const QString& line : lines)
        if (line.contains(lastWords))
            return;
    throw DatabaseError(
        QStringLiteral("O serviço terminou sem concluir o trabalho") +
            (lines.isEmpty() ? QString() : QStringLiteral(" (última linha: %1)").arg(lines.last())),
        where);
}

} // namespace

void stopServices() noexcept
{
    stopAsked.store(true);
}

bool servicesStopping() noexcept
{
    return stopAsked.load();
}

bool serviceRunning() noexcept
{
    return runningServices.load() > 0;
}

ServiceWork::ServiceWork() noexcept
{
    runningServices.fetch_add(1);
}

ServiceWork::~ServiceWork()
{
    runningServices.fetch_sub(1);
}

QString databaseFileOf(const QString& database)
{
    const QRegularExpressionMatch m = serverPrefix().match(database);
    return m.hasMatch() ? database.mid(m.capturedLength(0)) : database;
}

QString serviceManagerOf(const QString& database)
{
    const QRegularExpressionMatch m = serverPrefix().match(database);
    return m.hasMatch() ? m.captured(1) + QStringLiteral(":service_mgr") : QStringLiteral("service_mgr");
}

namespace {

// The copy holds every receipt the database does: it is never readable by more people than the database
// file, and never by anyone beyond the owner and the owner's group.
mode_t backupModeFor(const QString& database)
{
    struct stat info = {};
    if (!Database::isRemote(database) && ::stat(QFile::encodeName(database).constData(), &info) == 0)
        return info.st_mode & privateFileMode;
    return privateFileMode;
}

// The engine creates the copy with the process's umask; made first with its own mode, it is never
// readable by others, not even while it is written. Only for the embedded engine: a server writes its
// files as its own user.
void createBackupFile(const QString& backupFile, mode_t mode)
{
    const int fd = ::open(QFile::encodeName(backupFile).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0)
        throw DatabaseError(QStringLiteral("O arquivo %1 não pôde ser criado: %2")
                                .arg(backupFile, QString::fromLocal8Bit(std::strerror(errno))),
                            QStringLiteral("backup service"));
    ::fchmod(fd, mode);
    ::close(fd);
}

} // namespace

void runBackupService(const ConnectionSettings& settings, const QString& backupFile,
                      const ServiceLineSink& onLine)
{
    prepareFirebirdEnvironment();
    const mode_t mode = backupModeFor(settings.database);
    if (!Database::isRemote(settings.database))
        createBackupFile(backupFile, mode);
    std::vector<unsigned char> spb;
    try {
        spb = parameterBlock(IXpbBuilder::SPB_START, [&](IXpbBuilder* b, ThrowStatusWrapper* st) {
            b->insertTag(st, isc_action_svc_backup);
            b->insertString(st, isc_spb_dbname, databaseFileOf(settings.database).toUtf8().constData());
            b->insertString(st, isc_spb_bkp_file, backupFile.toUtf8().constData());
            b->insertTag(st, isc_spb_verbose);
        });
    } catch (const FbException& e) {
        throw toDatabaseError(e, QStringLiteral("backup service"));
    }
    runService(settings, spb, onLine, QStringLiteral("backup of %1 to %2").arg(settings.database, backupFile),
               QStringLiteral("closing file, committing, and finishing"));
    // Should the engine have made the file anew, it still gets the mode.
    if (!Database::isRemote(settings.database))
        ::chmod(QFile::encodeName(backupFile).constData(), mode);
}

void runRestoreService(const ConnectionSettings& settings, const QString& backupFile,
                       const ServiceLineSink& onLine)
{
    prepareFirebirdEnvironment();
    std::vector<unsigned char> spb;
    try {
        spb = parameterBlock(IXpbBuilder::SPB_START, [&](IXpbBuilder* b, ThrowStatusWrapper* st) {
            b->insertTag(st, isc_action_svc_restore);
            b->insertString(st, isc_spb_bkp_file, backupFile.toUtf8().constData());
            b->insertString(st, isc_spb_dbname, databaseFileOf(settings.database).toUtf8().constData());
            b->insertInt(st, isc_spb_options, isc_spb_res_create | isc_spb_res_use_all_space);
            b->insertTag(st, isc_spb_verbose);
        });
    } catch (const FbException& e) {
        throw toDatabaseError(e, QStringLiteral("restore service"));
    }
    runService(settings, spb, onLine,
               QStringLiteral("restore of %1 to %2").arg(backupFile, settings.database),
               QStringLiteral("finishing, closing, and going home"));
}

} // namespace orv
