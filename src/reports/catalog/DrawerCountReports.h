#pragma once

// The drawer counted at closing, in the reports: its block on the batch summary, and the differences of a
// period per cashier and day. UI-free.

#include "closing/summary/DrawerCount.h"
#include "reports/catalog/ReportParts.h"

namespace orv::reports {

// "CONFERÊNCIA DO CAIXA": the notes, coins and cheques counted, the counted, expected and difference
// figures, the reason and who counted when.
Band drawerCountBand(const closing::StoredCount& stored);

// "RELATÓRIO DE DIFERENÇAS DE CAIXA": the last count of every batch dated in the period, by cashier and
// day, with each cashier's totals and the period's. NoRows when nothing was counted.
ReportResult diferencasCaixa(Database& db, const QDate& from, const QDate& to, const QDateTime& now);

} // namespace orv::reports
