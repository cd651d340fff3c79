// The treasury's key and the certificates it signs: treasury-key init makes the key pair (the private key
// sealed by a passphrase read from standard input), enroll-station certifies a station key by its
// fingerprint, revoke-station ends one from a given moment. The private key is opened only for the command's
// own event.

#include "admin/AdminCommands.h"
#include "admin/TreasuryPassphrase.h"

#include "common/Clock.h"
#include "data/Journal.h"
#include "data/JournalTrust.h"
#include "data/JournalVerifier.h"

#include <QFileInfo>

#include <optional>

using namespace Qt::StringLiterals;

namespace orv::admin {

namespace {

// The options that enroll-station and revoke-station share: the key file as an absolute path and
// the fingerprint in normalized form.
struct TreasuryCommand
{
    QString keyFile;
    QString fingerprint;
};

TreasuryCommand treasuryOptions(const CommandLine& line)
{
    // An empty normalized fingerprint is how an unreadable --fingerprint shows up.
    TreasuryCommand parsed{QFileInfo(line.required(u"treasury-key"_s)).absoluteFilePath(),
                           journal::normalizedFingerprint(line.required(u"fingerprint"_s))};
    if (parsed.fingerprint.isEmpty())
        line.fail(u"--fingerprint espera a impressão da chave da estação: 32 algarismos hexadecimais, como a "
                  u"tela ou o comprovante de fechamento a mostram (\"XXXX XXXX ...\")."_s);
    return parsed;
}

// The database the treasury's event goes into, with its journal; nullptr after saying why not.
std::unique_ptr<Database> journalDatabase(const Invocation& inv, const QString& command, AdminIo& io)
{
    const ConnectionSettings settings = connectionSettings(inv);
    // Checked before attaching, so a program that is too old never opens the database.
    if (refuseWhenProgramTooOld(settings, command, io))
        return nullptr;
    std::unique_ptr<Database> db;
    try {
        db = Database::attach(settings);
    } catch (const DatabaseError& e) {
        io.err << command << ": " << cannotOpen(settings.database, e) << Qt::endl;
        return nullptr;
    }
    // Without an active journal there is no chain for the certificate or revocation event to go
    // into.
    if (!db->journal().active()) {
        io.err << command << ": O banco de dados " << settings.database
               << " não tem o diário de eventos; atualize-o com upgrade-db." << Qt::endl;
        return nullptr;
    }
    return db;
}

// Asks the passphrase and opens the treasury's key; nullptr after saying why not.
std::unique_ptr<journal::TreasuryKey> openTreasuryKey(const QString& path, const QString& command,
                                                      AdminIo& io)
{
    // The passphrase is read before the key file is opened; an error from opening ends as a
    // message and nullptr.
    const std::unique_ptr<Passphrase> passphrase = readPassphrase(io, command, false);
    if (!passphrase)
        return nullptr;
    try {
        return journal::TreasuryKey::open(path, passphrase->bytes());
    } catch (const journal::KeyError& e) {
        io.err << command << ": " << e.message() << Qt::endl;
        return nullptr;
    }
}

// The treasury's key open and the database it writes into; nullopt after saying why not.
struct TreasuryWork
{
    std::unique_ptr<journal::TreasuryKey> treasury;
    std::unique_ptr<Database> db;
};

// Opens the key first, so the passphrase is asked and checked before the database is attached; if
// the database then fails, the opened key is released along with work.
std::optional<TreasuryWork> openTreasuryWork(const Invocation& inv, const QString& keyFile,
                                             const QString& command, AdminIo& io)
{
    TreasuryWork work{openTreasuryKey(keyFile, command, io), nullptr};
    if (!work.treasury)
        return std::nullopt;
    work.db = journalDatabase(inv, command, io);
    if (!work.db)
        return std::nullopt;
    return work;
}

} // namespace

int treasuryKeyCommand(const Invocation& inv, AdminIo& io)
{
    const CommandLine line(inv, {.valued = {u"out"_s},
                                 .arguments = {u"a ação (init)"_s},
                                 .required = 1,
                                 .extraArguments = passwordNotOnCommandLine});
    // Only "init" is accepted; the required count makes argument 0 present.
    if (line.argument(0) != u"init")
        line.fail(u"Ação desconhecida: %1 (a única é init)."_s.arg(line.argument(0)));
    const QString path = QFileInfo(line.required(u"out"_s)).absoluteFilePath();
    // Both the private file and its ".pub" must be absent; QFileInfo::exists follows links, so
    // isSymLink also catches a link whose target is missing.
    for (const QString& file : {path, path + u".pub"_s})
        if (QFileInfo::exists(file) || QFileInfo(file).isSymLink()) {
            io.err << "treasury-key: " << file
                   << " já existe; nada foi gravado (uma chave nunca é substituída)." << Qt::endl;
            return 1;
        }
    const std::unique_ptr<Passphrase> passphrase = readPassphrase(io, u"treasury-key"_s, true);
    if (!passphrase)
        return 1;
    try {
        // create writes both files and returns the public key, whose fingerprint is printed below.
        const QByteArray publicKey = journal::TreasuryKey::create(path, passphrase->bytes());
        io.out << "Chave do tesouro criada.\n"
               << "  privada, protegida pela frase-senha: " << path << "\n"
               << "  pública: " << path << ".pub\n"
               << "  impressão: " << journal::fingerprintOf(publicKey) << "\n"
               << "Guarde as duas com o administrador, fora das estações; a pública é a que verify --trust "
                  "recebe."
               << Qt::endl;
        return 0;
    } catch (const journal::KeyError& e) {
        io.err << "treasury-key: " << e.message() << Qt::endl;
        return 1;
    }
}

int enrollStationCommand(const Invocation& inv, AdminIo& io)
{
    const QString command = u"enroll-station"_s;
    const CommandLine line(inv, {.valued = {u"treasury-key"_s, u"fingerprint"_s, u"station"_s},
                                 .extraArguments = passwordNotOnCommandLine});
    const TreasuryCommand options = treasuryOptions(line);
    const std::optional<TreasuryWork> work = openTreasuryWork(inv, options.keyFile, command, io);
    if (!work)
        return 1;
    journal::TreasuryKey* const treasury = work->treasury.get();
    Database* const db = work->db.get();
    // Looked up before certifying, only to say afterwards whether the key has signed anything yet.
    const std::optional<journal::RegisteredKey> registered = journal::registeredKey(*db, options.fingerprint);
    // The fingerprint without spaces, in lower case, cut to 16 characters: "ABCD 1234 ..." becomes
    // "abcd1234...", half of its 32 hex digits.
    const QString keyId = QString(options.fingerprint).remove(u' ').toLower().left(16);
    const QList<journal::Event> global = journal::readChain(*db, journal::globalChain);
    // Built from the whole global chain and this treasury's public key, it answers both checks
    // below.
    const journal::TrustBook book(global, treasury->publicKey());
    // Revocation is checked first, so a revoked key is refused even when this treasury already
    // certified it.
    if (const std::optional<QDateTime> revoked = book.revokedFrom(options.fingerprint)) {
        io.err << command << ": A chave " << options.fingerprint << " foi revogada a partir de "
               << journal::instantText(*revoked)
               << "; uma chave revogada não volta a valer: a estação precisa de uma chave nova." << Qt::endl;
        return 1;
    }
    // Only a certificate by this same treasury key counts as done; one by a different treasury key
    // does not prevent a new certificate.
    if (book.certifiedBy(options.fingerprint) == treasury->fingerprint()) {
        io.out << "A chave " << options.fingerprint << " já está certificada por esta chave do tesouro ("
               << treasury->fingerprint() << "); nada foi gravado." << Qt::endl;
        return 0;
    }
    // Appends the certificate to the global chain; head.number is its event number there.
    const journal::Head head =
        journal::certifyStation(*db, *treasury, options.fingerprint, line.value(u"station"_s));
    io.out << "Chave de estação " << options.fingerprint << " (id " << keyId
           << ") certificada pela chave do tesouro " << treasury->fingerprint() << ": evento global "
           << head.number << '.' << Qt::endl;
    if (!registered)
        io.out << "Nenhum evento desta chave ainda: o certificado vale desde o primeiro que ela assinar."
               << Qt::endl;
    return 0;
}

int revokeStationCommand(const Invocation& inv, AdminIo& io)
{
    const QString command = u"revoke-station"_s;
    const CommandLine line(inv, {.valued = {u"treasury-key"_s, u"fingerprint"_s, u"from"_s},
                                 .extraArguments = passwordNotOnCommandLine});
    const TreasuryCommand options = treasuryOptions(line);
    // Without --from the revocation starts at the current moment.
    QDateTime from = Clock::now();
    if (line.isSet(u"from"_s)) {
        // The text is read as day/month/year hours:minutes:seconds in local time, before the
        // passphrase is asked, so a bad moment fails first.
        from = line.converted(u"from"_s, u"um momento DD/MM/AAAA HH:MM:SS"_s,
                              [](const QString& text) -> std::optional<QDateTime> {
                                  const QDateTime moment =
                                      QDateTime::fromString(text.trimmed(), u"dd/MM/yyyy HH:mm:ss"_s);
                                  return moment.isValid() ? std::optional(moment) : std::nullopt;
                              })
                   .value_or(from);
    }
    // The moment is recorded and printed in UTC.
    const QDateTime utc = from.toUTC();
    const std::optional<TreasuryWork> work = openTreasuryWork(inv, options.keyFile, command, io);
    if (!work)
        return 1;
    journal::TreasuryKey* const treasury = work->treasury.get();
    Database* const db = work->db.get();
    // No earlier certificate or revocation is checked here; the event goes straight into the
    // global chain.
    const journal::Head head = journal::revokeStation(*db, *treasury, options.fingerprint, utc);
    io.out << "Chave de estação " << options.fingerprint << " revogada a partir de "
           << journal::instantText(utc) << ": evento global " << head.number
           << ". Os eventos que ela assinar desse momento em diante não são mais aceitos por verify --trust."
           << Qt::endl;
    return 0;
}

} // namespace orv::admin
