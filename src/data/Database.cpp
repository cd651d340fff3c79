#include "data/Database.h"
#include "data/Journal.h"

#include "data/DatabaseActivity.h"
#include "data/FbError.h"
#include "data/FbOwner.h"
#include "data/SqlParameters.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QRegularExpression>

#include <ibase.h>

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
    std::atomic<qint64> statements{0};
    std::atomic<qint64> commits{0};
    std::atomic<qint64> requests{0};
} activity;

// One more call that waits for the engine's answer.
void request()
{
    activity.requests.fetch_add(1, std::memory_order_relaxed);
}

constexpr unsigned charsetUtf8 = 4;

// Firebird counts days from 17 November 1858.
const QDate firebirdEpoch(1858, 11, 17);

ISC_DATE encodeDate(QDate d)
{
    return ISC_DATE(firebirdEpoch.daysTo(d));
}

QDate decodeDate(ISC_DATE d)
{
    return firebirdEpoch.addDays(d);
}

// ISC_TIME is in units of 1/10000 second.
ISC_TIME encodeTime(QTime t)
{
    return ISC_TIME(qint64(t.msecsSinceStartOfDay()) * 10);
}

QTime decodeTime(ISC_TIME t)
{
    return QTime::fromMSecsSinceStartOfDay(int(t / 10));
}

QString shortSql(const QString& sql)
{
    QString s = sql.simplified();
    return s.size() > 200 ? s.left(200) + QStringLiteral("...") : s;
}

bool isReadStatement(unsigned type)
{
    return type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd;
}

// How one parameter travels in a statement's input message: chosen once, from the server's description of
// the parameter, when the statement is prepared.
enum class SlotKind : unsigned char
{
    Integer, // INT64, scale 0: whole numbers
    Scaled,  // INT64 in ten-thousandths: amounts, and whole numbers into a NUMERIC column
    Double,  // floating columns
    Text,    // VARCHAR in UTF-8 as long as the column's declared length
    Date,
    Time,
    Timestamp,
    Boolean,
    Other // a type the layout does not take (a BLOB, an untyped parameter): only a null goes this way
};

struct InputSlot
{
    SlotKind kind = SlotKind::Other;
    unsigned offset = 0;
    unsigned nullOffset = 0;
    unsigned capacity = 0; // a text's room, in bytes
};

// Where a result column lies in the output message, read once from its description.
struct OutputField
{
    unsigned type = 0;
    int scale = 0;
    unsigned offset = 0;
    unsigned nullOffset = 0;
};

// Members go in reverse order of declaration: the metadata before the statement it describes.
struct Prepared
{
    FbOwner<IStatement> statement;
    QString sql;
    QStringList parameterNames;           // by position, lower case
    QHash<QString, QList<int>> positions; // lower-case name -> every position it takes
    unsigned type = 0;
    FbOwner<IMessageMetadata> inputBase; // as the server describes the parameters
    FbOwner<IMessageMetadata> input;     // the fixed layout every execution writes into
    std::vector<InputSlot> inputSlots;
    std::vector<unsigned char> inputBuffer;
    FbOwner<IMessageMetadata>
        valueTypedInput; // a value the layout does not take: cached for the last signature
    QByteArray valueTypedSignature;
    FbOwner<IMessageMetadata> output; // texts coerced to VARCHAR
    std::vector<OutputField> outputFields;
    unsigned outputLength = 0;
    QSharedPointer<const Columns> columns;
};

// The values of one execution in the statement's parameter order, with each text's UTF-8 bytes and a
// signature of the types and text lengths: the value-typed input metadata is rebuilt only when the
// signature changes.
struct InputValues
{
    std::vector<const SqlValue*> values;
    QList<QByteArray> texts;
    QByteArray signature;
};

// One execution's input message: the statement's fixed buffer, or a value-typed one.
struct BoundInput
{
    IMessageMetadata* metadata = nullptr;
    unsigned char* data = nullptr;
};

