// station-user: the database users stations attach as, each holding one of the program's roles, made on the
// server with the owner's credentials (which never go into a station's file).

#include "admin/AdminCommands.h"

#include "data/DatabaseAccount.h"
#include "data/ServerUsers.h"
#include "data/StationConfig.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace orv::admin {

namespace {

const QString command = u"station-user"_s;

struct Owner
{
    QString user;
    QString password;
};

// Two lines, the owner's user then password: from --owner-file, which only its owner may read, or from
// standard input.
std::optional<Owner> readOwner(const CommandLine& line, AdminIo& io)
{
    // An empty --owner-file value selects standard input instead, which is read as two lines.
    const QString path = line.value(u"owner-file"_s);
    QStringList lines;
    if (!path.isEmpty()) {
        struct stat info = {};
        // stat follows symbolic links, so a link to a regular file passes; a folder, a device or a
        // missing path is refused before anything is read.
        if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode)) {
            io.err << command << ": " << path << " não é um arquivo." << Qt::endl;
            return std::nullopt;
        }
        // Any group or other permission bit refuses the file: mode 0600 passes, 0640 fails on the
        // group read bit and 0604 on the other read bit.
        if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
            io.err << command << ": O arquivo " << path
                   << " pode ser lido por outros usuários desta máquina; deixe-o só para o dono (chmod 600)."
                   << Qt::endl;
            return std::nullopt;
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            io.err << command << ": Não foi possível ler " << path << "." << Qt::endl;
            return std::nullopt;
        }
        // Lines after the second are ignored.
        lines = QString::fromUtf8(file.readAll()).split(u'\n');
    } else {
        lines << io.in.readLine() << io.in.readLine();
    }
    // The user is trimmed but the password keeps its spaces; lines.value returns an empty string
    // for a missing line, so a file with only one line gives an empty password and is refused
    // below.
    Owner owner{lines.value(0).trimmed(), lines.value(1)};
    // A file saved with CRLF line ends leaves "\r" on the password after splitting on "\n"; only
    // that one character is removed.
    if (owner.password.endsWith(u'\r'))
        owner.password.chop(1);
    if (owner.user.isEmpty() || owner.password.isEmpty()) {
        io.err << command << ": Faltam o usuário e a senha do proprietário do banco de dados (duas linhas, "
               << (path.isEmpty() ? u"na entrada padrão"_s : u"em "_s + path) << ")." << Qt::endl;
        return std::nullopt;
    }
    return owner;
}

// Srp keeps any password; this one goes only into the station's file, scrambled, and nobody types it.
QString newPassword()
{
    // 57 characters: the upper and lower case letters and the digits 2 to 9, leaving out I, O, l,
    // 0 and 1.
    static const QString alphabet = u"ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789"_s;
    QString password;
    // 24 draws from the system generator; bounded(57) gives an index from 0 to 56.
    for (int i = 0; i < 24; ++i)
        password += alphabet[QRandomGenerator::system()->bounded(int(alphabet.size()))];
    return password;
}

// A name that goes into DDL as it is: letters, digits and "_", starting with a letter.
QString userName(const CommandLine& line)
{
    static const QRegularExpression valid(
        QRegularExpression::anchoredPattern(u"[A-Za-z][A-Za-z0-9_]{0,30}"_s));
    // Upper-cased before the check, so "caixa_01" becomes "CAIXA_01" and matches; the pattern
    // allows one letter plus up to 30 more characters, 31 in all.
    const QString name = line.argument(1).toUpper();
    // Checked before the pattern, which would also reject an empty name, so the message says what
    // is missing.
    if (name.isEmpty())
        line.fail(u"Falta o nome do usuário de estação."_s);
    if (!valid.match(name).hasMatch())
        line.fail(
            u"O nome do usuário de estação tem de começar por uma letra e ter só letras, algarismos e _ "
            u"(até 31)."_s);
    // These two names pass the pattern and are refused here.
    if (name == u"SYSDBA"_s || name == u"PUBLIC"_s)
        line.fail(u"%1 não pode ser um usuário de estação."_s.arg(name));
    return name;
}

// Holds the owner's connection: grants and revokes run as SQL through m_db, while adding, changing
// and removing server users goes through serverusers with m_owner.
class StationUsers
{
public:
    // `owner`: the settings `db` was attached with, which manage the server's users too.
    StationUsers(std::unique_ptr<Database> db, ConnectionSettings owner)
        : m_db(std::move(db)), m_owner(std::move(owner))
    {
    }

