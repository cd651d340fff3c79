/*
 * Builds the canonical text of journal events, hashes and signs it, appends it to caixa_jornal,
 * and reads stored events back. A caller fills a Body with name=value lines and row images.
 * Journal::append puts the magic line and the header lines from headerFields in front of the body,
 * hashes the UTF-8 bytes, signs the hash and inserts the row numbered one past the chain's head,
 * retrying when another writer took that number. The file-level key path and write format are
 * shared by every Journal in the process, while each Journal caches what it learns of its database
 * until forget(). On the way back, readChain turns rows into Events oldest first, and parseContent
 * splits each text into sections.
 */
#include "data/Journal.h"

#include "common/Clock.h"
#include "data/JournalTrust.h"
#include "data/JournalObjects.h"
#include "data/SchemaVersions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QRegularExpression>
#include <QSysInfo>
#include <QStandardPaths>
#include <QTimeZone>

#include <sodium.h>

#include <algorithm>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace orv::journal {

namespace {

// The first line of every event text; parseContent treats any text starting otherwise as
// unreadable.
const QString magic = u"ORV-CAIXA JORNAL"_s;

void initSodium()
{
    // The function-local static runs sodium_init once per process, and the cached result makes
    // every later call after a failure throw again.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw KeyError(u"A biblioteca de criptografia não pôde ser iniciada."_s);
}

// QByteArray::toHex yields lowercase digits, so hashes, key ids and signatures are all lowercase
// hex.
QString hex(const unsigned char* bytes, size_t size)
{
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(bytes), qsizetype(size)).toHex());
}

QString quoted(const QString& text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += u'"';
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'"':
            out += u"\\\""_s;
            break;
        case u'\\':
            out += u"\\\\"_s;
            break;
        case u'\n':
            out += u"\\n"_s;
            break;
        case u'\r':
            out += u"\\r"_s;
            break;
        case u'\t':
            out += u"\\t"_s;
            break;
        default:
            if (c.unicode() < 0x20 || c.unicode() == 0x7f)
                out += u"\\u%1"_s.arg(c.unicode(), 4, 16, QChar(u'0'));
            else
                out += c;
        }
    }
    out += u'"';
    return out;
}

// Ends with a newline, so body lines (and an anteriores line) can be appended directly after the
// last header line.
QString header(const HeaderValues& values)
{
    QString text = magic + u'\n';
    for (const auto& [name, value] : headerFields(values))
        text += name + u'=' + value + u'\n';
    return text;
}

const QString insertEvent =
    u"INSERT INTO caixa_jornal (cj_cadeia, cj_numero, cj_tipo, cj_formato, cj_instante, cj_caixa, "
    u"cj_operador, cj_data, cj_sequencia, cj_conteudo, cj_anterior, cj_hash, cj_chave, cj_assinatura) VALUES "
    u"(:p_cadeia, :p_numero, :p_tipo, :p_formato, :p_instante, :p_caixa, :p_operador, :p_data, :p_sequencia, "
    u":p_conteudo, :p_anterior, :p_hash, :p_chave, :p_assinatura)"_s;

// Returns only the highest-numbered row of the chain; the ordering is the same as the one
// readChain uses.
const QString selectHead = u"SELECT FIRST 1 cj_numero, cj_hash FROM caixa_jornal WHERE cj_cadeia = :p_cadeia "
                           u"ORDER BY cj_cadeia DESC, cj_numero DESC"_s;

// Process-wide settings read by every Journal; an empty path means StationKey::defaultPath().
QString keyPathSetting;
int writeFormat = formatVersion;

} // namespace

// ---------------------------------------------------------------------------------------------------------

QString batchChain(const BatchKey& batch)
{
    // Example: desk 1, operator 2, date 2026-12-14 gives "L 1 2 2026-12-14".
    return u"L %1 %2 %3"_s.arg(batch.desk).arg(batch.operatorCode).arg(batch.date.toString(Qt::ISODate));
}

