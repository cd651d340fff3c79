#pragma once

#include "data/BatchKey.h"
#include "data/Checkpoints.h"
#include "tools/mail/MailSettings.h"
#include "tools/mail/SmtpSender.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace orv {
class IniFile;
}

namespace orv::cashier {

// caixa.ini's [Marcos]: the account the station sends its checkpoints with. The password is kept scrambled
// like the database's; nullopt when no server is set.
inline const QString checkpointMailSection = QStringLiteral("Marcos");
std::optional<mail::MailAccount> readCheckpointAccount(const IniFile& file);
void saveCheckpointAccount(IniFile& file, const mail::MailAccount& account);

// The treasury's line of a closing slip and the seals file.
QString treasuryLine(Database& db);

// "MARCOS_PENDENTES" beside the seals file: a checkpoint not yet sent, one file each.
QString pendingFolderOf(const QString& sealPath);

// Sends every pending checkpoint of the folder; a sent one's file is removed, a failed one stays for the
// next try. Returns how many were sent. Touches no database: safe on any thread.
int sendPendingCheckpoints(const QString& pendingFolder, const mail::MailAccount& account,
                           const mail::SmtpOptions& options = {});

// Writes the station's checkpoints: after a recording's commit a MARCO when the interval has passed (or a
// timer for when it will), at a closing and after a restore one at once; each MARCO's checkpoint is signed,
// appended to the seals file and queued for the internal control's e-mail, which a worker thread sends and
// retries. Nothing here fails a recording: a failure goes to standard error and is tried again next time.
class CheckpointKeeper : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        std::function<QString()> sealPath; // SELOS.txt, asked at each checkpoint (the daily log's folder
                                           // follows the batch)
        std::optional<mail::MailAccount> account; // none: checkpoints are only kept
        mail::SmtpOptions smtp;
        int retrySeconds = 300; // a failed sending is tried again after this, and at every new checkpoint
    };
    CheckpointKeeper(Database& db, Options options);
    ~CheckpointKeeper() override;

    // Where the checkpoints are kept now.
    QString sealPath() const { return m_options.sealPath(); }
    // A recording of the batch was committed.
    void recorded(const BatchKey& batch);
    // A MARCO and its checkpoint now (a closing); nullopt when the journal has nothing to cite or the writing
    // failed. `always` (a restore): a MARCO is written even when it cites nothing new.
    std::optional<journal::Checkpoint> checkpointNow(const QStringList& chains = {}, bool always = false);
    // Waits until the worker has tried every pending checkpoint once more (tests, and the program's end).
    void flush();

private:
    void due();
    void wake();
    void work();

    Database& m_db;
    Options m_options;
    QStringList m_chains;    // recorded since the last MARCO
    QDateTime m_last;        // the last MARCO's writing, by the program's clock
    qint64 m_intervalMs = 0; // the interval read then
    QTimer m_timer;
    QStringList m_pendingFolders; // where checkpoints wait for the worker (under m_mutex)

    std::thread m_worker;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    int m_requested = 0; // tries asked for
    int m_done = 0;      // tries finished
};

// A station's checkpoint settings: the seals file beside the daily log of `logFilePath` (or in the program's
// folder when there is none), the account of the program folder's caixa.ini (none when it names no server
// or cannot be read, which is said on standard error).
CheckpointKeeper::Options stationCheckpointOptions(const QString& logFilePath, const QString& programFolder);

// After a restore: the restored database's global head signed at once, kept in the seals file and sent (or
// left pending when the server cannot be reached).
void keepRestoreCheckpoint(Database& db, const CheckpointKeeper::Options& options);

} // namespace orv::cashier