template <typename T> void put(unsigned char* field, T value)
{
    std::memcpy(field, &value, sizeof value);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------

DatabaseError::DatabaseError(const QString& serverText, const QString& where, const QList<qint64>& codes,
                             const QList<int>& systemErrors)
    : std::runtime_error(serverText.toStdString()), m_serverText(serverText), m_where(where), m_codes(codes),
      m_systemErrors(systemErrors)
{
}

bool DatabaseError::isUniqueViolation() const
{
    return m_codes.contains(isc_unique_key_violation) || m_codes.contains(isc_no_dup);
}

bool DatabaseError::isConnectionLost() const
{
    // One list: every lost connection has its meaning in Portuguese.
    return !connectionLostMeaning(m_codes).isEmpty();
}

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
    for (const qint64 code : codes)
        for (const auto& [known, meaning] : meanings)
            if (code == known)
                return QString::fromUtf8(meaning);
    return {};
}

namespace {

// The Portuguese meaning first, the client's own text after it.
QString lostDetail(const DatabaseError& error)
{
    const QString meaning = connectionLostMeaning(error.codes());
    return meaning.isEmpty() ? error.serverText() : meaning + QLatin1Char('\r') + error.serverText();
}

} // namespace

bool DatabaseError::isConflict() const
{
    // The engine says a row was erased under a statement changing it by a bare text, with no code of its own.
    return m_codes.contains(isc_deadlock) || m_codes.contains(isc_lock_conflict) ||
           m_codes.contains(isc_update_conflict) ||
           (m_codes.contains(isc_random) && m_serverText.contains(u"cannot update erased record"));
}

Columns::Columns(QStringList names) : m_names(std::move(names))
{
    // Upper case, and lower case as the program names its columns: a look-up in either builds no key.
    for (int i = 0; i < m_names.size(); ++i) {
        m_index.insert(m_names[i].toUpper(), i);
        m_index.insert(m_names[i].toLower(), i);
    }
}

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

const SqlValue& Row::value(int index) const
{
    if (index < 0 || index >= m_values.size())
        throw DatabaseError(QStringLiteral("A coluna %1 está fora do resultado").arg(index),
                            QStringLiteral("Row::value"));
    return m_values[index];
}

const SqlValue& Row::value(QStringView name) const
{
    const int i = m_columns ? m_columns->indexOf(name) : -1;
    if (i < 0)
        throw DatabaseError(QStringLiteral("A coluna %1 não está no resultado").arg(name),
                            QStringLiteral("Row::value"));
    return m_values[i];
}

qint64 Row::toInt(QStringView name) const
{
    return optInt(name).value_or(0);
}

std::optional<qint64> Row::optInt(QStringView name) const
{
    const SqlValue& v = value(name);
    if (v.isNull())
        return std::nullopt;
    if (v.metaType() == QMetaType::fromType<Money>()) {
        const Money m = v.value<Money>();
        return m.units() / Money::Scale;
    }
    if (v.typeId() == QMetaType::QString)
        return v.toString().trimmed().toLongLong();
    return v.toLongLong();
}

Money Row::toMoney(QStringView name) const
{
    return optMoney(name).value_or(Money());
}

std::optional<Money> Row::optMoney(QStringView name) const
{
    const SqlValue& v = value(name);
    if (v.isNull())
        return std::nullopt;
    if (v.metaType() == QMetaType::fromType<Money>())
        return v.value<Money>();
    if (v.typeId() == QMetaType::LongLong)
        return Money::fromReais(v.toLongLong());
    if (v.typeId() == QMetaType::QString)
        return Money::parse(v.toString().trimmed());
    throw DatabaseError(QStringLiteral("A coluna %1 não é um número exato").arg(name),
                        QStringLiteral("Row::toMoney"));
}

QString Row::toString(QStringView name) const
{
    const SqlValue& v = value(name);
    if (v.isNull())
        return {};
    if (v.metaType() == QMetaType::fromType<Money>())
        return v.value<Money>().toPlainString();
    return v.toString();
}

