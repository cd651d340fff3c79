/*
 * Wraps the Firebird client's object interface in a Database that attaches to or creates a
 * database, prepares each SQL text once and caches it, binds named parameters, runs queries and
 * writes in one transaction started on demand, and turns engine exceptions into DatabaseError. An
 * exec outside any WriteScope commits at once. Open scopes share the Database's depth counter and
 * failed flag, so only the outermost scope commits or rolls back. When checked sees a lost
 * connection it drops the Impl and sets m_lost, and the next statement reattaches through
 * attachAgainIfLost. Process-wide counters feed databaseActivity.
 */
#include "data/Database.h"
#include "data/Journal.h"

#include "data/DatabaseActivity.h"
#include "data/FbError.h"
#include "data/FbMessage.h"
#include "data/FbOwner.h"
#include "data/SqlParameters.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>

#include <ibase.h>

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>
#include <utility>
#include <vector>

using namespace Firebird;

namespace orv {

namespace {

// Atomic: a backup or restore runs its statements on a worker thread while the window's thread may run its
// own.
struct
{
    // Raised once per query or exec, before the statement runs, so a statement that fails is still
    // counted.
    std::atomic<qint64> statements{0};
    // Raised only after a commit or commitRetaining succeeds.
    std::atomic<qint64> commits{0};
    // Counts every call that waits on the engine: starting a transaction, preparing, executing,
    // each fetch and each close.
    std::atomic<qint64> requests{0};
} activity;

// One more call that waits for the engine's answer.
void request()
{
    // Relaxed ordering is enough: the counters are read only as totals and guard no other data.
    activity.requests.fetch_add(1, std::memory_order_relaxed);
}

// The text a DatabaseError gives as where it happened: whitespace collapsed, then cut to 200
// characters. A 250-character statement becomes its first 200 characters plus "...", 203 in all.
QString shortSql(const QString& sql)
{
    QString s = sql.simplified();
    return s.size() > 200 ? s.left(200) + QStringLiteral("...") : s;
}

// Only these types open a cursor in forEachRow; every other type goes through execute.
bool isReadStatement(unsigned type)
{
    return type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd;
}

// The Portuguese meaning first, the client's own text after it.
QString lostDetail(const DatabaseError& error)
{
    // Codes that are not a lost connection give an empty meaning, and then only the server's text
    // remains. The two parts are joined by '\r', which the messages in this file use as a line
    // break.
    const QString meaning = connectionLostMeaning(error.codes());
    return meaning.isEmpty() ? error.serverText() : meaning + QLatin1Char('\r') + error.serverText();
}

// A refused commit leaves the writes pending, for the next commit to store behind the caller's back: they
// are rolled back, and the commit's error is the one reported.
void commitOrUndo(Database& db, CommitMode mode)
{
    try {
        if (mode == CommitMode::CommitRetaining)
            db.commitRetaining();
        else
            db.commit();
    } catch (const DatabaseError&) {
        try {
            db.rollback();
        } catch (const DatabaseError&) {
            // the commit's error is the one to report
        }
        // Rethrows the commit's exception; a failure of the rollback is swallowed above.
        throw;
    }
}

// Members go in reverse order of declaration: the metadata before the statement it describes.
struct Prepared
{
    // Declared first so it is destroyed last, after the metadata and layouts that describe it.
    FbOwner<IStatement> statement;
    QString sql;
    // A name used twice keeps both places: ":id ... :id" gives names ["id","id"] and
    // positions["id"] = [0, 1].
    QStringList parameterNames;           // by position, lower case
    QHash<QString, QList<int>> positions; // lower-case name -> every position it takes
    // Statement type from the server. It decides whether forEachRow opens a cursor and whether
    // exec asks for affected rows.
    unsigned type = 0;
    FbOwner<IMessageMetadata> inputBase; // as the server describes the parameters
    MessageLayout input;                 // the fixed layout every execution writes into
    // Sized to input.length once and reused by every execution, so a fixed-layout bind returns a
    // pointer into this Prepared.
    std::vector<unsigned char> inputBuffer;
    // Rebuilt only when the values' signature differs from valueTypedSignature, so repeated calls
    // with the same kinds of values reuse it.
    MessageLayout valueTyped; // a value the layout does not take: kept for the last signature
    QByteArray valueTypedSignature;
    MessageLayout output;
    // Shared with every Row read from this statement, so rows look columns up by name without
    // copying the names.
    QSharedPointer<const Columns> columns;
};

// One execution's input message: the statement's fixed buffer, or a value-typed one.
struct BoundInput
{
    // Points either into the Prepared's inputBuffer or into the caller's valueTyped vector; valid
    // only while that buffer lives.
    IMessageMetadata* metadata = nullptr;
    unsigned char* data = nullptr;
};

} // namespace

// ---------------------------------------------------------------------------------------------------------

DatabaseError::DatabaseError(const QString& serverText, const QString& where, const QList<qint64>& codes,
                             const QList<int>& systemErrors)
    : std::runtime_error(serverText.toStdString()), m_serverText(serverText), m_where(where), m_codes(codes),
      m_systemErrors(systemErrors)
{
}

// Either engine code counts: a unique key violation or a duplicate in a unique index.
bool DatabaseError::isUniqueViolation() const
{
    return m_codes.contains(isc_unique_key_violation) || m_codes.contains(isc_no_dup);
}

// Deadlock, lock conflict and update conflict all mean another transaction held the row.
bool DatabaseError::isConflict() const
{
    // The engine says a row was erased under a statement changing it by a bare text, with no code of its own.
    return m_codes.contains(isc_deadlock) || m_codes.contains(isc_lock_conflict) ||
           m_codes.contains(isc_update_conflict) ||
           (m_codes.contains(isc_random) && m_serverText.contains(u"cannot update erased record"));
}

bool DatabaseError::isConnectionLost() const
{
    // One list: every lost connection has its meaning in Portuguese.
    return !connectionLostMeaning(m_codes).isEmpty();
}

// Only the table below is recognised. An empty result means the codes are not a lost connection,
// which isConnectionLost relies on.
QString connectionLostMeaning(const QList<qint64>& codes)
{
    static const std::pair<qint64, const char*> meanings[] = {
        {isc_net_read_err, "Erro ao ler dados da conexão com o servidor."},
        {isc_net_write_err, "Erro ao enviar dados pela conexão com o servidor."},
        {isc_network_error, "Erro de rede: não foi possível falar com o servidor do banco de dados."},
        {isc_connect_reject, "O servidor recusou a conexão."},
        {isc_att_shutdown, "A conexão foi encerrada pelo servidor."},
        {isc_shutdown, "O banco de dados foi desligado no servidor."},
        {isc_shutinprog, "O banco de dados está sendo desligado no servidor."},
        {isc_net_server_shutdown, "O servidor do banco de dados foi desligado."},
        {isc_lost_db_connection, "A conexão com o banco de dados caiu."},
        {isc_conn_lost, "A conexão com o banco de dados caiu."},
        {isc_bad_db_handle, "A conexão com o banco de dados não vale mais."},
    };
    // The outer loop runs over the error's codes, so the earliest matching code in the error picks
    // the meaning, not the table's order.
    for (const qint64 code : codes)
        for (const auto& [known, meaning] : meanings)
            if (code == known)
                return QString::fromUtf8(meaning);
    return {};
}

Columns::Columns(QStringList names) : m_names(std::move(names))
{
    // Upper case, and lower case as the program names its columns: a look-up in either builds no key.
    for (int i = 0; i < m_names.size(); ++i) {
        m_index.insert(m_names[i].toUpper(), i);
        m_index.insert(m_names[i].toLower(), i);
    }
}

// Builds no key for the exact spellings the constructor stored; for mixed case it falls back to
// upper case. "Data" misses both keys, then "DATA" is found. A name in no form gives -1.
int Columns::indexOf(QStringView name) const
{
    const auto found = m_index.constFind(QString::fromRawData(name.data(), name.size()));
    if (found != m_index.cend())
        return found.value();
    return m_index.value(name.toString().toUpper(), -1);
}

Row::Row(QSharedPointer<const Columns> columns, QList<SqlValue> values)
    : m_columns(std::move(columns)), m_values(std::move(values))
{
}

// An index out of range throws DatabaseError instead of reaching QList's own checks.
const SqlValue& Row::value(int index) const
{
    if (index < 0 || index >= m_values.size())
        throw DatabaseError(QStringLiteral("A coluna %1 está fora do resultado").arg(index),
                            QStringLiteral("Row::value"));
    return m_values[index];
}

const SqlValue& Row::value(QStringView name) const
{
    // A Row built without columns fails every look-up by name.
    const int i = m_columns ? m_columns->indexOf(name) : -1;
    if (i < 0)
        throw DatabaseError(QStringLiteral("A coluna %1 não está no resultado").arg(name),
                            QStringLiteral("Row::value"));
    return m_values[i];
}

qint64 Row::toInt(QStringView name) const
{
    // A null column reads as 0, as does any text that toLongLong cannot parse.
    return optInt(name).value_or(0);
}

std::optional<qint64> Row::optInt(QStringView name) const
{
    const SqlValue& v = value(name);
    if (v.isNull())
        return std::nullopt;
    if (v.metaType() == QMetaType::fromType<Money>()) {
        const Money m = v.value<Money>();
        // Keeps the whole part only, dropping the fraction by C++ integer division, which
        // truncates toward zero.
        return m.units() / Money::Scale;
    }
    // Text is trimmed first, so " 12 " reads as 12.
    if (v.typeId() == QMetaType::QString)
        return v.toString().trimmed().toLongLong();
    return v.toLongLong();
}

Money Row::toMoney(QStringView name) const
{
    // A null column reads as a default-constructed Money.
    return optMoney(name).value_or(Money());
}

std::optional<Money> Row::optMoney(QStringView name) const
{
    const SqlValue& v = value(name);
    if (v.isNull())
        return std::nullopt;
    if (v.metaType() == QMetaType::fromType<Money>())
        return v.value<Money>();
    // A whole number is taken as whole reais.
    if (v.typeId() == QMetaType::LongLong)
        return Money::fromReais(v.toLongLong());
    if (v.typeId() == QMetaType::QString)
        return Money::parse(v.toString().trimmed());
    // Any other type, such as a floating number or a date, is refused rather than rounded.
    throw DatabaseError(QStringLiteral("A coluna %1 não é um número exato").arg(name),
                        QStringLiteral("Row::toMoney"));
}

QString Row::toString(QStringView name) const
{
    const SqlValue& v = value(name);
    if (v.isNull())
        return {};
    // Money is written with toPlainString rather than the variant's own conversion.
    if (v.metaType() == QMetaType::fromType<Money>())
        return v.value<Money>().toPlainString();
    return v.toString();
}

QDate Row::toDate(QStringView name) const
{
    const SqlValue& v = value(name);
    // A timestamp column yields its date part, so date and timestamp columns read the same way.
    return v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
}

QTime Row::toTime(QStringView name) const
{
    const SqlValue& v = value(name);
    return v.typeId() == QMetaType::QDateTime ? v.toDateTime().time() : v.toTime();
}

// ---------------------------------------------------------------------------------------------------------

// Members go in reverse order of declaration: the statements are freed, the transaction rolled back, then
// the attachment detached.
struct Database::Impl
{
    // Declared first, so the transaction and statements are released before the attachment is
    // detached.
    FbOwner<IAttachment> attachment;
    FbOwner<ITransaction> transaction;
    std::unordered_map<QString, std::unique_ptr<Prepared>> statements;
    // Defaults to waiting; attach and create copy the setting from ConnectionSettings.
    bool waitForLocks = true;
    bool readOnly = false;

