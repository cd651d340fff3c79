#pragma once

// The journal: every write of money is described by an event appended to CAIXA_JORNAL in the same
// transaction. Events form chains (one per batch, one global); each names the previous event's hash, is
// hashed (BLAKE2b-256) over its canonical text and signed (Ed25519) by the station's key, so a row changed,
// added or removed outside the program no longer matches what its events say.
//
// Canonical text, format 1 (UTF-8, lines ending in "\n", nothing else varies):
//   ORV-CAIXA JORNAL
//   formato=1
//   cadeia="L 1 2 2026-12-14"        the chain: "G", or "L <desk> <operator> <batch date>"
//   numero=5                         1 for a chain's first event, then without gaps
//   tipo=LANCAMENTO
//   instante=2026-12-14T11:30:01.123Z the program's clock in UTC
//   chave=0123456789abcdef           the signing key's id
//   anterior=<64 hex digits> or ~    the previous event's hash
//   lote="L 1 2 2026-12-14" or ~      (format 2 on) the batch the event is about, as cj_caixa/cj_operador/
//   sequencia=3 or ~                  cj_data and cj_sequencia name it: a global event cannot be moved to
//                                     another batch, nor an event to another receipt, without its signature
//   then the body: name=value lines, and row images, each a line "@table" followed by its columns' lines
//   (so an event's own fields come before its first image: a line after an image is one of its columns).
// A value is ~ (null), a number (12, -3.4500: money always with four decimals), a date (2026-12-14), a time
// (08:30:01.000), a timestamp (2026-12-14T08:30:01.000) or a quoted text ("it \"is\"\n", with \\, \", \n,
// \r, \t and \u00XX escaped), each exactly as the column stores it.
//
// Events of format 1 (images are the rows as stored after the write, in the column lists below):
//  batch chain "L d o yyyy-MM-dd" (subject: the batch, and the receipt where there is one)
//   LOTE_ABERTO    @caixa_lotes
//   LOTE_REABERTO  @caixa_lotes
//   LANCAMENTO     @caixa_lancamentos                       a receipt stored (any screen)
//   PAGAMENTO      @caixa_lancamentos                       its payment stored
//   ACUMULO        @caixa_lancamentos                       the block's end mark on its last receipt
//   ESTORNO        @caixa_lancamentos (the reversal row), @caixa_lancamentos (the reversed one, marked)
//   CORRECAO       painel=..., @caixa_lancamentos (before), @caixa_lancamentos (after)
//   VALORES_PAGOS  @caixa_pagtos
//   PIX            @caixa_pix       a payment received by PIX, its identifier for the bank's statement
//   LOTE_FECHADO   global_numero=, global_hash= (the global LOTE_FECHADO), total_perpetuo=, supervisor= (the
//                  user who approved a count's difference above the supervisor's limit; only then), @caixa_lotes,
//                  @caixa_resumo, @caixa_conferencia (the batch's last count, when there is one)
//   BASE           parte=, partes=, ate= (receipts 1..ate), lancamentos=, total=, lote_linha= (first part),
//                  then one line per row the journal did not describe: l<seq>= receipt, p<seq>= paid values,
//                  x<seq>= PIX, c<seq>= drawer count, each the first 32 hex digits of the row image's hash
//   A batch chain's first event that is not LOTE_ABERTO begins with anteriores=N: receipts 1..N of the
//   batch were stored before the journal and are not covered.
//  global chain "G"
//   CHAVE          chave_publica= (hex), impressao=, estacao=       a station key, signed by itself
//   VERSAO         versao=, descricao=, programa=                    a schema step (or a new database)
//   LOTE_ABERTO, LOTE_REABERTO   lote_numero=, lote_hash=            the batch chain's event just written
//   LOTE_FECHADO   lote_numero=, lote_hash= (the batch chain's head before its closing), total_lote=
//                  (caixa_resumo's r_vrcaixa), selado_anterior= (this batch's total_lote at its previous
//                  closing, 0 at the first), total_anterior= (the desk's total_perpetuo at its previous
//                  closing, 0 at the first), total_perpetuo= total_anterior - selado_anterior + total_lote
//   BASE           lotes=, eventos=, cabecas= (hash of the batch chains' BASE heads, "chain number hash"
//                  lines in order)                   the baseline sealed when the journal took over a database
//   RESTAURACAO    arquivo=, substituida_numero=, substituida_hash=, substituida_instante= (the global head
//                  of the database the restore replaced; ~ when it had none), substituida_ultimo= and
//                  restaurada_ultimo= (the newest event of any chain in the replaced and the restored
//                  database: the window the restore lost)

