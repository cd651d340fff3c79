#include "registers/RegisterWindows.h"

namespace orv {

void openCadCaixas(Database&, QWidget*) {}
void openCadOperadores(Database&, QWidget*) {}
void openCadReceitas(Database&, QWidget*) {}

} // namespace orv
