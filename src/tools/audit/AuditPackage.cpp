/*
 * Writes the auditor's package. The journal's global chain and the period's batch chains, the
 * period's rows of six tables, and the closings, keys, restores and checkpoints all become files
 * in a temporary folder beside the output. A package description and a manifest of SHA-256 hashes,
 * signed by the treasury or station key, join them, and the whole is zipped into a partial file
 * that is then renamed. exportPackage checks the request and opens the signer before reading
 * anything, then calls writePackage up to three times, retrying whenever a batch chain of the
 * period moved during the read. writePackage reads the global chain once, streams the batch chains
 * into a part file and builds the KeyBook and closing rows along the way.
 */
#include "tools/audit/AuditPackage.h"

#include "common/Clock.h"
#include "data/Checkpoints.h"
#include "data/Journal.h"
#include "data/JournalTrust.h"
#include "data/SchemaVersions.h"
#include "data/SessionSettings.h"
#include "data/StationKey.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <tuple>

using namespace Qt::StringLiterals;

namespace orv::audit {

namespace {

using journal::Event;
using journal::Section;

// ---------------------------------------------------------------------------------------------------------
// CSV as the LEIAME describes it.

QString csvText(const QString& text)
{
    // Doubles every inner quote and wraps the whole text in quotes: a"b becomes "a""b", and an
    // empty text becomes "".
    return u'"' + QString(text).replace(u'"', u"\"\""_s) + u'"';
}

// Formats a scaled integer with `decimals` digits after the point, using no floating point. For
// example, -12345 with 2 decimals gives -123.45, 5 with 4 gives 0.0005, and with 0 decimals no
// point is written.
QString moneyText(qint64 scaled, int decimals)
{
    const bool negative = scaled < 0;
    // The magnitude is taken as -(scaled+1)+1 in unsigned arithmetic, so the most negative qint64
    // never overflows on negation.
    const quint64 magnitude = negative ? quint64(-(scaled + 1)) + 1 : quint64(scaled);
    quint64 divisor = 1;
    for (int i = 0; i < decimals; ++i)
        divisor *= 10;
    QString text = (negative ? u"-"_s : QString()) + QString::number(magnitude / divisor);
    if (decimals > 0)
        text += u'.' + u"%1"_s.arg(magnitude % divisor, decimals, 10, QChar(u'0'));
    return text;
}

// A stored value: `decimals` is the column's scale, for money.
QString csvValue(const SqlValue& value, int decimals = 4)
{
    // Invalid and NULL values both become an unquoted empty field, which is distinct from an empty
    // text, written as "".
    if (!value.isValid() || value.isNull())
        return {};
    // Money is first rescaled to the column's decimals, so a NUMERIC(…,2) column prints two
    // digits.
    if (value.metaType() == QMetaType::fromType<Money>())
        return moneyText(value.value<Money>().toScaled(decimals), decimals);
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::ULongLong:
    case QMetaType::UInt:
    case QMetaType::Bool:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::QDate:
    case QMetaType::QTime:
    case QMetaType::QDateTime:
        // Unquoted, as the journal writes them.
        return journal::canonicalValue(value);
    // Every other type, texts included, is quoted with csvText.
    default:
        return csvText(value.toString());
    }
}

QString utcText(const QDateTime& utc)
{
    // Millisecond precision in UTC with a trailing Z; an invalid instant gives an empty field.
    return utc.isValid() ? utc.toUTC().toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_s) + u'Z' : QString();
}

QString utcSecondsText(const QDateTime& utc)
{
    // Seconds only, as the package description writes its instants.
    return utc.toUTC().toString(u"yyyy-MM-ddTHH:mm:ss"_s) + u'Z';
}

// A journal instant as stored: the column holds UTC without a zone.
QDateTime storedUtc(const SqlValue& value)
{
    // Whatever zone the driver attached is dropped: the stored date and time are reinterpreted as
    // UTC.
    const QDateTime stored = value.toDateTime();
    return QDateTime(stored.date(), stored.time(), Qt::UTC);
}

// Buffers rows and writes them in chunks past 1 MiB; write errors throw ExportError. finish() must
// be called to write the last chunk, since the destructor only closes the file and drops whatever
// is still buffered.
class CsvFile
{
public:
    CsvFile(const QString& path, const QStringList& header) : m_file(path)
    {
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw ExportError(u"Não foi possível gravar %1: %2."_s.arg(path, m_file.errorString()));
        // The header goes into the buffer but not into the row count.
        m_buffer = header.join(u',').toUtf8() + '\n';
    }
    ~CsvFile() { m_file.close(); }

    void row(const QStringList& fields)
    {
        m_buffer += fields.join(u',').toUtf8();
        m_buffer += '\n';
        ++m_rows;
        // 1 << 20 bytes, one MiB, caps the memory a large table holds before it is written.
        if (m_buffer.size() > (1 << 20))
            flush();
    }
    // Records already encoded, counted as `rows`.
    void append(const QByteArray& bytes, int rows)
    {
        m_buffer += bytes;
        m_rows += rows;
        if (m_buffer.size() > (1 << 20))
            flush();
    }
    // A file of records already encoded (a part written elsewhere), counted as `rows`.
    void appendFile(const QString& path, int rows)
    {
        QFile part(path);
        if (!part.open(QIODevice::ReadOnly))
            throw ExportError(u"Não foi possível ler %1: %2."_s.arg(path, part.errorString()));
        // The pending buffer is written first, so the part's records follow the earlier ones in
        // order; the part is then copied over in 1 MiB reads.
        flush();
        while (!part.atEnd()) {
            m_buffer = part.read(1 << 20);
            flush();
        }
        // Rows come from the caller's count, not from counting the part's lines.
        m_rows += rows;
    }
    void finish()
    {
        flush();
        m_file.close();
    }
    int rows() const { return m_rows; }

private:
    void flush()
    {
        // A short write throws; an empty buffer writes nothing at all.
        if (!m_buffer.isEmpty() && m_file.write(m_buffer) != m_buffer.size())
            throw ExportError(
                u"Não foi possível gravar %1: %2."_s.arg(m_file.fileName(), m_file.errorString()));
        m_buffer.clear();
    }

    QFile m_file;
    QByteArray m_buffer;
    int m_rows = 0;
};

// Replaces the file's whole content in one write; a failed open or a short write throws
// ExportError.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw ExportError(u"Não foi possível gravar %1: %2."_s.arg(path, file.errorString()));
}

// ---------------------------------------------------------------------------------------------------------
// Canonical values read back.

// A text of an event with ~ read as empty, as the package's texts take it.
QString unquoted(const QString& canonical)
{
    // As a text, the journal's ~ becomes empty, so here NULL and an empty text read alike.
    return canonical == u"~" ? QString() : journal::unquoted(canonical);
}

// A field of an event as a CSV value: ~ is NULL, a quoted text stays a text, anything else as it is.
QString csvOfCanonical(const std::optional<QString>& canonical)
{
    // A missing field and ~ both give an empty CSV field. A quoted canonical text is unquoted and
    // then quoted again the CSV way; numbers, dates and instants pass through as the journal wrote
    // them.
    if (!canonical || *canonical == u"~")
        return {};
    if (canonical->startsWith(u'"'))
        return csvText(unquoted(*canonical));
    return *canonical;
}

