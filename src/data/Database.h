#pragma once

#include "common/Money.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QTime>
#include <QVariant>

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>

namespace orv {

namespace journal {
class Journal;
}

// A database failure: the server's own text, and where it happened (the statement, or the operation).
class DatabaseError : public std::runtime_error
{
public:
    DatabaseError(const QString& serverText, const QString& where, const QList<qint64>& codes = {},
                  const QList<int>& systemErrors = {});
    QString serverText() const { return m_serverText; }
    QString where() const { return m_where; }
    // Firebird's SQLCODE-free error codes (isc_*), first to last; lets callers recognise a duplicate key.
    QList<qint64> codes() const { return m_codes; }
    // The operating system's error numbers (errno) the engine reported, first to last: unlike the text, they
    // do not depend on the language the system speaks.
    QList<int> systemErrors() const { return m_systemErrors; }
    bool isUniqueViolation() const;
    // Another transaction holds or erased the row: a deadlock, lock conflict or update conflict.
    bool isConflict() const;
    // The attachment is gone or cannot be made: the network dropped, the server restarted or shut the
    // database down, or it did not answer in time. Whatever the statement was doing, its outcome is unknown
    // to us when it was a commit.
    bool isConnectionLost() const;
    QString message() const { return m_serverText; }

private:
    QString m_serverText;
    QString m_where;
    QList<qint64> m_codes;
    QList<int> m_systemErrors;
};

// The typed value of a parameter or a column: null, int (qint64), Money, QString, QDate, QTime, QDateTime,
// bool or double (only for columns of a floating type, which the schema does not use for money).
using SqlValue = QVariant;

struct SqlNull
{
};
inline constexpr SqlNull sqlNull{};

// An empty text is stored as NULL.
inline SqlValue textOrNull(const QString& text)
{
    return text.isEmpty() ? SqlValue() : SqlValue(text);
}

// One named parameter of a statement: ":p_caixa" is bound as {"p_caixa", 12}.
struct Param
{
    Param(const char* n, int v) : name(QString::fromLatin1(n)), value(qint64(v)) {}
    Param(const char* n, qint64 v) : name(QString::fromLatin1(n)), value(v) {}
    Param(const char* n, Money v) : name(QString::fromLatin1(n)), value(QVariant::fromValue(v)) {}
    Param(const char* n, const QString& v) : name(QString::fromLatin1(n)), value(v) {}
    Param(const char* n, const char* v) : name(QString::fromLatin1(n)), value(QString::fromUtf8(v)) {}
    // An invalid date or time (an empty date field) is sent as NULL.
    Param(const char* n, QDate v)
        : name(QString::fromLatin1(n)), value(v.isValid() ? SqlValue(v) : SqlValue())
    {
    }
    Param(const char* n, QTime v)
        : name(QString::fromLatin1(n)), value(v.isValid() ? SqlValue(v) : SqlValue())
    {
    }
    Param(const char* n, const QDateTime& v)
        : name(QString::fromLatin1(n)), value(v.isValid() ? SqlValue(v) : SqlValue())
    {
    }
    Param(const char* n, SqlNull) : name(QString::fromLatin1(n)) {}
    Param(const char* n, const SqlValue& v) : name(QString::fromLatin1(n)), value(v) {}
    template <typename T>
    Param(const char* n, const std::optional<T>& v) : Param(v ? Param(n, *v) : Param(n, sqlNull))
    {
    }
    QString name;
    SqlValue value; // invalid QVariant = NULL
};
using Params = QList<Param>;

// Column names of a result, looked up case-insensitively (Firebird answers in upper case).
class Columns
{
public:
    explicit Columns(QStringList names);
    const QStringList& names() const { return m_names; }
    int indexOf(QStringView name) const; // -1 when absent
    int size() const { return int(m_names.size()); }

private:
    QStringList m_names;
    QHash<QString, int> m_index;
};

class Row
{
public:
    Row() = default;
    Row(QSharedPointer<const Columns> columns, QList<SqlValue> values);