#include "data/BatchKey.h"
#include "data/Database.h"
#include "data/StationKey.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <stdexcept>
#include <utility>

namespace orv::journal {

// The format new events are written in; every format from 1 on is still read and verified.
inline constexpr int formatVersion = 2;

// Event kinds, as stored in cj_tipo and the text's "tipo".
namespace kind {
inline const QString batchOpened = QStringLiteral("LOTE_ABERTO");
inline const QString batchReopened = QStringLiteral("LOTE_REABERTO");
inline const QString batchClosed = QStringLiteral("LOTE_FECHADO");
inline const QString receiptStored = QStringLiteral("LANCAMENTO");
inline const QString payment = QStringLiteral("PAGAMENTO");
inline const QString accumulation = QStringLiteral("ACUMULO");
inline const QString reversal = QStringLiteral("ESTORNO");
inline const QString correction = QStringLiteral("CORRECAO");
inline const QString paidValues = QStringLiteral("VALORES_PAGOS");
inline const QString pix = QStringLiteral("PIX");
inline const QString restore = QStringLiteral("RESTAURACAO");
inline const QString key = QStringLiteral("CHAVE");
inline const QString schemaStep = QStringLiteral("VERSAO");
inline const QString baseline = QStringLiteral("BASE");
} // namespace kind

inline const QString globalChain = QStringLiteral("G");
// "L <desk> <operator> <yyyy-MM-dd>".
QString batchChain(const BatchKey& batch);
// The batch a chain name stands for; nullopt for the global chain or a name of no batch.
std::optional<BatchKey> batchOfChain(const QString& chain);

// The column lists row images carry, fixed by format 1 (the tables' own order).
const QStringList& receiptColumns(); // caixa_lancamentos
const QStringList& batchColumns();   // caixa_lotes
const QStringList& paidColumns();    // caixa_pagtos
const QStringList& pixColumns();     // caixa_pix
const QStringList& summaryColumns(); // what caixa_resumo answers
const QStringList& countColumns();   // caixa_conferencia

// A value in canonical form.
QString canonicalValue(const SqlValue& value);
// A text value of the canonical form back as it was; anything else as it stands.
QString unquoted(const QString& value);
// An instant of the canonical form (quoted or not, with or without its Z) in UTC; nullopt for ~.
std::optional<QDateTime> canonicalInstant(const std::optional<QString>& value);

// What an event's header says, as its columns hold it.
struct HeaderValues
{
    int format = formatVersion;
    QString chain;
    int number = 0;
    QString kind;
    QDateTime utc;
    QString keyId;
    QString previous; // hex, empty for a chain's first
    std::optional<BatchKey> batch; // the subject columns: signed from format 2 on
    std::optional<int> sequence;
};
// The header lines of an event's text after its first, in order: each name with its value as written.
QList<std::pair<QString, QString>> headerFields(const HeaderValues& header);

// An event's body, in the order its parts are added.
class Body
{
public:
    Body& field(const QString& name, const SqlValue& value);
    // A value already in canonical form (a hash, a figure read from another event).
    Body& rawField(const QString& name, const QString& canonical);
    // "@table" and the row's values of `columns` (missing columns are an error worth seeing).
    Body& row(const QString& table, const Row& row, const QStringList& columns);
    const QString& text() const { return m_text; }

private:
    QString m_text;
};

// One section of a parsed event: the top-level fields (table empty), or a row image.
struct Section
{
    QString table;
    QList<std::pair<QString, QString>> fields; // name, canonical value
    std::optional<QString> value(const QString& name) const;
};

// An event as stored and as its text says.
struct Event
{
    // Columns.
    QString chain;
    int number = 0;
    QString kind;
    int format = 0;
    QDateTime instant; // UTC
    std::optional<BatchKey> batch;
    std::optional<int> sequence;
    QString content;
    QString previous; // hex, empty for a chain's first
    QString hash;     // hex
    QString keyId;
    QString signature; // hex

