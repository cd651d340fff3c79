/*
 * Passes the PIX receipts window's object name, caption and the recebimentosPix producer to
 * DateRangeReportWindow; the constructor body adds nothing.
 */
#include "reports/URelatRecebimentosPix.h"

#include "reports/catalog/PixReports.h"

namespace orv::reports {

TfrmRelatRecebimentosPix::TfrmRelatRecebimentosPix(Database& db, QWidget* parent)
    : DateRangeReportWindow(db, QStringLiteral("frmRelatRecebimentosPix"),
                            QStringLiteral("ORV - Relatório [Recebimentos por PIX]"), recebimentosPix, parent)
{
}

} // namespace orv::reports
