/*
 * Carries SqlValues into and out of Firebird message buffers. A layout function gives each
 * parameter or column a SlotKind, has an IMetadataBuilder made from the server's description put
 * each item into its kind's form, and reads back the offsets and buffer length. writeMessage and
 * readRow then work through that layout, each slot handled by the kindRules row of its kind. The
 * table is indexed by SlotKind, so its row order is checked when the program is compiled.
 */
#include "data/FbMessage.h"

#include <ibase.h>

#include <algorithm>
#include <cstring>

using namespace Firebird;

namespace orv {

namespace {

// The character set id given to every text that is sent, so that the server reads its bytes as
// UTF-8.
constexpr unsigned charsetUtf8 = 4;

// Firebird counts days from 17 November 1858.
const QDate firebirdEpoch(1858, 11, 17);

ISC_DATE encodeDate(QDate d)
{
    // Days from the epoch: 1858-11-17 gives 0 and 1858-11-18 gives 1, and an earlier date gives a
    // negative count.
    return ISC_DATE(firebirdEpoch.daysTo(d));
}

QDate decodeDate(ISC_DATE d)
{
    return firebirdEpoch.addDays(d);
}

// ISC_TIME is in units of 1/10000 second.
ISC_TIME encodeTime(QTime t)
{
    // Milliseconds times ten: 00:00:01.5 is 1500 ms, which is sent as 15000.
    return ISC_TIME(qint64(t.msecsSinceStartOfDay()) * 10);
}

QTime decodeTime(ISC_TIME t)
{
    // Division truncates, so 15009 reads back as 1500 ms and the tenths of a millisecond are lost.
    return QTime::fromMSecsSinceStartOfDay(int(t / 10));
}

template <typename T> void put(unsigned char* field, T value)
{
    // memcpy instead of a cast, so nothing is assumed about the alignment of the field's offset or
    // about aliasing.
    std::memcpy(field, &value, sizeof value);
}

template <typename T> T get(const unsigned char* field)
{
    T value;
    std::memcpy(&value, field, sizeof value);
    return value;
}

// A VARCHAR's length and UTF-8 bytes; false when they do not fit.
bool writeText(unsigned char* field, unsigned room, const QString& text)
{
    // Each UTF-16 unit below 0x80 is exactly one UTF-8 byte, so an all-ASCII text is copied unit
    // by unit without a conversion. For example, "abc" needs 3 bytes of room.
    const qsizetype size = text.size();
    const char16_t* chars = reinterpret_cast<const char16_t*>(text.constData());
    qsizetype ascii = 0;
    while (ascii < size && chars[ascii] < 0x80)
        ++ascii;
    if (ascii == size) {
        if (size_t(size) > room)
            return false;
        put<quint16>(field, quint16(size));
        for (qsizetype i = 0; i < size; ++i)
            field[2 + i] = static_cast<unsigned char>(chars[i]);
        return true;
    }
    // Any other text is measured in UTF-8 bytes: "ação" has 4 characters but 6 bytes, so a room of
    // 5 makes this return false.
    const QByteArray bytes = text.toUtf8();
    if (size_t(bytes.size()) > room)
        return false;
    put<quint16>(field, quint16(bytes.size()));
    std::memcpy(field + 2, bytes.constData(), size_t(bytes.size()));
    return true;
}

// A whole number as wide as its column.
qint64 wholeAt(const unsigned char* field, unsigned width)
{
    // Width 2 reads a 16-bit value, width 4 a 32-bit one, and any other width a 64-bit one, each
    // sign-extended to qint64.
    switch (width) {
    case 2:
        return get<qint16>(field);
    case 4:
        return get<qint32>(field);
    default:
        return get<qint64>(field);
    }
}

// Each kind gets one bit, so that KindRules::takes can hold a set of kinds.
constexpr unsigned bit(SlotKind kind)
{
    return 1u << unsigned(kind);
}

// Scaled slots are sent with scale -4, which matches Money's ten-thousandths only while this
// holds.
static_assert(Money::Scale == 10000, "amounts are sent with scale -4");

// Every kind of slot: the form a value of it is sent in, the values it takes, how one is written and read.
struct KindRules
{
    SlotKind kind;
    unsigned type;   // 0: the server's own, untouched
    unsigned length; // 0: the slot's (a text's room)
    int scale;       // of a value sent; a column is read in its own
    unsigned takes;  // the kinds of value written as they are
    bool (*write)(unsigned char* field, unsigned length, const SqlValue& v); // false: it does not fit
    SqlValue (*read)(const unsigned char* field, const Slot& column);        // null: not read
};

// There is one row per SlotKind. Null and Other take no kind, so for any non-null value writeSlot
// returns false before it would reach their null write.
constexpr KindRules kindRules[] = {
    {.kind = SlotKind::Integer,
     .type = SQL_INT64,
     .length = 8,
     .scale = 0,
     .takes = bit(SlotKind::Integer),
     .write =
         [](unsigned char* f, unsigned, const SqlValue& v) {
             put<qint64>(f, v.toLongLong());
             return true;
         },
     .read = [](const unsigned char* f, const Slot& column) -> SqlValue {
         // The Integer kind is only chosen for a scale of zero or more. A positive scale
         // multiplies the value: a stored 12 with scale 2 reads as 1200.
         qint64 raw = wholeAt(f, column.length);
         for (int k = 0; k < column.scale; ++k)
             raw *= 10;
         return raw;
     }},
    {.kind = SlotKind::Scaled,
     .type = SQL_INT64,
     .length = 8,
     .scale = -4,
     .takes = bit(SlotKind::Scaled) | bit(SlotKind::Integer),
     .write =
         [](unsigned char* f, unsigned, const SqlValue& v) {
             // A Money gives its ten-thousandths unchanged. A whole number is scaled up, so 5
             // becomes 50000, and a product that overflows 64 bits makes the write return false.
             qint64 units = 0;
             if (v.metaType() == QMetaType::fromType<Money>())
                 units = v.value<Money>().units();
             else if (__builtin_mul_overflow(v.toLongLong(), Money::Scale, &units))
                 return false; // sent as it is, for the server to refuse in its own words
             put<qint64>(f, units);
             return true;
         },
     .read =
         [](const unsigned char* f, const Slot& column) {
             // The column's own negative scale becomes the count of decimals: a stored 1234 in a
             // column of scale -2 becomes Money::fromScaled(1234, 2).
             return QVariant::fromValue(Money::fromScaled(wholeAt(f, column.length), -column.scale));
         }},
    {.kind = SlotKind::Double,
     .type = SQL_DOUBLE,
     .length = 8,
     .scale = 0,
     .takes = bit(SlotKind::Double),
     .write =
         [](unsigned char* f, unsigned, const SqlValue& v) {
             put<double>(f, v.toDouble());
             return true;
         },
     .read =
         [](const unsigned char* f, const Slot& column) {
             // A column 4 bytes long is a FLOAT and is widened. Values are always sent as doubles.
             return SqlValue(column.length == 4 ? double(get<float>(f)) : get<double>(f));
         }},
    {.kind = SlotKind::Text,
     .type = SQL_VARYING,
     .length = 0,
     .scale = 0,
     .takes = bit(SlotKind::Text),
     .write = [](unsigned char* f, unsigned room,
                 const SqlValue& v) { return writeText(f, room, v.toString()); },
     .read =
         [](const unsigned char* f, const Slot&) {
             // A two-byte length followed by that many bytes. CHAR columns are read as VARCHAR, so
             // no padding is trimmed here.
             return SqlValue(QString::fromUtf8(reinterpret_cast<const char*>(f + 2), get<quint16>(f)));
         }},
    {.kind = SlotKind::Date,
     .type = SQL_TYPE_DATE,
     .length = 4,
     .scale = 0,
     .takes = bit(SlotKind::Date),
     .write =
         [](unsigned char* f, unsigned, const SqlValue& v) {
             put<ISC_DATE>(f, encodeDate(v.toDate()));
             return true;
         },
     .read = [](const unsigned char* f, const Slot&) { return SqlValue(decodeDate(get<ISC_DATE>(f))); }},
    {.kind = SlotKind::Time,
     .type = SQL_TYPE_TIME,
     .length = 4,
     .scale = 0,
     .takes = bit(SlotKind::Time),
     .write =
         [](unsigned char* f, unsigned, const SqlValue& v) {
             put<ISC_TIME>(f, encodeTime(v.toTime()));
             return true;
         },
     .read = [](const unsigned char* f, const Slot&) { return SqlValue(decodeTime(get<ISC_TIME>(f))); }},
    {.kind = SlotKind::Timestamp,
     .type = SQL_TIMESTAMP,
     .length = 8,
     .scale = 0,
     .takes = bit(SlotKind::Timestamp),
     .write =
         [](unsigned char* f, unsigned, const SqlValue& v) {
             const QDateTime dt = v.toDateTime();
             // Date first, then time, each encoded as for their own kinds.
             put<ISC_TIMESTAMP>(f, ISC_TIMESTAMP{encodeDate(dt.date()), encodeTime(dt.time())});
             return true;
         },
     .read =
         [](const unsigned char* f, const Slot&) {
             const auto ts = get<ISC_TIMESTAMP>(f);
             return SqlValue(QDateTime(decodeDate(ts.timestamp_date), decodeTime(ts.timestamp_time)));
         }},
    {.kind = SlotKind::Boolean,
     .type = SQL_BOOLEAN,
     .length = 1,
     .scale = 0,
     .takes = bit(SlotKind::Boolean),
     .write =
         [](unsigned char* f, unsigned, const SqlValue& v) {
             *f = v.toBool() ? 1 : 0;
             return true;
         },
     .read = [](const unsigned char* f, const Slot&) { return SqlValue(bool(*f)); }},
    {.kind = SlotKind::Null,
     .type = 0,
     .length = 0,
     .scale = 0,
     .takes = 0,
     .write = nullptr,
     .read = [](const unsigned char*, const Slot&) { return SqlValue(); }},
    {.kind = SlotKind::Other,
     .type = 0,
     .length = 0,
     .scale = 0,
     .takes = 0,
     .write = nullptr,
     .read = nullptr},
};

// Each row's kind must equal its index and the table must reach Other, so rulesOf can index the
// table directly.
constexpr bool inKindOrder()
{
    for (size_t i = 0; i < std::size(kindRules); ++i)
        if (kindRules[i].kind != SlotKind(i))
            return false;
    return std::size(kindRules) == size_t(SlotKind::Other) + 1;
}
static_assert(inKindOrder(), "one row per kind, in the order of SlotKind");

const KindRules& rulesOf(SlotKind kind)
{
    return kindRules[size_t(kind)];
}

// The kind a column or parameter of this description takes.
SlotKind kindOfColumn(unsigned type, int scale)
{
    // Whole-number types with a negative scale are exact decimals: an INT64 of scale -4 is Scaled,
    // and a SMALLINT of scale 0 is Integer.
    switch (type) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        return scale < 0 ? SlotKind::Scaled : SlotKind::Integer;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return SlotKind::Double;
    case SQL_TEXT:
    case SQL_VARYING:
        return SlotKind::Text;
    case SQL_TYPE_DATE:
        return SlotKind::Date;
    case SQL_TYPE_TIME:
        return SlotKind::Time;
    case SQL_TIMESTAMP:
        return SlotKind::Timestamp;
    case SQL_BOOLEAN:
        return SlotKind::Boolean;
    case SQL_NULL:
        return SlotKind::Null;
    default:
        return SlotKind::Other;
    }
}

// The kind a value travels in as it is: a value of no other kind that converts to a whole number is one.
SlotKind kindOf(const SqlValue& v)
{
    // The listed types are checked first, then Money. Any other type that converts to a whole
    // number, such as a short holding 7, is treated as Integer.
    const QMetaType type = v.metaType();
    switch (type.id()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
        return SlotKind::Integer;
    case QMetaType::QString:
        return SlotKind::Text;
    case QMetaType::QDate:
        return SlotKind::Date;
    case QMetaType::QTime:
        return SlotKind::Time;
    case QMetaType::QDateTime:
        return SlotKind::Timestamp;
    case QMetaType::Bool:
        return SlotKind::Boolean;
    case QMetaType::Double:
        return SlotKind::Double;
    default:
        break;
    }
    if (type == QMetaType::fromType<Money>())
        return SlotKind::Scaled;
    bool whole = false;
    v.toLongLong(&whole);
    return whole ? SlotKind::Integer : SlotKind::Other;
}

unsigned utf8Length(const SqlValue& v)
{
    return unsigned(v.toString().toUtf8().size());
}

// Gives item i the form a value of its kind is sent in, a text in UTF-8. A column is read in the server's
// form but for CHAR, which comes as VARCHAR of the same length.
void setForm(IMetadataBuilder* builder, ThrowStatusWrapper* st, unsigned i, const Slot& slot, bool sent)
{
    // A read column keeps the server's type, length and scale, so readRow uses its own width and
    // decimals; only its texts are switched to VARYING.
    if (!sent) {
        if (slot.kind == SlotKind::Text)
            builder->setType(st, i, SQL_VARYING);
        return;
    }
    const KindRules& rules = rulesOf(slot.kind);
    // Null and Other have type 0, so the described type stays as it is and only the slot's null
    // flag carries anything.
    if (!rules.type)
        return;
    builder->setType(st, i, rules.type);
    // Fixed-size kinds use their own length, while a text uses its slot's room in bytes. The scale
    // is the kind's, so a Scaled parameter is always sent at -4 whatever its column declares.
    builder->setLength(st, i, rules.length ? rules.length : slot.length);
    builder->setScale(st, i, rules.scale);
    if (slot.kind == SlotKind::Text)
        builder->setCharSet(st, i, charsetUtf8);
}

// Each item laid over the described message in its form, its offsets read back.
MessageLayout layOut(IMessageMetadata* described, std::vector<Slot> items, bool sent)
{
    FbStatus st;
    // The offsets are read only after every form has been set, because each change of type or
    // length can move them; layout.length is the buffer size these offsets fit.
    FbOwner<IMetadataBuilder> builder(described->getBuilder(&st));
    for (unsigned i = 0; i < items.size(); ++i)
        setForm(builder.get(), &st, i, items[i], sent);
    MessageLayout layout;
    layout.metadata.reset(builder->getMetadata(&st));
    for (unsigned i = 0; i < items.size(); ++i) {
        items[i].offset = layout.metadata->getOffset(&st, i);
        items[i].nullOffset = layout.metadata->getNullOffset(&st, i);
    }
    layout.items = std::move(items);
    layout.length = layout.metadata->getMessageLength(&st);
    return layout;
}

// False when the value does not take the slot's form.
bool writeSlot(unsigned char* buffer, const Slot& slot, const SqlValue& v)
{
    if (v.isNull()) {
        // Null is flagged with -1 and the data bytes are left untouched; a value clears the flag
        // to 0 before it is written.
        put<short>(buffer + slot.nullOffset, -1);
        return true;
    }
    const KindRules& rules = rulesOf(slot.kind);
    // The value's kind must be one the slot takes: an int goes into a Scaled slot, but a QString
    // in an Integer slot gives false, and writeMessage reports its position.
    if (!(rules.takes & bit(kindOf(v))))
        return false;
    put<short>(buffer + slot.nullOffset, 0);
    return rules.write(buffer + slot.offset, slot.length, v);
}

} // namespace

