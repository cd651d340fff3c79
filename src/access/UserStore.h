#pragma once

// The program's own access control: users, groups, a right level per main-menu item, and the login check.
//
// The user file (RDusers.RDA, in the program folder) is UTF-8 JSON:
//   { "format": "ORV-CAIXA users", "version": 1,
//     "groups": [ { "name": "CAIXAS", "defaultLevel": 0, "rights": { "Lanamentos1": 1, ... } } ],
//     "users":  [ { "name": "ANA", "group": "CAIXAS", "administrator": false,
//                   "limitDate": "2026-12-31" or "", "passwordHash": "$argon2id$..." } ],
//     "checksum": "<SHA-256 hex of the compact JSON of everything else>" }
// Passwords are kept only as salted Argon2id hashes (libsodium crypto_pwhash_str, interactive limits).
//
// What the checksum can and cannot do: it is unkeyed, so it detects corruption, a truncated or half-written
// file and any hand edit made without recomputing it (a changed hash, group, flag or date). It cannot stop
// someone who can write the file and is willing to recompute the checksum; only the file system's permissions
// on the program folder protect against that. A built-in key would be no better: it ships with the program.

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace orv::access {

inline constexpr char16_t userFileName[] = u"RDusers.RDA";
inline constexpr char16_t refusalTitle[] = u"Controle de Acesso";

// The group that first start and `orv-caixa-admin add-user --admin` create: it sees the whole menu.
inline constexpr char16_t administratorsGroup[] = u"ADMINISTRADORES";
// Right levels run from 0 (hidden and disabled) to maxRightLevel; any level above 0 shows the item.
inline constexpr int maxRightLevel = 9;

enum class LoginStatus
{
    Granted,
    InvalidCredentials,
    Expired,
    InvalidLimitDate, // the user's limit date in the file is not a date
    FileUnusable,     // the file cannot be read or was altered outside the program: nobody gets in
};

struct LoginCheck
{
    LoginStatus status = LoginStatus::InvalidCredentials;
    QString user; // trimmed and upper-cased; filled when granted
    QString group;
    bool administrator = false;
    QDate limitDate; // the user's last allowed day, when there is one (also given when expired)
};

struct UserRecord
{
    QString name;
    QString group;
    bool administrator = false;
    QDate limitDate;               // null: no limit; access ends after this day
    bool limitDateInvalid = false; // the file holds something that is not a date
    QByteArray passwordHash;
};

struct GroupRecord
{
    QString name;
    // The level of a menu item the group has no entry for (items added in later versions included).
    int defaultLevel = 0;
    QMap<QString, int> rights; // menu item key (QAction objectName) -> level
};

// Why an edit was refused; editErrorText gives the sentence the manager shows.
enum class EditError
{
    None,
    StoreUnusable,
    EmptyName,
    DuplicateName,
    UnknownUser,
    UnknownGroup,
    GroupInUse,
    EmptyPassword,
    LastAdministrator,
    LevelOutOfRange,
    InvalidName, // a control character, or longer than the presence and access tables keep
};
// ATIVOS and ACESSOS record the user's name in 60 characters.
inline constexpr int maxNameLength = 60;
QString editErrorText(EditError error);

// User names, group names and passwords are compared trimmed and upper-cased (the login form types in upper
// case), so the same normalisation is applied before hashing.
QString normalized(const QString& text);

class UserStore
{
public:
    explicit UserStore(QString filePath); // loads the file if it exists

    const QString& filePath() const { return m_filePath; }
    bool fileExists() const { return m_fileExists; }
    bool usable() const { return m_problem.isEmpty(); }
    // Why the file is unusable, for standard error and the command line; never holds a secret.
    const QString& problem() const { return m_problem; }

    // Trims and upper-cases both. With no file there is nobody to let in.
    LoginCheck check(const QString& user, const QString& password, const QDate& today) const;
    // 0 for an unknown group; the group's default level for an item it has no entry for.
    int rightLevel(const QString& group, const QString& itemKey) const;

    const QList<UserRecord>& users() const { return m_users; }
    const QList<GroupRecord>& groups() const { return m_groups; }
    const UserRecord* user(const QString& name) const;
    const GroupRecord* group(const QString& name) const;
    int administratorCount() const;

    EditError addGroup(const QString& name, int defaultLevel = 0);
    EditError changeGroup(const QString& name, const QString& newName, int defaultLevel);
    EditError removeGroup(const QString& name); // refused while a user belongs to it
    EditError setRight(const QString& group, const QString& itemKey, int level);

    EditError addUser(const QString& name, const QString& group, const QString& password,
                      bool administrator = false, const QDate& limitDate = {});
    // Name, group, flag and limit date; the password stays.
    EditError changeUser(const QString& name, const QString& newName, const QString& group,
                         bool administrator, const QDate& limitDate);
    EditError setPassword(const QString& name, const QString& password);
    EditError removeUser(const QString& name); // the last administrator stays

    // Writes the whole file atomically (QSaveFile). False with a reason when it could not be written.
    bool save(QString* error = nullptr);

private:
    void load();
    UserRecord* findUser(const QString& name);
    GroupRecord* findGroup(const QString& name);
    EditError checkNewName(const QString& name, bool taken) const;

    QString m_filePath;
    bool m_fileExists = false;
    QString m_problem;
    QList<UserRecord> m_users;
    QList<GroupRecord> m_groups;
};

// Adds an administrator to the administrators' group, creating that group (whole menu) when it is missing.
EditError addAdministrator(UserStore& store, const QString& name, const QString& password);

// The warning shown for a refused login (title refusalTitle); empty when granted.
QString refusalText(const LoginCheck& check);

// Argon2id through libsodium; the hash never contains the password.
QByteArray hashPassword(const QString& password);
bool verifyPassword(const QByteArray& hash, const QString& password);

} // namespace orv::access