    // Starts a transaction on first use and keeps it until commit or rollback finishes it. It
    // throws when there is no attachment, which is the state after disconnect or a lost
    // connection.
    ITransaction* activeTransaction()
    {
        if (!attachment)
            throw DatabaseError(QStringLiteral("A conexão com o banco de dados está fechada."),
                                QStringLiteral("Database"));
        if (!transaction) {
            // Read committed with record versions: a reader sees the last committed row at once and never
            // waits for a writer; writers wait for each other (the default), never holding locks for long.
            const unsigned char tpb[] = {
                isc_tpb_version3, static_cast<unsigned char>(readOnly ? isc_tpb_read : isc_tpb_write),
                isc_tpb_read_committed, isc_tpb_rec_version,
                static_cast<unsigned char>(waitForLocks ? isc_tpb_wait : isc_tpb_nowait)};
            FbStatus st;
            request();
            // Every later statement runs in this transaction until a commit, rollback or drop ends
            // it.
            transaction.reset(attachment->startTransaction(&st, sizeof tpb, tpb));
        }
        return transaction.get();
    }

    // The cache key is the exact SQL text, so the same statement spelt with different spacing is
    // prepared again and cached separately.
    Prepared& prepare(const QString& sql, bool translateParameters)
    {
        auto it = statements.find(sql);
        if (it != statements.end())
            return *it->second;

        auto p = std::make_unique<Prepared>();
        p->sql = sql;
        QString positional = sql;
        // Without parameters the text goes to the server unchanged, and no names are recorded.
        if (translateParameters) {
            SqlParameters parsed = parseNamedParameters(sql);
            positional = parsed.positionalSql;
            p->parameterNames = parsed.names;
            for (int i = 0; i < p->parameterNames.size(); ++i)
                p->positions[p->parameterNames[i]].append(i);
        }
        const QByteArray text = positional.toUtf8();
        FbStatus st;
        ITransaction* preparing = activeTransaction();
        request();
        // Preparing needs a transaction, so even a prepare alone starts one.
        p->statement.reset(attachment->prepare(&st, preparing, text.size(), text.constData(), SQL_DIALECT_V6,
                                               IStatement::PREPARE_PREFETCH_METADATA));
        p->type = p->statement->getType(&st);
        p->inputBase.reset(p->statement->getInputMetadata(&st));
        // The count is checked before the statement is cached, so a mismatch throws and the
        // unique_ptr frees the Prepared.
        if (p->inputBase->getCount(&st) != unsigned(p->parameterNames.size()))
            throw DatabaseError(QStringLiteral("O número de parâmetros não confere com o comando"),
                                shortSql(sql));
        p->input = fixedInputLayout(p->inputBase.get());
        p->inputBuffer.assign(p->input.length, 0);
        p->output = outputLayout(FbOwner<IMessageMetadata>(p->statement->getOutputMetadata(&st)).get());
        QStringList names;
        for (unsigned i = 0, n = p->output.metadata->getCount(&st); i < n; ++i)
            names.append(QString::fromUtf8(p->output.metadata->getAlias(&st, i)).trimmed());
        p->columns = QSharedPointer<const Columns>::create(names);
        Prepared& ref = *p;
        // The Prepared is stored only once every step has succeeded. The returned reference stays
        // valid because the map holds a unique_ptr, and rehashing does not move the Prepared.
        statements.emplace(sql, std::move(p));
        return ref;
    }