// Inverse of batchChain: "G" splits into one part and gives nullopt, as does any name whose
// numbers or ISO date do not parse.
std::optional<BatchKey> batchOfChain(const QString& chain)
{
    const QStringList parts = chain.split(u' ');
    if (parts.size() != 4 || parts[0] != u"L")
        return std::nullopt;
    bool deskOk = false, operatorOk = false;
    BatchKey key{parts[1].toInt(&deskOk), parts[2].toInt(&operatorOk),
                 QDate::fromString(parts[3], Qt::ISODate)};
    if (!deskOk || !operatorOk || !key.isComplete())
        return std::nullopt;
    return key;
}

// The order of each list is the order of the lines in the hashed row images, so reordering or
// adding a column changes the text of new events.
const QStringList& receiptColumns()
{
    static const QStringList columns = QStringLiteral(
        "cla_caixa cla_operador cla_data cla_sequencia cla_receita cla_operacao cla_movimento cla_barra "
        "cla_moeda cla_data_vencto cla_vr_barra cla_valor cla_vr_corr cla_vr_multa cla_vr_juros cla_vr_desc "
        "cla_vr_extra1 cla_vr_extra2 cla_vr_extra3 cla_vr_total cla_pagto cla_nro_cheque cla_vr_troco "
        "cla_vr_cheque cla_qtd_acm cla_vr_acm cla_acumulo cla_autenticacao cla_data_aut cla_hora_aut cla_cod1 "
        "cla_val1 cla_cod2 cla_val2 cla_cod3 cla_val3 cla_cod4 cla_val4 cla_cod5 cla_val5 cla_cod6 cla_val6 "
        "cla_nro_guia cla_ano_guia cla_sis_guia cla_ficha cla_empenho cla_subemp cla_banco_pgto cla_artcx "
        "cla_tipo_lanc cla_codigo cla_unidade cla_tributo cla_sub_trib cla_parcela cla_ano cla_empresa "
        "cla_estorno cla_nossonro cla_codcedente cla_vr_dinheiro cla_vr_pago")
                                         .split(u' ');
    return columns;
}

const QStringList& batchColumns()
{
    static const QStringList columns =
        QStringLiteral("clo_caixa clo_operador clo_data clo_hora clo_situacao clo_data_fecha clo_hora_fecha "
                       "clo_reaberto")
            .split(u' ');
    return columns;
}

const QStringList& paidColumns()
{
    // Four key columns followed by six groups of payment type, cheque number, bank and amount: 28
    // names.
    static const QStringList columns = [] {
        QStringList c{u"cap_caixa"_s, u"cap_operador"_s, u"cap_data"_s, u"cap_sequencia"_s};
        for (int n = 1; n <= 6; ++n)
            c << u"cap_tipopagto%1"_s.arg(n) << u"cap_nrocheque%1"_s.arg(n) << u"cap_banco%1"_s.arg(n)
              << u"cap_valorpago%1"_s.arg(n);
        return c;
    }();
    return columns;
}

const QStringList& pixColumns()
{
    static const QStringList columns =
        QStringLiteral("cpx_caixa cpx_operador cpx_data cpx_sequencia cpx_txid cpx_valor cpx_recebido")
            .split(u' ');
    return columns;
}

const QStringList& summaryColumns()
{
    static const QStringList columns =
        QStringLiteral("r_qtestorno r_vrestorno r_qtcaixa r_vrcaixa r_qtregistro r_vrregistro r_qtreceitas "
                       "r_vrreceitas r_qtsaidas r_vrsaidas")
            .split(u' ');
    return columns;
}

const QStringList& countColumns()
{
    static const QStringList columns = QStringLiteral(
        "ccf_caixa ccf_operador ccf_data ccf_seq ccf_qtd_200 ccf_qtd_100 ccf_qtd_50 ccf_qtd_20 ccf_qtd_10 "
        "ccf_qtd_5 ccf_qtd_2 ccf_qtd_m100 ccf_qtd_m050 ccf_qtd_m025 ccf_qtd_m010 ccf_qtd_m005 ccf_vr_cheques "
        "ccf_vr_esperado ccf_vr_contado ccf_vr_diferenca ccf_motivo ccf_usuario ccf_data_conf ccf_hora_conf")
                                         .split(u' ');
    return columns;
}

