/*
 * Checks a database's event journal against the rows it describes and reports each discrepancy as
 * a finding, with Portuguese text for the reader. Verifier::run reads the global chain and
 * registers the keys its CHAVE events carry. For each batch chain in the period it then checks
 * numbering, hash links and signatures, and replays the events into expected row images that are
 * compared with the stored receipts, paid values, PIX payments, drawer counts, summaries and batch
 * row. Afterwards it checks the global chain's restores, citations and perpetual totals, the
 * batches with no chain, and any seals file and checkpoint files named in the options. Every
 * finding passes through add, which drops those about batches outside the desk or dates asked, and
 * chains are cached in m_chains and read again when stations appended to them during the check.
 */
#include "data/JournalVerifier.h"

#include "common/Format.h"
#include "data/Checkpoints.h"
#include "data/Journal.h"
#include "data/JournalTrust.h"
#include "data/JournalBaseline.h"
#include "data/JournalReplay.h"
#include "data/JournalObjects.h"
#include "data/SchemaVersions.h"

#include <QFile>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QTimeZone>

#include <algorithm>
#include <functional>
#include <tuple>
#include <utility>

using namespace Qt::StringLiterals;

namespace orv::journal {

namespace {

// Schema version from which a database has the journal: run, journalStart and createdWithJournal
// compare recorded versions against it.
constexpr int journalVersion = 3;

// An absent field gives nullopt; otherwise the result is whatever Money::parse makes of the
// canonical text.
std::optional<Money> moneyOf(const std::optional<QString>& canonical)
{
    return canonical ? Money::parse(*canonical) : std::nullopt;
}

// A missing amount prints as "~", the mark checkRestore and checkCitation also read as no value.
QString moneyText(const std::optional<Money>& value)
{
    return value ? formatGrouped(*value) : u"~"_s;
}

// A canonical value as a reader of the findings takes it: a text with its escapes undone, still quoted.
QString shown(const QString& canonical)
{
    // Values that are not quoted texts, such as numbers or "~", pass through as they are.
    return canonical.startsWith(u'"') ? unquoted(canonical).prepend(u'"').append(u'"') : canonical;
}

// "column é A no banco e B no diário" for each column where the row and the image differ.
QStringList differences(const Row& row, const Section& image, const QStringList& columns, const QString& stored,
                        const QString& described)
{
    QStringList differing;
    for (const QString& column : columns) {
        // A column the image lacks is compared, and shown, as "(ausente)", so it appears among the
        // differences.
        const QString value = canonicalValue(row.value(column));
        const QString imaged = image.value(column).value_or(u"(ausente)"_s);
        if (value != imaged)
            differing << u"%1 é %2 %3 e %4 %5"_s.arg(column, shown(value), stored, shown(imaged), described);
    }
    return differing;
}

// The global chain's events are named as global; any other chain is taken as a batch chain.
QString eventText(const QString& chain, int number)
{
    return chain == globalChain ? u"evento global %1"_s.arg(number)
                                : u"evento %1 da cadeia do lote"_s.arg(number);
}

// What the replay compares of one table: a batch's rows, each keyed by its sequence.
struct Table
{
    // SQL table name, also matched against Excess::table in reportExcess to pick the Table.
    QString name;
    QString prefix;   // of the batch's key columns: cla_caixa, cla_operador, cla_data
    QString sequence; // the key's last column
    QStringList columns;
    QString what; // how a line names the row: "lançamento 3"
    // Finding kinds compareImages uses: a row that differs from its image, an image whose row is
    // gone, and a covered row with no event.
    QString changed, missing, withoutEvent;
};

// Function-local statics are built once on first use; reportExcess compares their names, so each
// call must return the same object.
const Table& receiptTable()
{
    static const Table table{u"caixa_lancamentos"_s, u"cla"_s, u"cla_sequencia"_s, receiptColumns(),
                             u"lançamento %1"_s, finding::receiptChanged, finding::receiptMissing,
                             finding::receiptWithoutEvent};
    return table;
}

const Table& paidTable()
{
    static const Table table{u"caixa_pagtos"_s, u"cap"_s, u"cap_sequencia"_s, paidColumns(),
                             u"valores pagos do lançamento %1"_s, finding::paidChanged, finding::paidMissing,
                             finding::paidWithoutEvent};
    return table;
}

const Table& pixTable()
{
    static const Table table{u"caixa_pix"_s, u"cpx"_s, u"cpx_sequencia"_s, pixColumns(),
                             u"pagamento PIX do lançamento %1"_s, finding::pixChanged, finding::pixMissing,
                             finding::pixWithoutEvent};
    return table;
}

using replay::Images;

// One chain as read from the journal: batch is empty for the global chain, and byNumber maps an
// event number to its index in events.
struct ChainState
{
    QString name;
    std::optional<BatchKey> batch;
    QList<Event> events;
    QHash<int, qsizetype> byNumber;
    // The pointer refers into events, so it is valid only until read replaces that chain's events.
    const Event* eventNumbered(int number) const
    {
        const auto it = byNumber.find(number);
        return it == byNumber.end() ? nullptr : &events[*it];
    }
};

// Holds one verification: m_result collects the findings, m_keys and m_trust are filled by
// registerKeys before any signature is checked, and m_chains caches every chain read so far.
class Verifier
{
public:
    Verifier(Database& db, const VerifyOptions& options) : m_db(db), m_options(options) {}
    Verification run();

private:
    bool inScope(const BatchKey& batch) const;
    void add(const QString& kind, const std::optional<BatchKey>& batch, std::optional<int> sequence,
             const QString& chain, int event, const QString& text);
    void add(const QString& kind, const Event& event, const QString& text);
    QString about(const Event& event) const;
    void registerKeys(const QList<Event>& global);
    void checkChain(const ChainState& chain);
    void replay(const ChainState& chain);
    void compareImages(const BatchKey& batch, const Table& table, const Images& expected,
                       const std::function<bool(int)>& covered, replay::SummaryTally* tally = nullptr);
    void reportExcess(const BatchKey& batch, const replay::Excess& excess);
    void checkClosing(const ChainState& chain);
    void checkCounts(const BatchKey& batch, const QList<Event>& events, bool begunInJournal);
    void checkSummary(const BatchKey& batch, const replay::SummaryTally& tally);
    bool createdWithJournal();
    std::optional<bool> baselineCovers(const BatchKey& batch);
    void checkBaseline(const ChainState& chain);
    void checkGlobal(const ChainState& global);
    void checkRestore(const ChainState& global, const Event& restore, const Event* before);
    void checkCitation(const ChainState& global, const Event& e);
    // What the closings checked so far left: each desk's perpetual total, each batch chain's last sealed total.
    struct ClosedTotals
    {
        // Keyed by desk; value() for a desk not closed yet gives a default Money, against which
        // its first closing is compared.
        QHash<int, Money> perpetual;
        // Keyed by batch chain name: what that batch's previous closing sealed as total_lote.
        QMap<QString, Money> sealed;
    };
    void checkPerpetualTotal(const ChainState& global, const Event& closing, ClosedTotals& totals);
    void batchesWithoutChain(const QSet<QString>& chained);
    void checkHeads();
    void checkCheckpoints();
    void read(ChainState& chain);
    ChainState& chainOf(const BatchKey& batch);
    bool unchanged(const ChainState& chain);
    QDateTime journalStart(const ChainState& global);
    void checkClaimedBeforeJournal();
    void checkObjects(int version);