    // The station role the user holds in this database; empty when none.
    QString roleOf(const QString& user)
    {
        // Only grants of the two station roles count; FIRST 1 returns a single one when a user
        // holds both.
        const auto row =
            m_db->queryOne(u"SELECT FIRST 1 TRIM(rdb$relation_name) AS papel FROM rdb$user_privileges "
                           u"WHERE rdb$privilege = 'M' AND rdb$user_type = 8 AND rdb$user = :p_usuario "
                           u"AND rdb$relation_name IN ('CAIXA_OPERADOR', 'CAIXA_SUPERVISOR')"_s,
                           {{"p_usuario", user}});
        // No row means the user holds neither station role.
        return row ? row->toString(u"papel") : QString();
    }
    // Pairs of user and role, sorted by user then role; a user holding both roles appears twice.
    QList<std::pair<QString, QString>> all()
    {
        QList<std::pair<QString, QString>> users;
        for (const Row& row :
             m_db->query(u"SELECT TRIM(rdb$user) AS usuario, TRIM(rdb$relation_name) AS papel "
                         u"FROM rdb$user_privileges WHERE rdb$privilege = 'M' AND "
                         u"rdb$user_type = 8 AND rdb$relation_name IN ('CAIXA_OPERADOR', "
                         u"'CAIXA_SUPERVISOR') ORDER BY 1, 2"_s))
            users.append({row.toString(u"usuario"), row.toString(u"papel")});
        return users;
    }
    bool exists(const QString& user)
    {
        // Looks at the server's user list, so it also finds a user that holds no station role.
        return m_db->queryOne(u"SELECT COUNT(*) AS n FROM sec$users WHERE sec$user_name = :p_usuario"_s,
                              {{"p_usuario", user}})
                   ->toInt(u"n") > 0;
    }
    // Through the service manager: a CREATE USER statement would leave the password in the record of DDL
    // statements, which a supervisor's station reads.
    void create(const QString& user, const QString& password, const QString& role)
    {
        // The server user exists before the grant; if the grant fails it is removed again so no
        // user without a role is left, and the error goes on to the caller.
        serverusers::add(m_owner, user, password);
        try {
            // Both values are spliced into the statement: user comes from userName and role from
            // roleFor.
            m_db->exec(u"GRANT %1 TO USER %2"_s.arg(role, user));
        } catch (const DatabaseError&) {
            drop(user);
            throw;
        }
    }
    void setPassword(const QString& user, const QString& password)
    {
        serverusers::setPassword(m_owner, user, password);
    }
    void drop(const QString& user) { serverusers::remove(m_owner, user); }
    void revoke(const QString& user, const QString& role)
    {
        // Only the grant goes; the server user stays until drop.
        m_db->exec(u"REVOKE %1 FROM USER %2"_s.arg(role, user));
    }

private:
    std::unique_ptr<Database> m_db;
    // Carries the owner's user and password and the RDB$ADMIN role set in stationUserCommand.
    ConnectionSettings m_owner;
};

// Maps the --role word to the program's role name; any other word, or none, ends in line.fail.
QString roleFor(const CommandLine& line)
{
    const QString given = line.value(u"role"_s);
    if (given == u"operador"_s)
        return account::operatorRole;
    if (given == u"supervisor"_s)
        return account::supervisorRole;
    line.fail(given.isEmpty() ? u"Falta a opção --role (operador ou supervisor)."_s
                              : u"--role espera operador ou supervisor."_s);
}

// The station's caixa.ini (--config) gets the user, its password and its role in one write.
int writeStation(const Invocation& inv, const QString& user, const QString& password, const QString& role,
                 AdminIo& io)
{
    // configFilePath(inv) names the file both for the write and for the message.
    StationConfig station = StationConfig::forFile(configFilePath(inv));
    station.setDatabaseAccount(user, password, role);
    io.out << "Usuário " << user << " (papel " << role << ") guardado em "
           << QFileInfo(configFilePath(inv)).absoluteFilePath() << Qt::endl;
    // The command's exit status on success.
    return 0;
}

} // namespace

