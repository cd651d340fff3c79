/*
 * Works out which account a station is attached as and builds the Portuguese refusal and warning
 * texts for owner-only actions. accountOf asks the engine for the current user, role and database
 * owner in one query, and the refusal and notice functions decide from that Account. The settings
 * overload of ownerOnlyRefusal can decide from the configured role alone, and otherwise attaches
 * just to ask.
 */
#include "data/DatabaseAccount.h"

using namespace Qt::StringLiterals;

namespace orv::account {

bool isStationRole(const QString& role)
{
    // Trimmed and upper-cased before comparing, so " caixa_operador " counts as the operator role.
    const QString name = role.trimmed().toUpper();
    return name == operatorRole || name == supervisorRole;
}

Account accountOf(Database& db)
{
    const Row row = *db.queryOne(u"SELECT TRIM(CURRENT_USER) AS usuario, TRIM(CURRENT_ROLE) AS papel, "
                                 u"(SELECT TRIM(mon$owner) FROM mon$database) AS dono FROM rdb$database"_s);
    Account account;
    account.user = row.toString(u"usuario");
    const QString role = row.toString(u"papel");
    // The engine reports "NONE" for an attachment without a role; it becomes empty so that callers
    // test role.isEmpty().
    account.role = role == u"NONE"_s ? QString() : role;
    // Owner if the user is SYSDBA or the database's owner, or if the role is RDB$ADMIN; a station
    // role alone never makes an owner.
    account.owner = account.user == u"SYSDBA"_s || account.user == row.toString(u"dono") ||
                    account.role == u"RDB$ADMIN"_s;
    return account;
}

QString ownerOnlyMessage(const Account& account, const QString& action, const QString& command)
{
    const QString who = account.role.isEmpty()
                            ? u"o usuário %1"_s.arg(account.user)
                            : u"o usuário de estação %1 (papel %2)"_s.arg(account.user, account.role);
    return u"Só a conta do proprietário do banco de dados pode %1, e esta estação se conecta como %2.\r\r"
           u"Peça ao administrador que execute orv-caixa-admin %3. Nada foi gravado."_s.arg(action, who,
                                                                                            command);
}

std::optional<QString> ownerOnlyRefusal(Database& db, const QString& action, const QString& command)
{
    const Account account = accountOf(db);
    if (account.owner)
        return std::nullopt;
    return ownerOnlyMessage(account, action, command);
}

std::optional<QString> ownerOnlyRefusal(const ConnectionSettings& settings, const QString& action,
                                        const QString& command)
{
    if (isStationRole(settings.role))
        return ownerOnlyMessage({settings.user.toUpper(), settings.role.toUpper(), false}, action, command);
    std::unique_ptr<Database> db;
    try {
        db = Database::attach(settings);
    } catch (const DatabaseError&) {
        return std::nullopt;
    }
    return ownerOnlyRefusal(*db, action, command);
}

QString ownerAccountNotice(Database& db)
{
    // An embedded database gets no notice, whatever the account.
    if (!Database::isRemote(db.settings().database))
        return {};
    const Account account = accountOf(db);
    if (!account.owner)
        return {};
    return u"Esta estação se conecta ao banco de dados do servidor com a conta do proprietário (%1): quem a "
           u"usa pode alterar ou apagar qualquer dado, inclusive o diário de eventos.\r\rPeça ao "
           u"administrador "
           u"que crie um usuário para esta estação (orv-caixa-admin station-user add) e que guarde a senha "
           u"do "
           u"proprietário longe das estações."_s.arg(account.user);
}

} // namespace orv::account