std::optional<Money> moneyOf(const std::optional<QString>& canonical)
{
    // A missing field or ~ means no amount; anything else goes to Money::parse.
    if (!canonical || *canonical == u"~")
        return std::nullopt;
    return Money::parse(*canonical);
}

// ---------------------------------------------------------------------------------------------------------
// The journal as stored.

const QStringList& journalColumns()
{
    // The column order of jornal.csv, before the texto column that journalCsvLine adds; the names
    // are split on single spaces.
    static const QStringList columns =
        u"cj_cadeia cj_numero cj_tipo cj_formato cj_instante cj_caixa cj_operador cj_data cj_sequencia "
        u"cj_conteudo cj_anterior cj_hash cj_chave cj_assinatura"_s.split(u' ');
    return columns;
}

// An event row, as stored, and what its text says.
struct StoredEvent
{
    Row row;
    Event event; // chain, number, kind, instant, key and the parsed text
};

// Kind, hash and key id are trimmed of padding, while the content is kept whole for parseContent
// and the CSV line.
StoredEvent storedEvent(const Row& row)
{
    StoredEvent stored{row, {}};
    Event& e = stored.event;
    e.chain = row.toString(u"cj_cadeia");
    e.number = int(row.toInt(u"cj_numero"));
    e.kind = row.toString(u"cj_tipo").trimmed();
    e.instant = storedUtc(row.value(u"cj_instante"));
    e.hash = row.toString(u"cj_hash").trimmed();
    e.keyId = row.toString(u"cj_chave").trimmed();
    e.content = row.toString(u"cj_conteudo");
    journal::parseContent(e);
    return stored;
}

// A chain's rows in order. The key's one index runs from the last number: read that way, without a sort in
// the engine.
void forEachStored(Database& db, const QString& chain, const std::function<void(StoredEvent&&)>& onEvent)
{
    // Rows arrive newest first; callers that need chain order reverse them.
    db.forEach(
        u"SELECT * FROM caixa_jornal WHERE cj_cadeia = :p_cadeia ORDER BY cj_cadeia DESC, cj_numero DESC"_s,
        {{"p_cadeia", chain}}, [&](const Row& row) { onEvent(storedEvent(row)); });
}

// Reversing the descending read leaves the list in chain order, lowest number first.
QList<StoredEvent> readStoredChain(Database& db, const QString& chain)
{
    QList<StoredEvent> events;
    forEachStored(db, chain, [&](StoredEvent&& stored) { events.append(std::move(stored)); });
    std::reverse(events.begin(), events.end());
    return events;
}

// Every column goes through csvValue except the instant, which is written as UTC from storedUtc;
// the content column is written a second time as texto.
QByteArray journalCsvLine(const StoredEvent& stored)
{
    QStringList fields;
    for (const QString& column : journalColumns()) {
        if (column == u"cj_instante")
            fields << utcText(stored.event.instant);
        else
            fields << csvValue(stored.row.value(column));
    }
    fields << csvValue(stored.row.value(u"cj_conteudo"));
    return fields.join(u',').toUtf8() + '\n';
}

// The global chain, read once. It may be long: each event's line of jornal.csv waits in a file of its own,
// and memory keeps of each event only its header, and its fields for the kinds the package derives figures
// from.
class GlobalChain
{
public:
    // Each event's line is written to the part as soon as it arrives, with its offset and length
    // recorded. The event keeps its header and, only for the kinds in `kept`, its sections; its
    // content text is dropped to save memory.
    GlobalChain(Database& db, const QString& partPath) : m_part(partPath)
    {
        if (!m_part.open(QIODevice::ReadWrite | QIODevice::Truncate))
            throw ExportError(u"Não foi possível gravar %1: %2."_s.arg(partPath, m_part.errorString()));
        static const QStringList kept{journal::kind::key,          journal::kind::certificate,
                                      journal::kind::revocation,   journal::kind::restore,
                                      journal::kind::batchClosed,  journal::kind::batchOpened,
                                      journal::kind::batchReopened};
        forEachStored(db, journal::globalChain, [&](StoredEvent&& stored) {
            const QByteArray line = journalCsvLine(stored);
            m_lines.append({m_part.pos(), line.size()});
            if (m_part.write(line) != line.size())
                throw ExportError(u"Não foi possível gravar %1: %2."_s.arg(partPath, m_part.errorString()));
            Event& e = stored.event;
            e.content.clear();
            if (!kept.contains(e.kind))
                e.sections.clear();
            m_events.append(std::move(e));
        });
        // Both lists are reversed together, so m_lines[i] stays the line of m_events[i].
        std::reverse(m_events.begin(), m_events.end());
        std::reverse(m_lines.begin(), m_lines.end());
        // Pointers into m_events are taken only after the last append and the reversal, since
        // either would move the elements.
        for (qsizetype i = 0; i < m_events.size(); ++i)
            m_index.insert(m_events[i].number, &m_events[i]);
    }

    const QList<Event>& events() const { return m_events; }
    const QHash<int, const Event*>& byNumber() const { return m_index; }

    // The lines of the events numbered up to `last`, in order.
    int copyLines(CsvFile& out, int last)
    {
        int rows = 0;
        // Copies lines from the start of the chain and stops at the first event numbered past
        // `last`, so the result is always a prefix: with last = 40, events 1..40 in order.
        for (qsizetype i = 0; i < m_events.size() && m_events[i].number <= last; ++i) {
            m_part.seek(m_lines[i].first);
            const QByteArray line = m_part.read(m_lines[i].second);
            // A short read throws rather than write a truncated line into jornal.csv.
            if (line.size() != m_lines[i].second)
                throw ExportError(
                    u"Não foi possível ler %1: %2."_s.arg(m_part.fileName(), m_part.errorString()));
            out.append(line, 1);
            ++rows;
        }
        return rows;
    }

private:
    QFile m_part;
    QList<Event> m_events;
    QList<std::pair<qint64, qsizetype>> m_lines; // where each event's line is in the part
    QHash<int, const Event*> m_index;
};

// ---------------------------------------------------------------------------------------------------------
// Keys.

struct KeyUse
{
    QString chain;
    int number = 0;
    QDateTime instant;
    // Ties on the instant are broken by the chain group, global first, and then by the order
    // signedEvent saw the events.
    std::pair<int, qsizetype> place; // in jornal.csv: the global chain (0) comes before the batches' (1)

    bool before(const KeyUse& other) const
    {
        return std::tie(instant, place) < std::tie(other.instant, other.place);
    }
};

// Filled in by KeyBook: publicKey, station and keyEvent come from a key event; treasury from a
// certificate or revocation the key signed; first and last from signedEvent.
struct KeyRecord
{
    QString id;
    bool treasury = false;
    QByteArray publicKey;
    QString station;
    int keyEvent = 0;
    std::optional<KeyUse> first, last;
};

