#pragma once

#include "access/UserStore.h"

#include <QDate>
#include <QString>

#include <optional>

namespace orv::access {

// The supervisor's right: the treasurer's panel's menu item. An administrator holds it too.
inline constexpr char16_t supervisorRight[] = u"PainelTesouraria";

struct Approval
{
    std::optional<QString> supervisor; // the approving user's name
    QString refusal;                   // why not, as the login says it, or the missing right
};

// The login's own check of the name and password, then the supervisor's right.
Approval approveAsSupervisor(const UserStore& store, const QString& user, const QString& password,
                             const QDate& today);

} // namespace orv::access
