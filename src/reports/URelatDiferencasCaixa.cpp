/*
 * Passes the drawer-differences window's object name, caption and the diferencasCaixa producer to
 * DateRangeReportWindow; the constructor body adds nothing.
 */
#include "reports/URelatDiferencasCaixa.h"

#include "reports/catalog/DrawerCountReports.h"

namespace orv::reports {

TfrmRelatDiferencasCaixa::TfrmRelatDiferencasCaixa(Database& db, QWidget* parent)
    : DateRangeReportWindow(db, QStringLiteral("frmRelatDiferencasCaixa"),
                            QStringLiteral("ORV - Relatório [Diferenças de Caixa]"), diferencasCaixa, parent)
{
}

} // namespace orv::reports