class KeyBook
{
public:
    // Widens the signing key's first and last use. A key seen only here has no public key and a
    // keyEvent of 0.
    void signedEvent(const Event& e)
    {
        KeyRecord& key = record(e.keyId);
        const KeyUse use{e.chain, e.number, e.instant, {e.chain == journal::globalChain ? 0 : 1, m_order++}};
        if (!key.first || use.before(*key.first))
            key.first = use;
        if (!key.last || key.last->before(use))
            key.last = use;
    }
    void global(const Event& e)
    {
        // A key event registers a station key: its public key decoded from hex, its station, and
        // the number of the registering event.
        if (e.kind == journal::kind::key) {
            KeyRecord& key = record(e.keyId);
            key.publicKey =
                QByteArray::fromHex(unquoted(e.field(u"chave_publica"_s).value_or(QString())).toLatin1());
            key.station = unquoted(e.field(u"estacao"_s).value_or(QString()));
            key.keyEvent = e.number;
        } else if (e.kind == journal::kind::certificate || e.kind == journal::kind::revocation) {
            // The signer of a certificate or revocation is marked as a treasury key. Its public
            // key is taken from the event only when the carried key's id matches the signer's id,
            // so a carried key is never filed under another id.
            KeyRecord& treasury = record(e.keyId);
            treasury.treasury = true;
            const QByteArray carried =
                QByteArray::fromHex(unquoted(e.field(u"tesouro_publica"_s).value_or(QString())).toLatin1());
            if (treasury.publicKey.isEmpty() && journal::keyIdOf(carried) == e.keyId)
                treasury.publicKey = carried;
            // The key carried by the last such event read; writePackage writes it out when the
            // station signs.
            m_lastTreasury = carried;
            const QString fingerprint =
                journal::normalizedFingerprint(unquoted(e.field(u"impressao"_s).value_or(QString())));
            // A later certificate for the same fingerprint replaces the earlier one. For
            // revocations only the earliest a_partir is kept, and a revocation whose a_partir is
            // not a readable instant is ignored.
            if (e.kind == journal::kind::certificate) {
                m_certificates[fingerprint] = {e.keyId, e.number, {}};
            } else if (const std::optional<QDateTime> from = journal::canonicalInstant(e.field(u"a_partir"_s))) {
                const auto known = m_revocations.constFind(fingerprint);
                if (known == m_revocations.constEnd() || *from < known->from)
                    m_revocations[fingerprint] = {e.keyId, e.number, *from};
            }
        }
    }

    // One row per key id, in sorted order, skipping keys that signed no exported event.
    // Certificate and revocation columns are looked up by the key's fingerprint and stay empty for
    // treasury keys and for keys without a 32-byte public key.
    QList<QStringList> rows() const
    {
        QList<QStringList> out;
        QStringList ids = m_keys.keys();
        std::sort(ids.begin(), ids.end());
        for (const QString& id : ids) {
            const KeyRecord& key = m_keys[id];
            if (!key.first)
                continue; // registered, never signed an event of the package
            const QString fingerprint =
                key.publicKey.size() == 32 ? journal::fingerprintOf(key.publicKey) : QString();
            const auto certificate =
                key.treasury ? m_certificates.constEnd() : m_certificates.constFind(fingerprint);
            const auto revocation =
                key.treasury ? m_revocations.constEnd() : m_revocations.constFind(fingerprint);
            const bool certified = !fingerprint.isEmpty() && certificate != m_certificates.constEnd();
            const bool revoked = !fingerprint.isEmpty() && revocation != m_revocations.constEnd();
            out << QStringList{
                csvText(key.id),
                csvText(key.treasury ? u"tesouro"_s : u"estacao"_s),
                key.publicKey.size() == 32 ? csvText(QString::fromLatin1(key.publicKey.toHex())) : QString(),
                fingerprint.isEmpty() ? QString() : csvText(fingerprint),
                key.treasury || key.keyEvent == 0 ? QString() : csvText(key.station),
                key.keyEvent ? QString::number(key.keyEvent) : QString(),
                certified ? csvText(certificate->treasuryId) : QString(),
                certified ? QString::number(certificate->number) : QString(),
                revoked ? utcText(revocation->from) : QString(),
                revoked ? QString::number(revocation->number) : QString(),
                csvText(key.first->chain),
                QString::number(key.first->number),
                utcText(key.first->instant),
                csvText(key.last->chain),
                QString::number(key.last->number),
                utcText(key.last->instant)};
        }
        return out;
    }

    // True only for ids that a key event registered; a key seen only signing events counts as
    // unregistered.
    bool registered(const QString& id) const
    {
        const auto key = m_keys.constFind(id);
        return key != m_keys.constEnd() && key->keyEvent > 0;
    }
    QByteArray lastTreasury() const { return m_lastTreasury; }

private:
    KeyRecord& record(const QString& id)
    {
        // operator[] creates the record on first use; setting id every time keeps it filled for
        // records made this way.
        KeyRecord& key = m_keys[id];
        key.id = id;
        return key;
    }

    struct TreasuryEvent
    {
        QString treasuryId;
        int number = 0;
        QDateTime from;
    };
    QHash<QString, KeyRecord> m_keys;
    QHash<QString, TreasuryEvent> m_certificates; // station fingerprint -> its last certificate
    QHash<QString, TreasuryEvent> m_revocations;  // station fingerprint -> its earliest revocation
    QByteArray m_lastTreasury;
    qsizetype m_order = 0;
};

// The columns in the same order in which rows() lays out each key's fields.
const QStringList keyHeader = u"chave,tipo,publica,impressao,estacao,evento_chave,certificada_por,"
                              u"evento_certificado,revogada_a_partir,evento_revogacao,primeira_cadeia,"
                              u"primeiro_numero,primeiro_instante,ultima_cadeia,ultimo_numero,"
                              u"ultimo_instante"_s.split(u',');

// ---------------------------------------------------------------------------------------------------------
// Closings.

const QStringList closingHeader =
    QStringList{u"caixa"_s, u"operador"_s, u"data"_s, u"numero"_s, u"instante"_s} +
    journal::summaryColumns() +
    QStringList{u"pagto_dinheiro"_s, u"pagto_cheque"_s,   u"pagto_cheque_dinheiro"_s,
                u"pagto_outros"_s,   u"pagto_pix"_s,      u"conf_seq"_s,
                u"conf_contado"_s,   u"conf_esperado"_s,  u"conf_diferenca"_s,
                u"supervisor"_s,     u"total_lote"_s,     u"selado_anterior"_s,
                u"total_anterior"_s, u"total_perpetuo"_s, u"lote_numero"_s,
                u"lote_hash"_s,      u"global_numero"_s,  u"global_hash"_s};

// Money in the journal's canonical text, the same form in which the summary columns reach the row.
QString fourDecimals(Money value)
{
    return journal::canonicalValue(QVariant::fromValue(value));
}