    // The text's header and body; `problem` says why the text could not be read (it is then unusable).
    QList<Section> sections; // [0] is the header and top-level fields
    QString problem;
    std::optional<QString> field(const QString& name) const;
    const Section* image(const QString& table, int nth = 0) const;
};

// Reads an event's text: header fields and sections.
void parseContent(Event& event);
// The text's own hash, as hex.
QString hashHex(const QByteArray& content);
// Whether `signatureHex` is the key's signature of `hashHex`.
bool signatureValid(const QByteArray& publicKey, const QString& hashHex, const QString& signatureHex);
// The id (16 hex digits) and printed fingerprint ("ABCD 1234 ..." 8 groups) of a public key.
QString keyIdOf(const QByteArray& publicKey);
QString fingerprintOf(const QByteArray& publicKey);

// A chain's last event.
struct Head
{
    int number = 0;  // 0: the chain is empty
    QString hash;    // hex, empty when the chain is empty
    QString short16() const { return hash.left(16).toUpper(); }
};

// What an event is about, kept in columns for look-ups (the text holds them too).
struct Subject
{
    std::optional<BatchKey> batch;
    std::optional<int> sequence;
};

// Appends events, each inside the caller's WriteScope (so it commits, or rolls back, with the write it
// describes). One per attachment: Database::journal().
class Journal
{
public:
    explicit Journal(Database& db);
    ~Journal();

    // The database has the journal (a database not yet upgraded to it records nothing).
    bool active();
    // Appends one event. The body is built again when another station took the chain's next number
    // first, so a figure read from the chain (a perpetual total) is read again too. Returns the new head.
    // `signer`, when given, signs instead of the station's key (the treasury's certificates), which is then
    // neither loaded nor registered.
    Head append(const QString& chain, const QString& kind, const Subject& subject,
                const std::function<Body(const Head& previous)>& body, const Signer* signer = nullptr);
    Head append(const QString& chain, const QString& kind, const Subject& subject, const Body& body,
                const Signer* signer = nullptr);
    // The chain's last committed event, read from the database.
    Head head(const QString& chain);
    // The station's key (loaded or made at first use); registers it in the database at the first event.
    const StationKey& key();
    // Whether this station's key has signed a closing in this database (its fingerprint is printed once).
    bool keyHasClosed();
    // Why no money may be recorded in this database (the journal's own objects are missing, switched off or
    // altered); empty when it is sound. Read once per attachment.
    QString refusal();
    // Forgets what it knows of the database (after a restore replaced it, or the attachment was made again).
    void forget();

    static void setKeyPath(const QString& path); // tests, and the command line's --chave
    static QString keyPath();
    // Tests of older formats' vectors write in them; everything else writes formatVersion.
    static void setWriteFormat(int format);

private:
    int receiptsBefore(const BatchKey& batch, const QString& eventKind, const Subject& subject);
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The whole event rows of a chain, in order (the verifier and tests read them).
QList<Event> readChain(Database& db, const QString& chain);
// Every chain's name.
QStringList chains(Database& db);

} // namespace orv::journal
