#include "closing/UResumoCaixa.h"

#include "data/Organization.h"
#include "data/SessionSettings.h"

namespace orv::closing {

namespace {

using Side = SummaryPanelFigure::Side;

// "Estornos:" alone on the left; the other figures in a column on the right, the totals under a line. The
// panel has no place for RESUMO_KVL's protocol slips: 3248 has a window of its own, and this one, opened for
// it all the same, shows CAIXA_RESUMO as for every organization but 0392.
SummaryWindowDesign design(const QString& orgCode)
{
    return {QStringLiteral("frmResumoCaixa"),
            false,
            Organization(orgCode).itemisesCashTotals() ? TotalsProcedure::TotalDiscriminado
                                                       : TotalsProcedure::CaixaResumo,
            {{Side::Left, 0, QStringLiteral("Estornos:"), QStringLiteral("LblQtdEstorno"),
              QStringLiteral("LblVrEstorno")},
             {Side::Right, 0, QStringLiteral("Registros:"), QStringLiteral("LblQtdRegistros"),
              QStringLiteral("LblVrRegistros")},
             {Side::Right, 1, QStringLiteral("Saídas:"), QStringLiteral("LblQtdSaidas"),
              QStringLiteral("LblVrSaidas")},
             {Side::Right, 3, QStringLiteral("Total em Caixa:"), QStringLiteral("LblQtdTotalCx"),
              QStringLiteral("LblVrTotalCx"), true},
             {Side::Right, 4, QStringLiteral("Total Receitas:"), QStringLiteral("LblQtdTotalRec"),
              QStringLiteral("LblVrTotalRec"), true}},
            2};
}

} // namespace

TfrmResumoCaixa::TfrmResumoCaixa(Database& db, const SessionSettings& session, PrinterPortMap ports,
                                 BatchKey batch, QString operatorName, QWidget* parent)
    : SummaryWindow(db, session, std::move(ports), batch, std::move(operatorName), design(session.orgCode),
                    parent)
{
}

} // namespace orv::closing
