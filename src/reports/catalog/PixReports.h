#pragma once

// The payments received by PIX over a period, for reconciliation with the bank's statement. UI-free.

#include "reports/catalog/ReportParts.h"

namespace orv::reports {

// "RELATÓRIO DE RECEBIMENTOS POR PIX": every PIX payment of the batches dated in the period, by batch date
// and time received, with its identifier, amount and whether its receipt was reversed since; the period's
// count and total, and the reversed part of it. NoRows when nothing was received by PIX.
ReportResult recebimentosPix(Database& db, const QDate& from, const QDate& to, const QDateTime& now);

} // namespace orv::reports