// Chain and batch names are quoted, while kind and key id are written as they are. Absent values
// (no previous hash, no batch, no sequence) are written as ~. Format 1 stops after anterior, and
// format 2 adds lote and sequencia.
QList<std::pair<QString, QString>> headerFields(const HeaderValues& h)
{
    QList<std::pair<QString, QString>> fields{
        {u"formato"_s, QString::number(h.format)},
        {u"cadeia"_s, quoted(h.chain)},
        {u"numero"_s, QString::number(h.number)},
        {u"tipo"_s, h.kind},
        {u"instante"_s, h.utc.toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_s) + u'Z'},
        {u"chave"_s, h.keyId},
        {u"anterior"_s, h.previous.isEmpty() ? u"~"_s : h.previous}};
    if (h.format >= 2) {
        fields.append({u"lote"_s, h.batch ? quoted(batchChain(*h.batch)) : u"~"_s});
        fields.append({u"sequencia"_s, h.sequence ? QString::number(*h.sequence) : u"~"_s});
    }
    return fields;
}

// A text value of the canonical form back as it was; anything else as it stands.
QString unquoted(const QString& value)
{
    // Only a value that both starts and ends with a quote is decoded; a bare number, date or ~
    // comes back unchanged.
    if (value.size() < 2 || !value.startsWith(u'"') || !value.endsWith(u'"'))
        return value;
    QString out;
    // Walks between the two surrounding quotes; a backslash only starts an escape when at least
    // one character follows it before the closing quote.
    for (qsizetype i = 1; i + 1 < value.size(); ++i) {
        QChar c = value[i];
        if (c == u'\\' && i + 2 < value.size()) {
            const QChar e = value[++i];
            switch (e.unicode()) {
            case u'n':
                c = u'\n';
                break;
            case u'r':
                c = u'\r';
                break;
            case u't':
                c = u'\t';
                break;
            case u'u':
                c = QChar(ushort(value.mid(i + 1, 4).toUInt(nullptr, 16)));
                i += 4;
                break;
            default:
                c = e;
            }
        }
        out += c;
    }
    return out;
}

std::optional<QDateTime> canonicalInstant(const std::optional<QString>& value)
{
    if (!value || *value == u"~")
        return std::nullopt;
    // Accepts the quoted form and a trailing Z, then tries the millisecond pattern that
    // headerFields writes before falling back to plain ISO.
    QString text = unquoted(*value);
    if (text.endsWith(u'Z'))
        text.chop(1);
    QDateTime instant = QDateTime::fromString(text, u"yyyy-MM-ddTHH:mm:ss.zzz"_s);
    if (!instant.isValid())
        instant = QDateTime::fromString(text, Qt::ISODate);
    if (!instant.isValid())
        return std::nullopt;
    // Keeps the parsed wall-clock date and time but marks them as UTC, without converting from
    // local time.
    return QDateTime(instant.date(), instant.time(), Qt::UTC);
}

QString canonicalValue(const SqlValue& value)
{
    if (!value.isValid() || value.isNull())
        return u"~"_s;
    if (value.metaType() == QMetaType::fromType<Money>()) {
        const qint64 units = value.value<Money>().units();
        // Computes the absolute value as -(units+1)+1 in unsigned arithmetic, so even the most
        // negative qint64 has a magnitude.
        const quint64 magnitude = units < 0 ? quint64(-(units + 1)) + 1 : quint64(units);
        // The integer part is the magnitude divided by Money::Scale, and the remainder is padded
        // to four digits, e.g. a remainder of 500 prints as .0500.
        return (units < 0 ? u"-"_s : QString()) + QString::number(magnitude / quint64(Money::Scale)) + u'.' +
               u"%1"_s.arg(magnitude % quint64(Money::Scale), 4, 10, QChar(u'0'));
    }
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::ULongLong:
    case QMetaType::UInt:
        return QString::number(value.toLongLong());
    case QMetaType::Bool:
        return value.toBool() ? u"true"_s : u"false"_s;
    case QMetaType::Double:
    case QMetaType::Float:
        // Seventeen significant digits are enough for a double to read back to the same value.
        return QString::number(value.toDouble(), 'g', 17);
    case QMetaType::QDate:
        return value.toDate().toString(u"yyyy-MM-dd"_s);
    case QMetaType::QTime:
        return value.toTime().toString(u"HH:mm:ss.zzz"_s);
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        // Written without any zone suffix, as the wall clock the column holds.
        return dt.date().toString(u"yyyy-MM-dd"_s) + u'T' + dt.time().toString(u"HH:mm:ss.zzz"_s);
    }
    default:
        return quoted(value.toString());
    }
}

