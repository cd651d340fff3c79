#pragma once

// The treasury's key and the certificates it signs. The treasury's Ed25519 key pair stays with the
// administrator: its private key sealed by a passphrase, its public key given to whoever verifies. Station
// keys count because the treasury certified them, never because they registered themselves.
//
// Sealed private key, file format 1 (text, lines ending in "\n"):
//   ORV-CAIXA chave do tesouro 1
//   kdf=argon2id13
//   operacoes=3                  crypto_pwhash's opslimit
//   memoria=268435456            its memlimit, in bytes
//   sal=<32 hex digits>          random
//   nonce=<48 hex digits>        random
//   cifrada=<96 hex digits>      crypto_secretbox_easy of the 32-byte seed, keyed by the passphrase's hash
//   publica=<64 hex digits>      the public key
//   soma=<64 hex digits>         BLAKE2b-256 of the lines above, as written: a damaged file is told apart
//                                from a wrong passphrase
// Public key, file format 1:
//   ORV-CAIXA chave publica do tesouro 1
//   publica=<64 hex digits>
//   impressao=XXXX XXXX XXXX XXXX XXXX XXXX XXXX XXXX
//
// Events the treasury signs (global chain, cj_chave = the treasury key's id):
//   CERTIFICADO  impressao= (the station key's fingerprint), chave_publica= (hex, ~ while no CHAVE event
//                registered it), estacao=, tesouro_publica= (hex), tesouro_impressao=
//                The station key counts from its first event on.
//   REVOGACAO    impressao=, chave_publica=, a_partir= (UTC, "2026-12-14T11:30:01.000Z"), tesouro_publica=,
//                tesouro_impressao=: events the key signs at or after that instant no longer count.

#include "data/Database.h"
#include "data/Journal.h"
#include "data/StationKey.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace orv::journal {

namespace kind {
inline const QString certificate = QStringLiteral("CERTIFICADO");
inline const QString revocation = QStringLiteral("REVOGACAO");
} // namespace kind

bool isTreasuryEvent(const Event& event);

// Argon2id's cost, written in the file so that it can be opened with the cost it was sealed with.
struct SealCost
{
    quint64 operations;
    quint64 memory;
    static SealCost standard(); // crypto_pwhash's "moderate" limits
};

// The treasury's private key, open in memory for as long as the object lives (then wiped).
class TreasuryKey final : public Signer
{
public:
    ~TreasuryKey() override;
    TreasuryKey(const TreasuryKey&) = delete;
    TreasuryKey& operator=(const TreasuryKey&) = delete;

    // Makes a key pair: `path` the sealed private key (mode 0600), `path`.pub the public key. Refuses (a
    // KeyError naming the path) when either file exists. Returns the public key.
    static QByteArray create(const QString& path, const QByteArray& passphrase,
                             const SealCost& cost = SealCost::standard());
    // Opens the sealed key; a KeyError names the path and why (damaged, not such a file, wrong passphrase).
    static std::unique_ptr<TreasuryKey> open(const QString& path, const QByteArray& passphrase);

    QString id() const override;
    QString signHex(const QString& hashHex) const override;
    QByteArray publicKey() const { return m_public; }
    QString fingerprint() const { return fingerprintOf(m_public); }

private:
    TreasuryKey() = default;
    unsigned char m_secret[64] = {};
    QByteArray m_public;
};

// The public key of a treasury public key file (FILE.pub); a KeyError names the path and why.
QByteArray readTreasuryPublicKey(const QString& path);

// "7849ac30 4968..." typed any way (spaces, case) as the printed form "7849 AC30 ...", or empty when it is
// not 32 hexadecimal digits.
QString normalizedFingerprint(const QString& typed);

// What the treasury's events of a global chain say. With a trusted treasury key, only events that key signed
// count; without one, each event counts when it holds against the key it carries.
class TrustBook
{
public:
    TrustBook(const QList<Event>& global, const QByteArray& trustedTreasury);

    // A treasury event that does not hold: not signed by the trusted key (or the one it carries), or not
    // saying what a certificate or revocation says.
    struct Problem
    {
        Event event;
        QString text;
    };
    const QList<Problem>& problems() const { return m_problems; }