    int size() const { return int(m_values.size()); }
    const Columns& columns() const { return *m_columns; }
    const QList<SqlValue>& values() const { return m_values; }

    // By position or by name; an unknown name throws DatabaseError (a programming error worth seeing).
    const SqlValue& value(int index) const;
    const SqlValue& value(QStringView name) const;
    bool isNull(QStringView name) const { return value(name).isNull(); }

    // Null reads as 0, empty text, an invalid date/time: the forms the windows show for an empty field.
    qint64 toInt(QStringView name) const;
    Money toMoney(QStringView name) const;
    QString toString(QStringView name) const;
    QDate toDate(QStringView name) const;
    QTime toTime(QStringView name) const;
    std::optional<qint64> optInt(QStringView name) const;
    std::optional<Money> optMoney(QStringView name) const;

private:
    QSharedPointer<const Columns> m_columns;
    QList<SqlValue> m_values;
};

struct Rows
{
    QSharedPointer<const Columns> columns;
    QList<Row> rows;
    bool isEmpty() const { return rows.isEmpty(); }
    qsizetype size() const { return rows.size(); }
    const Row& operator[](qsizetype i) const { return rows[i]; }
    auto begin() const { return rows.begin(); }
    auto end() const { return rows.end(); }
};

enum class CommitMode
{
    Commit,         // ends the transaction; the next statement starts a new one
    CommitRetaining // keeps the transaction context
};

struct ConnectionSettings
{
    QString database; // plain path: embedded engine; "host:/path" or "host/port:/path": server
    QString user = QStringLiteral("SYSDBA");
    QString password; // never logged or shown
    // The SQL role the attachment takes ("CAIXA_OPERADOR"); empty: none, the user's own rights only.
    QString role{};
    // How long an attachment waits for a server that does not answer (the client's own default is 180 s).
    int connectTimeoutSeconds = 15;
    // A write that meets another transaction's uncommitted row waits for it (the program's rule). Off, it
    // fails at once with a lock conflict: a lock row taken only by whoever gets it first.
    bool waitForLocks = true;
    // Every transaction read-only: a reader that must never write nor hold what a writer waits for.
    bool readOnly = false;
};

// Runs an attachment and waits for it: the program shows that it is connecting meanwhile. By default the
// attachment simply runs.
using ConnectWait = std::function<void(const std::function<void()>& attach)>;

// The process's one attachment and its one shared read-committed (record version) transaction.
// Statements are prepared once per SQL text and reused; ":p_name" parameters are bound by name.
// Every write (exec) is committed at once, unless a WriteScope is open, which commits its writes together.
class Database
{
public:
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    static std::unique_ptr<Database> attach(const ConnectionSettings& settings);
    // Creates the database (dialect 3, UTF8) and attaches to it; refuses when the file already exists.
    static std::unique_ptr<Database> create(const ConnectionSettings& settings);
    static bool isRemote(const QString& database);
    // Removes the database file; used to undo a creation that failed half-way. The object is detached.
    void drop();

    const ConnectionSettings& settings() const { return m_settings; }

    // The attachment closed, then opened again with the same settings, this object staying the one every
    // window holds (a restore replaces the database file in between). While closed, statements throw.
    void disconnect();
    void reconnect();
    bool isConnected() const;
    // A statement that finds the connection lost throws (isConnectionLost) and lets the dead attachment go;
    // the next statement attaches again, its statements prepared anew. Nothing is retried behind the
    // caller's back: a write whose commit was cut off may or may not be stored, and only the caller knows
    // how to look it up.
    bool connectionLost() const { return m_lost; }
    void setConnectWait(ConnectWait wait) { m_connectWait = std::move(wait); }

    // SELECT (or EXECUTE PROCEDURE with outputs): every row, fetched at once. Does not commit.
    Rows query(const QString& sql, const Params& params = {});
    std::optional<Row> queryOne(const QString& sql, const Params& params = {});
    // Streams rows one by one (large exports) without keeping them.
    void forEach(const QString& sql, const Params& params, const std::function<void(const Row&)>& onRow);