// The closings of one batch chain, from its events and the global closings they cite.
QList<QStringList> closingsOf(const BatchKey& batch, const QList<StoredEvent>& chain,
                              const QHash<int, const Event*>& global)
{
    // Replays the chain in order, keeping the latest image of each receipt and each pix amount by
    // sequence. At every closing, the payment totals are summed from what was seen so far. The
    // closing's own sections are applied after its row, so they count only toward later closings.
    QList<QStringList> rows;
    QMap<int, Section> receipts; // sequence -> last image
    QMap<int, Money> pix;        // sequence -> last amount
    const QString receiptTable = u"caixa_lancamentos"_s;
    for (const StoredEvent& stored : chain) {
        const Event& e = stored.event;
        // An event whose text did not parse cleanly is skipped whole, sections included.
        if (!e.problem.isEmpty())
            continue;
        if (e.kind == journal::kind::batchClosed) {
            Money cash, cheque, both, other, byPix;
            for (const Section& image : std::as_const(receipts)) {
                // Only receipts with movement "N" and no reversal count; a missing cla_estorno
                // reads as ~, meaning none.
                if (image.value(u"cla_movimento"_s) != u"\"N\"" ||
                    image.value(u"cla_estorno"_s).value_or(u"~"_s) != u"~")
                    continue;
                const Money total = moneyOf(image.value(u"cla_vr_total"_s)).value_or(Money());
                const QString kind = unquoted(image.value(u"cla_pagto"_s).value_or(u"~"_s));
                // A payment kind that is empty or D adds to cash, C to cheque, A to the mixed
                // column, and any other to others.
                if (kind.isEmpty() || kind == u"D")
                    cash += total;
                else if (kind == u"C")
                    cheque += total;
                else if (kind == u"A")
                    both += total;
                else
                    other += total;
            }
            // Every pix amount seen so far counts, with no movement or reversal filter.
            for (const Money amount : std::as_const(pix))
                byPix += amount;
            QStringList row{QString::number(batch.desk), QString::number(batch.operatorCode),
                            batch.date.toString(Qt::ISODate), QString::number(e.number), utcText(e.instant)};
            const Section* summary = e.image(u"caixa_resumo"_s);
            for (const QString& column : journal::summaryColumns())
                row << csvOfCanonical(summary ? summary->value(column) : std::nullopt);
            row << fourDecimals(cash) << fourDecimals(cheque) << fourDecimals(both) << fourDecimals(other)
                << fourDecimals(byPix);
            const Section* count = e.image(u"caixa_conferencia"_s);
            for (const QString& column :
                 {u"ccf_seq"_s, u"ccf_vr_contado"_s, u"ccf_vr_esperado"_s, u"ccf_vr_diferenca"_s})
                row << csvOfCanonical(count ? count->value(column) : std::nullopt);
            row << csvOfCanonical(e.field(u"supervisor"_s));
            // The closing cites a global event by number; 0, or a number not read, leaves the
            // cited fields empty.
            const int globalNumber = e.field(u"global_numero"_s).value_or(u"0"_s).toInt();
            const Event* cited = global.value(globalNumber);
            for (const QString& field : {u"total_lote"_s, u"selado_anterior"_s, u"total_anterior"_s,
                                         u"total_perpetuo"_s, u"lote_numero"_s})
                row << csvOfCanonical(cited ? cited->field(field) : std::nullopt);
            const std::optional<QString> batchHash = cited ? cited->field(u"lote_hash"_s) : std::nullopt;
            // The hash is unquoted and quoted again the CSV way, and a ~ gives an empty field; the
            // global hash below is treated the same.
            row << (batchHash && *batchHash != u"~" ? csvText(unquoted(*batchHash)) : QString());
            row << csvOfCanonical(e.field(u"global_numero"_s));
            const std::optional<QString> globalHash = e.field(u"global_hash"_s);
            row << (globalHash && *globalHash != u"~" ? csvText(unquoted(*globalHash)) : QString());
            rows << row;
        }
        // A section without its sequence field is ignored, and a later image of the same sequence
        // replaces the earlier one.
        for (const Section& section : e.sections) {
            if (section.table == receiptTable) {
                if (const std::optional<QString> sequence = section.value(u"cla_sequencia"_s))
                    receipts[sequence->toInt()] = section;
            } else if (section.table == u"caixa_pix") {
                if (const std::optional<QString> sequence = section.value(u"cpx_sequencia"_s))
                    pix[sequence->toInt()] = moneyOf(section.value(u"cpx_valor"_s)).value_or(Money());
            }
        }
    }
    return rows;
}

// ---------------------------------------------------------------------------------------------------------
// Restores.

struct Restore
{
    const Event* event = nullptr;
    std::optional<QDateTime> lostFrom, lostTo;
    bool touches = false;
};

// The lost window runs from restaurada_ultimo, or else the instant of the global event just before
// the restore, to substituida_ultimo, or else substituida_instante. Either end may stay unknown.
Restore restoreOf(const Event& e, const Event* before, const QDateTime& start, const QDateTime& end)
{
    Restore r{&e, journal::canonicalInstant(e.field(u"restaurada_ultimo"_s)), journal::canonicalInstant(e.field(u"substituida_ultimo"_s))};
    if (!r.lostFrom && before)
        r.lostFrom = before->instant;
    if (!r.lostTo)
        r.lostTo = journal::canonicalInstant(e.field(u"substituida_instante"_s));
    // The window touches the period when it overlaps [start, end), and an unknown end counts as
    // overlapping. Lost from 23:00 on the last day to 01:00 the next day touches; lost wholly
    // before start does not.
    r.touches = (!r.lostTo || *r.lostTo >= start) && (!r.lostFrom || *r.lostFrom < end);
    return r;
}

// ~ stands for an unknown end of a lost window in the package description.
QString instantOrTilde(const std::optional<QDateTime>& instant)
{
    return instant ? utcText(*instant) : u"~"_s;
}

// ---------------------------------------------------------------------------------------------------------
// The period's rows, as stored.

struct TableExport
{
    QString fileName;
    QString table;
    QString prefix; // of its columns: "cla" for cla_caixa, cla_operador, cla_data...
    QStringList columns;
    QStringList key; // the columns after the batch's that order the rows

    QString column(const QString& name) const { return prefix + u'_' + name; }
    // Rows sort by desk, operator and date, then by the table's own key, so each batch's rows stay
    // together and in sequence.
    QStringList order() const
    {
        return QStringList{column(u"caixa"_s), column(u"operador"_s), column(u"data"_s)} + key;
    }
};

// Six tables, matched by position with fileOrder in writePackage, which names their counts;
// reordering one list means reordering the other.
QList<TableExport> tableExports()
{
    const QStringList summary =
        u"car_caixa car_operador car_data car_receita car_seq_mov car_movimento car_qtdade car_valor"_s.split(
            u' ');
    return {
        {file::batches, u"caixa_lotes"_s, u"clo"_s, journal::batchColumns(), {}},
        {file::receipts, u"caixa_lancamentos"_s, u"cla"_s, journal::receiptColumns(), {u"cla_sequencia"_s}},
        {file::paid, u"caixa_pagtos"_s, u"cap"_s, journal::paidColumns(), {u"cap_sequencia"_s}},
        {file::pix, u"caixa_pix"_s, u"cpx"_s, journal::pixColumns(), {u"cpx_sequencia"_s}},
        {file::counts, u"caixa_conferencia"_s, u"ccf"_s, journal::countColumns(), {u"ccf_seq"_s}},
        {file::summaries,
         u"caixa_resumo_lanctos"_s,
         u"car"_s,
         summary,
         {u"car_receita"_s, u"car_movimento"_s}},
    };
}

