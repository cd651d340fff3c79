/*
 * Builds each register dialog on the stack and runs it with exec, so the dialog is destroyed as
 * soon as it closes.
 */
#include "registers/RegisterWindows.h"

#include "registers/UCadCaixas.h"
#include "registers/UCadOperadores.h"
#include "registers/UCadReceitas.h"

namespace orv {

void openCadCaixas(Database& db, QWidget* parent)
{
    TfrmCadCaixas(db, parent).exec();
}

void openCadOperadores(Database& db, QWidget* parent)
{
    TfrmCadOperadores(db, parent).exec();
}

void openCadReceitas(Database& db, QWidget* parent)
{
    TfrmCadReceitas(db, parent).exec();
}

} // namespace orv
