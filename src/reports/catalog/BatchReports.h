#pragma once

// The reports of one batch (cash desk + operator + date): its entries, its bar-code entries and its summary.
// Each runs its statements, fills its template and prepares the PDF. UI-free.

#include "reports/catalog/ReportParts.h"

namespace orv::reports {

inline const QString msgNenhumCodigoBarras = QStringLiteral("Nenhum registro de código de barras encontrado.");

// "RELATÓRIO DE LANÇAMENTOS DO CAIXA": every receipt of the batch. The cash total comes from
// TOTAL_DISCRIMINADO for organization "0392", from CAIXA_RESUMO for every other.
ReportResult lancamentosCaixa(Database& db, const QString& orgCode, const BatchKey& key, const QDateTime& now);

// "RELATÓRIO DE LANÇAMENTOS DE CÓDIGO DE BARRAS": the receipts read from a bar code. NoRows when there is
// none.
ReportResult lancamentosCodBarras(Database& db, const BatchKey& key, const QDateTime& now);

// "RELATÓRIO DE RESUMO DO CAIXA": the batch by revenue, movement and payment form.
ReportResult resumoCaixa(Database& db, const BatchKey& key, const QDateTime& now);

} // namespace orv::reports
