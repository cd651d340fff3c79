#pragma once

// Heads that leave the machine. A MARCO event on the global chain cites the head of every batch chain not
// yet cited by a later global event, so the global head commits to every event of every chain; a checkpoint
// is that global head signed by the station's key, in a text others can keep (the seals file, an e-mail to
// the internal control, a slip), so a journal cut back or rewritten later no longer passes through it.
//
// A checkpoint's text (UTF-8, lines ending in "\n"):
//   orv-caixa 12345678000199 ORV.FDB           origin: the organization's CNPJ digits, the database's file
//   1234                                       the global chain's event number
//   <64 hex digits>                            that event's hash
//   2026-12-14T11:30:01Z                       when the checkpoint was made (UTC)
//                                              a blank line
//   — 0123456789abcdef <base64>                one line per signature: key id, Ed25519 signature
// The signature is the key's signature of the BLAKE2b-256 (hex) of the four lines above the blank one, as
// the journal's events are signed. A seal typed from a slip is an event number and the first hex digits of
// its hash ("MARCO 1234 0123456789ABCDEF", or the two figures alone), with no signature.
//
// The MARCO event's body: one "@cadeia" section per chain cited, with cadeia=, numero=, hash=.

#include "data/Database.h"
#include "data/Journal.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

namespace orv::journal {

namespace kind {
inline const QString checkpoint = QStringLiteral("MARCO");
} // namespace kind

inline const QString citedTable = QStringLiteral("cadeia");

struct CheckpointSignature
{
    QString keyId;
    QByteArray signature; // 64 bytes
};

struct Checkpoint
{
    QString origin;
    int number = 0;
    QString hash;      // lower-case hex: 64 digits, or the prefix a typed seal gives
    QDateTime instant; // UTC; invalid for a typed seal
    QList<CheckpointSignature> signatures;
    bool typed = false; // a seal typed from a slip: number and hash prefix only
    QString source;     // where it was read: "SELOS.txt, linha 12"

    // The four lines a signature covers.
    QString signedText() const;
    // The whole checkpoint: the signed lines, a blank line, the signature lines.
    QString text() const;
    // "evento global 1234 (0123456789ABCDEF…)"
    QString shortText() const;
};

// "orv-caixa <CNPJ digits> <database file name>": the CNPJ of CONTROLE's row 1 ("sem-cnpj" when it has
// none), the database's file name without its folder or server.
QString checkpointOrigin(Database& db);

// The global head signed now by the station's key.
Checkpoint signCheckpoint(const StationKey& key, const QString& origin, const Head& global,
                          const QDateTime& utc);
// Whether the signature is the public key's over the checkpoint's signed text.
bool checkpointSignatureValid(const Checkpoint& checkpoint, const CheckpointSignature& signature,
                              const QByteArray& publicKey);

// Every checkpoint and typed seal a text holds (a seals file, a message, a mailbox, a file of seals typed
// from slips): the text as it stands, and the parts of e-mail messages decoded (quoted-printable, base64).
QList<Checkpoint> parseCheckpoints(const QByteArray& data, const QString& sourceName);

class CheckpointFileError : public std::runtime_error
{
public:
    explicit CheckpointFileError(const QString& message);
    QString message() const { return QString::fromUtf8(what()); }
};

// The checkpoints of files and folders (a folder: its .eml files), each once, by event number. Throws
// CheckpointFileError with a reason in Portuguese when a path cannot be read or holds no checkpoint.
QList<Checkpoint> readCheckpointFiles(const QStringList& paths);

// The closings' seal lines of a seals file ("... CX 001 OP 002 LOTE 01/12/2026 EVENTO 7 SELO <16 hex>
// TOTAL 158,00"): whether a text holds at least one.
bool holdsSealLine(const QByteArray& data);

// The interval and the internal control's address (CONTROLE_MARCOS row 1); defaults when the table or the
// row is missing.
struct CheckpointSettings
{
    int intervalMinutes = 5;
    QString email; // empty: no e-mail
};
CheckpointSettings readCheckpointSettings(Database& db);
void saveCheckpointSettings(Database& db, const CheckpointSettings& settings);

// Appends a MARCO citing the heads of `chains` (batch chains; duplicates and the global chain are passed
// over) and of every open batch, except those the global chain's recent events already cite at their head.
// Commits it on its own. Returns the MARCO's head, or nullopt when there was nothing to cite (and nothing
// was written) unless `always` (a restore: the MARCO, citing nothing, makes the head this key's to sign).
// Nothing on a database without the journal.
std::optional<Head> appendCheckpointEvent(Database& db, const QStringList& chains, bool always = false);

} // namespace orv::journal
