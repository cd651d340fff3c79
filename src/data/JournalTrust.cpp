/*
 * Keeps the treasury's Ed25519 key and decides which station keys count. TreasuryKey::create makes
 * a random seed, seals it with crypto_secretbox under an Argon2id hash of a passphrase, and writes
 * the sealed file and a .pub file; open reverses this, checking the file's shape, checksum, cost
 * limits and that the rederived public key equals the stored one. TrustBook reads the global
 * chain's certificates and revocations once, keeping only those whose hash and treasury signature
 * hold. KeyTrust wraps it for the verifier: signedBy ignores events of any key not first passed to
 * registered, and takeUntrusted hands over and clears the runs of unvouched events. The functions
 * at the end append new treasury events and look up registrations in the database.
 */
#include "data/JournalTrust.h"

#include "common/Clock.h"
#include "data/JournalVerifier.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <functional>

#include <sodium.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace orv::journal {

namespace {

// Both headers end in a newline, so linesOf's startsWith check also covers the end of the first
// line, and a file with any other first line is refused.
const QByteArray sealedHeader = "ORV-CAIXA chave do tesouro 1\n";
const QByteArray publicHeader = "ORV-CAIXA chave publica do tesouro 1\n";

// Called first by every entry point that uses libsodium; sodium_init returns 1 when already
// initialised, which is not below zero, so repeated calls pass.
void needSodium()
{
    if (sodium_init() < 0)
        throw KeyError(u"A biblioteca de criptografia não pôde ser iniciada."_s);
}

// Only a view: the pointer is valid while `data` lives and is not changed.
const unsigned char* bytes(const QByteArray& data)
{
    return reinterpret_cast<const unsigned char*>(data.constData());
}

// A quoted text of the canonical form without its quotes (hex digits, fingerprints, station names).
QString plain(const std::optional<QString>& canonical)
{
    // An absent field and the canonical null "~" both give an empty string, so callers test
    // emptiness, not presence.
    if (!canonical || *canonical == u"~")
        return {};
    QString text = *canonical;
    // Quotes are stripped only when both ends carry one; the escaped quote is then undone before
    // the escaped backslash.
    if (text.size() >= 2 && text.startsWith(u'"') && text.endsWith(u'"'))
        text = text.mid(1, text.size() - 2);
    return text.replace(u"\\\""_s, u"\""_s).replace(u"\\\\"_s, u"\\"_s);
}

// Strips spaces, lowercases and keeps the first 16 digits: "7849 AC30 4968 ..." gives
// "7849ac304968" followed by the next four digits. certifyingTreasury compares the result with a
// key id.
QString idOfFingerprint(const QString& fingerprint)
{
    return QString(fingerprint).remove(u' ').toLower().left(16);
}

QString treasuryProblem(const QString& path, const QString& what)
{
    return u"A chave do tesouro %1 %2."_s.arg(path, what);
}

// `text` as a new file at `path` with `mode`; never over an existing one.
void writeNew(const QString& path, const QByteArray& text, mode_t mode)
{
    const QByteArray native = QFile::encodeName(path);
    // O_EXCL fails when anything, a dangling link included, already sits at the path, and
    // O_NOFOLLOW refuses a link. The fchmod that follows sets the mode exactly, since the mode
    // given to open is reduced by the umask.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0)
        throw KeyError(treasuryProblem(
            path, u"não pôde ser criada: %1"_s.arg(QString::fromLocal8Bit(std::strerror(errno)))));
    ::fchmod(fd, mode);
    // A short write or a failed fsync counts as failure; the partial file is unlinked, since
    // O_EXCL would make a retry refuse the leftover.
    const bool written =
        ::write(fd, text.constData(), size_t(text.size())) == text.size() && ::fsync(fd) == 0;
    ::close(fd);
    if (!written) {
        ::unlink(native.constData());
        throw KeyError(treasuryProblem(path, u"não pôde ser gravada"_s));
    }
}

// The soma line carries hashHex of everything before it, header included; open recomputes it over
// the text up to the last "soma=".
QByteArray withChecksum(QByteArray text)
{
    return text + "soma=" + hashHex(text).toLatin1() + '\n';
}

// The lines of a text file of ours after `header`, as name -> value; empty with `problem` set when the file
// is not one.
QHash<QByteArray, QByteArray> linesOf(const QByteArray& text, const QByteArray& header,
                                      const QList<QByteArray>& names, QString& problem)
{
    QHash<QByteArray, QByteArray> values;
    if (!text.startsWith(header)) {
        problem = u"não é um arquivo de chave do tesouro desta versão (a primeira linha difere)"_s;
        return {};
    }
    if (!text.endsWith('\n')) {
        problem = u"está danificada: o texto termina no meio de uma linha"_s;
        return {};
    }
    // The final newline is cut before splitting, so a file with N named lines gives exactly N
    // pieces; an extra or empty line changes the count.
    const QList<QByteArray> lines = text.mid(header.size()).chopped(1).split('\n');
    if (lines.size() != names.size()) {
        // The counts include the header line, so the message gives the file's real count: 9
        // expected for the eight sealed-key names.
        problem = u"está danificada: tem %1 linhas, e não %2"_s.arg(lines.size() + 1).arg(names.size() + 1);
        return {};
    }
    // Names must come in exactly the given order; a right name in the wrong place is reported as
    // damage.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray prefix = names[i] + '=';
        if (!lines[i].startsWith(prefix)) {
            problem = u"está danificada: a linha %1 não é %2"_s.arg(i + 2).arg(QString::fromLatin1(names[i]));
            return {};
        }
        values.insert(names[i], lines[i].mid(prefix.size()));
    }
    return values;
}

