/*
 * Keeps the journal's checkpoints for a station. After recordings, it decides when a MARCO is due
 * and appends it to the journal. It then signs the checkpoint and adds its text to the seals file.
 * When the settings name an e-mail and an account is set, it also writes the checkpoint into the
 * pending folder for sending. A worker thread does the sending: it wakes on a request counter or
 * every retrySeconds, copies the folder list under the mutex and sends outside it, so the
 * recording thread waits on SMTP only in flush. The account lives in caixa.ini's [Marcos] section
 * with its password scrambled.
 */
#include "cashier/checkpoint/CheckpointKeeper.h"

#include "cashier/dailylog/DailyLog.h"
#include "common/Clock.h"
#include "common/IniFile.h"
#include "common/U_Funcoes.h"
#include "data/JournalTrust.h"
#include "tools/mail/MailMessage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace orv::cashier {

namespace {

// A scramble every station reads, as the database password's is: not encryption.
const QString accountPasswordKey = u"mrc4420"_s;
// First line of every pending file; readPending rejects a file whose first line does not start
// with it.
const QByteArray recipientHeader = "Para: ";

void complain(const QString& text)
{
    // Failures here are reported on standard error instead of being thrown to the caller.
    std::fprintf(stderr, "orv-caixa: %s\n", qPrintable(text));
}

// A pending checkpoint: "Para: address", then the checkpoint's text.
struct Pending
{
    QString to;
    QString text;
    // From the first checkpoint parsed out of the text, or the file's base name when none parses.
    QString subject;
};

std::optional<Pending> readPending(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Trimmed, so a CR or trailing blanks after the address do not end up in it.
    const QByteArray first = file.readLine().trimmed();
    if (!first.startsWith(recipientHeader))
        return std::nullopt;
    Pending pending{
        QString::fromUtf8(first.mid(recipientHeader.size())), QString::fromUtf8(file.readAll()), {}};
    const QList<journal::Checkpoint> read = journal::parseCheckpoints(pending.text.toUtf8(), {});
    pending.subject = u"Marco do diário de eventos: "_s +
                      (read.isEmpty() ? QFileInfo(path).baseName() : read[0].shortText());
    return pending;
}

} // namespace

std::optional<mail::MailAccount> readCheckpointAccount(const IniFile& file)
{
    // No Servidor means no account, and checkpoints are then only kept in the seals file.
    const QString server = file.value(checkpointMailSection, u"Servidor"_s).value_or(QString()).trimmed();
    if (server.isEmpty())
        return std::nullopt;
    mail::MailAccount account;
    account.name = u"ORV - CAIXA"_s;
    account.server = server;
    // The port stays text; a missing Porta means 25.
    account.port = file.value(checkpointMailSection, u"Porta"_s).value_or(u"25"_s).trimmed();
    account.address = file.value(checkpointMailSection, u"Remetente"_s).value_or(QString()).trimmed();
    account.user = file.value(checkpointMailSection, u"Usuario"_s).value_or(QString()).trimmed();
    // Authentication is on exactly when a user name is set; only then is Senha read.
    account.authentication = !account.user.isEmpty();
    if (account.authentication) {
        const QString stored = file.value(checkpointMailSection, u"Senha"_s).value_or(QString());
        try {
            // An empty Senha stays empty; a value the unscrambling rejects becomes an IniFileError
            // naming the section.
            account.password = stored.isEmpty() ? QString() : scramble(u"D"_s, accountPasswordKey, stored);
        } catch (const std::invalid_argument&) {
            throw IniFileError(file.path(), u"valor inválido em Senha da seção [Marcos]"_s);
        }
    }
    return account;
}

void saveCheckpointAccount(IniFile& file, const mail::MailAccount& account)
{
    // The password must survive scramble and unscramble unchanged; one that does not is refused
    // before anything is written, so the file keeps its old values.
    const QString scrambled =
        account.password.isEmpty() ? QString() : scramble(u"C"_s, accountPasswordKey, account.password);
    if (!account.password.isEmpty() && scramble(u"D"_s, accountPasswordKey, scrambled) != account.password)
        throw std::invalid_argument("a senha só pode ter caracteres do Windows-1252");
    file.setValues(checkpointMailSection, {{u"Servidor"_s, account.server},
                                           {u"Porta"_s, account.port},
                                           {u"Remetente"_s, account.address},
                                           {u"Usuario"_s, account.authentication ? account.user : QString()},
                                           {u"Senha"_s, account.authentication ? scrambled : QString()}});
}

// An inactive journal, an empty treasury or a database error all give the uncertified line; the
// error is also reported.
QString treasuryLine(Database& db)
{
    // What the journal's certificates say; only verify --trust proves it.
    try {
        if (db.journal().active())
            if (const QString treasury = journal::certifyingTreasury(db, db.journal().key().id());
                !treasury.isEmpty())
                return u"Tesouro: "_s + treasury;
    } catch (const DatabaseError& error) {
        complain(u"a impressão do tesouro não pôde ser lida: "_s + error.message());
    }
    return u"Tesouro: estacao nao certificada"_s;
}