Body& Body::field(const QString& name, const SqlValue& value)
{
    return rawField(name, canonicalValue(value));
}

// Appends "name=canonical\n" with no escaping, so the caller must pass a one-line canonical value
// and a name without '='.
Body& Body::rawField(const QString& name, const QString& canonical)
{
    m_text += name;
    m_text += u'=';
    m_text += canonical;
    m_text += u'\n';
    return *this;
}

// The "@table" line opens a new section for parseContent, and every line added after it belongs to
// that image.
Body& Body::row(const QString& table, const Row& row, const QStringList& columns)
{
    m_text += u'@';
    m_text += table;
    m_text += u'\n';
    for (const QString& column : columns)
        field(column, row.value(column));
    return *this;
}

std::optional<QString> Section::value(const QString& name) const
{
    // Linear search that returns the first field of that name when a name repeats.
    for (const auto& [n, v] : fields)
        if (n == name)
            return v;
    return std::nullopt;
}

std::optional<QString> Event::field(const QString& name) const
{
    // Looks only in section 0, which holds the header and the event's own fields, never inside row
    // images.
    return sections.isEmpty() ? std::nullopt : sections.first().value(name);
}

const Section* Event::image(const QString& table, int nth) const
{
    // nth counts zero-based among the sections of that table, e.g. for ESTORNO, nth 0 is the
    // reversal row and nth 1 the reversed one.
    for (const Section& s : sections)
        if (s.table == table && nth-- == 0)
            return &s;
    return nullptr;
}

void parseContent(Event& event)
{
    event.sections.clear();
    event.problem.clear();
    const QStringList lines = event.content.split(u'\n');
    // A text ending in '\n' splits into a last empty element, which the loop below leaves out.
    if (lines.isEmpty() || lines.first() != magic || !event.content.endsWith(u'\n')) {
        event.problem = u"texto do evento ilegível"_s;
        return;
    }
    // Section 0 has no table name and collects header lines and top-level fields; index 0, the
    // magic line, is skipped.
    event.sections.append(Section{});
    for (qsizetype i = 1; i + 1 < lines.size(); ++i) {
        const QString& line = lines[i];
        if (line.startsWith(u'@')) {
            event.sections.append(Section{line.mid(1), {}});
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // A line without '=' (including an empty line) or starting with '=' stops parsing; the
        // problem names the 1-based line, and the sections read so far stay.
        if (eq <= 0) {
            event.problem = u"linha %1 do evento ilegível"_s.arg(i + 1);
            return;
        }
        // The value is kept in canonical form (quotes and escapes included); callers decode it
        // with unquoted or canonicalInstant.
        event.sections.last().fields.append({line.left(eq), line.mid(eq + 1)});
    }
}

QString hashHex(const QByteArray& content)
{
    unsigned char digest[crypto_generichash_BYTES];
    static_assert(crypto_generichash_BYTES == 32);
    // Unkeyed 32-byte generic hash over the exact bytes given, so callers must pass the same UTF-8
    // text that was stored.
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(content.constData()),
                       quint64(content.size()), nullptr, 0);
    return hex(digest, sizeof digest);
}

bool signatureValid(const QByteArray& publicKey, const QString& hashHexText, const QString& signatureHex)
{
    initSodium();
    const QByteArray digest = QByteArray::fromHex(hashHexText.toLatin1());
    const QByteArray signature = QByteArray::fromHex(signatureHex.toLatin1());
    // Checks the lengths first, so badly sized key, signature or digest hex gives false instead of
    // reaching the verifier.
    if (publicKey.size() != crypto_sign_PUBLICKEYBYTES || signature.size() != crypto_sign_BYTES ||
        digest.size() != 32)
        return false;
    // The signature covers the 32 raw digest bytes, not the text or its hex form.
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.constData()),
                                       reinterpret_cast<const unsigned char*>(digest.constData()),
                                       quint64(digest.size()),
                                       reinterpret_cast<const unsigned char*>(publicKey.constData())) == 0;
}

QString keyIdOf(const QByteArray& publicKey)
{
    // The first 16 hex digits, i.e. the first 8 bytes of the public key's hash.
    return hashHex(publicKey).left(16);
}

