/*
 * Configures a BatchReportWindow for the batch summary: window and button object names, the
 * caption, and a producer calling resumoCaixa with the batch key and the current time.
 */
#include "reports/URelatResumoCaixa.h"

#include "common/Clock.h"
#include "data/SessionSettings.h"
#include "reports/catalog/BatchReports.h"

namespace orv::reports {

TfrmRelatResumoCaixa::TfrmRelatResumoCaixa(Database& db, const SessionSettings& session, QWidget* parent)
    : BatchReportWindow(db,
                        {QStringLiteral("frmRelatResumoCaixa"), QStringLiteral("ORV - Relatório [Resumo]"), QStringLiteral("BtnEmitir"),
                         QStringLiteral("BtnFechar"),
                         [&session](Database& d, const BatchKey& key) { return resumoCaixa(d, key, Clock::now()); },
                         QString(), false},
                        parent)
{
}

} // namespace orv::reports