QString pendingFolderOf(const QString& sealPath)
{
    return QFileInfo(sealPath).absolutePath() + u"/MARCOS_PENDENTES"_s;
}

int sendPendingCheckpoints(const QString& pendingFolder, const mail::MailAccount& account,
                           const mail::SmtpOptions& options)
{
    int sent = 0;
    const QDir folder(pendingFolder);
    // The checkpoint number is zero-padded to nine digits in the file name, so name order sends
    // older checkpoints first.
    for (const QString& name : folder.entryList({u"marco-*.txt"_s}, QDir::Files, QDir::Name)) {
        const QString path = folder.filePath(name);
        const std::optional<Pending> pending = readPending(path);
        if (!pending) {
            // A file that cannot be opened, or that lacks the recipient header, is left for a
            // person; the loop goes on.
            complain(u"marco pendente ilegível, deixado como está: %1"_s.arg(path));
            continue;
        }
        mail::OutgoingMail message;
        try {
            message.to = mail::parseAddressList(pending->to);
        } catch (const mail::MailError& error) {
            // Only this one cannot go: the others are tried.
            complain(
                u"o marco %1 tem um endereço que não serve, deixado como está: %2"_s.arg(name, error.text()));
            continue;
        }
        try {
            message.from = {account.name, account.address};
            message.subject = pending->subject;
            // The stored text has LF line ends and mail needs CRLF, so every LF becomes CRLF.
            message.body =
                u"Marco do diário de eventos do caixa, para o controle interno guardar.\r\n\r\n"_s +
                QString(pending->text).replace(u"\n"_s, u"\r\n"_s);
            mail::sendMail(account, message, options);
            // Removed only after sendMail returns: a crash between the two sends it again rather
            // than losing it.
            QFile::remove(path);
            ++sent;
        } catch (const mail::MailError& error) {
            complain(u"o marco %1 não foi enviado por e-mail (será tentado de novo): %2"_s.arg(name,
                                                                                               error.text()));
            break; // the server is likely down for the others too
        }
    }
    return sent;
}

CheckpointKeeper::CheckpointKeeper(Database& db, Options options) : m_db(db), m_options(std::move(options))
{
    // Single-shot: due() restarts it when a later recording still falls inside the interval.
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { due(); });
    if (m_options.account) {
        // What an earlier run left unsent goes first.
        m_pendingFolders << pendingFolderOf(m_options.sealPath());
        // Counting one request ends the worker's first wait at once, so it sends what an earlier
        // run left behind.
        m_requested = 1;
        m_worker = std::thread([this] { work(); });
    }
}

CheckpointKeeper::~CheckpointKeeper()
{
    {
        const std::lock_guard lock(m_mutex);
        // Stop is set under the mutex so the worker and any waiting flush see it; join waits for a
        // sending under way, hence the short SMTP timeouts.
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_worker.joinable())
        m_worker.join();
}

void CheckpointKeeper::recorded(const BatchKey& batch)
{
    const QString chain = journal::batchChain(batch);
    // A chain is noted once, however many recordings it gets before the next MARCO.
    if (!m_chains.contains(chain))
        m_chains << chain;
    due();
}

void CheckpointKeeper::due()
{
    if (m_chains.isEmpty())
        return;
    // Between checkpoints a recording reads nothing: the interval was read at the last one.
    const QDateTime now = Clock::now();
    // Before the first MARCO, m_last is invalid, so the first recording writes one at once.
    // Example: interval 900000 ms, last MARCO at 10:00, recording at 10:05: elapsed is 300000, the
    // timer is set for 600000 ms and nothing is written. A negative elapsed (clock set back)
    // writes one now.
    if (m_last.isValid() && m_intervalMs > 0) {
        const qint64 elapsed = m_last.msecsTo(now);
        if (elapsed >= 0 && elapsed < m_intervalMs) {
            if (!m_timer.isActive())
                m_timer.start(int(m_intervalMs - elapsed));
            return;
        }
    }
    checkpointNow();
}

