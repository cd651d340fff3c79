/*
 * Configures a BatchReportWindow for the batch receipts report: object names for the window and
 * its two buttons, the caption, and a producer that calls lancamentosCaixa with the session's org
 * code, the batch key and the current time.
 */
#include "reports/URelatLancamentosCaixa.h"

#include "common/Clock.h"
#include "data/SessionSettings.h"
#include "reports/catalog/BatchReports.h"

namespace orv::reports {

// The producer captures session by reference, so the SessionSettings must outlive this window.
TfrmRelatLancamentosCaixa::TfrmRelatLancamentosCaixa(Database& db, const SessionSettings& session, QWidget* parent)
    : BatchReportWindow(db,
                        {QStringLiteral("frmRelatLancamentosCaixa"), QStringLiteral("ORV - Relatório [Lançamentos]"), QStringLiteral("BitBtnEmitirRelatorio"),
                         QStringLiteral("BitBtnFechar"),
                         [&session](Database& d, const BatchKey& key) { return lancamentosCaixa(d, session.orgCode, key, Clock::now()); },
                         QString(), false},
                        parent)
{
}

} // namespace orv::reports