QString fingerprintOf(const QByteArray& publicKey)
{
    // The first 32 hex digits uppercased and split into 8 groups of 4 separated by spaces.
    const QString digits = hashHex(publicKey).left(32).toUpper();
    QStringList groups;
    for (int i = 0; i < digits.size(); i += 4)
        groups << digits.mid(i, 4);
    return groups.join(u' ');
}

// ---------------------------------------------------------------------------------------------------------

struct Journal::Impl
{
    Database& db;
    // Empty until asked; forget() clears it along with refusal and keyKnown.
    std::optional<bool> active;
    // Cached; an empty string means the journal's objects were found sound.
    std::optional<QString> refusal; // why nothing may be recorded: the journal's objects are not sound
    std::optional<StationKey> key;
    bool keyKnown = false; // the key's registration is committed in this database
    // Set during key registration so the nested append of the CHAVE event does not try to register
    // the key again.
    bool appending = false;
};

Journal::Journal(Database& db) : d(std::make_unique<Impl>(Impl{db, {}, {}, {}, false, false})) {}

Journal::~Journal() = default;

void Journal::setWriteFormat(int format)
{
    writeFormat = format;
}

void Journal::setKeyPath(const QString& path)
{
    keyPathSetting = path;
}

QString Journal::keyPath()
{
    return keyPathSetting.isEmpty() ? StationKey::defaultPath() : keyPathSetting;
}

bool Journal::active()
{
    // The table check runs once per attachment; while it is false append returns an empty Head and
    // writes nothing.
    if (!d->active)
        d->active = schema::tableExists(d->db, u"CAIXA_JORNAL"_s);
    return *d->active;
}

QString Journal::refusal()
{
    if (!d->refusal) {
        // Checks the journal's objects against the schema version the database reports; the result
        // is cached until forget().
        const QStringList problems = objectProblems(d->db, schema::readVersion(d->db).version).journal;
        d->refusal = problems.isEmpty()
                         ? QString()
                         : u"O diário de eventos deste banco de dados não está como o programa o criou: %1. "
                           u"Nenhum valor é gravado sem ele: peça ao administrador que o confira "
                           u"(orv-caixa-admin verify)."_s.arg(problems.join(u"; "_s));
    }
    return *d->refusal;
}

void Journal::forget()
{
    d->active.reset();
    d->refusal.reset();
    // The loaded key is kept, since it belongs to the station and not to the database.
    d->keyKnown = false;
}

const StationKey& Journal::key()
{
    // Loaded or created on first use from keyPath(), so a path set later does not replace a key
    // already loaded.
    if (!d->key)
        d->key = StationKey::loadOrCreate(keyPath());
    return *d->key;
}

Head Journal::head(const QString& chain)
{
    const std::optional<Row> row = d->db.queryOne(selectHead, {{"p_cadeia", chain}});
    // An empty chain gives Head{} (number 0, empty hash), so the next event is number 1 with
    // anterior ~.
    if (!row)
        return {};
    // Trimmed so any padding the column returns is not carried into the next event's anterior.
    return Head{int(row->toInt(u"cj_numero")), row->toString(u"cj_hash").trimmed()};
}

bool Journal::keyHasClosed()
{
    const std::optional<Row> row =
        d->db.queryOne(u"SELECT cjc_fechamento FROM caixa_jornal_chave WHERE cjc_chave = :p_chave"_s,
                       {{"p_chave", key().id()}});
    // True only when this key's registration row exists and append has stored the number of its
    // first global LOTE_FECHADO.
    return row && !row->isNull(u"cjc_fechamento");
}

int Journal::receiptsBefore(const BatchKey& batch, const QString& eventKind, const Subject& subject)
{
    // The receipt a LANCAMENTO or ESTORNO describes is already stored: it is the journal's, not before it.
    const bool newRow = (eventKind == kind::receiptStored || eventKind == kind::reversal) && subject.sequence;
    // The bound is an INTEGER like the column: a larger one is refused as out of range.
    const std::optional<Row> row =
        d->db.queryOne(u"SELECT MAX(cla_sequencia) AS n FROM caixa_lancamentos WHERE cla_caixa = :p_caixa AND "
                       u"cla_operador = :p_operador AND cla_data = :p_data AND cla_sequencia < :p_limite"_s,
                       {{"p_caixa", batch.desk},
                        {"p_operador", batch.operatorCode},
                        {"p_data", batch.date},
                        {"p_limite", newRow ? *subject.sequence : std::numeric_limits<qint32>::max()}});
    // Example: an ESTORNO of receipt 7 with receipts 1 to 7 stored bounds the search below 7 and
    // gives 6; no row gives 0.
    return row ? int(row->toInt(u"n")) : 0;
}

