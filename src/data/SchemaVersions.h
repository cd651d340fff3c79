#pragma once

// The database's schema version and the steps that bring an installed database to the one this program
// needs. Version 1 is the schema as first released; each step moves version N-1 to N and is never changed
// once released; db/schema.sql is the whole current schema and records its own version.

#include "data/Database.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

namespace orv::schema {

// The schema version this program builds and works on.
int programSchemaVersion();
// This program's own version ("0.1"), compared part by part with the versions the database names.
QString programVersion();
// <0, 0 or >0 as `a` is older than, equal to or newer than `b` ("0.10" is newer than "0.9").
int compareProgramVersions(const QString& a, const QString& b);

// One upgrade step, as the program carries it.
struct Step
{
    int version = 0;        // the version the step reaches
    QString description;    // in Portuguese, printed as the step runs
    QString minimumProgram; // from this version on, older programs may not write into the database
    // DDL, each statement on its own, skipped when what it makes is there. A step cut short runs again from
    // its start: only CREATE TABLE, INDEX, PROCEDURE, TRIGGER, EXCEPTION, GENERATOR and ROLE are recognised
    // as done, so any other statement (an ALTER, a DROP, a GRANT) must be one that can run twice, or the
    // step fails for good.
    QStringList definitions;
    QStringList data; // data statements, run together with the version row: written to run twice alike
    // Journal events the step records with its data, in the same transaction (none: empty).
    std::function<void(Database&)> record = {};
};
// Versions 2 and up, in order.
const QList<Step>& steps();
// The version tables as a database made before them gets them: released, like the steps.
const QStringList& versionTableDefinitions();

enum class State
{
    Current,       // the version this program needs
    Older,         // an upgrade is due (or the version has never been recorded)
    Newer,         // newer, written by a newer program, which still lets this one write
    ProgramTooOld, // this program may not write into it
    Unrecognised   // not a database of this system: what is missing is named
};

struct Version
{
    int version = 0;        // 0 when the database is not recognised
    bool recorded = false;  // VERSAO_BANCO holds it; otherwise it was recognised by its tables
    QString minimumProgram; // the lowest program version that may write into it
    QStringList missing;    // for an unrecognised database: the tables and procedures it lacks
    State state = State::Unrecognised;
};

// A table of that name (upper case) is there.
bool tableExists(Database& db, const QString& table);

// Reads the version without writing anything.
Version readVersion(Database& db);

// What a refusal says, in Portuguese, for the program's box and the command line alike.
QString tooOldMessage(const Version& version);
QString unrecognisedMessage(const QString& database, const Version& version);

// Creates the current schema in an empty database and records its version.
void createSchema(Database& db, const QString& station);

// Another attachment to the database, as the person who must close it would recognise it.
struct Attachment
{
    QString user;
    QString host;    // empty for a process on the database's own machine
    QString process; // the program's file, where the engine knows it
    qint64 pid = 0;
    QString describe() const;
};
// Every attachment but the given ones (this process's own): user attachments only.
QList<Attachment> otherAttachments(Database& db, const QList<qint64>& ownIds);
// The engine's id of the attachment the statement runs on.
qint64 attachmentId(Database& db);

// A refusal or failure of an upgrade, in Portuguese; the backup taken first, when there is one, is named.
class UpgradeError : public std::runtime_error
{
public:
    enum class Kind
    {
        OthersAttached, // nothing was written; `others` says who
        Busy,           // another station is upgrading and did not finish in time
        Refused,        // a program too old, or a database not recognised
        Failed          // the backup or a step failed
    };
    UpgradeError(Kind kind, const QString& message, QList<Attachment> others = {});
    Kind kind() const { return m_kind; }
    QString message() const { return m_message; }
    const QList<Attachment>& others() const { return m_others; }

private:
    Kind m_kind;
    QString m_message;
    QList<Attachment> m_others;
};

struct UpgradeOptions
{
    QString station;      // recorded with each step
    QString backupFolder; // where the backup taken first goes (a folder on the database's machine)
    // How long to wait for another station's upgrade before giving up, and how long other attachments
    // may take to go (a station that is starting and sees the upgrade going leaves at once).
    int busyWaitSeconds = 600;
    int othersGraceSeconds = 5;
    std::function<void(const QString& line)> progress; // one line per thing done, in Portuguese
};

struct UpgradeReport
{
    int from = 0;
    int to = 0;
    bool recordedNow = false; // an unrecorded database was recognised and recorded
    QString backupFile;       // empty when nothing had to be done
    QList<int> applied;       // the steps this run applied
};

// Brings the database of `settings` to programSchemaVersion(): under the upgrade lock, with nobody else
// attached, after a backup that was restored once to prove it readable; DDL and data in separate
// transactions, the version row last, so a run cut short is completed by the next. The caller holds no
// attachment of its own meanwhile. Nothing to do (already current or newer) returns at once.
UpgradeReport upgrade(const ConnectionSettings& settings, const UpgradeOptions& options);

// Where the upgrade's backup goes unless told: `localFolder` (the backup window's) for the embedded engine;
// for a server, whose service writes on its own machine, the database file's folder there.
QString upgradeBackupFolder(const QString& database, const QString& localFolder);

// The name of the backup taken before upgrading from `from`: "ORV-versao1-20261214-031500.FBK".
QString upgradeBackupName(int from, const QDateTime& when);

} // namespace orv::schema