    Database& m_db;
    // Desk and date bounds used by inScope, the trust, seals and checkpoint files, and the
    // progress callback.
    VerifyOptions m_options;
    // Findings are appended only through add; run truncates them when a batch is checked again.
    Verification m_result;
    QHash<QString, QByteArray> m_keys; // key id -> public key
    // Emplaced by registerKeys; checkChain, checkCheckpoints and run dereference it, so
    // registerKeys must run before them.
    std::optional<KeyTrust> m_trust;
    // The global chain is stored under globalChain; batch chains are added lazily by chainOf and
    // removed by run to force a new read.
    QMap<QString, ChainState> m_chains;
    // Set by run from whether CAIXA_PIX exists; when false, no PIX rows are compared or listed.
    bool m_pixTable = false; // a database from before PIX has none
};

// Capitalises the first letter of batchText for the start of a finding, for example "caixa 1, ..."
// becomes "Caixa 1, ...".
QString describe(const BatchKey& batch)
{
    QString text = batchText(batch);
    text[0] = text[0].toUpper();
    return text;
}

// An unset desk or an invalid bound leaves that side open; both date bounds are inclusive.
bool Verifier::inScope(const BatchKey& batch) const
{
    if (m_options.desk && batch.desk != *m_options.desk)
        return false;
    if (m_options.from.isValid() && batch.date < m_options.from)
        return false;
    if (m_options.to.isValid() && batch.date > m_options.to)
        return false;
    return true;
}

void Verifier::add(const QString& kind, const std::optional<BatchKey>& batch, std::optional<int> sequence,
                   const QString& chain, int event, const QString& text)
{
    // A finding tied to no batch is kept whatever the scope; one about a batch outside the desk or
    // dates asked is dropped here, which lets checks run over every batch yet report only those
    // asked.
    if (batch && !inScope(*batch))
        return;
    m_result.findings.append(Finding{kind, batch, sequence, chain, event, text});
}

// Builds the prefix of an event's finding, for example "Caixa 1, operador 2, lote de ..., evento 5
// da cadeia do lote (KIND, instant), lançamento 3"; the receipt is named only for batch chain
// events.
QString Verifier::about(const Event& event) const
{
    const std::optional<BatchKey> batch = batchOfChain(event.chain);
    QString text = batch ? describe(*batch) + u", "_s + eventText(event.chain, event.number)
                         : u"Cadeia global, "_s + eventText(event.chain, event.number);
    text += u" ("_s + event.kind + u", "_s + instantText(event.instant) + u')';
    if (event.sequence && batch)
        text += u", lançamento %1"_s.arg(*event.sequence);
    return text;
}

// About one event: its batch and receipt (a global event's batch is the one its columns name).
void Verifier::add(const QString& kind, const Event& event, const QString& text)
{
    // An event of a batch chain takes that chain's batch and its own sequence; a global event
    // takes the batch from its columns and no sequence.
    const std::optional<BatchKey> batch = batchOfChain(event.chain);
    add(kind, batch ? batch : event.batch, batch ? event.sequence : std::nullopt, event.chain, event.number, text);
}

// A key counts once the event that registers it holds: its own text, hash and signature by itself. Whether
// the treasury vouches for it is told apart (the treasury's key given, or only the one its events carry).
void Verifier::registerKeys(const QList<Event>& global)
{
    // Stays empty when no trust file is given or reading it fails, and KeyTrust is then built
    // without the treasury key.
    QByteArray trusted;
    if (!m_options.trustFile.isEmpty()) {
        try {
            trusted = readTreasuryPublicKey(m_options.trustFile);
        } catch (const KeyError& e) {
            // The failure is reported once without a batch, and the check carries on with keys
            // only self-verified.
            add(finding::trustFile, std::nullopt, std::nullopt, {}, 0,
                e.message() + u" As chaves não foram conferidas com a chave do tesouro."_s);
        }
    }
    // The trust book sees the whole global chain together with the treasury key, and its
    // certificate problems are reported against their events.
    m_trust.emplace(global, trusted);
    for (const TrustBook::Problem& p : m_trust->problems())
        add(finding::invalidCertificate, p.event, about(p.event) + u": "_s + p.text + u'.');
    for (const Event& e : global) {
        // Only readable CHAVE events can register a key.
        if (e.kind != kind::key || !e.problem.isEmpty())
            continue;
        // The public key is the hex text of chave_publica, unquoted; a missing field gives an
        // empty key, which then fails the checks below.
        const QByteArray publicKey =
            QByteArray::fromHex(unquoted(e.field(u"chave_publica"_s).value_or(QString())).toLatin1());
        // A key counts only when the event's text still has its stored hash, the key id derived
        // from the key is the one the event names, and the event's signature verifies with that
        // key; otherwise the key is left out without a finding here.
        if (hashHex(e.content.toUtf8()) != e.hash || keyIdOf(publicKey) != e.keyId ||
            !signatureValid(publicKey, e.hash, e.signature))
            continue;
        // A later event with the same key id replaces the earlier key.
        m_keys.insert(e.keyId, publicKey);
        m_trust->registered(e.keyId, publicKey, unquoted(e.field(u"estacao"_s).value_or(QString())));
    }
}

void Verifier::checkChain(const ChainState& chain)
{
    // Numbering starts at 1, and each event sets the number expected next, so after a gap the
    // count resumes from the event found.
    const Event* previous = nullptr;
    int expected = 1;
    for (const Event& e : chain.events) {
        // For example, events 1, 2 and 5 give at event 5 "faltam os eventos 3 a 4"; only one
        // finding is made for the gap and the link of that event is not checked.
        if (e.number != expected) {
            const QString missing =
                e.number == expected + 1
                    ? u"falta o evento %1 da cadeia (removido do diário)"_s.arg(expected)
                    : u"faltam os eventos %1 a %2 da cadeia (removidos do diário)"_s.arg(expected).arg(e.number - 1);
            add(finding::gap, e, about(e) + u": "_s + missing + u'.');
        } else if (previous && e.previous != previous->hash) {
            add(finding::link, e,
                about(e) + u": o evento não cita o hash do evento anterior (%1…, o anterior tem %2…)."_s.arg(
                               e.previous.left(16), previous->hash.left(16)));
        } else if (!previous && !e.previous.isEmpty()) {
            add(finding::link, e, about(e) + u": o primeiro evento da cadeia cita um anterior."_s);
        }
        expected = e.number + 1;
        previous = &e;

        // The content hash is checked even for events whose text could not be parsed.
        if (hashHex(e.content.toUtf8()) != e.hash) {
            add(finding::eventChanged, e,
                about(e) + u": o texto do evento não tem mais o hash gravado (o evento foi alterado)."_s);
        }
        // An unreadable event has no fields to compare, so the format, header and signature checks
        // are skipped for it.
        if (!e.problem.isEmpty()) {
            add(finding::unreadable, e, about(e) + u": "_s + e.problem + u'.');
            continue;
        }
        // Formats outside 1 to formatVersion cannot be read by this code, so their headers and
        // signatures are not checked.
        if (e.format < 1 || e.format > formatVersion) {
            add(finding::format, e,
                about(e) + u": formato %1 desconhecido por este programa."_s.arg(e.format));
            continue;
        }
        QStringList differing;
        // The header values from the row's columns, which headerFields turns into canonical field
        // texts to compare with the fields parsed from the event's text.
        const HeaderValues columns{e.format, e.chain, e.number, e.kind, e.instant, e.keyId, e.previous, e.batch,
                                   e.sequence};
        for (const auto& [name, column] : headerFields(columns)) {
            const QString text = e.field(name).value_or(u"(ausente)"_s);
            if (text != column)
                differing << u"%1 é %2 na coluna e %3 no texto"_s.arg(name, shown(column), shown(text));
        }
        if (!differing.isEmpty())
            add(finding::header, e,
                about(e) + u": o cabeçalho do texto difere das colunas: "_s + differing.join(u"; "_s) + u'.');
        // The treasury's own events are checked against its key when the keys are registered.
        if (isTreasuryEvent(e))
            continue;
        // A key is known only if registerKeys accepted a CHAVE event for it.
        const auto key = m_keys.constFind(e.keyId);
        if (key == m_keys.constEnd())
            add(finding::unregisteredKey, e,
                about(e) + u": assinado pela chave %1, que nenhum evento CHAVE registrou."_s.arg(e.keyId));
        else if (!signatureValid(*key, e.hash, e.signature))
            add(finding::signature, e,
                about(e) + u": a assinatura não confere com a chave %1."_s.arg(e.keyId));
        else
            m_trust->signedBy(e);
    }
    // One line per key and chain: the events the treasury does not vouch for.
    for (const KeyTrust::Untrusted& run : m_trust->takeUntrusted()) {
        const SigningKey* key = m_trust->key(run.keyId);
        const QString where = chain.batch ? describe(*chain.batch) + u", cadeia do lote"_s : u"Cadeia global"_s;
        // One event is named with its instant; a run of several gives its count and its first and
        // last events.
        const QString events =
            run.count == 1 ? u"o evento %1 (%2) assinado"_s.arg(run.firstEvent).arg(instantText(run.firstInstant))
                           : u"%1 eventos, do %2 (%3) ao %4 (%5), assinados"_s.arg(run.count)
                                 .arg(run.firstEvent)
                                 .arg(instantText(run.firstInstant))
                                 .arg(run.lastEvent)
                                 .arg(instantText(run.lastInstant));
        const QString signer = u"pela chave %1 (impressão %2, estação %3)"_s.arg(key->id, key->fingerprint,
                                                                                   key->station);
        // A revoked key names the instant of its revocation; any other untrusted key names the
        // treasury key's fingerprint it lacks a certificate from.
        if (run.revoked)
            add(finding::revokedKey, chain.batch, std::nullopt, chain.name, run.firstEvent,
                u"%1: %2 %3, revogada pelo tesouro a partir de %4."_s.arg(
                    where, events, signer, instantText(*key->revokedFrom)));
        else
            add(finding::uncertifiedKey, chain.batch, std::nullopt, chain.name, run.firstEvent,
                u"%1: %2 %3, que a chave do tesouro (impressão %4) não certificou."_s.arg(
                    where, events, signer, m_trust->trustedFingerprint()));
    }
}

void Verifier::compareImages(const BatchKey& batch, const Table& table, const Images& expected,
                             const std::function<bool(int)>& covered, replay::SummaryTally* tally)
{
    // Sequences of the rows found in the database, so that images left over afterwards are known
    // to have lost their row.
    QSet<int> seen;
    // Table, prefix and sequence column come from the fixed Table constants; the batch key itself
    // is bound as parameters.
    m_db.forEach(u"SELECT * FROM %1 WHERE %2_caixa = :p_caixa AND %2_operador = :p_operador AND %2_data = "
                 u":p_data ORDER BY %3"_s.arg(table.name, table.prefix, table.sequence),
                 batchKeyParams(batch),
                 [&](const Row& row) {
                     const int sequence = int(row.toInt(table.sequence));
                     seen.insert(sequence);
                     // The summary tally takes every receipt row of the batch, covered or not,
                     // since the stored summary sums all of them.
                     if (tally)
                         tally->add(row);
                     const auto it = expected.constFind(sequence);
                     const QString subject = describe(batch) + u", "_s + table.what.arg(sequence);
                     // A row the replay did not describe is reported only when its sequence is
                     // covered; rows stored before the journal began have no events by design.
                     if (it == expected.constEnd()) {
                         if (covered(sequence))
                             add(table.withoutEvent, batch, sequence, batchChain(batch), 0,
                                 subject + u": está no banco sem nenhum evento no diário (incluído por fora "
                                           u"do programa, ou seus eventos foram removidos)."_s);
                         return;
                     }
                     // Each expected entry pairs the image the replay left for that sequence with
                     // the event it came from, which the finding names.
                     const auto& [image, event] = *it;
                     const QStringList differing =
                         differences(row, *image, table.columns, u"no banco"_s, u"no diário"_s);
                     if (!differing.isEmpty())
                         add(table.changed, batch, sequence, event->chain, event->number,
                             subject + u": "_s + differing.join(u"; "_s) + u" ("_s +
                                 eventText(event->chain, event->number) + u", "_s + event->kind + u")."_s);
                 });
    // Images whose sequence no row had: the journal describes a row the database no longer holds.
    for (auto it = expected.constBegin(); it != expected.constEnd(); ++it) {
        if (seen.contains(it.key()))
            continue;
        const Event* event = it.value().second;
        add(table.missing, batch, it.key(), event->chain, event->number,
            describe(batch) + u", "_s + table.what.arg(it.key()) +
                u": o diário o descreve (%1, %2) e ele não está mais no banco."_s.arg(
                    eventText(event->chain, event->number), event->kind));
    }
}

void Verifier::replay(const ChainState& chain)
{
    // Called only for batch chains, whose batch is set by chainOf.
    const BatchKey batch = *chain.batch;
    // Receipts stored before the journal are not covered: they are the first `anteriores` of the batch (none
    // when its chain begins with the opening), and so are their paid values.
    int before = 0;
    const Event* first = chain.eventNumbered(1);
    if (first && first->kind != kind::batchOpened)
        before = first->field(u"anteriores"_s).value_or(u"0"_s).toInt();
    const auto covered = [before](int sequence) { return sequence > before; };
    // The replay applies the chain's events in order and keeps, for each row, the image the events
    // leave for it.
    replay::ChainReplay replayed(covered);
    for (const Event& e : chain.events) {
        replayed.apply(e);
        // Format 1 does not sign the subject: its columns could name another batch unseen (later formats'
        // header check compares them with the text).
        if (e.problem.isEmpty() && e.format == 1 && e.batch && *e.batch != batch)
            add(finding::crossReference, batch, e.sequence, chain.name, e.number,
                about(e) + u": as colunas do evento o dão ao %1, e ele está na cadeia deste lote."_s.arg(
                               batchText(*e.batch)));
        // Nor its receipt: the row its first image describes.
        if (const std::optional<int> described = replay::sequenceDescribed(e);
            e.problem.isEmpty() && e.format == 1 && e.sequence && described && *described != *e.sequence)
            add(finding::crossReference, batch, described, chain.name, e.number,
                about(e) + u": as colunas do evento o dão ao lançamento %1, e ele descreve o lançamento %2."_s.arg(
                               QString::number(*e.sequence), QString::number(*described)));
    }
    // Events the replay could not apply to the rows it had built so far are reported each against
    // its own event.
    for (const replay::Excess& excess : replayed.excesses())
        reportExcess(batch, excess);
    // Only the receipts feed the tally; paid values and PIX payments do not enter the summary.
    replay::SummaryTally tally;
    compareImages(batch, receiptTable(), replayed.receipts(), covered, &tally);
    compareImages(batch, paidTable(), replayed.paid(), covered);
    if (m_pixTable)
        compareImages(batch, pixTable(), replayed.pix(), covered);
    checkSummary(batch, tally);

    // The batch row as the replay left it and the event that described it; without such an image
    // the batch row is not compared.
    const auto [batchImage, batchEvent] = replayed.batch();
    if (batchImage) {
        const std::optional<Row> row = m_db.queryOne(
            u"SELECT * FROM caixa_lotes WHERE clo_caixa = :p_caixa AND clo_operador = :p_operador AND "
            u"clo_data = :p_data"_s,
            batchKeyParams(batch));
        if (!row) {
            add(finding::batchMissing, batch, std::nullopt, chain.name, batchEvent->number,
                describe(batch) + u": o diário descreve o lote (%1, %2) e ele não está mais em CAIXA_LOTES."_s.arg(
                                      eventText(chain.name, batchEvent->number), batchEvent->kind));
        } else {
            const QStringList differing =
                differences(*row, *batchImage, batchColumns(), u"no banco"_s, u"no diário"_s);
            if (!differing.isEmpty())
                add(finding::batchChanged, batch, std::nullopt, chain.name, batchEvent->number,
                    describe(batch) + u": "_s + differing.join(u"; "_s) + u" ("_s +
                        eventText(chain.name, batchEvent->number) + u", "_s + batchEvent->kind + u")."_s);
        }
    }
    // The closings and drawer counts are checked after the rows, on the same chain as read.
    checkClosing(chain);
    // A chain whose event 1 is the opening was begun in the journal, so every stored count must
    // have a closing that describes it.
    checkCounts(batch, chain.events, first && first->kind == kind::batchOpened);
}

void Verifier::reportExcess(const BatchKey& batch, const replay::Excess& excess)
{
    // Any table other than paid values or PIX, including caixa_lotes, takes the receipt table,
    // whose what text is used only when a sequence is named.
    const Table& table = excess.table == paidTable().name  ? paidTable()
                         : excess.table == pixTable().name ? pixTable()
                                                           : receiptTable();
    // The batch row and an excess without a receipt are described by the batch alone.
    const QString subject = excess.table == u"caixa_lotes" || excess.sequence == 0
                                ? describe(batch)
                                : describe(batch) + u", "_s + table.what.arg(excess.sequence);
    // Only a positive sequence is passed on, so the finding is then tied to that receipt.
    add(finding::eventExceeds, batch, excess.sequence > 0 ? std::optional(excess.sequence) : std::nullopt,
        excess.event->chain, excess.event->number, subject + u": "_s + excess.text + u'.');
}

// Every closing's drawer count against the stored count of its sequence, and every stored count against the
// closings that describe it: an earlier count of a batch closed again is checked as much as its last.
void Verifier::checkCounts(const BatchKey& batch, const QList<Event>& events, bool begunInJournal)
{
    // Stored counts keyed by ccf_seq; two rows with one sequence keep the last one read.
    QMap<int, Row> stored;
    for (const Row& row : m_db.query(u"SELECT * FROM caixa_conferencia WHERE ccf_caixa = :p_caixa AND ccf_operador = "
                                     u":p_operador AND ccf_data = :p_data"_s,
                                     batchKeyParams(batch)))
        stored.insert(int(row.toInt(u"ccf_seq")), row);
    // For each count sequence, the latest closing that described it and its image, so a later
    // closing can be compared with the one before.
    QHash<int, std::pair<const Section*, const Event*>> described;
    bool closedInJournal = false;
    std::optional<int> firstDescribed;
    for (const Event& e : events) {
        if (e.kind != kind::batchClosed || !e.problem.isEmpty())
            continue;
        closedInJournal = true;
        // A closing without a count image still marks the batch as closed in the journal.
        const Section* count = e.image(u"caixa_conferencia"_s);
        if (!count)
            continue;
        // A count image without ccf_seq is taken as count 0.
        const int sequence = count->value(u"ccf_seq"_s).value_or(u"0"_s).toInt();
        if (!firstDescribed)
            firstDescribed = sequence;
        const QString subject = describe(batch) + u", conferência %1 do fechamento de %2"_s.arg(sequence).arg(
                                                      instantText(e.instant));
        // A count is made once: a later closing that describes it otherwise says it was rewritten meanwhile.
        if (const auto earlier = described.constFind(sequence); earlier != described.cend()) {
            QStringList changed;
            for (const replay::Change& c : replay::changes(*earlier->first, *count))
                changed << u"%1 de %2 para %3"_s.arg(c.column, shown(c.before), shown(c.after));
            if (!changed.isEmpty())
                add(finding::countChanged, e,
                    subject + u": o fechamento de %1 a descreveu de outro modo: "_s.arg(
                                  instantText(earlier->second->instant)) +
                        changed.join(u"; "_s) + u'.');
        }
        // The latest closing replaces the earlier one, so each closing is compared with the one
        // just before it.
        described[sequence] = {count, &e};
        const auto row = stored.constFind(sequence);
        if (row == stored.cend())
            add(finding::countChanged, e, subject + u": não está mais no banco."_s);
        else if (const QStringList counted =
                     differences(*row, *count, countColumns(), u"no banco"_s, u"no fechamento"_s);
                 !counted.isEmpty())
            add(finding::countChanged, e, subject + u": "_s + counted.join(u"; "_s) + u'.');
    }
    // Stored counts no closing described.
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        if (described.contains(it.key()))
            continue;
        // A batch begun before the journal keeps the counts of its closings before it: those below the first
        // count a closing of the journal describes (every one, while it has not been closed in the journal).
        if (!begunInJournal && (!closedInJournal || (firstDescribed && it.key() < *firstDescribed)))
            continue;
        add(finding::countWithoutEvent, batch, std::nullopt, batchChain(batch), 0,
            describe(batch) + u", conferência %1 (contado %2, esperado %3, em %4 %5): está no banco e nenhum "
                              u"fechamento do diário a descreve (incluída por fora do programa)."_s.arg(
                                  QString::number(it.key()), formatGrouped(it->toMoney(u"ccf_vr_contado")),
                                  formatGrouped(it->toMoney(u"ccf_vr_esperado")),
                                  formatDate(it->toDate(u"ccf_data_conf")), it->toString(u"ccf_hora_conf")));
    }
}

// CAIXA_RESUMO_LANCTOS is what the reports and the closing add up: its rows must be the receipts' own sums.
void Verifier::checkSummary(const BatchKey& batch, const replay::SummaryTally& tally)
{
    // The tally compares its sums with the batch's stored summary rows and gives a text per
    // difference, all joined into one finding.
    const QStringList differing = tally.differences(
        m_db.query(u"SELECT car_receita, car_movimento, car_seq_mov, car_qtdade, car_valor FROM caixa_resumo_lanctos "
                   u"WHERE car_caixa = :p_caixa AND car_operador = :p_operador AND car_data = :p_data"_s,
                   batchKeyParams(batch))
            .rows);
    if (!differing.isEmpty())
        add(finding::summaryChanged, batch, std::nullopt, batchChain(batch), 0,
            describe(batch) + u": CAIXA_RESUMO_LANCTOS não é a soma dos lançamentos: "_s + differing.join(u"; "_s) +
                u'.');
}

void Verifier::checkClosing(const ChainState& chain)
{
    const BatchKey batch = *chain.batch;
    // The global chain was read by run before any batch chain is checked.
    ChainState& global = m_chains[globalChain];
    for (const Event& e : chain.events) {
        if (e.kind != kind::batchClosed || !e.problem.isEmpty())
            continue;
        // A closing without global_numero cites event 0, which no chain has, so it is reported
        // below.
        const int number = e.field(u"global_numero"_s).value_or(u"0"_s).toInt();
        const QString hash = unquoted(e.field(u"global_hash"_s).value_or(QString()));
        const Event* cited = global.eventNumbered(number);
        // A closing made after the global chain was read cites an event read only now.
        if (!cited && !global.events.isEmpty() && number > global.events.last().number) {
            read(global);
            cited = global.eventNumbered(number);
        }
        // The cited global event must exist, have the cited hash and itself be a closing.
        if (!cited || cited->hash != hash || cited->kind != kind::batchClosed) {
            add(finding::crossReference, e,
                about(e) + u": o fechamento cita o evento global %1 (%2…), que não está na cadeia global."_s.arg(
                               number)
                               .arg(hash.left(16)));
        } else if (cited->batch != chain.batch) {
            // Its batch is named only by columns in format 1: a closing moved to another batch.
            add(finding::crossReference, e,
                about(e) + u": o fechamento cita o evento global %1, que é o fechamento de %2."_s.arg(
                               QString::number(number),
                               cited->batch ? batchText(*cited->batch) : u"nenhum lote"_s));
        } else if (cited->field(u"total_perpetuo"_s) != e.field(u"total_perpetuo"_s)) {
            add(finding::perpetualTotal, e,
                about(e) + u": total perpétuo %1 no lote e %2 no evento global %3."_s.arg(
                               moneyText(moneyOf(e.field(u"total_perpetuo"_s))),
                               moneyText(moneyOf(cited->field(u"total_perpetuo"_s))))
                               .arg(number));
        }
    }
    // A closed batch still takes corrections and paid values, which leave its totals alone: the closing that
    // stands is the last one no reopening followed.
    const Event* standing = nullptr;
    // Scans from the chain's end for the latest closing, opening or reopening: a reopening or
    // opening after the last closing leaves no closing standing, while corrections after it do
    // not. For example, open, close, correction keeps the close; open, close, reopen returns here.
    for (auto it = chain.events.crbegin(); it != chain.events.crend() && !standing; ++it) {
        if (it->kind == kind::batchReopened || it->kind == kind::batchOpened)
            return;
        if (it->kind == kind::batchClosed)
            standing = &*it;
    }
    if (!standing || !standing->problem.isEmpty())
        return;
    const Event& last = *standing;
    // Only a closing that sealed a caixa_resumo image can be compared with the batch's summary
    // now.
    const Section* sealed = last.image(u"caixa_resumo"_s);
    if (!sealed)
        return;
    // The database's own summary of the batch as it stands now; without a row nothing is compared.
    const std::optional<Row> now =
        m_db.queryOne(u"SELECT * FROM caixa_resumo(:p_caixa, :p_operador, :p_data)"_s,
                      batchKeyParams(batch));
    if (!now)
        return;
    const QStringList differing =
        differences(*now, *sealed, summaryColumns(), u"agora"_s, u"no fechamento"_s);
    if (!differing.isEmpty())
        add(finding::closingChanged, last,
            describe(batch) + u": fechado em "_s + instantText(last.instant) +
                u", teve lançamentos alterados depois do fechamento: "_s + differing.join(u"; "_s) + u'.');
}

void Verifier::read(ChainState& chain)
{
    // Replaces the chain's events and rebuilds byNumber; pointers from eventNumbered taken before
    // are no longer valid. With a repeated number, byNumber keeps the later index.
    chain.events = readChain(m_db, chain.name);
    chain.byNumber.clear();
    for (qsizetype i = 0; i < chain.events.size(); ++i)
        chain.byNumber.insert(chain.events[i].number, i);
}

ChainState& Verifier::chainOf(const BatchKey& batch)
{
    // Each chain is read at most once while it stays in m_chains; run removes an entry to have it
    // read again.
    const QString name = batchChain(batch);
    auto it = m_chains.find(name);
    if (it == m_chains.end()) {
        it = m_chains.insert(name, ChainState{name, batch, {}, {}});
        read(*it);
    }
    return *it;
}

// The chain as read still ends where the database's does: no station appended to it (or cut it) meanwhile.
bool Verifier::unchanged(const ChainState& chain)
{
    // A chain read empty is unchanged only while its head still has number 0; otherwise both the
    // last number and its hash must still be the head's.
    const Head now = m_db.journal().head(chain.name);
    return chain.events.isEmpty() ? now.number == 0
                                  : now.number == chain.events.last().number && now.hash == chain.events.last().hash;
}

// The global chain's checks, in its order: what each restore lost, the batch events' citations of their batches'
// chains, and the closings' arithmetic with the desks' perpetual totals.
void Verifier::checkGlobal(const ChainState& global)
{
    ClosedTotals totals;
    const Event* previous = nullptr;
    for (const Event& e : global.events) {
        // before is the event just ahead of this one in chain order, even when that event could
        // not be parsed.
        const Event* before = std::exchange(previous, &e);
        if (!e.problem.isEmpty())
            continue;
        // A restore is reported on its own and takes part in no citation or total.
        if (e.kind == kind::restore) {
            checkRestore(global, e, before);
            continue;
        }
        // Only openings, reopenings and closings cite a batch chain; one whose columns name no
        // batch is skipped.
        if (e.kind != kind::batchClosed && e.kind != kind::batchOpened && e.kind != kind::batchReopened)
            continue;
        if (!e.batch)
            continue;
        // Citations are checked only for batches in scope, since checking one reads its batch
        // chain.
        if (inScope(*e.batch))
            checkCitation(global, e);
        // Every closing enters the running totals, in scope or not, since each desk's perpetual
        // total carries from closing to closing; add still drops findings outside the scope.
        if (e.kind == kind::batchClosed)
            checkPerpetualTotal(global, e, totals);
    }
}

// What a restore lost: from the restored copy's newest event (or the global event before the restore) to the
// replaced database's newest, where that window meets the period asked.
void Verifier::checkRestore(const ChainState& global, const Event& restore, const Event* before)
{
    const Event& e = restore;
    // The replaced database's global head number; "~" or absence means it had no journal.
    const std::optional<QString> number = e.field(u"substituida_numero"_s);
    const std::optional<QDateTime> replacedHead = canonicalInstant(e.field(u"substituida_instante"_s));
    // The newest event of any chain, where the event names it: receipts go into the batches' chains, so the
    // global chain alone would date the loss too early.
    const std::optional<QDateTime> newestLost = canonicalInstant(e.field(u"substituida_ultimo"_s));
    const std::optional<QDateTime> newestKept = canonicalInstant(e.field(u"restaurada_ultimo"_s));
    // The newest event of any chain is preferred, and the replaced global head's instant is used
    // only when the event does not name it.
    const std::optional<QDateTime> lostTo = newestLost ? newestLost : replacedHead;
    // The loss starts at the restored copy's newest event, or, when the event does not name it, at
    // the global event that precedes the restore; with neither it starts at the journal's
    // beginning.
    std::optional<QDateTime> lostFrom = newestKept;
    if (!lostFrom && before)
        lostFrom = before->instant;
    // For example, asking from the 10th with a loss ending on the 5th gives no finding; a window
    // that ends before the period or starts after it is left out.
    if (lostTo && m_options.from.isValid() && lostTo->toLocalTime().date() < m_options.from)
        return;
    if (lostFrom && m_options.to.isValid() && lostFrom->toLocalTime().date() > m_options.to)
        return;
    const QString file = unquoted(e.field(u"arquivo"_s).value_or(QString()));
    QString text = u"Restauração da cópia de segurança %1 em %2: "_s.arg(file, instantText(e.instant));
    if (!lostTo || !number || *number == u"~") {
        text += u"o banco substituído não tinha diário; o que ele guardava não pode ser conferido."_s;
    } else {
        const QString from = lostFrom ? instantText(*lostFrom) : u"o início do diário"_s;
        text += u"perdido o que foi gravado de %1 (último evento da cópia restaurada) a %2 (último evento "
                u"do banco substituído, cuja cadeia global ia até o evento %3, %4…)."_s.arg(
                    from, instantText(*lostTo), *number,
                    unquoted(e.field(u"substituida_hash"_s).value_or(QString())).left(16));
    }
    // Reported without a batch, so add keeps it whatever desk is asked.
    add(finding::restore, std::nullopt, std::nullopt, global.name, e.number, text);
}

// A batch's opening, reopening or closing in the global chain cites its batch chain's head at that moment.
void Verifier::checkCitation(const ChainState& global, const Event& e)
{
    // chainOf reads the batch chain now if it was not read among the batches of the period.
    const BatchKey batch = *e.batch;
    const ChainState& chain = chainOf(batch);
    const int number = e.field(u"lote_numero"_s).value_or(u"0"_s).toInt();
    const QString hash = unquoted(e.field(u"lote_hash"_s).value_or(QString()));
    const Event* cited = chain.eventNumbered(number);
    // A batch begun before the journal and closed after it has no event to cite yet.
    const bool citesNothing = number == 0 && (hash.isEmpty() || hash == u"~");
    if (!citesNothing && (!cited || cited->hash != hash))
        add(finding::crossReference, batch, std::nullopt, global.name, e.number,
            describe(batch) + u": o evento global %1 (%2, %3) cita o evento %4 (%5…) da cadeia do lote, "
                              u"que não está nela."_s.arg(QString::number(e.number), e.kind,
                                                          instantText(e.instant), QString::number(number),
                                                          hash.left(16)));
}

// A closing's perpetual total is the desk's previous one, less what this batch sealed before, plus its total
// now.
void Verifier::checkPerpetualTotal(const ChainState& global, const Event& closing, ClosedTotals& totals)
{
    const Event& e = closing;
    const BatchKey batch = *e.batch;
    // All four figures come from the closing's own text.
    const std::optional<Money> total = moneyOf(e.field(u"total_lote"_s));
    const std::optional<Money> sealed = moneyOf(e.field(u"selado_anterior"_s));
    const std::optional<Money> previousTotal = moneyOf(e.field(u"total_anterior"_s));
    const std::optional<Money> result = moneyOf(e.field(u"total_perpetuo"_s));
    const QString chainName = batchChain(batch);
    const QString subject = describe(batch) + u", fechamento do evento global %1 (%2)"_s.arg(
                                                  QString::number(e.number), instantText(e.instant));
    QStringList wrong;
    if (!total || !sealed || !previousTotal || !result) {
        wrong << u"faltam totais no evento"_s;
    } else {
        // Figures changed outside the program may be beyond any amount: their sum is checked, never wrapped.
        std::optional<Money> expected = previousTotal->checkedMinus(*sealed);
        if (expected)
            expected = expected->checkedPlus(*total);
        if (expected != result)
            wrong << u"total_perpetuo %1 não é total_anterior %2 - selado_anterior %3 + total_lote %4"_s.arg(
                moneyText(result), moneyText(previousTotal), moneyText(sealed), moneyText(total));
        // The perpetual total the desk's previous closing in the global chain left.
        const Money deskBefore = totals.perpetual.value(batch.desk);
        if (*previousTotal != deskBefore)
            wrong << u"total_anterior %1, mas o fechamento anterior do caixa %2 deixou %3"_s.arg(
                moneyText(previousTotal), QString::number(batch.desk), moneyText(deskBefore));
        // What this batch's previous closing sealed, which the new perpetual total replaces by
        // this closing's total.
        const Money batchBefore = totals.sealed.value(chainName);
        if (*sealed != batchBefore)
            wrong << u"selado_anterior %1, mas o fechamento anterior deste lote selou %2"_s.arg(
                moneyText(sealed), moneyText(batchBefore));
        // The running totals take this closing's own figures even when they were wrong, so each
        // later closing is checked against what the one before it claimed; a closing missing
        // figures leaves them as they were.
        totals.perpetual[batch.desk] = *result;
        totals.sealed[chainName] = *total;
    }
    if (!wrong.isEmpty())
        add(finding::perpetualTotal, batch, std::nullopt, global.name, e.number,
            subject + u": "_s + wrong.join(u"; "_s) + u'.');
}

// A database that says it predates the journal while things made after it are there, or while heads of its
// journal left the machine, had its journal removed with the versions that recorded it.
void Verifier::checkClaimedBeforeJournal()
{
    QStringList later;
    // Tables that only later schema versions create, whose presence contradicts a version older
    // than the journal.
    for (const QString& table : {u"CAIXA_JORNAL_CHAVE"_s, u"CAIXA_PIX"_s, u"CONTROLE_MARCOS"_s, u"CAIXA_JORNAL_DDL"_s})
        if (schema::tableExists(m_db, table))
            later << table;
    if (!later.isEmpty())
        add(finding::journalMissing, std::nullopt, std::nullopt, {}, 0,
            u"O banco diz estar na versão %1, anterior ao diário de eventos, mas tem %2, de versões posteriores: "
            u"o diário e os registros de versão foram removidos."_s.arg(QString::number(m_result.schemaVersion),
                                                                       later.join(u", "_s)));
    QStringList outside;
    // Naming a seals or checkpoint file in the options is enough here: the files are not read for
    // this finding.
    if (!m_options.headsFile.isEmpty())
        outside << m_options.headsFile;
    outside << m_options.checkpointFiles;
    if (!outside.isEmpty())
        add(finding::journalMissing, std::nullopt, std::nullopt, {}, 0,
            u"O banco diz ser anterior ao diário de eventos, mas selos do seu diário saíram da máquina (%1): o "
            u"diário foi removido, ou o banco foi trocado por uma cópia anterior a ele."_s.arg(outside.join(u", "_s)));
}

// The journal's own objects as the schema made them, and every DDL statement made outside a schema step.
void Verifier::checkObjects(int version)
{
    // Problems with the journal's objects and with the DDL log are reported alike, one finding
    // each.
    const ObjectProblems problems = objectProblems(m_db, version);
    for (const QString& problem : problems.journal + problems.ddlLog)
        add(finding::journalAltered, std::nullopt, std::nullopt, {}, 0,
            u"Objetos do diário de eventos: %1."_s.arg(problem));
    // Without the DDL record there are no statements to check against the schema steps.
    if (!schema::tableExists(m_db, u"CAIXA_JORNAL_DDL"_s))
        return;
    // Only versions that have a row in versao_banco are known, so DDL naming any other step is
    // reported.
    QHash<int, QDateTime> steps; // version -> when it was recorded (the server's clock, as the DDL record's)
    m_db.forEach(u"SELECT vb_versao, vb_data FROM versao_banco"_s, {}, [&](const Row& row) {
        steps.insert(int(row.toInt(u"vb_versao")), row.value(u"vb_data").toDateTime());
    });
    m_db.forEach(u"SELECT cjd_numero, cjd_instante, cjd_usuario, cjd_evento, cjd_objeto, cjd_etapa, "
                 u"CAST(SUBSTRING(cjd_sql FROM 1 FOR 200) AS VARCHAR(200)) AS cjd_sql FROM caixa_jornal_ddl "
                 u"ORDER BY cjd_numero"_s,
                 {}, [&](const Row& row) {
                     const QString event = row.toString(u"cjd_evento").trimmed();
                     // Users and their mappings live in the server's security database, not in this one.
                     if (event.endsWith(u" USER") || event.endsWith(u" MAPPING"))
                         return;
                     const QDateTime at = row.value(u"cjd_instante").toDateTime();
                     bool isNumber = false;
                     // A step that is not a number fails isNumber and the statement is reported.
                     const int step = row.toString(u"cjd_etapa").trimmed().toInt(&isNumber);
                     // A step's DDL runs before its version row is written, and a step runs once.
                     const auto recorded = steps.constFind(step);
                     // For example, a step 7 recorded at 10:00 excuses its DDL at 09:59, while DDL
                     // for step 7 at 10:01 is reported as made outside it.
                     if (isNumber && recorded != steps.constEnd() && at <= *recorded)
                         return;
                     QString sql = row.toString(u"cjd_sql").simplified();
                     // The query keeps at most 200 characters; the finding shows at most 120, that
                     // is 117 plus "...".
                     if (sql.size() > 120)
                         sql = sql.left(117) + u"..."_s;
                     add(finding::ddlOutsideStep, std::nullopt, std::nullopt, {}, 0,
                         u"Alteração do banco fora de uma etapa do programa: %1 %2 por %3 em %4 (registro %5: %6)."_s
                             .arg(event, row.toString(u"cjd_objeto").trimmed(),
                                  row.toString(u"cjd_usuario").trimmed(), at.toString(u"dd/MM/yyyy HH:mm:ss"_s),
                                  QString::number(row.toInt(u"cjd_numero")), sql));
                 });
}

QDateTime Verifier::journalStart(const ChainState& global)
{
    // The start is the global chain's event 1 when it exists, otherwise the earliest version row
    // from the journal's version on, taken as UTC, otherwise the earliest event of the chains read
    // so far; with none, an invalid instant.
    if (const Event* first = global.eventNumbered(1))
        return first->instant;
    if (schema::tableExists(m_db, u"VERSAO_BANCO"_s)) {
        if (const std::optional<Row> row = m_db.queryOne(
                u"SELECT MIN(vb_data) AS d FROM versao_banco WHERE vb_versao >= :p_versao"_s,
                {{"p_versao", journalVersion}});
            row && !row->isNull(u"d"))
            return row->value(u"d").toDateTime().toUTC();
    }
    QDateTime earliest;
    for (const ChainState& chain : std::as_const(m_chains))
        for (const Event& e : chain.events)
            if (!earliest.isValid() || e.instant < earliest)
                earliest = e.instant;
    return earliest;
}

// A database made with the journal (its first version row is the journal's step or a later one) has no
// batch from before it: every batch must have its chain, whatever its date.
bool Verifier::createdWithJournal()
{
    // Without a version table the database is not taken as made with the journal.
    if (!schema::tableExists(m_db, u"VERSAO_BANCO"_s))
        return false;
    // The smallest version ever recorded decides: a database first recorded at the journal's
    // version or later never had a batch without it.
    const std::optional<Row> row = m_db.queryOne(u"SELECT MIN(vb_versao) AS v FROM versao_banco"_s);
    return row && !row->isNull(u"v") && row->toInt(u"v") >= journalVersion;
}

// Whether the baseline sealed when an upgrade started the journal covers a batch from before it: nullopt
// while the database has no baseline (nothing then covers such a batch), true when the baseline lists it (its
// own check compares it), false when it does not (the batch appeared after the baseline was sealed).
std::optional<bool> Verifier::baselineCovers(const BatchKey& /*batch*/)
{
    // The baseline gives each batch it sealed a chain of its own: a batch without one is not among them.
    const ChainState& global = m_chains[globalChain];
    // Returns false once the global chain has any baseline event, and nullopt when it has none;
    // the batch itself is not consulted.
    for (const Event& e : global.events)
        if (e.kind == kind::baseline)
            return false;
    return std::nullopt;
}

// The rows a chain's BASE events sealed, each as it stood then, unless an event after them describes it.
void Verifier::checkBaseline(const ChainState& chain)
{
    // A chain without BASE events has nothing to compare here.
    const std::optional<Baseline> baseline = baselineOf(chain.events);
    if (!baseline)
        return;
    const BatchKey batch = *chain.batch;
    // The last BASE event is the one the findings name as the sealing.
    const Event& sealedBy = *baseline->last;
    // Keys of the rows events after the sealing describe, in the same form as the baseline's
    // digests: "lote", or a table letter and a sequence such as "l3", "p3", "x3" or "c2".
    QSet<QString> describedLater;
    bool after = false;
    for (const Event& e : chain.events) {
        // Events are matched by address, since the baseline points into this chain's events.
        if (&e == &sealedBy) {
            after = true;
            continue;
        }
        // Only readable events after the sealing describe rows anew.
        if (!after || !e.problem.isEmpty())
            continue;
        for (const Section& section : e.sections) {
            if (section.table == u"caixa_lotes")
                describedLater << u"lote"_s;
            else if (section.table == u"caixa_lancamentos")
                describedLater << u"l"_s + section.value(u"cla_sequencia"_s).value_or(QString());
            else if (section.table == u"caixa_pagtos")
                describedLater << u"p"_s + section.value(u"cap_sequencia"_s).value_or(QString());
            else if (section.table == u"caixa_pix")
                describedLater << u"x"_s + section.value(u"cpx_sequencia"_s).value_or(QString());
            else if (section.table == u"caixa_conferencia")
                describedLater << u"c"_s + section.value(u"ccf_seq"_s).value_or(QString());
        }
    }
    const QString sealedText = u"a linha de base selada em %1 (%2)"_s.arg(instantText(sealedBy.instant),
                                                                         eventText(chain.name, sealedBy.number));
    const auto differs = [&](const QString& what, std::optional<int> sequence, const QString& how) {
        add(finding::baselineChanged, batch, sequence, chain.name, sealedBy.number,
            describe(batch) + u", "_s + what + u": "_s + how + u' ' + sealedText + u'.');
    };
    struct Sealed
    {
        QString letter, table, prefix, sequence, what;
        QStringList columns;
        bool byReceipt; // numbered like the receipts: those after `ate` are the journal's own
    };
    // Receipts, paid values and counts, with PIX inserted before the counts when the table exists.
    QList<Sealed> tables{
        {u"l"_s, u"caixa_lancamentos"_s, u"cla"_s, u"cla_sequencia"_s, u"lançamento %1"_s, receiptColumns(), true},
        {u"p"_s, u"caixa_pagtos"_s, u"cap"_s, u"cap_sequencia"_s, u"valores pagos do lançamento %1"_s, paidColumns(),
         true},
        {u"c"_s, u"caixa_conferencia"_s, u"ccf"_s, u"ccf_seq"_s, u"conferência %1"_s, countColumns(), false}};
    if (m_pixTable)
        tables.insert(2, {u"x"_s, u"caixa_pix"_s, u"cpx"_s, u"cpx_sequencia"_s, u"pagamento PIX do lançamento %1"_s,
                          pixColumns(), true});
    for (const Sealed& t : std::as_const(tables)) {
        QSet<QString> seen;
        m_db.forEach(u"SELECT * FROM %1 WHERE %2_caixa = :p_caixa AND %2_operador = :p_operador AND %2_data = "
                     u":p_data"_s.arg(t.table, t.prefix),
                     batchKeyParams(batch), [&](const Row& row) {
                         const int n = int(row.toInt(t.sequence));
                         const QString key = t.letter + QString::number(n);
                         seen << key;
                         // A row described later is compared by the replay instead, and a
                         // receipt-numbered row past upTo was written under the journal, so
                         // neither is held to the baseline.
                         if (describedLater.contains(key) || (t.byReceipt && n > baseline->upTo))
                             return;
                         const auto digest = baseline->digests.constFind(key);
                         // A count missing from the baseline is left to checkCounts; a
                         // receipt-numbered row up to upTo should have been sealed, so it is
                         // reported.
                         if (digest == baseline->digests.constEnd()) {
                             if (t.byReceipt)
                                 differs(t.what.arg(n), n, u"está no banco e não estava em"_s);
                         } else if (rowDigest(t.table, row, t.columns) != *digest) {
                             differs(t.what.arg(n), n, u"não é mais o que selou"_s);
                         }
                     });
        // Digests of this table whose row is gone; the digit test keeps "lote" from being read as
        // an "l" key.
        for (auto it = baseline->digests.constBegin(); it != baseline->digests.constEnd(); ++it) {
            if (!it.key().startsWith(t.letter) || !it.key().at(1).isDigit() || seen.contains(it.key()) ||
                describedLater.contains(it.key()))
                continue;
            const int n = it.key().mid(1).toInt();
            differs(t.what.arg(n), n, u"não está mais no banco; estava em"_s);
        }
    }
    // The batch row is held to its digest only when the baseline sealed one and no later event
    // describes it.
    if (const auto digest = baseline->digests.constFind(u"lote"_s);
        digest != baseline->digests.constEnd() && !describedLater.contains(u"lote"_s)) {
        const std::optional<Row> row =
            m_db.queryOne(u"SELECT * FROM caixa_lotes WHERE clo_caixa = :p_caixa AND clo_operador = :p_operador "
                          u"AND clo_data = :p_data"_s,
                          batchKeyParams(batch));
        if (!row)
            differs(u"o lote"_s, std::nullopt, u"não está mais em CAIXA_LOTES; estava em"_s);
        else if (rowDigest(u"caixa_lotes"_s, *row, batchColumns()) != *digest)
            differs(u"o lote"_s, std::nullopt, u"não é mais o que selou"_s);
    }
}

// Every batch of the period with no chain at all. In a database made with the journal none of its rows has
// the event it needs, whatever its date; in one upgraded to it, neither has a batch opened after the journal
// began, and one from before it is left to the baseline. The summary rows of each are its receipts' sums all
// the same.
void Verifier::batchesWithoutChain(const QSet<QString>& chained)
{
    // In a database made with the journal, every batch without a chain is reported, whatever its
    // date.
    const bool everyBatch = createdWithJournal();
    // Otherwise the journal's start is needed to tell batches after it from those before it, and
    // without one nothing is checked.
    if (!everyBatch && !m_result.since.isValid())
        return;
    const QDateTime startLocal = m_result.since.toLocalTime();
    // One entry per chain name, so a batch found in several tables is checked once.
    QMap<QString, std::pair<BatchKey, QString>> batches; // chain name -> batch, opening time
    // Batches out of scope or with a chain are passed over; only caixa_lotes rows give the opening
    // time, which stays empty for a batch found only in the other tables.
    const auto consider = [&](const Row& row, const QString& prefix, bool hasTime) {
        const BatchKey batch{int(row.toInt(prefix + u"_caixa"_s)), int(row.toInt(prefix + u"_operador"_s)),
                             row.toDate(prefix + u"_data"_s)};
        if (!inScope(batch) || chained.contains(batchChain(batch)))
            return;
        auto& entry = batches[batchChain(batch)];
        entry.first = batch;
        if (hasTime)
            entry.second = row.toString(u"clo_hora"_s).trimmed();
    };
    // The period asked, by each table's batch date.
    const auto period = [&](const QString& column) {
        // The date bounds become named parameters that match the bounds list built below.
        QString where = u" WHERE 1 = 1"_s;
        if (m_options.from.isValid())
            where += u" AND %1 >= :p_desde"_s.arg(column);
        if (m_options.to.isValid())
            where += u" AND %1 <= :p_ate"_s.arg(column);
        return where;
    };
    Params bounds;
    if (m_options.from.isValid())
        bounds << Param("p_desde", m_options.from);
    if (m_options.to.isValid())
        bounds << Param("p_ate", m_options.to);
    m_db.forEach(u"SELECT clo_caixa, clo_operador, clo_data, clo_hora FROM caixa_lotes"_s + period(u"clo_data"_s),
                 bounds, [&](const Row& row) { consider(row, u"clo"_s, true); });
    // Any row of a batch makes it one: receipts, their summary, paid values, PIX payments, drawer counts.
    QList<std::pair<QString, QString>> tables{{u"caixa_lancamentos"_s, u"cla"_s},
                                              {u"caixa_resumo_lanctos"_s, u"car"_s},
                                              {u"caixa_pagtos"_s, u"cap"_s},
                                              {u"caixa_conferencia"_s, u"ccf"_s}};
    if (m_pixTable)
        tables.append({u"caixa_pix"_s, u"cpx"_s});
    for (const auto& [table, prefix] : std::as_const(tables))
        m_db.forEach(u"SELECT DISTINCT %1_caixa, %1_operador, %1_data FROM %2"_s.arg(prefix, table) +
                         period(prefix + u"_data"_s),
                     bounds, [&](const Row& row) { consider(row, prefix, false); });
    // For example, with the journal begun at 14:30:15.500 local time, a batch of that day opened
    // at 14:30:15 counts as after the start and one opened at 14:00 does not; a batch of that day
    // with no opening time counts as before it.
    for (const auto& [batch, opened] : std::as_const(batches)) {
        bool afterStart = everyBatch;
        if (!afterStart && batch.date > startLocal.date()) {
            afterStart = true;
        } else if (!afterStart && batch.date == startLocal.date()) {
            // A batch of the journal's first day opened before it is not the journal's.
            const QTime time = QTime::fromString(opened, u"HH:mm:ss"_s);
            afterStart = time.isValid() && time >= startLocal.time().addMSecs(-startLocal.time().msec());
        }
        // Only batches before the journal's start ask the baseline.
        const std::optional<bool> baseline = afterStart ? std::nullopt : baselineCovers(batch);
        // A batch before the start with no baseline in the journal is not reported, but its
        // summary rows are still checked against its receipts.
        if (!afterStart && baseline != false) {
            replay::SummaryTally tally;
            m_db.forEach(u"SELECT cla_receita, cla_movimento, cla_vr_total FROM caixa_lancamentos WHERE cla_caixa = "
                         u":p_caixa AND cla_operador = :p_operador AND cla_data = :p_data"_s,
                         batchKeyParams(batch), [&](const Row& row) { tally.add(row); });
            checkSummary(batch, tally);
            continue;
        }
        // Opened by a station since the chains were listed: it has its chain now.
        if (m_db.journal().head(batchChain(batch)).number > 0)
            continue;
        // The text gives the reason chosen above: made with the journal, opened after the start,
        // or before the start yet outside the baseline.
        add(finding::batchWithoutEvent, batch, std::nullopt, batchChain(batch), 0,
            describe(batch) +
                (everyBatch   ? u": o banco foi criado com o diário e este lote não tem nenhum evento nele."_s
                 : afterStart ? u": aberto depois do início do diário e sem nenhum evento nele."_s
                              : u": anterior ao diário, fora da linha de base selada no início dele, e sem nenhum "
                                u"evento nele."_s));
        // Every sequence counts as covered and nothing is expected, so each stored row is reported
        // as having no event.
        const auto all = [](int) { return true; };
        replay::SummaryTally tally;
        compareImages(batch, receiptTable(), {}, all, &tally);
        compareImages(batch, paidTable(), {}, all);
        if (m_pixTable)
            compareImages(batch, pixTable(), {}, all);
        checkSummary(batch, tally);
        // Begun in the journal for this purpose, so every stored count is reported as described by
        // no closing.
        checkCounts(batch, {}, true);
    }
}

// The seals file beside the daily log: a line per closing, "... CX 001 OP 002 LOTE 01/12/2026 EVENTO 7 SELO
// <16 hex> TOTAL 158,00" (the key's lines are passed over). Each seal must be a batch closing's head in the
// database, with the desk's perpetual total printed beside it.
void Verifier::checkHeads()
{
    QFile file(m_options.headsFile);
    // A seals file that cannot be opened is one finding, and no line is checked.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        add(finding::headsFile, std::nullopt, std::nullopt, {}, 0,
            u"O arquivo de selos %1 não pôde ser lido: %2."_s.arg(m_options.headsFile, file.errorString()));
        return;
    }
    struct Closing
    {
        QString chain;
        int number;
        std::optional<Money> perpetual;
    };
    // Every batch chain's closing in the database, in scope or not, keyed by the first 16 hex
    // digits of its hash in upper case; two closings with one prefix keep the last read.
    QHash<QString, Closing> closings; // first 16 hex digits, upper case
    m_db.forEach(u"SELECT cj_cadeia, cj_numero, cj_hash, cj_conteudo FROM caixa_jornal WHERE cj_tipo = :p_tipo "
                 u"AND cj_cadeia <> :p_global"_s,
                 {{"p_tipo", kind::batchClosed}, {"p_global", globalChain}}, [&](const Row& row) {
                     Event e;
                     e.content = row.toString(u"cj_conteudo");
                     // Only the content is parsed, to read the perpetual total printed beside the
                     // seal.
                     parseContent(e);
                     closings.insert(row.toString(u"cj_hash").trimmed().left(16).toUpper(),
                                     Closing{row.toString(u"cj_cadeia"), int(row.toInt(u"cj_numero")),
                                             moneyOf(e.field(u"total_perpetuo"_s))});
                 });
    // Compiled once; the total is a grouped amount with a comma and two decimals, possibly
    // negative.
    static const QRegularExpression seal(
        u"CX +([0-9]+) +OP +([0-9]+) +LOTE +([0-9/]{10}) +EVENTO +([0-9]+) +SELO +([0-9A-Fa-f]{16}) +TOTAL "
        u"+(-?[0-9.]+,[0-9]{2})"_s);
    int lineNumber = 0;
    while (!file.atEnd()) {
        // Lines are read as Latin-1 and trimmed before matching.
        const QString line = QString::fromLatin1(file.readLine()).trimmed();
        ++lineNumber;
        const QRegularExpressionMatch m = seal.match(line);
        // Lines that are not a closing's seal, such as the key's, are passed over.
        if (!m.hasMatch())
            continue;
        const BatchKey batch{m.captured(1).toInt(), m.captured(2).toInt(), parseDate(m.captured(3))};
        const QString head = m.captured(5).toUpper();
        const std::optional<Money> total = parseMoney(m.captured(6));
        const QString closingText = u"o fechamento do %1 (evento %2, selo %3, total perpétuo %4)"_s.arg(
            batchText(batch), m.captured(4), head, moneyText(total));
        const QString where = u"Arquivo de selos, linha %1: "_s.arg(lineNumber);
        const auto closing = closings.constFind(head);
        // The seal must be a known closing's hash prefix, of the chain of the batch the line names
        // and with the same event number as printed.
        if (closing == closings.constEnd() || closing->chain != batchChain(batch) ||
            QString::number(closing->number) != m.captured(4)) {
            add(finding::headUnknown, batch, std::nullopt, batchChain(batch), m.captured(4).toInt(),
                where + closingText + u" não está no diário do banco: esse fechamento se perdeu."_s);
            continue;
        }
        // A missing or unreadable total on either side compares as empty.
        if (total != closing->perpetual)
            add(finding::headTotal, batch, std::nullopt, closing->chain, closing->number,
                where + closingText + u": o diário diz total perpétuo %1."_s.arg(moneyText(closing->perpetual)));
    }
}

