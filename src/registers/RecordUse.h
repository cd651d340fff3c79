#pragma once

#include "data/Database.h"

#include <QString>

#include <optional>

namespace orv {

// Why a register record may not be deleted. The tables keep no foreign keys (installations never had them),
// yet the reports and summaries join receipts and batches to their cash desk, operator and revenue: a record
// that rows still name must stay, or those rows would drop out of every total. Each returns the message that
// refuses the delete, or nothing when no row names the record.
std::optional<QString> deskInUse(Database& db, const Param& code);
std::optional<QString> operatorInUse(Database& db, const Param& code);
std::optional<QString> revenueInUse(Database& db, const Param& code);

} // namespace orv
