/*
 * Keeps the program's users and groups in memory, reads them from one JSON file and writes them
 * back to it, and answers login and right-level questions. The constructor loads the file once.
 * Any read, format, checksum or consistency failure empties both lists and records a reason. After
 * that, usable() is false, every edit is refused and save() will not write. Edits change only the
 * in-memory lists and reach the disk when save() serialises everything again with a fresh
 * checksum. Names are matched after normalized(), and passwords are hashed with libsodium's
 * Argon2id string hashing after the same normalisation.
 */
#include "access/UserStore.h"

#include "common/Format.h"
#include "common/SafeFile.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <sodium.h>

#include <algorithm>
#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace orv::access {

namespace {

// Both the format name and the version must match on load or the whole file is refused, and save
// writes exactly these values.
const QString formatName = QStringLiteral("ORV-CAIXA users");
constexpr int formatVersion = 1;
// Every stored hash must start with this prefix; load refuses any other kind of stored password.
const QString hashPrefix = QStringLiteral("$argon2id$");

void initSodium()
{
    // The static is initialised on the first call only, so sodium_init runs once. A failure is
    // remembered and every later call throws again. sodium_init returns a negative value only on
    // failure, and 1 when the library was already initialised.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("a biblioteca de criptografia não pôde ser iniciada");
}

// The password's bytes are wiped when the hashing is done with them.
class PasswordBytes
{
public:
    // The password is trimmed and upper-cased before encoding, so hashing and verifying see the
    // same bytes for "abc " and "ABC".
    explicit PasswordBytes(const QString& password) : m_bytes(normalized(password).toUtf8()) {}
    // Zeroes the buffer in place before the QByteArray releases it.
    ~PasswordBytes() { sodium_memzero(m_bytes.data(), size_t(m_bytes.size())); }
    // Copying is forbidden so that no second buffer holding the password escapes the wipe.
    PasswordBytes(const PasswordBytes&) = delete;
    PasswordBytes& operator=(const PasswordBytes&) = delete;
    const char* data() const { return m_bytes.constData(); }
    unsigned long long size() const { return static_cast<unsigned long long>(m_bytes.size()); }

private:
    QByteArray m_bytes;
};

// Takes the object by value, so the checksum field is dropped from the copy only. The same
// function therefore serves save (before the field exists) and load (after it exists). The hex
// SHA-256 of the compact serialisation is compared as text, so the file's own indentation does not
// affect it.
QByteArray checksumOf(QJsonObject content)
{
    content.remove(u"checksum");
    return QCryptographicHash::hash(QJsonDocument(content).toJson(QJsonDocument::Compact),
                                    QCryptographicHash::Sha256)
        .toHex();
}

QJsonObject groupToJson(const GroupRecord& group)
{
    // Copies the map into a QJsonObject so the rights become a JSON object keyed by menu item.
    QJsonObject rights;
    for (auto it = group.rights.cbegin(); it != group.rights.cend(); ++it)
        rights.insert(it.key(), it.value());
    return {{u"name"_s, group.name}, {u"defaultLevel"_s, group.defaultLevel}, {u"rights"_s, rights}};
}

QJsonObject userToJson(const UserRecord& user)
{
    // A null limit date is written as an empty string, which userFromJson reads back as no limit.
    return {{u"name"_s, user.name},
            {u"group"_s, user.group},
            {u"administrator"_s, user.administrator},
            {u"limitDate"_s, user.limitDate.isValid() ? user.limitDate.toString(Qt::ISODate) : QString()},
            {u"passwordHash"_s, QString::fromLatin1(user.passwordHash)}};
}

bool validLevel(const QJsonValue& value)
{
    // Accepts only whole JSON numbers from 0 to maxRightLevel: 3 passes, while -1, 10, 2.5 or a
    // string are refused.
    return value.isDouble() && value.toInt(-1) >= 0 && value.toInt(-1) <= maxRightLevel &&
           value.toDouble() == value.toInt();
}

// Throws with the reason when a group entry is malformed.
GroupRecord groupFromJson(const QJsonValue& value)
{
    // A non-object entry becomes an empty object, so it fails the name test below.
    const QJsonObject object = value.toObject();
    GroupRecord group;
    group.name = object.value(u"name").toString();
    // The stored name must already be in normalized form, because lookups compare against
    // normalized keys. A name such as "caixas" or " CAIXAS" in the file could never be found, so
    // it is refused.
    if (group.name.isEmpty() || group.name != normalized(group.name))
        throw std::runtime_error("há um grupo sem nome válido");
    if (!validLevel(object.value(u"defaultLevel")))
        throw std::runtime_error("o nível padrão de um grupo está fora da faixa");
    group.defaultLevel = object.value(u"defaultLevel").toInt();
    const QJsonObject rights = object.value(u"rights").toObject();
    // An absent or non-object rights value gives an empty map, which leaves every item at
    // defaultLevel.
    for (auto it = rights.constBegin(); it != rights.constEnd(); ++it) {
        if (!validLevel(it.value()))
            throw std::runtime_error("um nível de acesso está fora da faixa");
        group.rights.insert(it.key(), it.value().toInt());
    }
    return group;
}

UserRecord userFromJson(const QJsonValue& value)
{
    const QJsonObject object = value.toObject();
    UserRecord user;
    user.name = object.value(u"name").toString();
    user.group = object.value(u"group").toString();
    user.administrator = object.value(u"administrator").toBool();
    user.passwordHash = object.value(u"passwordHash").toString().toLatin1();
    if (user.name.isEmpty() || user.name != normalized(user.name))
        throw std::runtime_error("há um usuário sem nome válido");
    // The size bound keeps room for the terminating zero that verifyPassword needs in its fixed
    // buffer of crypto_pwhash_STRBYTES.
    if (!user.passwordHash.startsWith(hashPrefix.toLatin1()) ||
        user.passwordHash.size() >= qsizetype(crypto_pwhash_STRBYTES))
        throw std::runtime_error("há uma senha guardada de um tipo desconhecido");
    const QString limit = object.value(u"limitDate").toString();
    // An empty string means no limit. An unreadable date does not refuse the file: the user is
    // kept with the flag set, and check() answers InvalidLimitDate for that user alone.
    if (!limit.isEmpty()) {
        user.limitDate = QDate::fromString(limit, Qt::ISODate);
        user.limitDateInvalid = !user.limitDate.isValid();
    }
    return user;
}

// The return type follows the list's constness: a const list gives a const pointer and a non-const
// list gives a mutable one. The pointer points into the list and is invalidated by any append or
// removal.
template <typename List> auto findByName(List& list, const QString& name) -> decltype(&*list.begin())
{
    // Stored names are already normalized, so normalizing only the query is enough: "ana " finds
    // ANA.
    const QString key = normalized(name);
    const auto it =
        std::find_if(list.begin(), list.end(), [&](const auto& entry) { return entry.name == key; });
    return it == list.end() ? nullptr : &*it;
}

} // namespace