// Every MARCO's cited heads are still in their chains, and the global chain still passes through every
// checkpoint that left the machine, signed by a key the journal registered.
void Verifier::checkCheckpoints()
{
    ChainState& global = m_chains[globalChain];
    for (const Event& e : std::as_const(global.events)) {
        if (e.kind != kind::checkpoint || !e.problem.isEmpty())
            continue;
        for (const Section& s : e.sections) {
            // Only the sections citing a chain's head are checked; other sections of the
            // checkpoint are ignored.
            if (s.table != citedTable)
                continue;
            const QString chainName = unquoted(s.value(u"cadeia"_s).value_or(QString()));
            const std::optional<BatchKey> batch = batchOfChain(chainName);
            // Citations of the global chain and of batches outside scope are skipped.
            if (!batch || !inScope(*batch))
                continue;
            const int number = s.value(u"numero"_s).value_or(u"0"_s).toInt();
            const QString hash = unquoted(s.value(u"hash"_s).value_or(QString()));
            // chainOf reads the batch chain if it was not read yet.
            const Event* cited = chainOf(*batch).eventNumbered(number);
            if (!cited || cited->hash != hash)
                add(finding::checkpointCitation, *batch, std::nullopt, global.name, e.number,
                    describe(*batch) +
                        u": o marco do evento global %1 (%2) cita o evento %3 (%4…) da cadeia do "
                        u"lote, que não está mais nela: o que foi gravado até o marco foi removido "
                        u"ou trocado."_s.arg(QString::number(e.number), instantText(e.instant),
                                             QString::number(number), hash.left(16)));
        }
    }
    if (m_options.checkpointFiles.isEmpty())
        return;
    QList<Checkpoint> checkpoints;
    try {
        // An unreadable checkpoint file gives one finding, and no checkpoint from the files is
        // checked.
        checkpoints = readCheckpointFiles(m_options.checkpointFiles);
    } catch (const CheckpointFileError& error) {
        add(finding::checkpointsFile, std::nullopt, std::nullopt, {}, 0, error.message());
        return;
    }
    for (const Checkpoint& c : std::as_const(checkpoints)) {
        // A station may have written past the chain as it was read.
        if (!global.events.isEmpty() && c.number > global.events.last().number)
            read(global);
        const Event* at = global.eventNumbered(c.number);
        const QString what = u"%1: marco do %2%3"_s.arg(
            c.source, c.shortText(),
            c.instant.isValid() ? u", feito em "_s + instantText(c.instant) : QString());
        // A typed checkpoint carries only the start of the hash, which the event's hash must begin
        // with; any other must match the whole hash.
        if (!at || !(c.typed ? at->hash.startsWith(c.hash) : at->hash == c.hash)) {
            add(finding::checkpointLost, std::nullopt, std::nullopt, global.name, c.number,
                what +
                    (at ? u": o evento global %1 do diário tem outro hash (%2…); a cadeia global foi "
                          u"reescrita depois do marco."_s.arg(c.number)
                              .arg(at->hash.left(16).toUpper())
                        : u": a cadeia global não tem mais esse evento (ela vai até o evento %1); o que foi "
                          u"gravado até o marco foi removido."_s.arg(
                              global.events.isEmpty() ? 0 : global.events.last().number)));
        }
        // A typed checkpoint has no signatures to check.
        if (c.typed)
            continue;
        QStringList refused;
        bool signedByKnownKey = false;
        // One signature suffices when its key was registered, it verifies, and the treasury
        // vouches for that key at the checkpoint's instant; every refused signature's reason is
        // kept for the finding.
        for (const CheckpointSignature& s : c.signatures) {
            const auto key = m_keys.constFind(s.keyId);
            if (key == m_keys.constEnd())
                refused << u"a chave %1 não foi registrada por nenhum evento CHAVE"_s.arg(s.keyId);
            else if (!checkpointSignatureValid(c, s, *key))
                refused << u"a assinatura da chave %1 não confere"_s.arg(s.keyId);
            else if (!m_trust->vouchesFor(*key, c.instant))
                refused << u"a chave %1 não tem certificado do tesouro válido nesse instante"_s.arg(s.keyId);
            else
                signedByKnownKey = true;
        }
        if (!signedByKnownKey)
            add(finding::checkpointSignature, std::nullopt, std::nullopt, global.name, c.number,
                what + u": "_s + (refused.isEmpty() ? u"não tem assinatura"_s : refused.join(u"; "_s)) +
                    u'.');
    }
}

