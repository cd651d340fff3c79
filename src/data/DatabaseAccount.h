#pragma once

// Who a station is on the database: a station user holding one of the program's roles, or the account that
// owns the database's objects. What only the owner may do (upgrades, backup, restore, users) is refused
// before anything is written when a station user asks for it.

#include "data/Database.h"

#include <QString>

#include <optional>

namespace orv::account {

// The roles a station user attaches with (caixa.ini "PapelBD").
inline const QString operatorRole = QStringLiteral("CAIXA_OPERADOR");
inline const QString supervisorRole = QStringLiteral("CAIXA_SUPERVISOR");
bool isStationRole(const QString& role);

struct Account
{
    QString user;
    QString role;       // empty when none
    bool owner = false; // SYSDBA, the database's owner, or the engine's administrator role
};

// The account of the attachment, as the engine sees it.
Account accountOf(Database& db);

// "Só a conta do proprietário do banco de dados pode ACTION (atualizar o banco de dados), ... Peça ao
// administrador que execute orv-caixa-admin COMMAND. Nada foi gravado."
QString ownerOnlyMessage(const Account& account, const QString& action, const QString& command);

// The refusal for an owner-only action, or nullopt when the account may go on. A station role in the
// settings refuses without attaching; a database that cannot be opened is left to the action, which
// reports that itself.
std::optional<QString> ownerOnlyRefusal(const ConnectionSettings& settings, const QString& action,
                                        const QString& command);
std::optional<QString> ownerOnlyRefusal(Database& db, const QString& action, const QString& command);

// For a station attached to a server's database with the owner's account: what it risks and what to ask
// for. Empty otherwise (a station user; the embedded engine, where no account protects anything).
QString ownerAccountNotice(Database& db);

} // namespace orv::account
