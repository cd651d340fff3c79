/*
 * Describes the operator search (every OPERADORES row, listed by code) and builds the dialog from
 * that description.
 */
#include "registers/UBuscaOperador.h"

#include "registers/RegisterWindows.h"

namespace orv {

namespace {

SearchDialogKind buscaOperador()
{
    // The selection behaviour and title-click ordering are left at SearchDialogKind's defaults.
    return {QStringLiteral("frmBuscaOperador"),
            QStringLiteral("ORV - Busca [Operador]"),
            QStringLiteral("SELECT ope_codigo, ope_nome FROM operadores"),
            QStringLiteral("ope_codigo"),
            {grid::integer(QStringLiteral("OPE_CODIGO"), QStringLiteral("Código"), 5),
             grid::text(QStringLiteral("OPE_NOME"), QStringLiteral("Operador"), 30)},
            QStringLiteral("Cadastrar Operador"),
            &openCadOperadores};
}

} // namespace

TfrmBuscaOperador::TfrmBuscaOperador(Database& db, QWidget* parent)
    : SearchDialogOf(db, buscaOperador(), parent)
{
}

} // namespace orv