QByteArray readSmallFile(const QString& path)
{
    // Existence, type and size are checked before reading, each with its own message; a file over
    // 4096 bytes is refused without being read.
    const QFileInfo info(path);
    if (!info.exists())
        throw KeyError(treasuryProblem(path, u"não existe"_s));
    if (!info.isFile())
        throw KeyError(treasuryProblem(path, u"não é um arquivo comum"_s));
    if (info.size() > 4096)
        throw KeyError(treasuryProblem(path, u"não é um arquivo de chave do tesouro (grande demais)"_s));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw KeyError(treasuryProblem(path, u"não pôde ser lida: %1"_s.arg(file.errorString())));
    return file.readAll();
}

bool hexOf(const QByteArray& digits, qsizetype size, QByteArray& out)
{
    static const QRegularExpression hexDigits(u"^[0-9a-f]*$"_s);
    // Exactly 2 × size lowercase digits are demanded (toHex writes lowercase), e.g. 32 for the
    // 16-byte salt; the check runs first because QByteArray::fromHex skips invalid characters
    // instead of failing.
    if (digits.size() != size * 2 || !hexDigits.match(QString::fromLatin1(digits)).hasMatch())
        return false;
    out = QByteArray::fromHex(digits);
    return true;
}

std::optional<QDateTime> utcOf(const QString& text)
{
    // Only the exact form revokeStation writes is accepted, milliseconds and trailing Z included;
    // the parsed date and time are rebuilt as UTC so the local time zone does not shift the
    // instant.
    if (!text.endsWith(u'Z'))
        return std::nullopt;
    const QDateTime local = QDateTime::fromString(text.chopped(1), u"yyyy-MM-ddTHH:mm:ss.zzz"_s);
    if (!local.isValid())
        return std::nullopt;
    return QDateTime(local.date(), local.time(), Qt::UTC);
}