MessageLayout fixedInputLayout(IMessageMetadata* described)
{
    FbStatus st;
    std::vector<Slot> items(described->getCount(&st));
    for (unsigned i = 0; i < items.size(); ++i) {
        items[i].kind = kindOfColumn(described->getType(&st, i), described->getScale(&st, i));
        // The room is the described byte length and never less than one.
        if (items[i].kind == SlotKind::Text)
            items[i].length = std::max(described->getLength(&st, i), 1u);
    }
    return layOut(described, std::move(items), true);
}

MessageLayout valueTypedLayout(IMessageMetadata* described, const std::vector<const SqlValue*>& values)
{
    std::vector<Slot> items(values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        const SqlValue& v = *values[i];
        // A null keeps its default Other kind, so setForm leaves the server's type alone.
        if (v.isNull())
            continue;
        items[i].kind = kindOf(v);
        // A text gets exactly its own UTF-8 length as room: "ação" gets 6.
        if (items[i].kind == SlotKind::Text)
            items[i].length = std::max(utf8Length(v), 1u);
    }
    return layOut(described, std::move(items), true);
}

QByteArray valueSignature(const std::vector<const SqlValue*>& values)
{
    // Nulls are written as '-' and other kinds as letters from 'a' (Integer 'a', Scaled 'b', Text
    // 'd'). A text also adds its byte length and a comma, because its room depends on it. For
    // example, 5, "ação" and a null give "ad6,-".
    QByteArray signature;
    for (const SqlValue* v : values) {
        if (v->isNull()) {
            signature += '-';
            continue;
        }
        const SlotKind kind = kindOf(*v);
        signature += char('a' + int(kind));
        if (kind == SlotKind::Text)
            signature += QByteArray::number(utf8Length(*v)) + ',';
    }
    return signature;
}