    // INSERT, UPDATE, DELETE, DDL or EXECUTE PROCEDURE: commits afterwards (or the enclosing WriteScope
    // does). Returns the number of rows affected where the server reports one.
    qint64 exec(const QString& sql, const Params& params = {}, CommitMode mode = CommitMode::Commit);

    // An INSERT inside a WriteScope that may meet a key another transaction took: false then, with the
    // statement undone and the scope still able to commit (any other failure fails the scope as exec does).
    bool insertUnlessDuplicate(const QString& sql, const Params& params);

    // The journal of this attachment's writes.
    journal::Journal& journal();

    void commit();
    void commitRetaining();
    void rollback();
    bool inTransaction() const;

    // The server's date ("select current_date ... from RDB$DATABASE").
    QDate serverDate();

    int preparedStatementCount() const;

private:
    friend class WriteScope;
    struct Impl;
    explicit Database(std::unique_ptr<Impl> impl, ConnectionSettings settings);
    void forEachRow(const QString& sql, const Params& params,
                    const std::function<void(QSharedPointer<const Columns>, QList<SqlValue>&&)>& onRow,
                    QSharedPointer<const Columns>* columnsOut = nullptr);
    // A failed call's error as the caller gets it: a lost connection also lets the dead attachment go, and
    // says so in words a cashier understands.
    DatabaseError checked(DatabaseError error);
    void attachAgainIfLost();
    std::unique_ptr<Impl> d;
    ConnectionSettings m_settings;
    ConnectWait m_connectWait;
    bool m_lost = false;
    int m_scopeDepth = 0;
    bool m_scopeFailed = false;
    bool m_duplicateExpected = false;
    std::unique_ptr<journal::Journal> m_journal;
};

// Writes that belong together: exec() inside the scope does not commit; commit() commits them all, and a
// scope left without commit() (an exception) rolls every one of them back.
class WriteScope
{
public:
    explicit WriteScope(Database& db);
    ~WriteScope();
    WriteScope(const WriteScope&) = delete;
    WriteScope& operator=(const WriteScope&) = delete;
    void commit();

private:
    Database& m_db;
    bool m_done = false;
};

// What a lost connection's code means, in Portuguese, for the box that reports it; the first code of
// `codes` known here wins. Empty when none is known (the client's own text is then all there is).
QString connectionLostMeaning(const QList<qint64>& codes);

// Firebird's client ends every attachment of the process when it catches SIGINT or SIGTERM, and the process
// then goes on with none. The program handles those signals itself (ending through its normal close path,
// which still needs the database), so the client is told to leave its attachments alone on a signal.
void keepAttachmentsOnSignals();

// Ends the database engine when it goes: every attachment must be gone by then. Declared first in main, so
// that it outlives everything that holds an attachment, it shuts the engine down (waiting for its threads,
// a service's included) before the process returns and the libraries unload; an engine thread still
// running then would crash the process after it chose its exit status.
class EngineShutdown
{
public:
    EngineShutdown();
    ~EngineShutdown();
    EngineShutdown(const EngineShutdown&) = delete;
    EngineShutdown& operator=(const EngineShutdown&) = delete;

    // Shuts the engine down now, once; false when its threads did not stop in time. Then the process must
    // end through endAtOnce: its exit handlers would run beside those threads.
    bool shutDown();

private:
    bool m_done = false;
};

// Ends the process with `status` at once: standard output and error flushed, no exit handler and no static
// destructor run.
[[noreturn]] void endAtOnce(int status);

// Points the engine at a Firebird root of the program's own (ServerMode SuperClassic, so the program and
// the administration command line can share an embedded database file). Call before the first attach;
// does nothing when FIREBIRD is already set.
void prepareFirebirdEnvironment();

} // namespace orv