    // The value bound to each position: the first parameter of its name (names match whatever their case).
    static std::vector<const SqlValue*> boundValues(const Prepared& p, const Params& params)
    {
        // The pointers refer into params, so the result is valid only while the caller's Params
        // lives.
        std::vector<const SqlValue*> values(size_t(p.parameterNames.size()), nullptr);
        for (const Param& param : params) {
            // The name is tried as given, then in lower case: a parameter "ID" finds the position
            // of ":id".
            auto it = p.positions.constFind(param.name);
            if (it == p.positions.cend())
                it = p.positions.constFind(param.name.toLower());
            // A parameter the statement does not name is ignored.
            if (it == p.positions.cend())
                continue;
            // The first parameter of a name wins; a later one with the same name is skipped.
            for (const int i : *it)
                if (!values[size_t(i)])
                    values[size_t(i)] = &param.value;
        }
        // Every position must have a value, or the statement is refused before it reaches the
        // server.
        for (size_t i = 0; i < values.size(); ++i)
            if (!values[i])
                throw DatabaseError(
                    QStringLiteral("O parâmetro :%1 não recebeu valor").arg(p.parameterNames[qsizetype(i)]),
                    shortSql(p.sql));
        return values;
    }

    // The input message of one execution. Each value is written at its parameter's place in the fixed
    // layout; a value the layout does not take (a text for a number, an amount for a whole number, a text
    // longer than its column) sends the whole message typed by its values instead, for the server to
    // convert or refuse as it would any value.
    static BoundInput bind(Prepared& p, const Params& params, std::vector<unsigned char>& valueTyped)
    {
        const std::vector<const SqlValue*> values = boundValues(p, params);
        // A negative result means every value fitted the fixed layout. Otherwise the result is the
        // index of the value that did not fit, as used further down.
        if (writeMessage(p.input, p.inputBuffer.data(), values) < 0)
            return {p.input.metadata.get(), p.inputBuffer.data()};
        const QByteArray signature = valueSignature(values);
        if (!p.valueTyped.metadata || p.valueTypedSignature != signature) {
            p.valueTyped = valueTypedLayout(p.inputBase.get(), values);
            p.valueTypedSignature = signature;
        }
        // The buffer belongs to the caller, so it lives in the caller's frame for the whole
        // execution.
        valueTyped.assign(p.valueTyped.length, 0);
        if (const int refused = writeMessage(p.valueTyped, valueTyped.data(), values); refused >= 0)
            throw DatabaseError(QStringLiteral("O parâmetro :%1 tem um tipo que não pode ser enviado")
                                    .arg(p.parameterNames[refused]),
                                shortSql(p.sql));
        return {p.valueTyped.metadata.get(), valueTyped.data()};
    }