// The scale of each NUMERIC column of a table: money keeps the decimals the column stores.
QHash<QString, int> columnScales(Database& db, const QString& table)
{
    QHash<QString, int> scales;
    db.forEach(
        u"SELECT rf.rdb$field_name AS coluna, f.rdb$field_scale AS escala FROM rdb$relation_fields rf "
        u"JOIN rdb$fields f ON f.rdb$field_name = rf.rdb$field_source WHERE rf.rdb$relation_name = :p_tabela"_s,
        {{"p_tabela", table.toUpper()}}, [&](const Row& row) {
            // Firebird stores a column's scale as a negative number, so negating it gives the
            // decimals: -2 becomes 2. Names are trimmed of padding and lowercased to match the
            // column names used here.
            scales.insert(row.toString(u"coluna").trimmed().toLower(), int(-row.toInt(u"escala")));
        });
    return scales;
}

int exportTable(Database& db, const TableExport& t, const QDate& from, const QDate& to, const QString& path)
{
    // Rows dated from `from` to `to`, both included by BETWEEN, in order(). Each value is printed
    // with its column's scale clamped to 0..4, or 4 when the column has no known scale.
    const QHash<QString, int> scales = columnScales(db, t.table);
    CsvFile csv(path, t.columns);
    db.forEach(u"SELECT %1 FROM %2 WHERE %3 BETWEEN :p_de AND :p_ate ORDER BY %4"_s.arg(
                   t.columns.join(u", "_s), t.table, t.column(u"data"_s), t.order().join(u", "_s)),
               {{"p_de", from}, {"p_ate", to}}, [&](const Row& row) {
                   QStringList fields;
                   for (const QString& column : t.columns)
                       fields << csvValue(row.value(column), std::clamp(scales.value(column, 4), 0, 4));
                   csv.row(fields);
               });
    csv.finish();
    return csv.rows();
}

// ---------------------------------------------------------------------------------------------------------
// ZIP.

struct ZipCloser
{
    // zip_discard drops an unfinished archive without writing anything; after a successful
    // zip_close the pointer is released, so this is not reached.
    void operator()(zip_t* archive) const
    {
        if (archive)
            zip_discard(archive);
    }
};

QString zipError(zip_t* archive)
{
    return QString::fromLocal8Bit(zip_strerror(archive));
}

// Carries the std::function to libzip's C callback through its void* state.
struct ZipProgress
{
    std::function<void(double)> report;
};

// ZIP_EXCL refuses an existing file. Each file is added by path, to be deflated at level 6; libzip
// reads the sources only at zip_close, which is also when progress is reported, every 2% of the
// work.
void writeZip(const QString& path, const QString& folder, const QStringList& names,
              const std::function<void(double)>& progress)
{
    int error = 0;
    std::unique_ptr<zip_t, ZipCloser> archive(
        zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_EXCL, &error));
    // zip_open reports failure through an integer code, turned into text with a temporary
    // zip_error_t.
    if (!archive) {
        zip_error_t reason;
        zip_error_init_with_code(&reason, error);
        const QString text = QString::fromLocal8Bit(zip_error_strerror(&reason));
        zip_error_fini(&reason);
        throw ExportError(u"Não foi possível criar %1: %2."_s.arg(path, text));
    }
    for (const QString& name : names) {
        const QByteArray file = QFile::encodeName(QDir(folder).filePath(name));
        zip_source_t* source = zip_source_file(archive.get(), file.constData(), 0, -1);
        if (!source)
            throw ExportError(u"Não foi possível pôr %1 no pacote: %2."_s.arg(name, zipError(archive.get())));
        const zip_int64_t index =
            zip_file_add(archive.get(), name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            // A source that zip_file_add did not take is still owned here and must be freed.
            zip_source_free(source);
            throw ExportError(u"Não foi possível pôr %1 no pacote: %2."_s.arg(name, zipError(archive.get())));
        }
        zip_set_file_compression(archive.get(), zip_uint64_t(index), ZIP_CM_DEFLATE, 6);
    }
    // `state` outlives zip_close, the only call that invokes the callback.
    ZipProgress state{progress};
    if (progress)
        zip_register_progress_callback_with_state(
            archive.get(), 0.02,
            [](zip_t*, double done, void* data) { static_cast<ZipProgress*>(data)->report(done); }, nullptr,
            &state);
    // When zip_close fails, the archive stays open and ZipCloser discards it on the throw.
    if (zip_close(archive.get()) != 0)
        throw ExportError(u"Não foi possível gravar %1: %2."_s.arg(path, zipError(archive.get())));
    (void)archive.release();
}

// Hashes the file in streamed reads and returns lowercase hex.
QByteArray sha256Hex(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ExportError(u"Não foi possível ler %1: %2."_s.arg(path, file.errorString()));
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result().toHex();
}

// Removes the partial file unless the export got as far as renaming it.
class PartialFile
{
public:
    // The partial ZIP is deleted on any exit, exceptions included, until kept() is called after
    // the rename.
    explicit PartialFile(QString path) : m_path(std::move(path)) {}
    ~PartialFile()
    {
        if (!m_kept)
            QFile::remove(m_path);
    }
    void kept() { m_kept = true; }
    const QString& path() const { return m_path; }

private:
    QString m_path;
    bool m_kept = false;
};

// The local offset as ±HH:MM: -180 minutes gives -03:00, and 0 gives +00:00.
QString utcOffsetText(const QDateTime& local)
{
    const int minutes = local.offsetFromUtc() / 60;
    return u"%1%2:%3"_s.arg(QChar(minutes < 0 ? u'-' : u'+'))
        .arg(std::abs(minutes) / 60, 2, 10, QChar(u'0'))
        .arg(std::abs(minutes) % 60, 2, 10, QChar(u'0'));
}

// Who signs the manifest.
struct Signature
{
    // Refers to the signer owned by exportPackage, which lives through every writePackage attempt.
    const journal::Signer& signer;
    QByteArray publicKey;
    bool byTreasury = false;
};

// A batch chain of the period moved while the package was read: it is read again.
struct ChainsMoved
{
};