QDate Row::toDate(QStringView name) const
{
    const SqlValue& v = value(name);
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
    FbOwner<IAttachment> attachment;
    FbOwner<ITransaction> transaction;
    std::unordered_map<QString, std::unique_ptr<Prepared>> statements;
    bool waitForLocks = true;
    bool readOnly = false;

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
            transaction.reset(attachment->startTransaction(&st, sizeof tpb, tpb));
        }
        return transaction.get();
    }

    Prepared& prepare(const QString& sql, bool translateParameters)
    {
        auto it = statements.find(sql);
        if (it != statements.end())
            return *it->second;

        auto p = std::make_unique<Prepared>();
        p->sql = sql;
        QString positional = sql;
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
        p->statement.reset(attachment->prepare(&st, preparing, text.size(), text.constData(), SQL_DIALECT_V6,
                                               IStatement::PREPARE_PREFETCH_METADATA));
        p->type = p->statement->getType(&st);
        p->inputBase.reset(p->statement->getInputMetadata(&st));
        if (p->inputBase->getCount(&st) != unsigned(p->parameterNames.size()))
            throw DatabaseError(QStringLiteral("O número de parâmetros não confere com o comando"),
                                shortSql(sql));
        fixInputLayout(*p);
        p->output = coerceOutput(FbOwner<IMessageMetadata>(p->statement->getOutputMetadata(&st)));
        QStringList names;
        for (unsigned i = 0, n = p->output->getCount(&st); i < n; ++i) {
            names.append(QString::fromUtf8(p->output->getAlias(&st, i)).trimmed());
            p->outputFields.push_back({p->output->getType(&st, i), p->output->getScale(&st, i),
                                       p->output->getOffset(&st, i), p->output->getNullOffset(&st, i)});
        }
        p->outputLength = p->output->getMessageLength(&st);
        p->columns = QSharedPointer<const Columns>::create(names);
        Prepared& ref = *p;
        statements.emplace(sql, std::move(p));
        return ref;
    }

    // CHAR columns come back as VARCHAR of the same length, so no byte padding needs trimming by hand.
    static FbOwner<IMessageMetadata> coerceOutput(FbOwner<IMessageMetadata> meta)
    {
        FbStatus st;
        FbOwner<IMetadataBuilder> builder(meta->getBuilder(&st));
        for (unsigned i = 0, n = meta->getCount(&st); i < n; ++i) {
            if (meta->getType(&st, i) == SQL_TEXT)
                builder->setType(&st, i, SQL_VARYING);
        }
        return FbOwner<IMessageMetadata>(builder->getMetadata(&st));
    }

    // The input message's layout, fixed from the server's description: every parameter gets the form its
    // values are sent in (a text as long as its column), and every offset is known from here on.
    static void fixInputLayout(Prepared& p)
    {
        FbStatus st;
        IMessageMetadata* base = p.inputBase.get();
        const unsigned count = base->getCount(&st);
        FbOwner<IMetadataBuilder> builder(base->getBuilder(&st));
        p.inputSlots.assign(count, {});
        for (unsigned i = 0; i < count; ++i) {
            InputSlot& slot = p.inputSlots[i];
            const auto set = [&](SlotKind kind, unsigned type, unsigned length, int scale = 0) {
                slot.kind = kind;
                builder->setType(&st, i, type);
                builder->setLength(&st, i, length);
                builder->setScale(&st, i, scale);
            };
            switch (base->getType(&st, i)) {
            case SQL_SHORT:
            case SQL_LONG:
            case SQL_INT64:
                if (base->getScale(&st, i) < 0)
                    set(SlotKind::Scaled, SQL_INT64, 8, -4);
                else
                    set(SlotKind::Integer, SQL_INT64, 8);
                break;
            case SQL_FLOAT:
            case SQL_DOUBLE:
            case SQL_D_FLOAT:
                set(SlotKind::Double, SQL_DOUBLE, 8);
                break;
            case SQL_TEXT:
            case SQL_VARYING:
                slot.capacity = std::max(base->getLength(&st, i), 1u);
                set(SlotKind::Text, SQL_VARYING, slot.capacity);
                builder->setCharSet(&st, i, charsetUtf8);
                break;
            case SQL_TYPE_DATE:
                set(SlotKind::Date, SQL_TYPE_DATE, 4);
                break;
            case SQL_TYPE_TIME:
                set(SlotKind::Time, SQL_TYPE_TIME, 4);
                break;
            case SQL_TIMESTAMP:
                set(SlotKind::Timestamp, SQL_TIMESTAMP, 8);
                break;
            case SQL_BOOLEAN:
                set(SlotKind::Boolean, SQL_BOOLEAN, 1);
                break;
            default:
                break;
            }
        }
        p.input.reset(builder->getMetadata(&st));
        for (unsigned i = 0; i < count; ++i) {
            p.inputSlots[i].offset = p.input->getOffset(&st, i);
            p.inputSlots[i].nullOffset = p.input->getNullOffset(&st, i);
        }
        p.inputBuffer.assign(p.input->getMessageLength(&st), 0);
    }

    // The value bound to each position: the first parameter of its name (names match whatever their case).
    static std::vector<const SqlValue*> boundValues(const Prepared& p, const Params& params)
    {
        std::vector<const SqlValue*> values(size_t(p.parameterNames.size()), nullptr);
        for (const Param& param : params) {
            auto it = p.positions.constFind(param.name);
            if (it == p.positions.cend())
                it = p.positions.constFind(param.name.toLower());
            if (it == p.positions.cend())
                continue;
            for (const int i : *it)
                if (!values[size_t(i)])
                    values[size_t(i)] = &param.value;
        }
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
        unsigned char* buffer = p.inputBuffer.data();
        bool fits = true;
        for (size_t i = 0; i < values.size() && fits; ++i)
            fits = writeSlot(buffer, p.inputSlots[i], *values[i]);
        if (fits)
            return {p.input.get(), buffer};
        const InputValues in = inputValues(values);
        if (!p.valueTypedInput || p.valueTypedSignature != in.signature)
            describeInput(p, in);
        writeInput(p, in, valueTyped);
        return {p.valueTypedInput.get(), valueTyped.data()};
    }

    // False when the value does not take the slot's form.
    static bool writeSlot(unsigned char* buffer, const InputSlot& slot, const SqlValue& v)
    {
        auto* nullFlag = reinterpret_cast<short*>(buffer + slot.nullOffset);
        if (v.isNull()) {
            *nullFlag = -1;
            return true;
        }
        *nullFlag = 0;
        unsigned char* field = buffer + slot.offset;
        const int id = v.typeId();
        const bool whole = id == QMetaType::LongLong || id == QMetaType::Int || id == QMetaType::UInt;
        switch (slot.kind) {
        case SlotKind::Integer:
            if (!whole)
                return false;
            put<qint64>(field, v.toLongLong());
            return true;
        case SlotKind::Scaled: {
            if (v.metaType() == QMetaType::fromType<Money>()) {
                put<qint64>(field, v.value<Money>().units());
                return true;
            }
            qint64 units = 0;
            if (!whole || __builtin_mul_overflow(v.toLongLong(), Money::Scale, &units))
                return false;
            put<qint64>(field, units);
            return true;
        }
        case SlotKind::Double:
            if (id != QMetaType::Double)
                return false;
            put<double>(field, v.toDouble());
            return true;
        case SlotKind::Text:
            return id == QMetaType::QString && writeText(field, slot.capacity, v.toString());
        case SlotKind::Date:
            if (id != QMetaType::QDate)
                return false;
            put<ISC_DATE>(field, encodeDate(v.toDate()));
            return true;
        case SlotKind::Time:
            if (id != QMetaType::QTime)
                return false;
            put<ISC_TIME>(field, encodeTime(v.toTime()));
            return true;
        case SlotKind::Timestamp: {
            if (id != QMetaType::QDateTime)
                return false;
            const QDateTime dt = v.toDateTime();
            put<ISC_TIMESTAMP>(field, ISC_TIMESTAMP{encodeDate(dt.date()), encodeTime(dt.time())});
            return true;
        }
        case SlotKind::Boolean:
            if (id != QMetaType::Bool)
                return false;
            *field = v.toBool() ? 1 : 0;
            return true;
        case SlotKind::Other:
            break;
        }
        return false;
    }

    // A VARCHAR's length and UTF-8 bytes; false when they do not fit.
    static bool writeText(unsigned char* field, unsigned capacity, const QString& text)
    {
        const qsizetype size = text.size();
        const char16_t* chars = reinterpret_cast<const char16_t*>(text.constData());
        qsizetype ascii = 0;
        while (ascii < size && chars[ascii] < 0x80)
            ++ascii;
        if (ascii == size) {
            if (size_t(size) > capacity)
                return false;
            put<quint16>(field, quint16(size));
            for (qsizetype i = 0; i < size; ++i)
                field[2 + i] = static_cast<unsigned char>(chars[i]);
            return true;
        }
        const QByteArray bytes = text.toUtf8();
        if (size_t(bytes.size()) > capacity)
            return false;
        put<quint16>(field, quint16(bytes.size()));
        std::memcpy(field + 2, bytes.constData(), size_t(bytes.size()));
        return true;
    }

    static InputValues inputValues(const std::vector<const SqlValue*>& values)
    {
        InputValues in;
        in.values = values;
        in.texts.resize(qsizetype(values.size()));
        for (size_t i = 0; i < values.size(); ++i) {
            const SqlValue& v = *values[i];
            if (v.typeId() == QMetaType::QString) {
                in.texts[qsizetype(i)] = v.toString().toUtf8();
                in.signature += 's' + QByteArray::number(in.texts[qsizetype(i)].size()) + ',';
            } else {
                in.signature += QByteArray::number(v.isNull() ? 0 : v.typeId()) + ',';
            }
        }
        return in;
    }

    // The server's description of the parameters with each bound value's own type; a null keeps the
    // server's type, as only its null flag is sent.
    static void describeInput(Prepared& p, const InputValues& in)
    {
        FbStatus st;
        FbOwner<IMetadataBuilder> builder(p.inputBase->getBuilder(&st));
        for (size_t i = 0; i < in.values.size(); ++i) {
            if (!in.values[i]->isNull())
                setInputType(builder.get(), &st, unsigned(i), *in.values[i], in.texts[qsizetype(i)]);
        }
        p.valueTypedInput.reset(builder->getMetadata(&st));
        p.valueTypedSignature = in.signature;
    }

    static void setInputType(IMetadataBuilder* builder, ThrowStatusWrapper* st, unsigned i, const SqlValue& v,
                             const QByteArray& text)
    {
        const auto set = [&](unsigned type, unsigned length, int scale = 0) {
            builder->setType(st, i, type);
            builder->setLength(st, i, length);
            builder->setScale(st, i, scale);
        };
        if (v.metaType() == QMetaType::fromType<Money>())
            set(SQL_INT64, 8, -4);
        else if (v.typeId() == QMetaType::QString) {
            set(SQL_VARYING, unsigned(std::max<qsizetype>(text.size(), 1)));
            builder->setCharSet(st, i, charsetUtf8);
        } else if (v.typeId() == QMetaType::QDate)
            set(SQL_TYPE_DATE, 4);
        else if (v.typeId() == QMetaType::QTime)
            set(SQL_TYPE_TIME, 4);
        else if (v.typeId() == QMetaType::QDateTime)
            set(SQL_TIMESTAMP, 8);
        else if (v.typeId() == QMetaType::Bool)
            set(SQL_BOOLEAN, 1);
        else if (v.typeId() == QMetaType::Double)
            set(SQL_DOUBLE, 8);
        else
            set(SQL_INT64, 8);
    }

    static void writeInput(const Prepared& p, const InputValues& in, std::vector<unsigned char>& buffer)
    {
        FbStatus st;
        IMessageMetadata* meta = p.valueTypedInput.get();
        buffer.assign(meta->getMessageLength(&st), 0);
        for (size_t i = 0; i < in.values.size(); ++i) {
            const SqlValue& v = *in.values[i];
            auto* nullFlag = reinterpret_cast<short*>(&buffer[meta->getNullOffset(&st, unsigned(i))]);
            *nullFlag = v.isNull() ? -1 : 0;
            if (!v.isNull() &&
                !writeValue(&buffer[meta->getOffset(&st, unsigned(i))], v, in.texts[qsizetype(i)]))
                throw DatabaseError(QStringLiteral("O parâmetro :%1 tem um tipo que não pode ser enviado")
                                        .arg(p.parameterNames[qsizetype(i)]),
                                    shortSql(p.sql));
        }
    }

    // The value in the form setInputType described; false for a value that is no number, text or date.
    static bool writeValue(unsigned char* field, const SqlValue& v, const QByteArray& text)
    {
        if (v.metaType() == QMetaType::fromType<Money>()) {
            put<qint64>(field, v.value<Money>().units());
        } else if (v.typeId() == QMetaType::QString) {
            put<quint16>(field, quint16(text.size()));
            std::memcpy(field + 2, text.constData(), size_t(text.size()));
        } else if (v.typeId() == QMetaType::QDate) {
            put<ISC_DATE>(field, encodeDate(v.toDate()));
        } else if (v.typeId() == QMetaType::QTime) {
            put<ISC_TIME>(field, encodeTime(v.toTime()));
        } else if (v.typeId() == QMetaType::QDateTime) {
            const QDateTime dt = v.toDateTime();
            put<ISC_TIMESTAMP>(field, ISC_TIMESTAMP{encodeDate(dt.date()), encodeTime(dt.time())});
        } else if (v.typeId() == QMetaType::Bool) {
            *field = v.toBool() ? 1 : 0;
        } else if (v.typeId() == QMetaType::Double) {
            put<double>(field, v.toDouble());
        } else {
            bool ok = false;
            const qint64 n = v.toLongLong(&ok);
            if (!ok)
                return false;
            put<qint64>(field, n);
        }
        return true;
    }

    static QList<SqlValue> readRow(const Prepared& p, const unsigned char* buffer)
    {
        QList<SqlValue> values;
        values.reserve(qsizetype(p.outputFields.size()));
        for (size_t i = 0; i < p.outputFields.size(); ++i) {
            const OutputField& f = p.outputFields[i];
            if (*reinterpret_cast<const short*>(buffer + f.nullOffset)) {
                values.append(SqlValue());
                continue;
            }
            const unsigned char* field = buffer + f.offset;
            auto integer = [&](qint64 raw) {
                if (f.scale < 0) {
                    values.append(QVariant::fromValue(Money::fromScaled(raw, -f.scale)));
                    return;
                }
                for (int k = 0; k < f.scale; ++k)
                    raw *= 10;
                values.append(SqlValue(raw));
            };
            switch (f.type) {
            case SQL_SHORT: {
                qint16 v;
                std::memcpy(&v, field, 2);
                integer(v);
                break;
            }
            case SQL_LONG: {
                qint32 v;
                std::memcpy(&v, field, 4);
                integer(v);
                break;
            }
            case SQL_INT64: {
                qint64 v;
                std::memcpy(&v, field, 8);
                integer(v);
                break;
            }
            case SQL_VARYING: {
                quint16 length;
                std::memcpy(&length, field, 2);
                values.append(QString::fromUtf8(reinterpret_cast<const char*>(field + 2), length));
                break;
            }
            case SQL_TYPE_DATE: {
                ISC_DATE d;
                std::memcpy(&d, field, 4);
                values.append(decodeDate(d));
                break;
            }
            case SQL_TYPE_TIME: {
                ISC_TIME t;
                std::memcpy(&t, field, 4);
                values.append(decodeTime(t));
                break;
            }
            case SQL_TIMESTAMP: {
                ISC_TIMESTAMP ts;
                std::memcpy(&ts, field, 8);
                values.append(QDateTime(decodeDate(ts.timestamp_date), decodeTime(ts.timestamp_time)));
                break;
            }
            case SQL_BOOLEAN:
                values.append(bool(*field));
                break;
            case SQL_FLOAT: {
                float v;
                std::memcpy(&v, field, 4);
                values.append(double(v));
                break;
            }
            case SQL_DOUBLE: {
                double v;
                std::memcpy(&v, field, 8);
                values.append(v);
                break;
            }
            case SQL_NULL:
                values.append(SqlValue());
                break;
            default:
                throw DatabaseError(QStringLiteral("A coluna %1 tem um tipo que o programa não lê")
                                        .arg(p.columns->names().value(qsizetype(i))),
                                    QStringLiteral("Database::query"));
            }
        }
        return values;
    }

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
        while (p < end && *p != isc_info_end) {
            const unsigned char code = *p++;
            const int length = isc_portable_integer(p, 2);
            p += 2;
            const qint64 value = isc_portable_integer(p, short(length));
            p += length;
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

Database::~Database() = default;

bool Database::insertUnlessDuplicate(const QString& sql, const Params& params)
{
    if (m_scopeDepth == 0)
        throw DatabaseError(
            QStringLiteral("Uma inclusão que admite duplicidade precisa de um grupo de gravação"), sql);
    m_duplicateExpected = true;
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

journal::Journal& Database::journal()
{
    if (!m_journal)
        m_journal = std::make_unique<journal::Journal>(*this);
    return *m_journal;
}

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
        if (!s.password.isEmpty())
            dpb->insertString(st, isc_dpb_password, s.password.toUtf8().constData());
        if (!s.role.isEmpty())
            dpb->insertString(st, isc_dpb_sql_role_name, s.role.toUtf8().constData());
        dpb->insertString(st, isc_dpb_lc_ctype, "UTF8");
        dpb->insertInt(st, isc_dpb_sql_dialect, 3);
        // Who is attached, as the monitoring tables show it to whoever must ask them to leave: the remote
        // client names its process by itself, the embedded engine only when told.
        dpb->insertInt(st, isc_dpb_process_id, int(::getpid()));
        const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
        dpb->insertString(st, isc_dpb_process_name, QFile::encodeName(program).constData());
        // Covers the answer too: a server that accepts the connection and never answers is given up on.
        if (s.connectTimeoutSeconds > 0)
            dpb->insertInt(st, isc_dpb_connect_timeout, s.connectTimeoutSeconds);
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
        impl->attachment.reset(provider->attachDatabase(&st, settings.database.toUtf8().constData(),
                                                        unsigned(dpb.size()), dpb.data()));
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
        impl->waitForLocks = settings.waitForLocks;
    } catch (const FbException& e) {
        const DatabaseError error = toDatabaseError(e, settings.database);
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
    Rows rows = query(sql, params);
    if (rows.isEmpty())
        return std::nullopt;
    return rows.rows.first();
}

void Database::forEach(const QString& sql, const Params& params, const std::function<void(const Row&)>& onRow)
{
    forEachRow(sql, params, [&](QSharedPointer<const Columns> columns, QList<SqlValue>&& values) {
        onRow(Row(std::move(columns), std::move(values)));
    });
}

void Database::forEachRow(const QString& sql, const Params& params,
                          const std::function<void(QSharedPointer<const Columns>, QList<SqlValue>&&)>& onRow,
                          QSharedPointer<const Columns>* columnsOut)
{
    attachAgainIfLost();
    try {
        Prepared& p = d->prepare(sql, !params.isEmpty());
        if (columnsOut)
            *columnsOut = p.columns;
        std::vector<unsigned char> valueTyped;
        const BoundInput in = Impl::bind(p, params, valueTyped);
        FbStatus st;
        std::vector<unsigned char> out(p.outputLength);
        ITransaction* tra = d->activeTransaction();
        activity.statements.fetch_add(1, std::memory_order_relaxed);
        if (!isReadStatement(p.type)) {
            request();
            // EXECUTE PROCEDURE, and a write with RETURNING, answer one row of outputs.
            p.statement->execute(&st, tra, in.metadata, in.data, p.output.get(), out.data());
            if (!p.outputFields.empty())
                onRow(p.columns, Impl::readRow(p, out.data()));
            return;
        }
        request();
        FbOwner<IResultSet> cursor(
            p.statement->openCursor(&st, tra, in.metadata, in.data, p.output.get(), 0));
        while ((request(), cursor->fetchNext(&st, out.data()) == IStatus::RESULT_OK))
            onRow(p.columns, Impl::readRow(p, out.data()));
        request();
        cursor.finish([&](IResultSet* c) { c->close(&st); });
    } catch (const FbException& e) {
        throw checked(toDatabaseError(e, shortSql(sql)));
    }
}

qint64 Database::exec(const QString& sql, const Params& params, CommitMode mode)
{
    attachAgainIfLost();
    qint64 affected = -1;
    try {
        Prepared& p = d->prepare(sql, !params.isEmpty());
        std::vector<unsigned char> valueTyped;
        const BoundInput in = Impl::bind(p, params, valueTyped);
        FbStatus st;
        std::vector<unsigned char> out(p.outputLength);
        activity.statements.fetch_add(1, std::memory_order_relaxed);
        ITransaction* tra = d->activeTransaction();
        request();
        p.statement->execute(&st, tra, in.metadata, in.data, p.output.get(), out.data());
        if (p.type == isc_info_sql_stmt_insert || p.type == isc_info_sql_stmt_update ||
            p.type == isc_info_sql_stmt_delete)
            affected = d->affectedRecords(p.statement.get());
        if (p.type == isc_info_sql_stmt_ddl)
            d->statements.erase(sql); // a schema change runs once; keeping it prepared buys nothing
    } catch (const FbException& e) {
        DatabaseError error = checked(toDatabaseError(e, shortSql(sql)));
        if (m_scopeDepth > 0 && !(m_duplicateExpected && error.isUniqueViolation()))
            m_scopeFailed = true;
        throw error;
    }
    if (m_scopeDepth == 0) {
        try {
            if (mode == CommitMode::CommitRetaining)
                commitRetaining();
            else
                commit();
        } catch (const DatabaseError&) {
            // A refused commit leaves the write pending; the next commit would store it behind the caller's
            // back.
            try {
                rollback();
            } catch (const DatabaseError&) {
                // the commit's error is the one to report
            }
            throw;
        }
    }
    return affected;
}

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

void Database::disconnect()
{
    if (m_journal)
        m_journal->forget();
    d = std::make_unique<Impl>(); // the old one frees its statements, rolls back and detaches
    m_lost = false;
}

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
        if (!error.isConnectionLost())
            throw;
        throw DatabaseError(
            QStringLiteral("Não foi possível restabelecer a conexão com o banco de dados.\r\rVerifique a "
                           "rede e o servidor; uma nova tentativa será feita na próxima operação.\r\r"
                           "Erro ocorrido:\r") +
                lostDetail(error),
            error.where(), error.codes());
    }
    d = std::move(fresh->d);
    m_lost = false;
}