std::optional<journal::Checkpoint> CheckpointKeeper::checkpointNow(const QStringList& chains, bool always)
{
    m_timer.stop();
    try {
        // Settings are read at every MARCO; the interval read here governs due() until the next
        // one.
        const journal::CheckpointSettings settings = journal::readCheckpointSettings(m_db);
        const std::optional<journal::Head> head =
            journal::appendCheckpointEvent(m_db, m_chains + chains, always);
        // The clock and chains are reset only after the append succeeded; a DatabaseError above
        // leaves m_chains noted for the next recording.
        m_last = Clock::now();
        m_intervalMs = qint64(settings.intervalMinutes) * 60 * 1000;
        m_chains.clear();
        if (!head)
            return std::nullopt;
        const journal::Checkpoint checkpoint = journal::signCheckpoint(
            m_db.journal().key(), journal::checkpointOrigin(m_db), *head, Clock::now().toUTC());
        const QString sealPath = m_options.sealPath();
        // A seals-file failure is only reported; the checkpoint is still queued and returned.
        const LogResult kept = appendCheckpointText(sealPath, checkpoint.text(), treasuryLine(m_db));
        if (kept.failed())
            complain(kept.message());
        const QString to = settings.email;
        if (!to.isEmpty() && m_options.account) {
            const QString folder = pendingFolderOf(sealPath);
            QDir().mkpath(folder);
            {
                const std::lock_guard lock(m_mutex);
                // The worker reads this list under the same mutex; the seals path can follow the
                // batch, so several folders may be listed.
                if (!m_pendingFolders.contains(folder))
                    m_pendingFolders << folder;
            }
            // Example: checkpoint 42 becomes marco-000000042-<first signature's key id>.txt.
            // QSaveFile writes the whole file or none of it, so the worker never reads half a
            // checkpoint.
            QSaveFile file(folder + u"/marco-%1-%2.txt"_s.arg(checkpoint.number, 9, 10, QChar(u'0'))
                                        .arg(checkpoint.signatures.value(0).keyId));
            if (file.open(QIODevice::WriteOnly))
                file.write(recipientHeader + to.toUtf8() + '\n' + checkpoint.text().toUtf8());
            // Not kept, it would never be sent: said like a failed commit.
            if (!file.isOpen() || !file.commit())
                complain(u"o marco %1 não pôde ser guardado para envio: %2"_s.arg(checkpoint.number)
                             .arg(file.errorString()));
            wake();
        }
        return checkpoint;
    } catch (const DatabaseError& error) {
        // Tried again at the next recording: the chains stay noted.
        complain(u"o marco do diário não foi gravado (será tentado de novo): "_s + error.message());
    } catch (const journal::KeyError& error) {
        complain(u"o marco do diário não foi assinado: "_s + error.message());
    }
    return std::nullopt;
}

void CheckpointKeeper::wake()
{
    {
        const std::lock_guard lock(m_mutex);
        // Requests are counted, not flagged, so flush can wait for a try that starts after its own
        // request.
        ++m_requested;
    }
    m_wake.notify_all();
}

void CheckpointKeeper::flush()
{
    if (!m_worker.joinable())
        return;
    std::unique_lock lock(m_mutex);
    // The worker records the m_requested it saw before sending, so a try already under way with an
    // older target does not end this wait.
    const int target = ++m_requested;
    m_wake.notify_all();
    // Stop also ends the wait, so flush cannot block after the worker has left.
    m_wake.wait(lock, [&] { return m_done >= target || m_stop; });
}

void CheckpointKeeper::work()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        // Returns on stop, on an unserved request, or after retrySeconds; after a timeout it sends
        // anyway, which is the periodic retry.
        m_wake.wait_for(lock, std::chrono::seconds(m_options.retrySeconds),
                        [&] { return m_stop || m_requested > m_done; });
        if (m_stop)
            return;
        const int target = m_requested;
        // Copied under the lock, which is then released so recordings can queue folders and wake
        // the worker while SMTP runs.
        const QStringList folders = m_pendingFolders;
        lock.unlock();
        for (const QString& folder : folders)
            sendPendingCheckpoints(folder, *m_options.account, m_options.smtp);
        lock.lock();
        // max keeps m_done from going back. A request made during the sending leaves m_requested
        // above target, so the next wait returns at once.
        m_done = std::max(m_done, target);
        m_wake.notify_all();
    }
}

CheckpointKeeper::Options stationCheckpointOptions(const QString& logFilePath, const QString& programFolder)
{
    CheckpointKeeper::Options options;
    const QString seals = sealFilePathOrDefault(logFilePath, programFolder);
    // The path is fixed when the options are built; the lambda only hands it back.
    options.sealPath = [seals] { return seals; };
    try {
        // A caixa.ini that is invalid leaves account empty, so the keeper runs without a worker.
        options.account = readCheckpointAccount(IniFile(QDir(programFolder).filePath(u"caixa.ini"_s)));
    } catch (const IniFileError& error) {
        complain(QString::fromUtf8(error.what()));
    }
    // The program waits for a sending under way when it ends: not for long.
    options.smtp.connectTimeoutSeconds = 10;
    options.smtp.responseTimeoutSeconds = 20;
    return options;
}

void keepRestoreCheckpoint(Database& db, const CheckpointKeeper::Options& options)
{
    CheckpointKeeper keeper(db, options);
    // A MARCO for the restored head even when no chain is new. flush then waits for one sending
    // try, and the destructor stops the worker.
    keeper.checkpointNow({}, true);
    keeper.flush();
}

} // namespace orv::cashier
