#pragma once

// Reads the journal back and sets it against the rows: every chain's links, numbering and signatures, the
// receipts, paid values, PIX payments and batches as their events last describe them, the closings and the
// desks' perpetual totals, restores, and the heads written outside the database. Each difference is a
// finding with one line in Portuguese naming the batch, the receipt and what differs.

#include "data/BatchKey.h"
#include "data/Database.h"
#include "data/JournalTrust.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace orv::journal {

struct VerifyOptions
{
    QDate from; // batch dates; invalid: no bound
    QDate to;
    std::optional<int> desk;
    QString headsFile; // the closings' seals written beside the daily log (SELOS.txt); empty: none
    QString trustFile; // the treasury's public key: keys count only when it certified them; empty: unchecked
    QStringList checkpointFiles; // heads that left the machine: seals files, mailboxes, folders of messages
    // Called as the work goes on (chains checked of the chains to check); may be empty.
    std::function<void(int done, int total)> progress;
};

// What a finding is about; the names are what the command line prints.
namespace finding {
inline const QString journalMissing = QStringLiteral("diario-ausente");
inline const QString journalAltered = QStringLiteral("diario-alterado");
inline const QString ddlOutsideStep = QStringLiteral("ddl-fora-de-etapa");
inline const QString baselineChanged = QStringLiteral("base-alterada");
inline const QString unreadable = QStringLiteral("evento-ilegivel");
inline const QString gap = QStringLiteral("cadeia-lacuna");
inline const QString link = QStringLiteral("cadeia-elo");
inline const QString eventChanged = QStringLiteral("evento-alterado");
inline const QString header = QStringLiteral("evento-cabecalho");
inline const QString format = QStringLiteral("evento-formato");
inline const QString unregisteredKey = QStringLiteral("chave-nao-registrada");
inline const QString uncertifiedKey = QStringLiteral("chave-nao-certificada");
inline const QString revokedKey = QStringLiteral("chave-revogada");
inline const QString invalidCertificate = QStringLiteral("certificado-invalido");
inline const QString trustFile = QStringLiteral("arquivo-tesouro");
inline const QString signature = QStringLiteral("assinatura-invalida");
inline const QString receiptChanged = QStringLiteral("lancamento-alterado");
inline const QString receiptMissing = QStringLiteral("lancamento-removido");
inline const QString receiptWithoutEvent = QStringLiteral("lancamento-sem-evento");
inline const QString paidChanged = QStringLiteral("pagamento-alterado");
inline const QString paidMissing = QStringLiteral("pagamento-removido");
inline const QString paidWithoutEvent = QStringLiteral("pagamento-sem-evento");
inline const QString pixChanged = QStringLiteral("pix-alterado");
inline const QString pixMissing = QStringLiteral("pix-removido");
inline const QString pixWithoutEvent = QStringLiteral("pix-sem-evento");
inline const QString batchChanged = QStringLiteral("lote-alterado");
inline const QString batchMissing = QStringLiteral("lote-removido");
inline const QString batchWithoutEvent = QStringLiteral("lote-sem-evento");
inline const QString closingChanged = QStringLiteral("fechamento-alterado");
inline const QString countChanged = QStringLiteral("conferencia-alterada");
inline const QString countWithoutEvent = QStringLiteral("conferencia-sem-evento");
inline const QString summaryChanged = QStringLiteral("resumo-alterado");
inline const QString eventExceeds = QStringLiteral("evento-excede");
inline const QString perpetualTotal = QStringLiteral("total-perpetuo");
inline const QString crossReference = QStringLiteral("referencia-cruzada");
inline const QString restore = QStringLiteral("restauracao");
inline const QString headUnknown = QStringLiteral("selo-perdido");
inline const QString headTotal = QStringLiteral("selo-total");
inline const QString headsFile = QStringLiteral("arquivo-selos");
inline const QString checkpointLost = QStringLiteral("marco-perdido");
inline const QString checkpointSignature = QStringLiteral("marco-assinatura");
inline const QString checkpointCitation = QStringLiteral("marco-citacao");
inline const QString checkpointsFile = QStringLiteral("arquivo-marcos");
} // namespace finding

struct Finding
{
    QString kind;
    std::optional<BatchKey> batch;
    std::optional<int> sequence; // the receipt (or paid values) concerned
    QString chain;               // the chain of the event concerned; empty when none
    int event = 0;               // that event's number; 0 when none
    QString text;                // one line in Portuguese
};

enum class Coverage
{
    Covered,       // the journal is there: `since` says from when
    BeforeJournal, // an older schema version: nothing was recorded, nothing to verify
    Missing        // the version says the journal should be there and it is not
};

struct Verification
{
    Coverage coverage = Coverage::Covered;
    int schemaVersion = 0;
    QDateTime since;      // UTC: the journal's first event (or the step that made it)
    QString coverageText; // "verificação cobre desde 01/12/2026 10:30:15", or why there is nothing to cover
    int chains = 0;       // read and checked
    int events = 0;
    QList<Finding> findings;
    QList<SigningKey> keys; // every key that signed an event read, in the order first met
    bool keysChecked = false; // against the treasury's key given (trustFile)
};

Verification verify(Database& db, const VerifyOptions& options = {});

// "caixa 1, operador 2, lote de 01/12/2026".
QString batchText(const BatchKey& batch);
// A moment as the station's clock shows it: "01/12/2026 10:30:15".
QString instantText(const QDateTime& utc);

} // namespace orv::journal