Head Journal::append(const QString& chain, const QString& eventKind, const Subject& subject, const Body& body,
                     const Signer* signer)
{
    // The fixed body ignores the head, so each retry writes the same body under a fresh header.
    return append(chain, eventKind, subject, [&](const Head&) { return body; }, signer);
}

Head Journal::append(const QString& chain, const QString& eventKind, const Subject& subject,
                     const std::function<Body(const Head& previous)>& body, const Signer* otherSigner)
{
    // A journal switched off, altered or dropped records nothing: neither does the program then.
    if (const QString refused = refusal(); !refused.isEmpty())
        throw DatabaseError(refused, u"caixa_jornal"_s);
    // The refusal check comes first, so an altered journal throws even when the table is missing.
    if (!active())
        return {};
    const Signer& signer = otherSigner ? *otherSigner : key();
    // The key goes into the database with the first event it signs; it is known once that is committed.
    if (!otherSigner && !d->keyKnown && !d->appending) {
        d->keyKnown = bool(d->db.queryOne(u"SELECT cjc_numero FROM caixa_jornal_chave WHERE cjc_chave = :p_chave"_s,
                                          {{"p_chave", signer.id()}}));
        if (!d->keyKnown) {
            d->appending = true;
            const auto registered = qScopeGuard([this] { d->appending = false; });
            Body registration;
            // Here signer is the station key, since registration only happens without another
            // signer.
            registration.field(u"chave_publica"_s, QString::fromLatin1(key().publicKey().toHex()))
                .field(u"impressao"_s, key().fingerprint())
                .field(u"estacao"_s, QSysInfo::machineHostName());
            // The key this station had before, if any: a key made anew says which one it follows.
            if (writeFormat >= 2)
                registration.rawField(u"substitui"_s,
                                      previousKeyOf(d->db, QSysInfo::machineHostName(), signer.id()));
            // This nested call passes refusal and active again, and the appending flag skips
            // registration, so the CHAVE event is written with the same key on the global chain.
            const Head event = append(globalChain, kind::key, {}, registration);
            // Another process of this station registering at the same moment is as good.
            d->db.insertUnlessDuplicate(u"INSERT INTO caixa_jornal_chave (cjc_chave, cjc_numero) VALUES "
                                        u"(:p_chave, :p_numero)"_s,
                                        {{"p_chave", signer.id()}, {"p_numero", event.number}});
        }
    }
    // Each attempt reads the head, builds header, anteriores line and body for number head+1,
    // hashes and signs it; a duplicate number means another writer took it, and the loop starts
    // again.
    for (int attempt = 0; attempt < 50; ++attempt) {
        // Read each time, inside the writer's transaction: a head kept from an event that was rolled back
        // would break the chain.
        const Head previous = head(chain);
        // Read again on each attempt, so a retried event carries the moment of its own attempt.
        const QDateTime utc = Clock::now().toUTC();
        QString text = header({writeFormat, chain, previous.number + 1, eventKind, utc, signer.id(), previous.hash,
                               subject.batch, subject.sequence});
        // Only a batch chain's first event that is not LOTE_ABERTO records how many of the batch's
        // receipts came before the journal.
        if (previous.number == 0 && eventKind != kind::batchOpened) {
            if (const std::optional<BatchKey> batch = batchOfChain(chain))
                text += u"anteriores="_s + QString::number(receiptsBefore(*batch, eventKind, subject)) + u'\n';
        }
        text += body(previous).text();
        // The hash covers the UTF-8 bytes of exactly the text stored in cj_conteudo.
        const QByteArray bytes = text.toUtf8();
        const QString hash = hashHex(bytes);
        const Params params{{"p_cadeia", chain},
                            {"p_numero", previous.number + 1},
                            {"p_tipo", eventKind},
                            {"p_formato", writeFormat},
                            {"p_instante", QDateTime(utc.date(), utc.time())},
                            {"p_caixa", subject.batch ? SqlValue(qint64(subject.batch->desk)) : SqlValue()},
                            {"p_operador",
                             subject.batch ? SqlValue(qint64(subject.batch->operatorCode)) : SqlValue()},
                            {"p_data", subject.batch ? SqlValue(subject.batch->date) : SqlValue()},
                            {"p_sequencia", subject.sequence ? SqlValue(qint64(*subject.sequence)) : SqlValue()},
                            {"p_conteudo", text},
                            {"p_anterior", previous.hash.isEmpty() ? SqlValue() : SqlValue(previous.hash)},
                            {"p_hash", hash},
                            {"p_chave", signer.id()},
                            {"p_assinatura", signer.signHex(hash)}};
        // A false return means the row was a duplicate (another writer took the number), and the
        // loop tries again.
        if (d->db.insertUnlessDuplicate(insertEvent, params)) {
            // Records the first global closing a key signs; IS NULL keeps that first number, and a
            // key without a registration row matches nothing.
            if (eventKind == kind::batchClosed && chain == globalChain)
                d->db.exec(u"UPDATE caixa_jornal_chave SET cjc_fechamento = :p_numero WHERE cjc_chave = :p_chave "
                           u"AND cjc_fechamento IS NULL"_s,
                           {{"p_numero", previous.number + 1}, {"p_chave", signer.id()}});
            return Head{previous.number + 1, hash};
        }
    }
    // Reached only after 50 attempts that all collided on the chain's next number.
    throw DatabaseError(u"O diário de eventos não pôde ser gravado: outra estação gravou sem parar na mesma "
                        u"cadeia."_s,
                        u"caixa_jornal"_s);
}

