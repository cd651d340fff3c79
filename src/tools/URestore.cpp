/*
 * A BackupWindow built in restore mode, under its own object name.
 */
#include "tools/URestore.h"

namespace orv {

TF_Restore::TF_Restore(Database& db, const SessionSettings& session, QWidget* parent)
    : BackupWindow(Kind::Restore, db, session, parent)
{
    setObjectName(QStringLiteral("F_Restore"));
}

} // namespace orv
