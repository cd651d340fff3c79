/*
 * Configures a BatchReportWindow for the bar-code receipts report. Its producer calls
 * lancamentosCodBarras with the batch key and the current time. It passes msgNenhumCodigoBarras
 * and true where the cash report passes an empty string and false.
 */
#include "reports/URelatLancamentosCodBarras.h"

#include "common/Clock.h"
#include "data/SessionSettings.h"
#include "reports/catalog/BatchReports.h"

namespace orv::reports {

TfrmRelatLancamentosCodBarras::TfrmRelatLancamentosCodBarras(Database& db, const SessionSettings& session, QWidget* parent)
    : BatchReportWindow(db,
                        {QStringLiteral("frmRelatLancamentosCodBarras"), QStringLiteral("Relatório [Código de Barras]"), QStringLiteral("BtnEmitir"),
                         QStringLiteral("BtnFechar"),
                         [&session](Database& d, const BatchKey& key) { return lancamentosCodBarras(d, key, Clock::now()); },
                         msgNenhumCodigoBarras, true},
                        parent)
{
}

} // namespace orv::reports