    // Sums the rows inserted, updated and deleted by the last execution. It returns -1 when the
    // server's answer does not start with the item asked for.
    qint64 affectedRecords(IStatement* statement)
    {
        static const unsigned char items[] = {isc_info_sql_records};
        unsigned char buffer[64] = {};
        FbStatus st;
        request();
        statement->getInfo(&st, sizeof items, items, sizeof buffer, buffer);
        if (buffer[0] != isc_info_sql_records)
            return -1;
        qint64 total = 0;
        // isc_info_sql_records, length(2), then items (code, length(2), value(length)) up to isc_info_end.
        const unsigned char* p = buffer + 3;
        const unsigned char* end = buffer + sizeof buffer;
        // Stops at isc_info_end or at the end of the 64-byte buffer, whichever comes first.
        while (p < end && *p != isc_info_end) {
            const unsigned char code = *p++;
            const int length = isc_portable_integer(p, 2);
            p += 2;
            const qint64 value = isc_portable_integer(p, short(length));
            p += length;
            // Selected rows are left out: an update touching 3 rows and reading 5 gives 3.
            if (code == isc_info_req_insert_count || code == isc_info_req_update_count ||
                code == isc_info_req_delete_count)
                total += value;
        }
        return total;
    }
};

// ---------------------------------------------------------------------------------------------------------

Database::Database(std::unique_ptr<Impl> impl, ConnectionSettings settings)
    : d(std::move(impl)), m_settings(std::move(settings))
{
}

// Defaulted: Impl's members release statements, transaction and attachment in their own order.
Database::~Database() = default;

// Inside a group, a unique violation from this insert does not mark the group failed, so the group
// can still commit. Returns false on a duplicate and true when a row was inserted.
bool Database::insertUnlessDuplicate(const QString& sql, const Params& params)
{
    if (m_scopeDepth == 0)
        throw DatabaseError(
            QStringLiteral("Uma inclusão que admite duplicidade precisa de um grupo de gravação"), sql);
    m_duplicateExpected = true;
    // Clears the flag on every exit, including when exec throws.
    const auto expectedNoMore = qScopeGuard([this] { m_duplicateExpected = false; });
    try {
        exec(sql, params);
    } catch (const DatabaseError& e) {
        if (e.isUniqueViolation())
            return false;
        throw;
    }
    return true;
}

// Created on first use and kept for the Database's life; rollback, disconnect and reconnect make
// it forget what it learnt.
journal::Journal& Database::journal()
{
    if (!m_journal)
        m_journal = std::make_unique<journal::Journal>(*this);
    return *m_journal;
}

// Remote means at least two characters other than ':', '/' or '\' before a colon, with an optional
// "/port". "srv:/db" and "srv/3050:/db" match; "C:\x" has one character before its colon, so it is
// local.
bool Database::isRemote(const QString& database)
{
    // "host:/path", "host/port:/path", "host:C:\path"; a drive letter alone ("C:\x") is a local path.
    static const QRegularExpression remote(QStringLiteral("^[^:/\\\\]{2,}(/[^:/\\\\]+)?:"));
    return remote.match(database).hasMatch();
}

std::vector<unsigned char> connectionBlock(const ConnectionSettings& s, bool forCreate)
{
    return parameterBlock(IXpbBuilder::DPB, [&](IXpbBuilder* dpb, ThrowStatusWrapper* st) {
        dpb->insertString(st, isc_dpb_user_name, s.user.toUtf8().constData());
        // An empty password or role is left out of the block rather than sent empty.
        if (!s.password.isEmpty())
            dpb->insertString(st, isc_dpb_password, s.password.toUtf8().constData());
        if (!s.role.isEmpty())
            dpb->insertString(st, isc_dpb_sql_role_name, s.role.toUtf8().constData());
        dpb->insertString(st, isc_dpb_lc_ctype, "UTF8");
        // Dialect 3 here matches SQL_DIALECT_V6 used when statements are prepared.
        dpb->insertInt(st, isc_dpb_sql_dialect, 3);
        // Who is attached, as the monitoring tables show it to whoever must ask them to leave: the remote
        // client names its process by itself, the embedded engine only when told.
        dpb->insertInt(st, isc_dpb_process_id, int(::getpid()));
        // Reads the program's path from Linux's /proc link.
        const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
        dpb->insertString(st, isc_dpb_process_name, QFile::encodeName(program).constData());
        // Covers the answer too: a server that accepts the connection and never answers is given up on.
        if (s.connectTimeoutSeconds > 0)
            dpb->insertInt(st, isc_dpb_connect_timeout, s.connectTimeoutSeconds);
        // Character set and page size matter only when the database file is made.
        if (forCreate) {
            dpb->insertString(st, isc_dpb_set_db_charset, "UTF8");
            dpb->insertInt(st, isc_dpb_page_size, 8192);
        }
    });
}

std::unique_ptr<Database> Database::attach(const ConnectionSettings& settings)
{
    prepareFirebirdEnvironment();
    auto impl = std::make_unique<Impl>();
    try {
        FbStatus st;
        const auto dpb = connectionBlock(settings, false);
        FbOwner<IProvider> provider(fbMaster()->getDispatcher());
        // The dispatcher is released once attachDatabase returns, whether it succeeds or throws.
        impl->attachment.reset(provider->attachDatabase(&st, settings.database.toUtf8().constData(),
                                                        unsigned(dpb.size()), dpb.data()));
        // The settings are copied only after the attach succeeds.
        impl->waitForLocks = settings.waitForLocks;
        impl->readOnly = settings.readOnly;
    } catch (const FbException& e) {
        throw toDatabaseError(e, settings.database);
    }
    return std::unique_ptr<Database>(new Database(std::move(impl), settings));
}

std::unique_ptr<Database> Database::create(const ConnectionSettings& settings)
{
    prepareFirebirdEnvironment();
    // Only a local path can be checked here; for a remote one, the server's create error is relied
    // on.
    if (!isRemote(settings.database) && QFileInfo::exists(settings.database))
        throw DatabaseError(QStringLiteral("O banco de dados %1 já existe.").arg(settings.database),
                            QStringLiteral("create database"));
    auto impl = std::make_unique<Impl>();
    try {
        FbStatus st;
        const auto dpb = connectionBlock(settings, true);
        FbOwner<IProvider> provider(fbMaster()->getDispatcher());
        impl->attachment.reset(provider->createDatabase(&st, settings.database.toUtf8().constData(),
                                                        unsigned(dpb.size()), dpb.data()));
        // Only waitForLocks is copied here, so a created database's transactions are always
        // started for writing.
        impl->waitForLocks = settings.waitForLocks;
    } catch (const FbException& e) {
        const DatabaseError error = toDatabaseError(e, settings.database);
        // Errors other than a failed file creation are passed on unchanged.
        if (!error.codes().contains(isc_io_create_err))
            throw error;
        // A server says so in its own words: the sentence before them is ours.
        const bool exists =
            error.systemErrors().contains(EEXIST) || error.serverText().contains(u"File exists");
        throw DatabaseError((exists
                                 ? QStringLiteral("O banco de dados %1 já existe.")
                                 : QStringLiteral("Não foi possível criar o arquivo do banco de dados %1."))
                                    .arg(settings.database) +
                                QLatin1Char('\r') + error.serverText(),
                            QStringLiteral("create database"), error.codes(), error.systemErrors());
    }
    return std::unique_ptr<Database>(new Database(std::move(impl), settings));
}

Rows Database::query(const QString& sql, const Params& params)
{
    // The columns are set even when no row comes back.
    Rows result;
    forEachRow(
        sql, params,
        [&](QSharedPointer<const Columns> columns, QList<SqlValue>&& values) {
            result.rows.append(Row(columns, std::move(values)));
        },
        &result.columns);
    return result;
}

std::optional<Row> Database::queryOne(const QString& sql, const Params& params)
{
    // All rows are fetched; only the first is returned.
    Rows rows = query(sql, params);
    if (rows.isEmpty())
        return std::nullopt;
    return rows.rows.first();
}

void Database::forEach(const QString& sql, const Params& params, const std::function<void(const Row&)>& onRow)
{
    // Each row goes to the callback and is not kept, so a large result is not held in memory.
    forEachRow(sql, params, [&](QSharedPointer<const Columns> columns, QList<SqlValue>&& values) {
        onRow(Row(std::move(columns), std::move(values)));
    });
}

void Database::forEachRow(const QString& sql, const Params& params,
                          const std::function<void(QSharedPointer<const Columns>, QList<SqlValue>&&)>& onRow,
                          QSharedPointer<const Columns>* columnsOut)
{
    // A connection marked lost is reattached before the statement is prepared.
    attachAgainIfLost();
    try {
        // Empty params means the SQL is sent without translating names.
        Prepared& p = d->prepare(sql, !params.isEmpty());
        if (columnsOut)
            *columnsOut = p.columns;
        std::vector<unsigned char> valueTyped;
        const BoundInput in = Impl::bind(p, params, valueTyped);
        FbStatus st;
        std::vector<unsigned char> out(p.output.length);
        ITransaction* tra = d->activeTransaction();
        activity.statements.fetch_add(1, std::memory_order_relaxed);
        // Nothing here commits: a read leaves its transaction open until the next commit or
        // rollback.
        if (!isReadStatement(p.type)) {
            request();
            // EXECUTE PROCEDURE, and a write with RETURNING, answer one row of outputs.
            p.statement->execute(&st, tra, in.metadata, in.data, p.output.metadata.get(), out.data());
            // A statement with no outputs calls onRow zero times.
            if (!p.output.items.empty())
                onRow(p.columns, readRow(p.output, out.data(), *p.columns));
            return;
        }
        request();
        FbOwner<IResultSet> cursor(
            p.statement->openCursor(&st, tra, in.metadata, in.data, p.output.metadata.get(), 0));
        // The comma counts each fetch as a request, including the last one that finds no row.
        while ((request(), cursor->fetchNext(&st, out.data()) == IStatus::RESULT_OK))
            onRow(p.columns, readRow(p.output, out.data(), *p.columns));
        request();
        cursor.finish([&](IResultSet* c) { c->close(&st); });
    } catch (const FbException& e) {
        // checked may also drop the attachment and mark it lost.
        throw checked(toDatabaseError(e, shortSql(sql)));
    }
}

qint64 Database::exec(const QString& sql, const Params& params, CommitMode mode)
{
    attachAgainIfLost();
    // Stays -1 for statements that are not an insert, update or delete.
    qint64 affected = -1;
    try {
        Prepared& p = d->prepare(sql, !params.isEmpty());
        std::vector<unsigned char> valueTyped;
        const BoundInput in = Impl::bind(p, params, valueTyped);
        FbStatus st;
        std::vector<unsigned char> out(p.output.length);
        activity.statements.fetch_add(1, std::memory_order_relaxed);
        ITransaction* tra = d->activeTransaction();
        request();
        p.statement->execute(&st, tra, in.metadata, in.data, p.output.metadata.get(), out.data());
        if (p.type == isc_info_sql_stmt_insert || p.type == isc_info_sql_stmt_update ||
            p.type == isc_info_sql_stmt_delete)
            affected = d->affectedRecords(p.statement.get());
        if (p.type == isc_info_sql_stmt_ddl)
            d->statements.erase(sql); // a schema change runs once; keeping it prepared buys nothing
    } catch (const FbException& e) {
        DatabaseError error = checked(toDatabaseError(e, shortSql(sql)));
        // Inside a group, any failure marks the whole group failed, except a duplicate that
        // insertUnlessDuplicate expects.
        if (m_scopeDepth > 0 && !(m_duplicateExpected && error.isUniqueViolation()))
            m_scopeFailed = true;
        throw error;
    }
    // Outside a group each statement is committed on its own, and rolled back if the commit is
    // refused.
    if (m_scopeDepth == 0)
        commitOrUndo(*this, mode);
    return affected;
}

// Without a transaction there is nothing to do. After a commit the transaction is gone, and the
// next statement starts a fresh one.
void Database::commit()
{
    if (!d->transaction)
        return;
    try {
        FbStatus st;
        request();
        d->transaction.finish([&](ITransaction* t) { t->commit(&st); });
    } catch (const FbException& e) {
        throw checked(toDatabaseError(e, QStringLiteral("commit")));
    }
    activity.commits.fetch_add(1, std::memory_order_relaxed);
}

// Makes the writes permanent while keeping the same transaction open for later statements.
void Database::commitRetaining()
{
    if (!d->transaction)
        return;
    try {
        FbStatus st;
        request();
        d->transaction->commitRetaining(&st);
    } catch (const FbException& e) {
        throw checked(toDatabaseError(e, QStringLiteral("commit retaining")));
    }
    activity.commits.fetch_add(1, std::memory_order_relaxed);
}

// The journal forgets first, so this happens even when no transaction is open.
void Database::rollback()
{
    // What the journal learnt inside the transaction (its key registered) is gone with it.
    if (m_journal)
        m_journal->forget();
    if (!d->transaction)
        return;
    try {
        FbStatus st;
        request();
        d->transaction.finish([&](ITransaction* t) { t->rollback(&st); });
    } catch (const FbException& e) {
        throw checked(toDatabaseError(e, QStringLiteral("rollback")));
    }
}

// The prepared statements are freed first, then the transaction is rolled back, before the
// database is dropped.
void Database::drop()
{
    d->statements.clear();
    try {
        FbStatus st;
        if (d->transaction)
            d->transaction.finish([&](ITransaction* t) { t->rollback(&st); });
        d->attachment.finish([&](IAttachment* a) { a->dropDatabase(&st); });
    } catch (const FbException& e) {
        throw toDatabaseError(e, QStringLiteral("drop database"));
    }
}

// Leaves the Database without an attachment and not marked lost, so a later statement throws from
// activeTransaction instead of reattaching.
void Database::disconnect()
{
    if (m_journal)
        m_journal->forget();
    d = std::make_unique<Impl>(); // the old one frees its statements, rolls back and detaches
    m_lost = false;
}

// Attaches through a temporary Database and takes its Impl. When m_connectWait is set, the attach
// runs through it.
void Database::reconnect()
{
    if (m_journal)
        m_journal->forget();
    d = std::make_unique<Impl>();
    m_lost = true; // until the new attachment stands: the next statement tries again
    std::unique_ptr<Database> fresh;
    const auto attachFresh = [&] { fresh = attach(m_settings); };
    try {
        if (m_connectWait)
            m_connectWait(attachFresh);
        else
            attachFresh();
    } catch (const DatabaseError& error) {
        // Other errors, such as a refused password, pass through unchanged, and m_lost stays true.
        if (!error.isConnectionLost())
            throw;
        throw DatabaseError(
            QStringLiteral("Não foi possível restabelecer a conexão com o banco de dados.\r\rVerifique a "
                           "rede e o servidor; uma nova tentativa será feita na próxima operação.\r\r"
                           "Erro ocorrido:\r") +
                lostDetail(error),
            error.where(), error.codes());
    }
    // fresh's destructor then runs on an empty Impl pointer.
    d = std::move(fresh->d);
    m_lost = false;
}

// Rewrites two kinds of error: a missing privilege, naming the user and role, and a lost
// connection, which also drops the attachment. Any other error is returned as it came.
DatabaseError Database::checked(DatabaseError error)
{
    constexpr qint64 noPrivilege = 335544352; // isc_no_priv
    if (error.codes().contains(noPrivilege))
        return DatabaseError(
            QStringLiteral("O usuário %1 do banco de dados não tem permissão para esta operação%2: peça ao "
                           "administrador do sistema.\r\rErro ocorrido:\r")
                    .arg(m_settings.user, m_settings.role.isEmpty()
                                              ? QString()
                                              : QStringLiteral(" (papel %1)").arg(m_settings.role)) +
                error.serverText(),
            error.where(), error.codes(), error.systemErrors());
    // A privilege error is returned before this check, so it never drops the connection.
    if (!error.isConnectionLost())
        return error;
    // The attachment cannot be used again; its handles are let go without waiting on the network.
    d = std::make_unique<Impl>();
    m_lost = true;
    return DatabaseError(
        QStringLiteral("A conexão com o banco de dados foi perdida: o servidor pode ter sido reiniciado ou a "
                       "rede, interrompida.\r\rA conexão será refeita na próxima operação.\r\r"
                       "Erro ocorrido:\r") +
            lostDetail(error),
        error.where(), error.codes());
}

void Database::attachAgainIfLost()
{
    if (m_lost)
        reconnect();
}

// True while there is an attachment; false after disconnect, drop or a lost connection.
bool Database::isConnected() const
{
    return bool(d->attachment);
}

bool Database::inTransaction() const
{
    return bool(d->transaction);
}

// Returns an invalid date when the query gives no row.
QDate Database::serverDate()
{
    const auto row = queryOne(QStringLiteral("select current_date as data from RDB$DATABASE"));
    return row ? row->toDate(u"DATA") : QDate();
}

int Database::preparedStatementCount() const
{
    return int(d->statements.size());
}

DatabaseActivity databaseActivity()
{
    return {activity.statements.load(std::memory_order_relaxed),
            activity.commits.load(std::memory_order_relaxed),
            activity.requests.load(std::memory_order_relaxed)};
}

// Registers the callback once per process, through the static's initialisation. At the
// confirmation stage it returns nonzero only when the reason is a signal.
void keepAttachmentsOnSignals()
{
    static const bool registered = [] {
        ISC_STATUS_ARRAY status = {};
        const auto refuseOnSignal = [](const int reason, const int, void*) -> int {
            return reason == fb_shutrsn_signal ? 1 : 0;
        };
        return fb_shutdown_callback(status, refuseOnSignal, fb_shut_confirmation, nullptr) == 0;
    }();
    if (!registered)
        qWarning("the database client would still end its attachments on a signal");
}

EngineShutdown::EngineShutdown()
{
    // A failed embedded restore leaves the engine a thread of its own that is still finishing when the
    // shutdown unloads the engine's library: kept loaded, the library's data outlives that thread.
    ::dlopen(ORV_FIREBIRD_SYSTEM_ROOT "/plugins/libEngine12.so", RTLD_NOW | RTLD_NODELETE);
}

EngineShutdown::~EngineShutdown()
{
    shutDown();
}

// m_done makes a second call return true without asking the engine again, so the destructor after
// an explicit call does nothing.
bool EngineShutdown::shutDown()
{
    if (std::exchange(m_done, true))
        return true;
    // Bounded: an engine that cannot stop its threads in time is left to the process's end.
    if (fb_shutdown(10000, fb_shutrsn_app_stopped) == 0)
        return true;
    qWarning("the database engine did not shut down in time");
    return false;
}

// Flushes the C streams, then ends without running destructors or exit handlers, so
// EngineShutdown's destructor is skipped too.
void endAtOnce(int status)
{
    std::fflush(nullptr);
    std::_Exit(status);
}

// ---------------------------------------------------------------------------------------------------------

WriteScope::WriteScope(Database& db) : m_db(db)
{
    // Only the outermost scope clears the failed flag, so a failure in an inner scope is seen by
    // the outer one.
    if (m_db.m_scopeDepth++ == 0)
        m_db.m_scopeFailed = false;
}

// A scope left without commit: an inner one marks the group failed; the outermost one rolls back.
WriteScope::~WriteScope()
{
    if (m_done)
        return;
    if (--m_db.m_scopeDepth > 0) {
        m_db.m_scopeFailed = true; // an inner group gave up: the outer one must not commit half of it
        return;
    }
    // Failures are only logged here, because a destructor that throws during unwinding would end
    // the program.
    try {
        m_db.rollback();
    } catch (const DatabaseError& e) {
        qWarning("rollback failed: %s", e.what());
    }
}

// An inner scope's commit only counts down. The outermost one commits, or rolls back and throws
// when any part of the group failed.
void WriteScope::commit()
{
    if (m_done)
        return;
    m_done = true;
    if (--m_db.m_scopeDepth == 0) {
        if (m_db.m_scopeFailed) {
            m_db.rollback();
            throw DatabaseError(QStringLiteral("Uma das gravações deste grupo falhou; nada foi gravado."),
                                QStringLiteral("commit"));
        }
        // A refused commit is rolled back here, so the writes are not left pending for a later
        // commit.
        commitOrUndo(m_db, CommitMode::Commit);
    }
}

} // namespace orv