// The global chain's events of one or two kinds, in order, read without the rest of it.
QList<Event> globalEventsOf(Database& db, const QString& kind, const QString& orKind = {})
{
    QList<Event> events;
    // With one kind, both parameters carry it, so the OR matches that kind alone. Hash, key id and
    // signature are trimmed before they are compared with computed hex.
    db.forEach(
        u"SELECT cj_numero, cj_tipo, cj_conteudo, cj_hash, cj_chave, cj_assinatura FROM caixa_jornal "
        u"WHERE cj_cadeia = :p_cadeia AND (cj_tipo = :p_tipo OR cj_tipo = :p_outro) ORDER BY cj_cadeia, "
        u"cj_numero"_s,
        {{"p_cadeia", globalChain}, {"p_tipo", kind}, {"p_outro", orKind.isEmpty() ? kind : orKind}},
        [&](const Row& row) {
            Event e;
            e.chain = globalChain;
            e.number = int(row.toInt(u"cj_numero"));
            e.kind = row.toString(u"cj_tipo");
            e.content = row.toString(u"cj_conteudo");
            e.hash = row.toString(u"cj_hash").trimmed();
            e.keyId = row.toString(u"cj_chave").trimmed();
            e.signature = row.toString(u"cj_assinatura").trimmed();
            parseContent(e);
            events.append(e);
        });
    return events;
}

} // namespace

bool isTreasuryEvent(const Event& event)
{
    return event.chain == globalChain && (event.kind == kind::certificate || event.kind == kind::revocation);
}

SealCost SealCost::standard()
{
    return {crypto_pwhash_OPSLIMIT_MODERATE, crypto_pwhash_MEMLIMIT_MODERATE};
}

// ---------------------------------------------------------------------------------------------------------

TreasuryKey::~TreasuryKey()
{
    // sodium_memzero wipes the secret even though the array is never read again.
    sodium_memzero(m_secret, sizeof m_secret);
}

QString TreasuryKey::id() const
{
    return keyIdOf(m_public);
}

QString TreasuryKey::signHex(const QString& hashHexText) const
{
    // The signature covers the digest's bytes, not its hex text: a 64-digit hash is signed as 32
    // bytes, and the 64-byte signature returns as 128 hex digits.
    const QByteArray digest = QByteArray::fromHex(hashHexText.toLatin1());
    unsigned char signature[crypto_sign_BYTES];
    crypto_sign_detached(signature, nullptr, bytes(digest), quint64(digest.size()), m_secret);
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(signature), sizeof signature).toHex());
}