// ---------------------------------------------------------------------------------------------------------

namespace {

Event eventOf(const Row& row)
{
    Event e;
    e.chain = row.toString(u"cj_cadeia");
    e.number = int(row.toInt(u"cj_numero"));
    e.kind = row.toString(u"cj_tipo");
    e.format = int(row.toInt(u"cj_formato"));
    const QDateTime stored = row.value(u"cj_instante").toDateTime();
    // The column has no zone, so the stored wall clock is marked UTC, matching what append wrote.
    e.instant = QDateTime(stored.date(), stored.time(), Qt::UTC);
    if (!row.isNull(u"cj_caixa"))
        e.batch = BatchKey{int(row.toInt(u"cj_caixa")), int(row.toInt(u"cj_operador")), row.toDate(u"cj_data")};
    if (!row.isNull(u"cj_sequencia"))
        e.sequence = int(row.toInt(u"cj_sequencia"));
    e.content = row.toString(u"cj_conteudo");
    // Hex columns are trimmed before they are compared with hashes computed from the text.
    e.previous = row.toString(u"cj_anterior").trimmed();
    e.hash = row.toString(u"cj_hash").trimmed();
    e.keyId = row.toString(u"cj_chave").trimmed();
    e.signature = row.toString(u"cj_assinatura").trimmed();
    // Fills sections and problem from the stored text; a row with unreadable text is still
    // returned, with problem set.
    parseContent(e);
    return e;
}

} // namespace

QList<Event> readChain(Database& db, const QString& chain)
{
    QList<Event> events;
    // The key's one index runs from the last number: read that way, without sorting events in the engine.
    db.forEach(u"SELECT * FROM caixa_jornal WHERE cj_cadeia = :p_cadeia ORDER BY cj_cadeia DESC, cj_numero DESC"_s,
               {{"p_cadeia", chain}}, [&](const Row& row) { events.append(eventOf(row)); });
    // Rows come newest first, so reversing yields events in ascending number; an unknown chain
    // gives an empty list.
    std::reverse(events.begin(), events.end());
    return events;
}

QStringList chains(Database& db)
{
    QStringList names;
    // The query does not sort, so the names come in whatever order the database returns them.
    db.forEach(u"SELECT DISTINCT cj_cadeia FROM caixa_jornal"_s, {},
               [&](const Row& row) { names << row.toString(u"cj_cadeia"); });
    return names;
}

} // namespace orv::journal