DatabaseError Database::checked(DatabaseError error)
{
    constexpr qint64 noPrivilege = 335544352; // isc_no_priv
    if (error.codes().contains(noPrivilege))
        return DatabaseError(
            QStringLiteral("O usuário %1 do banco de dados não tem permissão para esta operação%2: peça ao "
                           "administrador do sistema.\r\rErro ocorrido:\r")
                    .arg(m_settings.user,
                         m_settings.role.isEmpty() ? QString() : QStringLiteral(" (papel %1)").arg(m_settings.role)) +
                error.serverText(),
            error.where(), error.codes(), error.systemErrors());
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

bool Database::isConnected() const
{
    return bool(d->attachment);
}

bool Database::inTransaction() const
{
    return bool(d->transaction);
}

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

void endAtOnce(int status)
{
    std::fflush(nullptr);
    std::_Exit(status);
}

// ---------------------------------------------------------------------------------------------------------

WriteScope::WriteScope(Database& db) : m_db(db)
{
    if (m_db.m_scopeDepth++ == 0)
        m_db.m_scopeFailed = false;
}

WriteScope::~WriteScope()
{
    if (m_done)
        return;
    if (--m_db.m_scopeDepth > 0) {
        m_db.m_scopeFailed = true; // an inner group gave up: the outer one must not commit half of it
        return;
    }
    try {
        m_db.rollback();
    } catch (const DatabaseError& e) {
        qWarning("rollback failed: %s", e.what());
    }
}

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
        try {
            m_db.commit();
        } catch (const DatabaseError&) {
            // As for a single write: a refused commit must not leave the group for the next commit to store.
            try {
                m_db.rollback();
            } catch (const DatabaseError&) {
                // the commit's error is the one to report
            }
            throw;
        }
    }
}

} // namespace orv
