#pragma once

#include "tools/UBackup.h"

namespace orv {

// "ORV - Restaurar Cópia de Segurança"
class TF_Restore : public BackupWindow
{
    Q_OBJECT

public:
    TF_Restore(Database& db, const SessionSettings& session, QWidget* parent = nullptr);
};

} // namespace orv