MessageLayout outputLayout(IMessageMetadata* described)
{
    FbStatus st;
    std::vector<Slot> items(described->getCount(&st));
    for (unsigned i = 0; i < items.size(); ++i) {
        // The scale and length are kept because the read functions use them: for Integer
        // multiplication, Scaled decimals, whole-number width, and telling FLOAT from double.
        items[i].scale = described->getScale(&st, i);
        items[i].kind = kindOfColumn(described->getType(&st, i), items[i].scale);
        items[i].length = described->getLength(&st, i);
    }
    return layOut(described, std::move(items), false);
}

int writeMessage(const MessageLayout& layout, unsigned char* buffer,
                 const std::vector<const SqlValue*>& values)
{
    // Writing stops at the first value that fails, so the slots after it keep whatever the buffer
    // held.
    for (size_t i = 0; i < values.size(); ++i)
        if (!writeSlot(buffer, layout.items[i], *values[i]))
            return int(i);
    return -1;
}

QList<SqlValue> readRow(const MessageLayout& layout, const unsigned char* buffer, const Columns& columns)
{
    QList<SqlValue> values;
    values.reserve(qsizetype(layout.items.size()));
    for (size_t i = 0; i < layout.items.size(); ++i) {
        const Slot& slot = layout.items[i];
        // Any nonzero null flag reads as a null value, whatever the slot's kind.
        if (get<short>(buffer + slot.nullOffset)) {
            values.append(SqlValue());
            continue;
        }
        const auto read = rulesOf(slot.kind).read;
        // Only Other has no read function, so a non-null column of that kind stops the whole row
        // with an error that names the column.
        if (!read)
            throw DatabaseError(QStringLiteral("A coluna %1 tem um tipo que o programa não lê")
                                    .arg(columns.names().value(qsizetype(i))),
                                QStringLiteral("Database::query"));
        values.append(read(buffer + slot.offset, slot));
    }
    return values;
}

} // namespace orv
