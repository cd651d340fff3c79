#pragma once

// The key a station signs its journal events with, kept in a file only its user can read.
//
// File format 2 (text, lines ending in "\n"):
//   ORV-CAIXA chave da estacao 2
//   semente=<64 hex digits>     the Ed25519 seed
//   publica=<64 hex digits>     the public key the seed gives
//   soma=<64 hex digits>        BLAKE2b-256 of the lines above, as written
// Format 1 held the header "ORV-CAIXA chave da estacao 1" and the seed's line alone; such a file is read and
// rewritten in format 2 once, in one rename.

#include <QByteArray>
#include <QString>

#include <functional>
#include <stdexcept>

namespace orv::journal {

class KeyError : public std::runtime_error
{
public:
    explicit KeyError(const QString& message);
    QString message() const { return QString::fromUtf8(what()); }
};

// What signs an event: its key's id as the event names it, and a signature of the event's hash.
class Signer
{
public:
    virtual ~Signer() = default;
    virtual QString id() const = 0;
    virtual QString signHex(const QString& hashHex) const = 0;
};

class StationKey final : public Signer
{
public:
    // ORV_CAIXA_CHAVE names the file; otherwise "orv-caixa/estacao.chave" in the user's data folder.
    static QString defaultPath();
    // Loads the key, or makes it when no file is there (madeNow() then says so); a file that exists but
    // cannot be read, or does not match its own checksum and public key, is an error naming the path and
    // why: a key is never silently replaced.
    static StationKey loadOrCreate(const QString& path);

    QString id() const override { return m_id; }
    QString fingerprint() const;
    QByteArray publicKey() const { return m_public; }
    QString signHex(const QString& hashHex) const override;
    // This call made the file: the station had no key there before.
    bool madeNow() const { return m_madeNow; }

private:
    QByteArray m_secret; // 64 bytes
    QByteArray m_public; // 32 bytes
    QString m_id;
    bool m_madeNow = false;
};

// Told when a station key is made anew (the text for the person at the station). Without one set, the text
// goes to standard error.
using KeyNotice = std::function<void(const QString& text)>;
void setKeyNotice(KeyNotice notice);

} // namespace orv::journal
