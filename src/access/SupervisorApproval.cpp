/*
 * Approves a supervisor only when the login's own check grants the name and password and the user
 * is an administrator or the user's group holds the supervisor right; otherwise it returns the
 * refusal text.
 */
#include "access/SupervisorApproval.h"

namespace orv::access {

Approval approveAsSupervisor(const UserStore& store, const QString& user, const QString& password,
                             const QDate& today)
{
    const LoginCheck check = store.check(user, password, today);
    if (check.status != LoginStatus::Granted)
        return {std::nullopt, refusalText(check)};
    // A right level of zero or less counts as lacking the right.
    if (!check.administrator && store.rightLevel(check.group, QString::fromUtf16(supervisorRight)) <= 0)
        return {std::nullopt, QStringLiteral("O usuário %1 não tem o direito de supervisor para aprovar esta "
                                             "diferença.")
                                  .arg(check.user)};
    return {check.user, {}};
}

} // namespace orv::access
