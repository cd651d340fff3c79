/*
 * Describes the cash-desk search (BANCOS rows of kind 'P', listed by code) and builds the dialog
 * from that description.
 */
#include "registers/UBuscaCaixa.h"

#include "registers/RegisterWindows.h"

namespace orv {

namespace {

SearchDialogKind buscaCaixa()
{
    // The fields follow SearchDialogKind's order; selection and title-click ordering keep their
    // defaults, selecting single cells with a fixed order.
    return {QStringLiteral("frmBuscaCaixa"),
            QStringLiteral("ORV - Busca [Caixa]"),
            QStringLiteral("SELECT bco_codigo, bco_nome, bco_sigla FROM bancos WHERE bco_tipo = 'P'"),
            QStringLiteral("bco_codigo"),
            {grid::integer(QStringLiteral("BCO_CODIGO"), QStringLiteral("Código"), 5),
             grid::text(QStringLiteral("BCO_NOME"), QStringLiteral("Caixa"), 30),
             grid::text(QStringLiteral("BCO_SIGLA"), QStringLiteral("Sigla"), 15)},
            QStringLiteral("Cadastrar Caixa"),
            &openCadCaixas};
}

} // namespace

TfrmBuscaCaixa::TfrmBuscaCaixa(Database& db, QWidget* parent) : SearchDialogOf(db, buscaCaixa(), parent) {}

} // namespace orv