// The batch chains of the period, by name.
QStringList periodChains(Database& db, const QDate& from, const QDate& to)
{
    // Keeps the chains whose trimmed name parses as a batch dated inside the period, sorted, so
    // two calls can be compared list against list.
    QStringList names;
    for (const QString& chain : journal::chains(db)) {
        const std::optional<BatchKey> batch = journal::batchOfChain(chain.trimmed());
        if (batch && batch->date >= from && batch->date <= to)
            names << chain.trimmed();
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Declared here so that exportPackage can call it; it is defined after it in the same unnamed
// namespace.
ExportResult writePackage(Database& db, const ExportRequest& request, const QString& output,
                          const Signature& signature);

} // namespace

ExportError::ExportError(const QString& message) : std::runtime_error(message.toStdString()) {}

QString periodProblem(const QDate& from, const QDate& to)
{
    if (!from.isValid() || !to.isValid())
        return u"Informe as duas datas do período."_s;
    if (to < from)
        return u"A data final (%1) é anterior à inicial (%2)."_s.arg(to.toString(u"dd/MM/yyyy"_s),
                                                                     from.toString(u"dd/MM/yyyy"_s));
    // Both ends count: 1 to 31 January is 31 days.
    if (from.daysTo(to) + 1 > longestPeriodDays)
        return u"O período vai de %1 a %2: %3 dias. Um pacote cobre no máximo %4 dias."_s.arg(
            from.toString(u"dd/MM/yyyy"_s), to.toString(u"dd/MM/yyyy"_s),
            QString::number(from.daysTo(to) + 1), QString::number(longestPeriodDays));
    return {};
}

QByteArray readmeText()
{
    // Read from Qt's resource system; when the resource is absent from the build, the export stops
    // here.
    QFile file(u":/audit/LEIAME.txt"_s);
    if (!file.open(QIODevice::ReadOnly))
        throw ExportError(u"O texto LEIAME.txt não está no programa."_s);
    return file.readAll();
}

// Each entry is read whole into memory, keyed by its name as UTF-8; an entry whose stat, open or
// read fails, or reads short, throws.
QMap<QString, QByteArray> readZip(const QString& path)
{
    int error = 0;
    std::unique_ptr<zip_t, ZipCloser> archive(
        zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error));
    if (!archive)
        throw ExportError(u"%1 não é um arquivo ZIP legível."_s.arg(path));
    QMap<QString, QByteArray> entries;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        if (zip_stat_index(archive.get(), zip_uint64_t(i), 0, &stat) != 0)
            throw ExportError(u"%1: entrada %2 ilegível."_s.arg(path).arg(i));
        zip_file_t* entry = zip_fopen_index(archive.get(), zip_uint64_t(i), 0);
        if (!entry)
            throw ExportError(u"%1: entrada %2 ilegível."_s.arg(path).arg(i));
        QByteArray bytes(qsizetype(stat.size), Qt::Uninitialized);
        const zip_int64_t read = zip_fread(entry, bytes.data(), stat.size);
        zip_fclose(entry);
        if (read != zip_int64_t(stat.size))
            throw ExportError(u"%1: entrada %2 ilegível."_s.arg(path).arg(i));
        entries.insert(QString::fromUtf8(stat.name), bytes);
    }
    return entries;
}

ExportResult exportPackage(Database& db, const ExportRequest& request)
{
    if (const QString problem = periodProblem(request.from, request.to); !problem.isEmpty())
        throw ExportError(problem);
    // The path is made absolute before the checks, so the message names the full path.
    const QString output = QFileInfo(request.outputPath).absoluteFilePath();
    if (request.outputPath.isEmpty())
        throw ExportError(u"Informe o arquivo do pacote."_s);
    // An existing file, or a symlink that may dangle and so not "exist", is refused, so nothing is
    // ever overwritten.
    if (QFileInfo::exists(output) || QFileInfo(output).isSymLink())
        throw ExportError(u"%1 já existe; nada foi gravado."_s.arg(output));
    if (!db.journal().active())
        throw ExportError(u"O banco de dados não tem o diário de eventos: não há o que exportar."_s);

    // The signer first: a wrong passphrase or a missing key is said before any work.
    std::unique_ptr<journal::TreasuryKey> treasury;
    std::optional<journal::StationKey> station;
    try {
        // With a key path the treasury key is opened with the passphrase; otherwise the station
        // key at stationKeyPath, or at Journal::keyPath when that is empty.
        if (!request.treasuryKeyPath.isEmpty()) {
            treasury = journal::TreasuryKey::open(request.treasuryKeyPath, request.treasuryPassphrase);
        } else {
            const QString keyPath =
                request.stationKeyPath.isEmpty() ? journal::Journal::keyPath() : request.stationKeyPath;
            // A key is never made for a package: one nobody registered would vouch for nothing.
            if (!QFileInfo::exists(keyPath))
                throw ExportError(
                    u"Esta estação não tem chave (%1) para assinar o pacote; assine-o com a chave "
                    u"do tesouro."_s.arg(keyPath));
            station = journal::StationKey::loadOrCreate(keyPath);
        }
    } catch (const journal::KeyError& e) {
        throw ExportError(e.message());
    }
    // Signature holds a reference into treasury or station, both alive for the whole retry loop.
    const journal::Signer& signer = treasury ? static_cast<const journal::Signer&>(*treasury) : *station;
    const Signature signature{signer, treasury ? treasury->publicKey() : station->publicKey(),
                              bool(treasury)};
    // Stations may record while the package is written; a package read across a recording is read again.
    for (int attempt = 1;; ++attempt) {
        try {
            return writePackage(db, request, output, signature);
        } catch (const ChainsMoved&) {
            if (attempt == 3)
                throw ExportError(
                    u"Os lotes do período receberam lançamentos enquanto o pacote era gravado, três "
                    u"vezes seguidas; exporte-o quando os lotes do período estiverem fechados."_s);
        }
    }
}

