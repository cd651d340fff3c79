#include "closing/UResumoCaixaKVL.h"

namespace orv::closing {

namespace {

using Side = SummaryPanelFigure::Side;

// Reversals and registrations on the left; on the right what came in, split into the treasury's revenues and
// its protocol slips, what went out, and under a line the drawer. Only the drawer is bold.
SummaryWindowDesign design()
{
    return {QStringLiteral("frmResumoCaixaKVL"),
            true,
            TotalsProcedure::ResumoKvl,
            {{Side::Left, 0, QStringLiteral("Estornos:"), QStringLiteral("LblQtdEstorno"),
              QStringLiteral("LblVrEstorno")},
             {Side::Left, 1, QStringLiteral("Registros:"), QStringLiteral("LblQtdRegistros"),
              QStringLiteral("LblVrRegistros")},
             {Side::Right, 0, QStringLiteral("PREF. RENDAS:"), QStringLiteral("LblQtdTotalRec"),
              QStringLiteral("LblVrTotalRec")},
             {Side::Right, 1, QStringLiteral("PREF. PROT.:"), QStringLiteral("LblQtdPrefProt"),
              QStringLiteral("LblVarPrefProt")},
             {Side::Right, 2, QStringLiteral("(PG+DB):"), QStringLiteral("LblQtdSaidas"),
              QStringLiteral("LblVrSaidas")},
             {Side::Right, 4, QStringLiteral("Total em Caixa:"), QStringLiteral("LblQtdTotalCx"),
              QStringLiteral("LblVrTotalCx"), true}},
            3};
}

} // namespace

TfrmResumoCaixaKVL::TfrmResumoCaixaKVL(Database& db, const SessionSettings& session, PrinterPortMap ports,
                                       BatchKey batch, QString operatorName, QWidget* parent)
    : SummaryWindow(db, session, std::move(ports), batch, std::move(operatorName), design(), parent)
{
}

} // namespace orv::closing