int stationUserCommand(const Invocation& inv, AdminIo& io)
{
    const CommandLine line(
        inv, {.valued = {u"role"_s, u"owner-file"_s},
              .arguments = {u"a ação (add, list, remove ou password)"_s, u"o nome do usuário de estação"_s},
              .required = 1,
              .extraArguments = passwordNotOnCommandLine});
    // The action is argument 0 and the name argument 1; every check on them runs before any
    // database work.
    const QString action = line.argument(0);
    if (action != u"add"_s && action != u"list"_s && action != u"remove"_s && action != u"password"_s)
        line.fail(u"Ação desconhecida: %1 (add, list, remove ou password)."_s.arg(action));
    if (action == u"list"_s && !line.argument(1).isEmpty())
        line.fail(u"list não recebe nome."_s);
    // list takes no name; every other action needs one that passes userName.
    const QString user = action == u"list"_s ? QString() : userName(line);
    const QString role = action == u"add"_s ? roleFor(line) : QString();
    // For add, roleFor has already required --role; for the other actions it is refused here.
    if (action != u"add"_s && line.isSet(u"role"_s))
        line.fail(u"--role só vale para add."_s);

    ConnectionSettings settings = connectionSettings(inv);
    // Checked before the owner's credentials are read, so nothing is asked for a database opened
    // as a local file.
    if (!Database::isRemote(settings.database)) {
        io.err
            << command << ": O banco de dados " << settings.database
            << " é aberto pelo Firebird embarcado, que não confere senha nem papel: quem abre o arquivo tem "
               "todos os direitos sobre ele, e só as permissões do arquivo e da sua pasta (grupo orv-caixa) "
               "o protegem. Usuários de estação só valem com um servidor Firebird (veja o README.admin). "
               "Nada foi gravado."
            << Qt::endl;
        return 1;
    }
    const std::optional<Owner> owner = readOwner(line, io);
    if (!owner)
        return 1;
    // The owner's account replaces the configured connection account for this run only.
    settings.user = owner->user;
    settings.password = owner->password;
    // Managing the server's users takes the administrators' role, which the owner holds when the server's
    // administrator gave it; without it the engine answers for itself.
    settings.role = u"RDB$ADMIN"_s;
    std::unique_ptr<Database> db;
    try {
        db = Database::attach(settings);
    } catch (const DatabaseError& e) {
        io.err << command << ": " << cannotOpen(settings.database, e) << Qt::endl;
        return 1;
    }
    // An account that accountOf does not mark as owner stops here, before any change.
    const account::Account who = account::accountOf(*db);
    if (!who.owner) {
        io.err
            << command << ": " << who.user
            << " não é o proprietário do banco de dados; os usuários de estação são criados com a conta do "
               "proprietário (ou a do SYSDBA). Nada foi gravado."
            << Qt::endl;
        return 1;
    }
    // SYSDBA is skipped, and an owner already holding a role is left as it is.
    if (who.role.isEmpty() && who.user != u"SYSDBA"_s) {
        // The owner exercises the server's administrators' role only through this database's RDB$ADMIN,
        // which the owner may take for itself; without either the engine's refusal says what is missing.
        try {
            db->exec(u"GRANT RDB$ADMIN TO USER %1"_s.arg(who.user));
            // Attaching again makes the new connection carry RDB$ADMIN, and assigning db closes
            // the first one; a failure of either step is ignored, and later steps report the
            // engine's refusal.
            db = Database::attach(settings);
        } catch (const DatabaseError&) {
        }
    }
    // From here every server change uses these same settings, with the owner's account and role.
    StationUsers users(std::move(db), settings);

    try {
        if (action == u"list"_s) {
            QJsonArray list;
            for (const auto& [name, held] : users.all())
                list.append(QJsonObject{{u"user"_s, name}, {u"role"_s, held}});
            // A compact JSON array, e.g. [{"user":"CX01","role":"CAIXA_OPERADOR"}].
            io.out << QJsonDocument(list).toJson(QJsonDocument::Compact) << Qt::endl;
            return 0;
        }
        // Read once and used by every action left: add refuses when a role is held, while remove
        // and password require one.
        const QString held = users.roleOf(user);
        if (action == u"add"_s) {
            // Either a server user of that name or an existing role grant blocks add.
            if (users.exists(user) || !held.isEmpty()) {
                io.err
                    << command << ": O usuário " << user
                    << " já existe no servidor; para uma nova senha nesta estação use station-user password. "
                       "Nada foi gravado."
                    << Qt::endl;
                return 1;
            }
            const QString password = newPassword();
            // The server user and its grant exist before the station file is written.
            users.create(user, password, role);
            try {
                return writeStation(inv, user, password, role, io);
            } catch (...) {
                // Undoes create when the station file cannot be written, then rethrows; a
                // DatabaseError from here is reported below, and other exceptions go on.
                users.revoke(user, role);
                users.drop(user);
                throw;
            }
        }
        if (held.isEmpty()) {
            io.err << command << ": " << user
                   << " não é um usuário de estação deste banco de dados. Nada foi gravado." << Qt::endl;
            return 1;
        }
        if (action == u"remove"_s) {
            // The role is revoked first, while the server user still exists, and the user is
            // dropped after.
            users.revoke(user, held);
            users.drop(user);
            io.out << "Usuário " << user << " removido; a estação que o usava não se conecta mais."
                   << Qt::endl;
            return 0;
        }
        const QString password = newPassword();
        // The server password changes before the file is written; the station keeps the role it
        // holds.
        users.setPassword(user, password);
        return writeStation(inv, user, password, held, io);
    } catch (const DatabaseError& e) {
        io.err << command << ": "
               << withEngineText(u"Não foi possível administrar o usuário no servidor; nada foi gravado na "
                                 u"estação."_s,
                                 e)
               << Qt::endl;
    }
    // Reached only after a DatabaseError.
    return 1;
}

} // namespace orv::admin