namespace {

ExportResult writePackage(Database& db, const ExportRequest& request, const QString& output,
                          const Signature& signature)
{
    const QDir outputFolder = QFileInfo(output).absoluteDir();
    if (!outputFolder.exists())
        throw ExportError(u"A pasta %1 não existe."_s.arg(outputFolder.path()));
    // A hidden work folder beside the output, removed with everything in it when writePackage
    // returns or throws.
    QTemporaryDir work(outputFolder.filePath(u".pacote-XXXXXX"_s));
    if (!work.isValid())
        throw ExportError(
            u"Não foi possível gravar na pasta %1: %2."_s.arg(outputFolder.path(), work.errorString()));
    const auto path = [&](const QString& name) { return work.filePath(name); };

    // The period as UTC instants, from local midnight of the first day to local midnight after the
    // last: [start, end).
    const QDateTime start = QDateTime(request.from, QTime(0, 0)).toUTC();
    const QDateTime end = QDateTime(request.to.addDays(1), QTime(0, 0)).toUTC();
    const QDateTime now = Clock::now();

    const QStringList batchChains = periodChains(db, request.from, request.to);

    const QList<TableExport> tables = tableExports();
    constexpr int zipSteps = 20;
    // One step per batch chain, one per table, four named steps (global chain, closings and the
    // rest, signing, zipping) and 20 for the ZIP: 3 chains and 6 tables give 33.
    const int total = int(batchChains.size()) + int(tables.size()) + 4 + zipSteps;
    int done = 0;
    // Reports the step about to run and then counts it, so the bar shows only finished work.
    const auto step = [&](const QString& text) {
        if (request.progress)
            request.progress(done, total, text);
        ++done;
    };

    ExportResult result;
    result.path = output;
    QMap<QString, int> counts;

    step(u"Lendo a cadeia global do diário"_s);
    GlobalChain globalChain(db, path(u"jornal-global.parte"_s));
    const QList<Event>& global = globalChain.events();
    const QHash<int, const Event*>& globalByNumber = globalChain.byNumber();
    // globalEnd starts at the last global event before the period's end and only grows afterwards,
    // as checkpoints, restores and closings may need later global events.
    int globalEnd = 0;
    for (const Event& e : global)
        if (e.instant < end)
            globalEnd = std::max(globalEnd, e.number);

    // Checkpoints from the period on, of this database.
    QList<journal::Checkpoint> checkpoints;
    if (!request.sealsFile.isEmpty()) {
        QFile seals(request.sealsFile);
        if (!seals.open(QIODevice::ReadOnly))
            throw ExportError(u"Não foi possível ler %1: %2."_s.arg(request.sealsFile, seals.errorString()));
        const QString origin = journal::checkpointOrigin(db);
        QSet<int> seen;
        for (const journal::Checkpoint& c :
             journal::parseCheckpoints(seals.readAll(), QFileInfo(request.sealsFile).fileName())) {
            // Kept: checkpoints whose typed flag is unset, of this database's origin, from the
            // period's start on, only the first of each number.
            if (c.typed || c.origin != origin || c.instant < start || seen.contains(c.number))
                continue;
            seen.insert(c.number);
            checkpoints << c;
        }
        std::sort(
            checkpoints.begin(), checkpoints.end(),
            [](const journal::Checkpoint& a, const journal::Checkpoint& b) { return a.number < b.number; });
        // A checkpoint that names a global event that was read pulls the end up to that event.
        for (const journal::Checkpoint& c : std::as_const(checkpoints))
            if (globalByNumber.contains(c.number))
                globalEnd = std::max(globalEnd, c.number);
    }

    // A later restore that lost part of the period is the period's too.
    for (qsizetype i = 0; i < global.size(); ++i) {
        const Event& e = global[i];
        if (e.kind == journal::kind::restore && e.number > globalEnd &&
            restoreOf(e, i > 0 ? &global[i - 1] : nullptr, start, end).touches)
            globalEnd = e.number;
    }

    // Batch chains: their rows into a part of jornal.csv, their closings, the global events they cite.
    KeyBook keys;
    const QString batchPartPath = path(u"jornal-lotes.parte"_s);
    QFile batchPart(batchPartPath);
    if (!batchPart.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw ExportError(u"Não foi possível gravar %1: %2."_s.arg(batchPartPath, batchPart.errorString()));
    int batchRows = 0;
    QList<QStringList> closings;
    QHash<QString, int> heads; // each batch chain's last event read
    for (const QString& chain : std::as_const(batchChains)) {
        step(u"Lendo o lote %1"_s.arg(chain.mid(2)));
        const QList<StoredEvent> events = readStoredChain(db, chain);
        // An empty chain records 0, the value its head is compared with later.
        heads.insert(chain, events.isEmpty() ? 0 : events.last().event.number);
        for (const StoredEvent& stored : events) {
            const QByteArray line = journalCsvLine(stored);
            if (batchPart.write(line) != line.size())
                throw ExportError(
                    u"Não foi possível gravar %1: %2."_s.arg(batchPartPath, batchPart.errorString()));
            ++batchRows;
            keys.signedEvent(stored.event);
            if (stored.event.kind == journal::kind::batchClosed) {
                // A closing cites a global event. If that event was read, the end grows to include
                // it; if it is numbered past the last global event read, the closing came after
                // the global read and the attempt restarts.
                const int cited = stored.event.field(u"global_numero"_s).value_or(u"0"_s).toInt();
                if (globalByNumber.contains(cited))
                    globalEnd = std::max(globalEnd, cited);
                else if (cited > (global.isEmpty() ? 0 : global.last().number))
                    throw ChainsMoved{}; // closed after the global chain was read
            }
        }
        // periodChains kept only names batchOfChain parses, so dereferencing is sound here.
        closings << closingsOf(*journal::batchOfChain(chain), events, globalByNumber);
    }
    batchPart.close();

    // jornal.csv: the global chain from 1 to its end, then the batch chains.
    QList<Restore> restores;
    {
        QStringList header = journalColumns();
        header << u"texto"_s;
        CsvFile journalCsv(path(file::journal), header);
        const Event* before = nullptr;
        // Global events up to globalEnd feed the key book and the restore list; each restore's
        // window is opened by the event read just before it.
        for (const Event& e : global) {
            if (e.number > globalEnd)
                break;
            keys.signedEvent(e);
            keys.global(e);
            if (e.kind == journal::kind::restore)
                restores << restoreOf(e, before, start, end);
            before = &e;
        }
        // jornal.csv holds the global lines up to globalEnd, then every batch line in the order
        // the chains were read.
        globalChain.copyLines(journalCsv, globalEnd);
        journalCsv.appendFile(batchPartPath, batchRows);
        journalCsv.finish();
        counts[u"jornal"_s] = journalCsv.rows();
        result.events = journalCsv.rows();
    }

    // These names key the counts and the linhas_* entries of the package text, by position in
    // tables.
    const QStringList fileOrder{u"lotes"_s, u"lancamentos"_s,  u"pagamentos"_s,
                                u"pix"_s,   u"conferencias"_s, u"resumos"_s};
    for (qsizetype i = 0; i < tables.size(); ++i) {
        step(u"Gravando %1"_s.arg(tables[i].fileName));
        counts[fileOrder[i]] = exportTable(db, tables[i], request.from, request.to, path(tables[i].fileName));
    }
    result.batches = counts[u"lotes"_s];
    result.receipts = counts[u"lancamentos"_s];

    step(u"Gravando fechamentos, chaves, marcos e restaurações"_s);
    {
        CsvFile csv(path(file::closings), closingHeader);
        for (const QStringList& row : std::as_const(closings))
            csv.row(row);
        csv.finish();
        counts[u"fechamentos"_s] = csv.rows();
        result.closings = csv.rows();
    }
    {
        CsvFile csv(path(file::keys), keyHeader);
        for (const QStringList& row : keys.rows())
            csv.row(row);
        csv.finish();
        counts[u"chaves"_s] = csv.rows();
    }
    {
        CsvFile csv(
            path(file::restores),
            u"numero,instante,arquivo,substituida_numero,substituida_hash,substituida_instante,"
            u"substituida_ultimo,restaurada_ultimo,perdido_de,perdido_ate,toca_periodo"_s.split(u','));
        for (const Restore& r : std::as_const(restores)) {
            const Event& e = *r.event;
            const auto instantField = [&](const QString& name) {
                const std::optional<QDateTime> instant = journal::canonicalInstant(e.field(name));
                return instant ? utcText(*instant) : QString();
            };
            const std::optional<QString> replacedHash = e.field(u"substituida_hash"_s);
            csv.row({QString::number(e.number), utcText(e.instant),
                     csvText(unquoted(e.field(u"arquivo"_s).value_or(QString()))),
                     csvOfCanonical(e.field(u"substituida_numero"_s)),
                     replacedHash && *replacedHash != u"~" ? csvText(unquoted(*replacedHash)) : QString(),
                     instantField(u"substituida_instante"_s), instantField(u"substituida_ultimo"_s),
                     instantField(u"restaurada_ultimo"_s), r.lostFrom ? utcText(*r.lostFrom) : QString(),
                     r.lostTo ? utcText(*r.lostTo) : QString(), csvText(r.touches ? u"sim"_s : u"nao"_s)});
            // Only restores that touch the period become lost windows, both in the result and in
            // the package text.
            if (r.touches)
                result.lostWindows << LostWindow{e.number, r.lostFrom.value_or(QDateTime()),
                                                 r.lostTo.value_or(QDateTime())};
        }
        csv.finish();
        counts[u"restauracoes"_s] = csv.rows();
    }
    {
        QByteArray text;
        // Checkpoints are written in number order, one line each; without a seals file the file is
        // still written, empty.
        for (const journal::Checkpoint& c : std::as_const(checkpoints))
            text += c.text().toUtf8() + '\n';
        writeFile(path(file::checkpoints), text);
        result.checkpoints = int(checkpoints.size());
    }

    QStringList names{file::readme, file::package,     file::journal, file::batches,   file::receipts,
                      file::paid,   file::pix,         file::counts,  file::summaries, file::closings,
                      file::keys,   file::checkpoints, file::restores};
    // The treasury's public key enters the package when the treasury signed, or, for a station
    // signature, when some exported certificate or revocation carried a 32-byte key.
    const QByteArray treasuryPublic = signature.byTreasury ? signature.publicKey : keys.lastTreasury();
    if (treasuryPublic.size() == 32) {
        writeFile(path(file::treasury),
                  "ORV-CAIXA chave publica do tesouro 1\npublica=" + treasuryPublic.toHex() +
                      "\nimpressao=" + journal::fingerprintOf(treasuryPublic).toLatin1() + '\n');
        names << file::treasury;
    }
    writeFile(path(file::readme), readmeText());

    {
        QString cnpj, name;
        if (const std::optional<Row> organization = organizationRow(db)) {
            // Only the digits of the CNPJ are kept; with no organization row, both fields stay
            // empty.
            cnpj = organization->toString(u"ct_cnpj").remove(QRegularExpression(u"[^0-9]"_s));
            name = organization->toString(u"ct_razao").trimmed();
        }
        QString text = u"formato_pacote=1\n"_s;
        text += u"periodo_inicio=%1\nperiodo_fim=%2\n"_s.arg(request.from.toString(Qt::ISODate),
                                                             request.to.toString(Qt::ISODate));
        text += u"exportado_em=%1\n"_s.arg(utcSecondsText(now));
        text += u"programa=%1\n"_s.arg(request.programVersion.isEmpty() ? schema::programVersion()
                                                                        : request.programVersion);
        text += u"versao_banco=%1\n"_s.arg(schema::readVersion(db).version);
        // Newlines in the name become spaces, so each key=value pair stays on one line.
        text += u"orgao_cnpj=%1\norgao_nome=%2\n"_s.arg(cnpj, QString(name).replace(u'\n', u' '));
        text += u"fuso=%1\ninicio_utc=%2\nfim_utc=%3\n"_s.arg(utcOffsetText(now), utcSecondsText(start),
                                                              utcSecondsText(end));
        for (const QString& key :
             {u"jornal"_s, u"lotes"_s, u"lancamentos"_s, u"pagamentos"_s, u"pix"_s, u"conferencias"_s,
              u"resumos"_s, u"fechamentos"_s, u"chaves"_s, u"restauracoes"_s})
            text += u"linhas_%1=%2\n"_s.arg(key).arg(counts.value(key));
        text += u"marcos=%1\n"_s.arg(checkpoints.size());
        for (const LostWindow& lost : std::as_const(result.lostWindows))
            text += u"janela_perdida=%1 %2\n"_s.arg(
                instantOrTilde(lost.from.isValid() ? std::optional(lost.from) : std::nullopt),
                instantOrTilde(lost.to.isValid() ? std::optional(lost.to) : std::nullopt));
        writeFile(path(file::package), text.toUtf8());
    }

    // Every write of a batch's rows appends to its chain in the same transaction: chains of the period that
    // still end where they were read mean rows and events of one moment.
    if (periodChains(db, request.from, request.to) != batchChains)
        throw ChainsMoved{};
    // A chain whose head number differs from the one read restarts the export, just as a chain
    // appearing or disappearing does.
    for (const QString& chain : batchChains)
        if (db.journal().head(chain).number != heads.value(chain))
            throw ChainsMoved{};

    step(u"Assinando o manifesto"_s);
    // Names sort by their UTF-8 bytes, so the manifest order does not depend on locale or on
    // QString comparison.
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.toUtf8() < b.toUtf8(); });
    QByteArray manifest;
    for (const QString& name : std::as_const(names))
        manifest += sha256Hex(path(name)) + "  " + name.toUtf8() + '\n';
    writeFile(path(file::manifest), manifest);
    // The signature covers this hash of the manifest text; the files themselves are covered only
    // through their hashes in it.
    const QString digest = journal::hashHex(manifest);
    result.signedByTreasury = signature.byTreasury;
    result.signerFingerprint = journal::fingerprintOf(signature.publicKey);
    // Only a station signer can be unregistered: its id needs a key event among the exported
    // global events.
    result.signerUnregistered = !signature.byTreasury && !keys.registered(signature.signer.id());
    writeFile(path(file::manifestSignature),
              (u"assinante=%1\nchave=%2\npublica=%3\nimpressao=%4\nassinatura=%5\n"_s.arg(
                   signature.byTreasury ? u"tesouro"_s : u"estacao"_s, signature.signer.id(),
                   QString::fromLatin1(signature.publicKey.toHex()), result.signerFingerprint,
                   signature.signer.signHex(digest)))
                  .toUtf8());
    // The manifest and its signature go into the ZIP but are not listed in the manifest itself.
    names << file::manifest << file::manifestSignature;