QString normalized(const QString& text)
{
    // Example: "  ana " becomes "ANA".
    return text.trimmed().toUpper();
}

QByteArray hashPassword(const QString& password)
{
    initSodium();
    const PasswordBytes bytes(password);
    // crypto_pwhash_str writes a zero-terminated string into this buffer, so QByteArray(out) below
    // stops at the terminator.
    char out[crypto_pwhash_STRBYTES];
    // The interactive limits keep a login fast. The random salt is stored inside the output
    // string, and a nonzero result is reported as lack of memory.
    if (crypto_pwhash_str(out, bytes.data(), bytes.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("não há memória suficiente para cifrar a senha");
    return QByteArray(out);
}

bool verifyPassword(const QByteArray& hash, const QString& password)
{
    initSodium();
    // A hash that would leave no room for the terminating zero cannot be verified, so it counts as
    // a wrong password rather than an error.
    if (hash.size() >= qsizetype(crypto_pwhash_STRBYTES))
        return false;
    // Zero-filled so the copy below is always terminated; the size check above leaves at least one
    // zero byte at the end.
    char stored[crypto_pwhash_STRBYTES] = {};
    std::copy(hash.cbegin(), hash.cend(), stored);
    const PasswordBytes bytes(password);
    // The stored string carries its own salt and limits, so no parameters are passed here.
    return crypto_pwhash_str_verify(stored, bytes.data(), bytes.size()) == 0;
}

QString editErrorText(EditError error)
{
    switch (error) {
    case EditError::None:
        return {};
    case EditError::StoreUnusable:
        return QStringLiteral("O arquivo de usuários não pôde ser lido ou foi alterado fora do sistema.");
    case EditError::EmptyName:
        return QStringLiteral("É necessário informar o nome.");
    case EditError::DuplicateName:
        return QStringLiteral("Já existe um cadastro com este nome.");
    case EditError::UnknownUser:
        return QStringLiteral("Usuário não encontrado.");
    case EditError::UnknownGroup:
        return QStringLiteral("Grupo não encontrado.");
    case EditError::GroupInUse:
        return QStringLiteral("Este grupo não pode ser excluído: há usuários nele.");
    case EditError::EmptyPassword:
        return QStringLiteral("É necessário informar a senha de acesso.");
    case EditError::LastAdministrator:
        return QStringLiteral("O sistema precisa de pelo menos um usuário ADMINISTRADOR.");
    case EditError::LevelOutOfRange:
        return QStringLiteral("O nível de acesso vai de 0 a %1.").arg(maxRightLevel);
    case EditError::InvalidName:
        return QStringLiteral("O nome deve ter até %1 caracteres, sem caracteres de controle.").arg(maxNameLength);
    }
    // Reached only for a value outside the listed enumerators.
    return {};
}

QString refusalText(const LoginCheck& check)
{
    switch (check.status) {
    case LoginStatus::Granted:
        return {};
    case LoginStatus::InvalidCredentials:
        return QStringLiteral("Acesso Negado !\r\rUsuário/Senha inválidos");
    case LoginStatus::Expired:
        // Names the last allowed day from check.limitDate, which check() fills even when it
        // refuses.
        return QStringLiteral("Acesso Negado!\r\rData limite para acesso expirou em ") +
               formatDate(check.limitDate);
    case LoginStatus::InvalidLimitDate:
        return QStringLiteral("Acesso Negado!\r\rData limite inválida...");
    case LoginStatus::FileUnusable:
        return QStringLiteral(
            "Acesso Negado!\r\rO arquivo de usuários (RDusers.RDA) não pôde ser lido ou foi "
            "alterado fora do sistema.\r\rNenhum acesso será permitido até que o "
            "administrador do sistema o restaure.");
    }
    // Reached only for a value outside the listed enumerators.
    return {};
}

UserStore::UserStore(QString filePath) : m_filePath(std::move(filePath))
{
    // Construction always attempts the load; a missing file leaves an empty but usable store.
    load();
}

void UserStore::load()
{
    // A missing file is not a problem: the store stays usable with no users, so nobody can log in
    // until a user is added and saved.
    m_fileExists = QFileInfo::exists(m_filePath);
    if (!m_fileExists)
        return;
    QString error;
    // A read failure keeps the lists empty and makes usable() false.
    const std::optional<QByteArray> bytes = readSmallFile(m_filePath, settingsFileCap, &error);
    if (!bytes) {
        m_problem = QStringLiteral("não foi possível ler %1: %2").arg(m_filePath, error);
        return;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes, &parseError);
    const QJsonObject content = document.object();
    try {
        if (parseError.error != QJsonParseError::NoError || !document.isObject())
            throw std::runtime_error("não é um arquivo de usuários");
        if (content.value(u"format").toString() != formatName ||
            content.value(u"version").toInt() != formatVersion)
            throw std::runtime_error("não é um arquivo de usuários desta versão");
        // The checksum is compared before any entry is read, so an altered file is refused as a
        // whole.
        if (content.value(u"checksum").toString().toLatin1() != checksumOf(content))
            throw std::runtime_error(
                "a soma de verificação não confere: o arquivo foi alterado fora do sistema");
        // Groups are read first because each user's group is looked up as soon as that user is
        // appended.
        for (const QJsonValue& value : content.value(u"groups").toArray())
            m_groups.append(groupFromJson(value));
        for (const QJsonValue& value : content.value(u"users").toArray()) {
            m_users.append(userFromJson(value));
            if (!group(m_users.constLast().group))
                throw std::runtime_error("um usuário pertence a um grupo que não existe");
        }
    } catch (const std::runtime_error& e) {
        // Clearing both lists means a bad file never leaves a partly loaded store. The reason,
        // with the path, goes to m_problem.
        m_users.clear();
        m_groups.clear();
        m_problem = QStringLiteral("%1: %2").arg(m_filePath, QString::fromUtf8(e.what()));
    }
}

LoginCheck UserStore::check(const QString& userName, const QString& password, const QDate& today) const
{
    LoginCheck result;
    // An unusable file lets nobody in, not even an administrator, until it is restored.
    if (!usable()) {
        result.status = LoginStatus::FileUnusable;
        return result;
    }
    const UserRecord* found = user(userName);
    // An unknown user, a blank password and a wrong password all leave the default
    // InvalidCredentials status, so these refusals look alike.
    if (!found || normalized(password).isEmpty() || !verifyPassword(found->passwordHash, password))
        return result;
    // The limit date is looked at only after the password: a refusal never tells who exists.
    result.limitDate = found->limitDate;
    if (found->limitDateInvalid) {
        result.status = LoginStatus::InvalidLimitDate;
        return result;
    }
    // The limit day itself is allowed: with a limit of 31/12, a login on 31/12 is granted and a
    // login on 01/01 is expired.
    if (found->limitDate.isValid() && today > found->limitDate) {
        result.status = LoginStatus::Expired;
        return result;
    }
    result.status = LoginStatus::Granted;
    // Only a granted result carries the user's name, group and administrator flag.
    result.user = found->name;
    result.group = found->group;
    result.administrator = found->administrator;
    return result;
}

int UserStore::rightLevel(const QString& groupName, const QString& itemKey) const
{
    const GroupRecord* found = group(groupName);
    if (!found)
        return 0;
    // Example: a group with defaultLevel 0 and rights {A: 1} gives 1 for item A and 0 for any
    // other item. The group name is normalized by the lookup, but the item key must match exactly.
    return found->rights.value(itemKey, found->defaultLevel);
}

const UserRecord* UserStore::user(const QString& name) const
{
    return findByName(m_users, name);
}

const GroupRecord* UserStore::group(const QString& name) const
{
    return findByName(m_groups, name);
}

// Non-const lookups detach the list first: a copy of the store never sees the edits of another.
UserRecord* UserStore::findUser(const QString& name)
{
    return findByName(m_users, name);
}

GroupRecord* UserStore::findGroup(const QString& name)
{
    return findByName(m_groups, name);
}

int UserStore::administratorCount() const
{
    // Counted over the whole list on each call; the edit methods use it to keep at least one
    // administrator.
    return int(
        std::count_if(m_users.cbegin(), m_users.cend(), [](const auto& u) { return u.administrator; }));
}

EditError UserStore::checkNewName(const QString& name, bool taken) const
{
    // Checked first, so every add or rename on an unusable store is refused before anything else.
    if (!usable())
        return EditError::StoreUnusable;
    const QString shown = normalized(name);
    if (shown.isEmpty())
        return EditError::EmptyName;
    // The limit applies after trimming: a 61-character name is refused and a 60-character name is
    // kept.
    if (shown.size() > maxNameLength ||
        std::any_of(shown.cbegin(), shown.cend(), [](QChar c) { return c.category() == QChar::Other_Control; }))
        return EditError::InvalidName;
    // The caller decides whether the name is taken, because a rename may keep its own name.
    return taken ? EditError::DuplicateName : EditError::None;
}

EditError UserStore::addGroup(const QString& name, int defaultLevel)
{
    // group(name) normalizes too, so "caixas" clashes with an existing CAIXAS.
    if (const EditError error = checkNewName(name, group(name)); error != EditError::None)
        return error;
    if (defaultLevel < 0 || defaultLevel > maxRightLevel)
        return EditError::LevelOutOfRange;
    // A new group has no per-item entries, so every item gets defaultLevel until setRight adds
    // one.
    m_groups.append({normalized(name), defaultLevel, {}});
    return EditError::None;
}

EditError UserStore::changeGroup(const QString& name, const QString& newName, int defaultLevel)
{
    // The mutable lookup runs first, so the const lookup below searches the same storage that
    // found points into.
    GroupRecord* found = findGroup(name);
    if (!found)
        return usable() ? EditError::UnknownGroup : EditError::StoreUnusable;
    const GroupRecord* other = group(newName);
    // Renaming a group to its own name, as when only the level changes, is allowed: newName counts
    // as taken only when a different group holds it.
    if (const EditError error = checkNewName(newName, other && other != found); error != EditError::None)
        return error;
    if (defaultLevel < 0 || defaultLevel > maxRightLevel)
        return EditError::LevelOutOfRange;
    const QString oldName = found->name;
    found->name = normalized(newName);
    found->defaultLevel = defaultLevel;
    // Users refer to their group by name, so they are moved to the new name. Otherwise load()
    // would later refuse the file because a user belongs to a missing group.
    for (UserRecord& u : m_users)
        if (u.group == oldName)
            u.group = found->name;
    return EditError::None;
}

EditError UserStore::removeGroup(const QString& name)
{
    const GroupRecord* found = group(name);
    if (!found)
        return usable() ? EditError::UnknownGroup : EditError::StoreUnusable;
    // Deleting a group that has members would leave users pointing at a missing group, which
    // load() refuses.
    if (std::any_of(m_users.cbegin(), m_users.cend(), [&](const auto& u) { return u.group == found->name; }))
        return EditError::GroupInUse;
    // The index is derived from the pointer's offset in the list's storage.
    m_groups.removeAt(found - m_groups.constData());
    return EditError::None;
}

EditError UserStore::setRight(const QString& groupName, const QString& itemKey, int level)
{
    GroupRecord* found = findGroup(groupName);
    if (!found)
        return usable() ? EditError::UnknownGroup : EditError::StoreUnusable;
    if (level < 0 || level > maxRightLevel)
        return EditError::LevelOutOfRange;
    // Replaces any earlier level for the same key; the key is stored exactly as given, not
    // normalized.
    found->rights.insert(itemKey, level);
    return EditError::None;
}

EditError UserStore::addUser(const QString& name, const QString& groupName, const QString& password,
                             bool administrator, const QDate& limitDate)
{
    if (const EditError error = checkNewName(name, user(name)); error != EditError::None)
        return error;
    // Checked after the name, so a bad name is reported before a missing group.
    if (!group(groupName))
        return EditError::UnknownGroup;
    // A password made only of spaces normalizes to empty and is refused.
    if (normalized(password).isEmpty())
        return EditError::EmptyPassword;
    m_users.append(
        {normalized(name), normalized(groupName), administrator, limitDate, false, hashPassword(password)});
    return EditError::None;
}

EditError UserStore::changeUser(const QString& name, const QString& newName, const QString& groupName,
                                bool administrator, const QDate& limitDate)
{
    UserRecord* found = findUser(name);
    if (!found)
        return usable() ? EditError::UnknownUser : EditError::StoreUnusable;
    const UserRecord* other = user(newName);
    if (const EditError error = checkNewName(newName, other && other != found); error != EditError::None)
        return error;
    if (!group(groupName))
        return EditError::UnknownGroup;
    // Demoting the only administrator is refused; when there are two, one of them may be demoted.
    if (found->administrator && !administrator && administratorCount() == 1)
        return EditError::LastAdministrator;
    found->name = normalized(newName);
    found->group = normalized(groupName);
    found->administrator = administrator;
    found->limitDate = limitDate;
    // The caller supplies the new date, so any unreadable date from the file is replaced and the
    // flag is cleared.
    found->limitDateInvalid = false;
    return EditError::None;
}

EditError UserStore::setPassword(const QString& name, const QString& password)
{
    UserRecord* found = findUser(name);
    if (!found)
        return usable() ? EditError::UnknownUser : EditError::StoreUnusable;
    if (normalized(password).isEmpty())
        return EditError::EmptyPassword;
    // Produces a new hash with a fresh salt; every other field stays as it was.
    found->passwordHash = hashPassword(password);
    return EditError::None;
}

EditError UserStore::removeUser(const QString& name)
{
    const UserRecord* found = user(name);
    if (!found)
        return usable() ? EditError::UnknownUser : EditError::StoreUnusable;
    // Same rule as changeUser: the only administrator cannot be removed, so the store keeps one
    // once it has one.
    if (found->administrator && administratorCount() == 1)
        return EditError::LastAdministrator;
    m_users.removeAt(found - m_users.constData());
    return EditError::None;
}

EditError addAdministrator(UserStore& store, const QString& name, const QString& password)
{
    const QString group = QString::fromUtf16(administratorsGroup);
    if (!store.group(group)) {
        // The group is created at maxRightLevel with no entries, so every item is shown, including
        // items added later. An existing group is reused as it is.
        if (const EditError error = store.addGroup(group, maxRightLevel); error != EditError::None)
            return error;
    }
    return store.addUser(name, group, password, true);
}

bool UserStore::save(QString* error)
{
    // Stores the reason only when the caller asked for one.
    auto fail = [&](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (!usable())
        return fail(m_problem); // never overwrite a file that was refused: it is the evidence
    QJsonArray groups;
    for (const GroupRecord& g : m_groups)
        groups.append(groupToJson(g));
    QJsonArray users;
    for (const UserRecord& u : m_users)
        users.append(userToJson(u));
    QJsonObject content{
        {u"format"_s, formatName}, {u"version"_s, formatVersion}, {u"groups"_s, groups}, {u"users"_s, users}};
    // The checksum is computed before its own field is inserted, matching checksumOf, which
    // removes that field on load.
    content.insert(u"checksum", QString::fromLatin1(checksumOf(content)));

    // The password hashes are for the program's users only, not every account of the machine.
    if (const std::optional<QString> reason =
            replaceFile(m_filePath, QJsonDocument(content).toJson(QJsonDocument::Indented), FileAccess::Private))
        return fail(*reason);
    // A successful write also creates the file when it was missing.
    m_fileExists = true;
    return true;
}

} // namespace orv::access