Verification Verifier::run()
{
    const schema::Version version = schema::readVersion(m_db);
    m_result.schemaVersion = version.version;
    // Without the journal table, a version that should have it means the journal was removed,
    // while an older version only gets the checks for signs of a journal.
    if (!schema::tableExists(m_db, u"CAIXA_JORNAL"_s)) {
        if (version.version >= journalVersion) {
            m_result.coverage = Coverage::Missing;
            m_result.coverageText = u"O banco está na versão %1, que tem o diário de eventos, e a tabela "
                                    u"CAIXA_JORNAL não existe."_s.arg(version.version);
            add(finding::journalMissing, std::nullopt, std::nullopt, {}, 0,
                u"O diário de eventos (CAIXA_JORNAL) não existe, embora o banco esteja na versão %1, que o tem: "
                u"nada do que foi gravado pode ser conferido."_s.arg(version.version));
        } else {
            m_result.coverage = Coverage::BeforeJournal;
            m_result.coverageText = u"O banco está na versão %1, anterior ao diário de eventos: não há o que "
                                    u"verificar."_s.arg(version.version);
            checkClaimedBeforeJournal();
        }
        return m_result;
    }
    // The journal's objects and the DDL record are checked before any chain is read.
    checkObjects(version.version);

    m_pixTable = schema::tableExists(m_db, u"CAIXA_PIX"_s);
    ChainState& global = m_chains[globalChain];
    global.name = globalChain;
    // The global chain is read and its keys registered first, since every signature check, batch
    // chains included, needs the registered keys.
    read(global);
    registerKeys(global.events);

    QStringList names = chains(m_db);
    names.removeAll(globalChain);
    QList<BatchKey> batches;
    QSet<QString> chained;
    // Names that are not batch chains are skipped; chained holds every batch chain, in scope or
    // not, so batchesWithoutChain passes over each of them.
    for (const QString& name : std::as_const(names)) {
        const std::optional<BatchKey> batch = batchOfChain(name);
        if (!batch)
            continue;
        chained.insert(name);
        if (inScope(*batch))
            batches.append(*batch);
    }
    // Batches are checked in order of date, then desk, then operator.
    std::sort(batches.begin(), batches.end(), [](const BatchKey& a, const BatchKey& b) {
        return std::tie(a.date, a.desk, a.operatorCode) < std::tie(b.date, b.desk, b.operatorCode);
    });

    m_result.since = journalStart(global);
    m_result.coverageText = m_result.since.isValid()
                                ? u"verificação cobre desde "_s + instantText(m_result.since)
                                : u"verificação cobre desde o primeiro evento do diário (nenhum ainda)"_s;
    m_result.coverageText +=
        m_trust->checked()
            ? u"; as chaves que assinaram foram conferidas com a chave do tesouro (impressão %1)"_s.arg(
                  m_trust->trustedFingerprint())
            : u"; as chaves que assinaram NÃO foram conferidas com a chave do tesouro"_s;
    m_result.keysChecked = m_trust->checked();

    // The global chain is checked first, and its untrusted runs are reported with it.
    checkChain(global);
    m_result.chains = 1;
    m_result.events = int(global.events.size());
    const int total = int(batches.size());
    int done = 0;
    if (m_options.progress)
        m_options.progress(0, total);
    for (const BatchKey& batch : std::as_const(batches)) {
        // Stations may record while the check runs: a batch whose chain moved meanwhile is read and checked
        // again, so that its rows and events are compared as of one moment.
        for (int attempt = 1;; ++attempt) {
            const qsizetype found = m_result.findings.size();
            const ChainState& chain = chainOf(batch);
            checkChain(chain);
            replay(chain);
            checkBaseline(chain);
            if (unchanged(chain) || attempt == 5) {
                ++m_result.chains;
                m_result.events += int(chain.events.size());
                break;
            }
            m_result.findings.resize(found);
            const QString name = chain.name;
            m_chains.remove(name);
        }
        if (m_options.progress)
            m_options.progress(++done, total);
    }
    // Runs after the batches, so the chains it cites are mostly already read.
    checkGlobal(global);
    // chained was built from the names listed at the start of the check.
    batchesWithoutChain(chained);
    if (!m_options.headsFile.isEmpty())
        checkHeads();
    checkCheckpoints();
    m_result.keys = m_trust->keys();
    return m_result;
}

} // namespace

QString batchText(const BatchKey& batch)
{
    // For example "caixa 1, operador 2, lote de " followed by the batch date as formatDate writes
    // it.
    return u"caixa %1, operador %2, lote de %3"_s.arg(batch.desk).arg(batch.operatorCode).arg(formatDate(batch.date));
}

QString instantText(const QDateTime& utc)
{
    // The instant is taken as UTC and printed in the machine's local time.
    return utc.toLocalTime().toString(u"dd/MM/yyyy HH:mm:ss"_s);
}

Verification verify(Database& db, const VerifyOptions& options)
{
    // A new Verifier for each call, so no state carries from one verification to the next.
    return Verifier(db, options).run();
}

} // namespace orv::journal