    step(u"Compactando o pacote"_s);
    PartialFile partial(output + u".parcial"_s);
    // A partial file left by an earlier run is removed first, since ZIP_EXCL refuses an existing
    // one.
    QFile::remove(partial.path());
    const int zipBase = done;
    // ZIP progress maps 0..1 onto zipBase..zipBase+19, capped at total-1, so completion is
    // reported only after the rename.
    writeZip(partial.path(), work.path(), names, [&](double fraction) {
        if (request.progress)
            request.progress(std::min(total - 1, zipBase + int(fraction * (zipSteps - 1))), total,
                             u"Compactando o pacote"_s);
    });
    // libzip gives the file the umask's mode; the package holds every taxpayer's payment, as a backup does.
    if (!QFile::setPermissions(partial.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw ExportError(u"Não foi possível restringir o acesso a %1."_s.arg(partial.path()));
    // QFile::rename does not overwrite, so a file created at the output path in the meantime makes
    // this fail instead of being replaced.
    if (!QFile::rename(partial.path(), output))
        throw ExportError(
            u"Não foi possível dar ao pacote o nome %1 (já existe, ou a pasta recusou)."_s.arg(output));
    partial.kept();
    if (request.progress)
        request.progress(total, total, u"Pacote gravado"_s);
    return result;
}

} // namespace

} // namespace orv::audit