QByteArray TreasuryKey::create(const QString& path, const QByteArray& passphrase, const SealCost& cost)
{
    needSodium();
    const QString publicPath = path + u".pub"_s;
    // Both paths are checked before any key is made; QFileInfo::exists follows links, so isSymLink
    // also catches a dangling link.
    for (const QString& file : {path, publicPath})
        if (QFileInfo::exists(file) || QFileInfo(file).isSymLink())
            throw KeyError(
                treasuryProblem(file, u"já existe: nada foi gravado (uma chave nunca é substituída)"_s));

    // Only the 32-byte seed is sealed; the 64-byte secret key is rederived from it on open. The
    // guard wipes all three buffers on every exit, including the throws below.
    unsigned char seed[crypto_sign_SEEDBYTES];
    unsigned char secret[crypto_sign_SECRETKEYBYTES];
    unsigned char sealKey[crypto_secretbox_KEYBYTES];
    const auto wipe = qScopeGuard([&] {
        sodium_memzero(seed, sizeof seed);
        sodium_memzero(secret, sizeof secret);
        sodium_memzero(sealKey, sizeof sealKey);
    });
    QByteArray publicKey(crypto_sign_PUBLICKEYBYTES, '\0');
    randombytes_buf(seed, sizeof seed);
    crypto_sign_seed_keypair(reinterpret_cast<unsigned char*>(publicKey.data()), secret, seed);

    // A fresh random salt and nonce for each file, so the nonce is used once with this file's key.
    QByteArray salt(crypto_pwhash_SALTBYTES, '\0');
    QByteArray nonce(crypto_secretbox_NONCEBYTES, '\0');
    randombytes_buf(salt.data(), size_t(salt.size()));
    randombytes_buf(nonce.data(), size_t(nonce.size()));
    // Argon2id stretches the passphrase into the secretbox key with the chosen cost; any nonzero
    // return is reported as lack of memory.
    if (crypto_pwhash(sealKey, sizeof sealKey, passphrase.constData(), quint64(passphrase.size()),
                      bytes(salt), cost.operations, size_t(cost.memory), crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw KeyError(treasuryProblem(path, u"não pôde ser protegida: falta memória para o Argon2id"_s));
    // MAC plus seed, 16 + 32 bytes, gives the 96 hex digits of the cifrada line.
    QByteArray sealed(crypto_secretbox_MACBYTES + sizeof seed, '\0');
    crypto_secretbox_easy(reinterpret_cast<unsigned char*>(sealed.data()), seed, sizeof seed, bytes(nonce),
                          sealKey);

    // The checksum is added last, so soma is the final line, where open's name list expects it.
    const QByteArray text =
        withChecksum(sealedHeader + "kdf=argon2id13\noperacoes=" + QByteArray::number(cost.operations) +
                     "\nmemoria=" + QByteArray::number(cost.memory) + "\nsal=" + salt.toHex() + "\nnonce=" +
                     nonce.toHex() + "\ncifrada=" + sealed.toHex() + "\npublica=" + publicKey.toHex() + '\n');
    // The private file is written first with 0600; if the public one fails, the private one is
    // unlinked, so no half pair is left and a retry passes the exists check.
    writeNew(path, text, 0600);
    try {
        writeNew(publicPath,
                 publicHeader + "publica=" + publicKey.toHex() +
                     "\nimpressao=" + fingerprintOf(publicKey).toLatin1() + '\n',
                 0644);
    } catch (const KeyError&) {
        ::unlink(QFile::encodeName(path).constData());
        throw;
    }
    return publicKey;
}

std::unique_ptr<TreasuryKey> TreasuryKey::open(const QString& path, const QByteArray& passphrase)
{
    needSodium();
    const QByteArray text = readSmallFile(path);
    QString problem;
    const QHash<QByteArray, QByteArray> values =
        linesOf(text, sealedHeader,
                {"kdf", "operacoes", "memoria", "sal", "nonce", "cifrada", "publica", "soma"}, problem);
    if (!problem.isEmpty())
        throw KeyError(treasuryProblem(path, problem));
    // lastIndexOf finds the soma line, so the checksum covers the header and the seven lines above
    // exactly as written; an edited character is reported as damage before any passphrase is
    // tried.
    if (hashHex(text.left(text.lastIndexOf("soma="))) != QString::fromLatin1(values.value("soma")))
        throw KeyError(treasuryProblem(
            path, u"está danificada: a soma de verificação não confere com o conteúdo (algum caractere foi "
                  u"alterado)"_s));
    if (values.value("kdf") != "argon2id13")
        throw KeyError(treasuryProblem(path, u"usa uma derivação de senha desconhecida"_s));
    bool opsOk = false, memOk = false;
    const quint64 operations = values.value("operacoes").toULongLong(&opsOk);
    const quint64 memory = values.value("memoria").toULongLong(&memOk);
    // Limits read from the file are bounded: a file must not make the machine spend without end.
    if (!opsOk || !memOk || operations < crypto_pwhash_OPSLIMIT_MIN ||
        operations > 4 * crypto_pwhash_OPSLIMIT_SENSITIVE || memory < crypto_pwhash_MEMLIMIT_MIN ||
        memory > crypto_pwhash_MEMLIMIT_SENSITIVE)
        throw KeyError(
            treasuryProblem(path, u"está danificada: os limites do Argon2id estão fora do aceito"_s));
    // Each binary value must have its exact size, so the libsodium calls below read full buffers
    // of known length.
    QByteArray salt, nonce, sealed, publicKey;
    if (!hexOf(values.value("sal"), crypto_pwhash_SALTBYTES, salt) ||
        !hexOf(values.value("nonce"), crypto_secretbox_NONCEBYTES, nonce) ||
        !hexOf(values.value("cifrada"), crypto_secretbox_MACBYTES + crypto_sign_SEEDBYTES, sealed) ||
        !hexOf(values.value("publica"), crypto_sign_PUBLICKEYBYTES, publicKey))
        throw KeyError(treasuryProblem(path, u"está danificada: um valor não tem os algarismos esperados"_s));

    unsigned char seed[crypto_sign_SEEDBYTES];
    unsigned char sealKey[crypto_secretbox_KEYBYTES];
    const auto wipe = qScopeGuard([&] {
        sodium_memzero(seed, sizeof seed);
        sodium_memzero(sealKey, sizeof sealKey);
    });
    // The file's own cost is used, so a key sealed with any accepted cost opens.
    if (crypto_pwhash(sealKey, sizeof sealKey, passphrase.constData(), quint64(passphrase.size()),
                      bytes(salt), operations, size_t(memory), crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw KeyError(treasuryProblem(path, u"não pôde ser aberta: falta memória para o Argon2id"_s));
    // The checksum already held, so a failed MAC is reported as a wrong passphrase rather than
    // damage.
    if (crypto_secretbox_open_easy(seed, bytes(sealed), quint64(sealed.size()), bytes(nonce), sealKey) != 0)
        throw KeyError(treasuryProblem(path, u"não abre com essa frase-senha (frase-senha errada)"_s));
    // Reached through new because the constructor is private, which make_unique cannot call.
    std::unique_ptr<TreasuryKey> key(new TreasuryKey);
    key->m_public.resize(crypto_sign_PUBLICKEYBYTES);
    crypto_sign_seed_keypair(reinterpret_cast<unsigned char*>(key->m_public.data()), key->m_secret, seed);
    // A publica line that does not belong to the sealed seed is refused even when its checksum was
    // made to match.
    if (key->m_public != publicKey)
        throw KeyError(
            treasuryProblem(path, u"está danificada: a chave pública gravada não é a da chave privada"_s));
    return key;
}

QByteArray readTreasuryPublicKey(const QString& path)
{
    needSodium();
    const QByteArray text = readSmallFile(path);
    QString problem;
    // Both lines are required in order; the fingerprint line must be the key's own, so an edit to
    // either line is refused.
    const QHash<QByteArray, QByteArray> values =
        linesOf(text, publicHeader, {"publica", "impressao"}, problem);
    if (!problem.isEmpty())
        throw KeyError(treasuryProblem(path, problem));
    QByteArray publicKey;
    if (!hexOf(values.value("publica"), crypto_sign_PUBLICKEYBYTES, publicKey))
        throw KeyError(
            treasuryProblem(path, u"está danificada: a chave pública não tem 64 algarismos hexadecimais"_s));
    if (fingerprintOf(publicKey).toLatin1() != values.value("impressao"))
        throw KeyError(treasuryProblem(path, u"está danificada: a impressão não é a da chave pública"_s));
    return publicKey;
}

QString normalizedFingerprint(const QString& typed)
{
    // Spaces are removed and letters uppercased; then exactly 32 hex digits are grouped in fours:
    // "7849ac30 4968..." becomes "7849 AC30 4968 ...". Tabs or dashes make it empty.
    const QString digits = QString(typed).remove(u' ').toUpper();
    static const QRegularExpression hex32(u"^[0-9A-F]{32}$"_s);
    if (!hex32.match(digits).hasMatch())
        return {};
    QStringList groups;
    for (int i = 0; i < digits.size(); i += 4)
        groups << digits.mid(i, 4);
    return groups.join(u' ');
}

// ---------------------------------------------------------------------------------------------------------

TrustBook::TrustBook(const QList<Event>& global, const QByteArray& trustedTreasury)
{
    for (const Event& e : global) {
        // An unreadable or edited text is the chain check's to report; nothing it says counts.
        if (!isTreasuryEvent(e) || !e.problem.isEmpty() || hashHex(e.content.toUtf8()) != e.hash)
            continue;
        // A refused event is recorded with its reason, and nothing is taken from it: neither
        // certificate nor revocation.
        const auto refuse = [&](const QString& why) { m_problems.append(Problem{e, why}); };
        // The carried treasury key must decode to exactly 32 bytes; without a trusted key it is
        // the one checked, so events of any treasury key count.
        const QByteArray carried = QByteArray::fromHex(plain(e.field(u"tesouro_publica"_s)).toLatin1());
        if (carried.size() != crypto_sign_PUBLICKEYBYTES) {
            refuse(u"não traz a chave pública do tesouro que o assinou"_s);
            continue;
        }
        if (!trustedTreasury.isEmpty() && carried != trustedTreasury) {
            refuse(
                u"foi assinado por outra chave do tesouro (impressão %1), não pela chave dada (impressão %2)"_s
                    .arg(fingerprintOf(carried), fingerprintOf(trustedTreasury)));
            continue;
        }
        // The key id and the signature are both checked against the carried key, so a valid
        // signature under another cj_chave is refused too.
        if (keyIdOf(carried) != e.keyId || !signatureValid(carried, e.hash, e.signature)) {
            refuse(u"a assinatura não confere com a chave do tesouro (impressão %1)"_s.arg(
                fingerprintOf(carried)));
            continue;
        }
        // The station fingerprint must be well formed; a public key, when carried, must give that
        // fingerprint. A "~" public key turns empty through plain, which skips the match.
        const QString fingerprint = normalizedFingerprint(plain(e.field(u"impressao"_s)));
        const QString stationKey = plain(e.field(u"chave_publica"_s));
        if (fingerprint.isEmpty() || (!stationKey.isEmpty() && fingerprintOf(QByteArray::fromHex(
                                                                   stationKey.toLatin1())) != fingerprint)) {
            refuse(
                u"não diz de qual chave de estação se trata (a impressão falta ou não é a da chave pública)"_s);
            continue;
        }
        // A later certificate of the same station key replaces the earlier certifier.
        if (e.kind == kind::certificate) {
            m_certified.insert(fingerprint, fingerprintOf(carried));
            continue;
        }
        const std::optional<QDateTime> from = utcOf(plain(e.field(u"a_partir"_s)));
        if (!from) {
            refuse(u"não diz a partir de quando a chave deixa de valer"_s);
            continue;
        }
        // Revocations need no certificate; the earliest instant wins, so of two revocations the
        // key stops counting at the earlier.
        const auto known = m_revoked.constFind(fingerprint);
        if (known == m_revoked.constEnd() || *from < *known)
            m_revoked.insert(fingerprint, *from);
    }
}

QString TrustBook::certifiedBy(const QString& fingerprint) const
{
    return m_certified.value(fingerprint);
}

std::optional<QDateTime> TrustBook::revokedFrom(const QString& fingerprint) const
{
    const auto it = m_revoked.constFind(fingerprint);
    return it == m_revoked.constEnd() ? std::nullopt : std::optional(*it);
}

KeyTrust::KeyTrust(const QList<Event>& global, const QByteArray& trustedTreasury)
    : m_book(global, trustedTreasury), m_trusted(trustedTreasury)
{
}

QString KeyTrust::trustedFingerprint() const
{
    return m_trusted.isEmpty() ? QString() : fingerprintOf(m_trusted);
}

void KeyTrust::registered(const QString& id, const QByteArray& publicKey, const QString& station)
{
    // Registering an id again overwrites its fingerprint, station and trust, but keeps the first
    // and last events gathered.
    SigningKey& key = m_keys[id];
    key.id = id;
    key.fingerprint = fingerprintOf(publicKey);
    key.station = station;
    key.certifiedBy = m_book.certifiedBy(key.fingerprint);
    key.revokedFrom = m_book.revokedFrom(key.fingerprint);
}

void KeyTrust::signedBy(const Event& event)
{
    const auto found = m_keys.find(event.keyId);
    if (found == m_keys.end())
        return;
    SigningKey& key = *found;
    // A key enters m_order at its first signed event; keys() follows this order.
    if (key.firstChain.isEmpty())
        m_order << key.id;
    // First and last go by instant, not arrival: an earlier-stamped event replaces first, and on
    // equal instants last takes the later arrival.
    if (key.firstChain.isEmpty() || event.instant < key.firstInstant) {
        key.firstChain = event.chain;
        key.firstEvent = event.number;
        key.firstInstant = event.instant;
    }
    if (key.lastChain.isEmpty() || event.instant >= key.lastInstant) {
        key.lastChain = event.chain;
        key.lastEvent = event.number;
        key.lastInstant = event.instant;
    }
    // Without a trusted treasury key only the span is tracked; nothing is flagged.
    if (!checked())
        return;
    // Revocation applies from its instant on; the key's earlier events still count.
    bool revoked = key.revokedFrom && event.instant >= *key.revokedFrom;
    if (!key.certifiedBy.isEmpty() && !revoked)
        return;
    // A key never certified is told as such, revoked or not.
    revoked = revoked && !key.certifiedBy.isEmpty();
    // Runs group by key and reason over the whole window, not by adjacency: events 3, 4 and 9 of
    // one uncertified key give one run of count 3, from 3 to 9.
    for (Untrusted& run : m_untrusted) {
        if (run.keyId == key.id && run.revoked == revoked) {
            ++run.count;
            run.lastEvent = event.number;
            run.lastInstant = event.instant;
            return;
        }
    }
    m_untrusted.append(
        Untrusted{key.id, revoked, 1, event.number, event.number, event.instant, event.instant});
}

QList<KeyTrust::Untrusted> KeyTrust::takeUntrusted()
{
    // Returns and clears the runs, so what the next chain adds starts empty.
    return std::exchange(m_untrusted, {});
}

namespace {

QString keyEventText(const QString& chain, int number, const QDateTime& instant)
{
    const std::optional<BatchKey> batch = batchOfChain(chain);
    return (batch ? u"evento %1 da cadeia do %2"_s.arg(number).arg(batchText(*batch))
                  : u"evento global %1"_s.arg(number)) +
           u" ("_s + instantText(instant) + u')';
}

} // namespace

QString signingKeyText(const SigningKey& key, bool checked)
{
    // The certifier is shown even unchecked, with a note that no treasury public key was given; a
    // revocation is added in either case.
    QString certified =
        key.certifiedBy.isEmpty()
            ? u"sem certificado do tesouro"_s
            : u"certificada pela chave do tesouro %1%2"_s.arg(
                  key.certifiedBy,
                  checked ? QString() : u" (não conferida: sem a chave pública do tesouro)"_s);
    if (key.revokedFrom)
        certified += u", revogada a partir de "_s + instantText(*key.revokedFrom);
    return u"chave %1 (impressão %2, estação %3): %4; do %5 ao %6."_s.arg(
        key.id, key.fingerprint, key.station, certified,
        keyEventText(key.firstChain, key.firstEvent, key.firstInstant),
        keyEventText(key.lastChain, key.lastEvent, key.lastInstant));
}

bool KeyTrust::vouchesFor(const QByteArray& publicKey, const QDateTime& instant) const
{
    // When the instant is invalid it is not compared with the revocation, and the certificate
    // alone decides.
    if (!checked())
        return true;
    const QString fingerprint = fingerprintOf(publicKey);
    const std::optional<QDateTime> revoked = m_book.revokedFrom(fingerprint);
    return !m_book.certifiedBy(fingerprint).isEmpty() &&
           !(revoked && instant.isValid() && instant >= *revoked);
}

QList<SigningKey> KeyTrust::keys() const
{
    QList<SigningKey> list;
    // Keys registered but never seen signing are left out, since only signedBy fills m_order.
    for (const QString& id : m_order)
        list << m_keys.value(id);
    return list;
}

const SigningKey* KeyTrust::key(const QString& id) const
{
    const auto it = m_keys.constFind(id);
    // The pointer holds only until m_keys next changes.
    return it == m_keys.constEnd() ? nullptr : &*it;
}

namespace {

// The station key a treasury event is about, then `more`, then the treasury key that signs it.
Head appendTreasuryEvent(Database& db, const TreasuryKey& treasury, const QString& eventKind,
                         const QString& fingerprint,
                         const std::function<void(Body&, const std::optional<RegisteredKey>&)>& more)
{
    // Fields go in a fixed order: station fingerprint and public key (null when unregistered), the
    // caller's fields, then the treasury key and fingerprint; the treasury is passed as signer.
    const std::optional<RegisteredKey> registered = registeredKey(db, fingerprint);
    Body body;
    body.field(u"impressao"_s, fingerprint)
        .field(u"chave_publica"_s,
               registered ? SqlValue(QString::fromLatin1(registered->publicKey.toHex())) : SqlValue());
    more(body, registered);
    body.field(u"tesouro_publica"_s, QString::fromLatin1(treasury.publicKey().toHex()))
        .field(u"tesouro_impressao"_s, treasury.fingerprint());
    // The scope is committed only after append returns.
    WriteScope scope(db);
    const Head head = db.journal().append(globalChain, eventKind, {}, body, &treasury);
    scope.commit();
    return head;
}

} // namespace

Head certifyStation(Database& db, const TreasuryKey& treasury, const QString& fingerprint,
                    const QString& station)
{
    return appendTreasuryEvent(
        db, treasury, kind::certificate, fingerprint,
        [&](Body& body, const std::optional<RegisteredKey>& registered) {
            // A given station wins, then the one the CHAVE event named; with neither, estacao is
            // written null.
            const QString named = !station.isEmpty() ? station : registered ? registered->station : QString();
            body.field(u"estacao"_s, named.isEmpty() ? SqlValue() : SqlValue(named));
        });
}

Head revokeStation(Database& db, const TreasuryKey& treasury, const QString& fingerprint,
                   const QDateTime& from)
{
    const QDateTime utc = from.toUTC();
    return appendTreasuryEvent(
        db, treasury, kind::revocation, fingerprint, [&](Body& body, const std::optional<RegisteredKey>&) {
            // Written in the exact form utcOf reads back, in UTC with milliseconds and Z.
            body.rawField(u"a_partir"_s, canonicalValue(utc.toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_s) + u'Z'));
        });
}

QString certifyingTreasury(Database& db, const QString& keyId)
{
    // The book has no trusted key, so each certificate is checked only against the treasury key it
    // carries.
    const QList<Event> events = globalEventsOf(db, kind::certificate, kind::revocation);
    const TrustBook book(events, {});
    // The first certificate whose fingerprint gives keyId decides: revoked at or before now gives
    // empty, else the book's certifier, empty when the book refused it.
    for (const Event& e : events) {
        const QString fingerprint = normalizedFingerprint(plain(e.field(u"impressao"_s)));
        if (e.kind != kind::certificate || idOfFingerprint(fingerprint) != keyId)
            continue;
        if (const std::optional<QDateTime> revoked = book.revokedFrom(fingerprint);
            revoked && *revoked <= Clock::now().toUTC())
            return {};
        return book.certifiedBy(fingerprint);
    }
    return {};
}

QString previousKeyOf(Database& db, const QString& station, const QString& keyId)
{
    const QList<Event> registrations = globalEventsOf(db, kind::key);
    // Registrations are searched from newest back, with the station compared in plain form; the
    // result is canonical, and "~" is the canonical null.
    for (auto it = registrations.crbegin(); it != registrations.crend(); ++it)
        if (it->keyId != keyId && plain(it->field(u"estacao"_s)) == station)
            return canonicalValue(it->keyId);
    return u"~"_s;
}

std::optional<RegisteredKey> registeredKey(Database& db, const QString& fingerprint)
{
    // The first registration in chain order that matches and holds is returned; later ones for the
    // same fingerprint are not read.
    for (const Event& e : globalEventsOf(db, kind::key)) {
        const QByteArray publicKey = QByteArray::fromHex(plain(e.field(u"chave_publica"_s)).toLatin1());
        // Only a registration that holds: its own text, signed by the key it registers.
        if (fingerprintOf(publicKey) == fingerprint && hashHex(e.content.toUtf8()) == e.hash &&
            keyIdOf(publicKey) == e.keyId && signatureValid(publicKey, e.hash, e.signature))
            return RegisteredKey{publicKey, plain(e.field(u"estacao"_s))};
    }
    return std::nullopt;
}

} // namespace orv::journal