    // The fingerprint of the treasury key certifying the station key with this fingerprint; empty when none.
    QString certifiedBy(const QString& fingerprint) const;
    // From when the key no longer counts (its earliest revocation); nullopt when never revoked.
    std::optional<QDateTime> revokedFrom(const QString& fingerprint) const;

private:
    QHash<QString, QString> m_certified; // station fingerprint -> treasury fingerprint
    QHash<QString, QDateTime> m_revoked; // station fingerprint -> UTC
    QList<Problem> m_problems;
};

// A key that signed events, as verify lists it.
struct SigningKey
{
    QString id;
    QString fingerprint; // empty for a key no CHAVE event registered
    QString station;     // as its CHAVE event names it
    QString certifiedBy; // the certifying treasury key's fingerprint; empty when none
    std::optional<QDateTime> revokedFrom;
    QString firstChain, lastChain;
    int firstEvent = 0, lastEvent = 0;
    QDateTime firstInstant, lastInstant; // UTC
};

// "chave ID (impressão F, estação S): certificada pela chave do tesouro T; do evento ... ao evento ...", as
// verify lists a key; `checked`: the certificate was checked against the treasury's key given.
QString signingKeyText(const SigningKey& key, bool checked);

// The verifier's view of the keys: which registered key signed what, and whether the treasury vouches for it
// at each event.
class KeyTrust
{
public:
    // `trustedTreasury` empty: certificates are checked only against the key they carry, and no event is
    // refused for its key.
    KeyTrust(const QList<Event>& global, const QByteArray& trustedTreasury);

    bool checked() const { return !m_trusted.isEmpty(); }
    QString trustedFingerprint() const;
    const QList<TrustBook::Problem>& problems() const { return m_book.problems(); }

    // A station key a CHAVE event registers.
    void registered(const QString& id, const QByteArray& publicKey, const QString& station);
    // An event whose signature by a registered station key holds.
    void signedBy(const Event& event);

    // Whether the treasury vouches for a station key at an instant (always, when no treasury key was given):
    // for what is signed outside the chains, such as a checkpoint.
    bool vouchesFor(const QByteArray& publicKey, const QDateTime& instant) const;

    // The events of one chain that the treasury does not vouch for, one run per key and reason.
    struct Untrusted
    {
        QString keyId;
        bool revoked = false; // else never certified
        int count = 0;
        int firstEvent = 0, lastEvent = 0;
        QDateTime firstInstant, lastInstant;
    };
    // Those gathered since the last call, in the order their keys first appeared.
    QList<Untrusted> takeUntrusted();

    QList<SigningKey> keys() const;
    const SigningKey* key(const QString& id) const;

private:
    TrustBook m_book;
    QByteArray m_trusted;
    QHash<QString, SigningKey> m_keys;
    QStringList m_order;
    QList<Untrusted> m_untrusted;
};

// Appends to the global chain, signed by the treasury and committed, a certificate of the station key with
// `fingerprint` (its public key and station taken from its CHAVE event when one registered it; a `station`
// given wins), or its revocation from `from` on.
Head certifyStation(Database& db, const TreasuryKey& treasury, const QString& fingerprint,
                    const QString& station = {});
Head revokeStation(Database& db, const TreasuryKey& treasury, const QString& fingerprint,
                   const QDateTime& from);

// The fingerprint of the treasury key certifying the station key `keyId` in this database, as the events
// carry it (a printout states it; only verify --trust proves it); empty when none, or revoked by now.
QString certifyingTreasury(Database& db, const QString& keyId);

// The id of the last key that `station` registered other than `keyId`, in canonical form; "~" when none.
QString previousKeyOf(Database& db, const QString& station, const QString& keyId);

// The registered public key with that fingerprint and the station its CHAVE event names; nullopt when none.
struct RegisteredKey
{
    QByteArray publicKey;
    QString station;
};
std::optional<RegisteredKey> registeredKey(Database& db, const QString& fingerprint);

} // namespace orv::journal
